// bmptool, the sample host of KELBMP: reads BMP documents through the driver
// and prints their description, writes their delivered bytes, or converts
// them to PPM; lists the driver's format catalogue; writes BMP files through
// the driver from PNM pictures or as copies of BMP documents. Exit status 0
// when every document was handled, 1 when any was refused, 2 for a usage
// error, 130 when Ctrl-C cut the run short. A document, a picture or an output named "-" (or /dev/stdin,
// /dev/stdout) is standard input or output; @FILE stands for FILE's lines.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands.h"
#include "tools/bmptool/document_table.h"
#include "tools/bmptool/output_guard.h"
#include "tools/bmptool/output_path.h"
#include "tools/bmptool/page_reader.h"
#include "tools/bmptool/response_file.h"
#include "tools/bmptool/standard_names.h"
#include "tools/bmptool/write_commands.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/text_conversion.h"

namespace {

struct OutputCommand {
    CLI::App* app = nullptr;
    std::string outdir;
    std::vector<std::string> args;
};

void AddOutputCommand(CLI::App& parent, OutputCommand& command, const char* name,
                      const char* what) {
    command.app = parent.add_subcommand(name, what);
    command.app->add_option("--outdir", command.outdir,
                            "write each NAME's output into DIR, named after NAME");
    command.app->add_option("args", command.args, "NAME OUT, or NAME... with --outdir")->required();
}

// The (name, output) pairs of NAME OUT or --outdir DIR NAME... (the output
// named after NAME without a final suffix of stripped), with DIR and its
// missing parents created. Returns "" or the usage error: the arguments fit
// neither form, or two NAMEs would give one output file.
std::string Jobs(const OutputCommand& command, const char* extension, OutputJobs& jobs,
                 std::initializer_list<std::string_view> stripped = {".bmp"}) {
    if (command.outdir.empty()) {
        if (command.args.size() != 2) return "give NAME OUT, or --outdir DIR NAME...";
        jobs.emplace_back(command.args[0], command.args[1]);
        return "";
    }
    std::vector<std::string> outputs;
    for (const std::string& name : command.args)
        outputs.push_back(OutputPath(command.outdir, name, extension, stripped));
    const size_t shared = FirstSharedOutput(outputs);
    if (shared < outputs.size())
        return command.args[shared] + " would be written to " + outputs[shared] +
               ", as an earlier NAME is; nothing was written";
    if (!CreateFolders(command.outdir)) return "cannot create the folder " + command.outdir;
    for (size_t i = 0; i < outputs.size(); ++i) jobs.emplace_back(command.args[i], outputs[i]);
    return "";
}

// The names a command reads and writes, for the check of standard streams:
// NAME OUT, or NAME... whose outputs --outdir names.
void NamesOf(const OutputCommand& command, std::vector<std::string>& inputs,
             std::vector<std::string>& outputs) {
    inputs = command.args;
    if (command.outdir.empty() && inputs.size() == 2) {
        outputs.push_back(inputs.back());
        inputs.pop_back();
    }
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
    // Documents and pictures pass through the standard streams byte for byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) utf8.push_back(ToUtf8(wargv[i]));
    if (const std::string error = ExpandResponseFiles(utf8); !error.empty()) {
        std::fprintf(stderr, "bmptool: %s\n", error.c_str());
        return 2;
    }
    argc = static_cast<int>(utf8.size());
    std::vector<char*> argv;
    for (std::string& arg : utf8) argv.push_back(arg.data());

    CLI::App app{"bmptool: reads and writes BMP documents through KELBMP.dll", "bmptool"};
    app.require_subcommand(1);
    // Names may begin with '/' (a Unix path under Wine, /dev/stdout): they are
    // never options.
    app.allow_windows_style_options(false);
    unsigned jobCount = 0;
    app.add_option("--jobs", jobCount,
                   "documents converted at once, on threads of their own (0, the default: one "
                   "per processor); outputs and messages as with 1");
    std::string base;
    app.add_option("--base", base,
                   "a URL (or other name) that the documents read are relative to, e.g. "
                   "http://host/folder/");
    bool json = false;
    std::vector<std::string> infoNames;
    CLI::App* info = app.add_subcommand("info", "describe each NAME's page");
    info->add_flag("--json", json, "one JSON object per NAME, one per line");
    info->add_option("names", infoNames, "documents")->required();
    OutputCommand raw;
    AddOutputCommand(app, raw, "raw", "write each page's bytes as the driver delivers them");
    OutputCommand topnm;
    AddOutputCommand(app, topnm, "topnm", "convert each page to a binary PPM");
    bool presets = false;
    CLI::App* formats = app.add_subcommand("formats", "list the driver's format catalogue");
    formats->add_flag("--presets", presets, "also the preset tags of each entry");
    OutputCommand frompnm;
    AddOutputCommand(app, frompnm, "frompnm",
                     "write each PNM or PAM picture (P1 to P7, maxval up to 65535) as a BMP file");
    FromPnmOptions fromPnm;
    frompnm.app->add_option("--subformat", fromPnm.subFormat,
                            "a sub-format that formats lists (default: the smallest that holds "
                            "the picture exactly)");
    frompnm.app->add_option("--compression", fromPnm.compression, "None or RLE, as formats lists")
        ->capture_default_str();
    frompnm.app->add_option("--dpi", fromPnm.dpi, "resolution in dots per inch (0: none)")
        ->check(CLI::Range(0u, 65535u))
        ->capture_default_str();
    frompnm.app->add_flag("--dither", fromPnm.dither,
                          "Floyd-Steinberg error diffusion where the sub-format does not hold the "
                          "picture's colours or greys");
    frompnm.app->add_flag("--verbose", fromPnm.verbose, "say which sub-format each picture takes");
    OutputCommand copy;
    AddOutputCommand(app, copy, "copy", "write each BMP document the driver reads as a new file");
    try {
        app.parse(argc, argv.data());
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }

    SetDocumentBase(ToUtf16(base));
    SetJobCount(jobCount);
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::string outdir;
    if (info->parsed()) inputs = infoNames;
    for (const OutputCommand* command : {&raw, &topnm, &frompnm, &copy}) {
        if (!command->app->parsed()) continue;
        NamesOf(*command, inputs, outputs);
        outdir = command->outdir;
    }
    const std::string misuse = StandardNameMisuse(inputs, outputs, outdir);
    if (!misuse.empty()) {
        std::fprintf(stderr, "bmptool: %s\n", misuse.c_str());
        return 2;
    }

    OutputJobs jobs;
    std::string usage;
    if (raw.app->parsed())
        usage = Jobs(raw, "raw", jobs);
    else if (topnm.app->parsed())
        usage = Jobs(topnm, "ppm", jobs);
    else if (frompnm.app->parsed())
        usage = Jobs(frompnm, "bmp", jobs, {".pnm", ".ppm", ".pgm", ".pbm", ".pam"});
    else if (copy.app->parsed())
        usage = Jobs(copy, "bmp", jobs);
    if (!usage.empty()) {
        std::fprintf(stderr, "bmptool: %s\n", usage.c_str());
        return 2;
    }
    InstallInterruptHandler();

    std::unique_ptr<LoadedDriver> loaded;
    try {
        loaded = std::make_unique<LoadedDriver>();
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "bmptool: %s\n", error.what());
        return 1;
    }
    const LoadedDriver& driver = *loaded;
    PrepareDocumentTable(driver);
    int status;
    if (info->parsed())
        status = RunInfo(driver, infoNames, json);
    else if (raw.app->parsed())
        status = RunRaw(driver, jobs);
    else if (topnm.app->parsed())
        status = RunToPnm(driver, jobs);
    else if (formats->parsed())
        status = RunFormats(driver, presets);
    else if (frompnm.app->parsed())
        status = RunFromPnm(driver, jobs, fromPnm);
    else
        status = RunCopy(driver, jobs);
    return status;
}
