// bmptool, the sample host of KELBMP: reads BMP documents through the driver
// and prints their description, writes their delivered bytes, or converts
// them to PPM; lists the driver's format catalogue; writes BMP files through
// the driver from PNM pictures or as copies of BMP documents. Exit status 0
// when every document was handled, 1 when any was refused, 2 for a usage
// error, 130 when Ctrl-C cut the run short, 141 when standard output's reader
// went away. Every message goes to stderr and begins "bmptool: ". A
// document, a picture or an output named "-" (or /dev/stdin, /dev/stdout) is
// standard input or output; @FILE stands for FILE's lines.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands.h"
#include "tools/bmptool/document_table.h"
#include "tools/bmptool/interruption.h"
#include "tools/bmptool/output_path.h"
#include "tools/bmptool/page_reader.h"
#include "tools/bmptool/progress.h"
#include "tools/bmptool/refusal.h"
#include "tools/bmptool/response_file.h"
#include "tools/bmptool/standard_names.h"
#include "tools/bmptool/version_text.h"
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
    command.app->add_option("NAME", command.args, "NAME OUT, or NAME... with --outdir")->required();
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


// The commands, for the check of the command word before CLI11 parses it.
constexpr std::string_view kCommands[] = {"info", "raw", "topnm", "formats", "frompnm", "copy", "help"};

// Options before the command that take a value as the next argument.
constexpr std::string_view kValueOptions[] = {"--jobs", "--base"};

// Edits (insertions, deletions, substitutions, swaps of neighbours) that
// turn a into b.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

bool IsCommand(std::string_view word) {
    return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
}

// The usage error of a word that is no command: with the nearest command
// when it is at most two edits away ("did you mean info?").
std::string UnknownCommand(const std::string& word) {
    std::string_view nearest;
    size_t best = 3;
    for (std::string_view command : kCommands) {
        const size_t distance = EditDistance(word, command);
        if (distance < best) {
            best = distance;
            nearest = command;
        }
    }
    std::string text = "unknown command '" + word + "'";
    if (!nearest.empty()) text += " (did you mean " + std::string(nearest) + "?)";
    return text + "; the commands are info, raw, topnm, formats, frompnm, copy and help";
}

// The index of the command word in args (after the options before it), or
// args.size() when there is none.
size_t CommandIndex(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') return i;
        if (std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) != std::end(kValueOptions))
            ++i;
    }
    return args.size();
}

// A check of a whole number from 0 to top, in words when it fails.
CLI::Validator WholeNumber(uint32_t top) {
    return CLI::Validator(
        [top](std::string& text) -> std::string {
            const std::string words =
                "must be a whole number from 0 to " + std::to_string(top) + ", not '" + text + "'";
            if (text.empty() || text.size() > 10 ||
                text.find_first_not_of("0123456789") != std::string::npos)
                return words;
            return std::stoull(text) <= top ? "" : words;
        },
        "0 to " + std::to_string(top));
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
    // Documents and pictures pass through the standard streams byte for byte;
    // messages end in "\n" alone, as on the Unix side of Wine.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) utf8.push_back(ToUtf8(wargv[i]));
    if (const std::string error = ExpandResponseFiles(utf8); !error.empty()) {
        Complain(error);
        return 2;
    }
    const size_t commandAt = CommandIndex(utf8);
    std::string helpFor;  // "help" and "help COMMAND" print the help of one of them
    if (commandAt < utf8.size() && utf8[commandAt] == "help") {
        if (commandAt + 2 < utf8.size()) {
            Complain("help takes one command at most");
            return 2;
        }
        helpFor = commandAt + 1 < utf8.size() ? utf8[commandAt + 1] : "help";
        if (!IsCommand(helpFor)) {
            Complain(UnknownCommand(helpFor));
            return 2;
        }
    } else if (commandAt < utf8.size() && !IsCommand(utf8[commandAt])) {
        Complain(UnknownCommand(utf8[commandAt]));
        return 2;
    }
    argc = static_cast<int>(utf8.size());
    std::vector<char*> argv;
    for (std::string& arg : utf8) argv.push_back(arg.data());

    CLI::App app{"bmptool: reads and writes BMP documents through KELBMP.dll", "bmptool"};
    app.require_subcommand(1);
    app.footer("bmptool help COMMAND lists a command's options; bmptool --version the versions.");
    // Names may begin with '/' (a Unix path under Wine, /dev/stdout): they are
    // never options.
    app.allow_windows_style_options(false);
    unsigned jobCount = 0;
    app.add_option("--jobs", jobCount,
                   "documents converted at once, on threads of their own (0, the default: one "
                   "per processor); outputs and messages as with 1")
        ->check(WholeNumber(1024));
    app.set_version_flag("--version", VersionText, "print bmptool's and the driver's versions");
    std::string base;
    app.add_option("--base", base,
                   "a URL (or other name) that the documents read are relative to, e.g. "
                   "http://host/folder/");
    bool json = false;
    std::vector<std::string> infoNames;
    CLI::App* info = app.add_subcommand("info", "describe each NAME's page");
    info->add_flag("--json", json, "one JSON object per NAME, one per line");
    info->add_option("NAME", infoNames, "documents")->required();
    OutputCommand raw;
    AddOutputCommand(app, raw, "raw", "write each page's bytes as the driver delivers them");
    OutputCommand topnm;
    AddOutputCommand(app, topnm, "topnm",
                     "convert each page to a binary PNM: P4 for black and white, P5 for grey, "
                     "else P6 (as bmptopnm writes)");
    bool ppmOnly = false;
    topnm.app->add_flag("--ppm", ppmOnly, "always P6; --outdir names the outputs NAME.ppm, not NAME.pnm");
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
    frompnm.app->add_option("--compression", fromPnm.compression, "None or RLE, as formats lists (any case)")
        ->capture_default_str();
    frompnm.app->add_option("--dpi", fromPnm.dpi, "resolution in dots per inch (0: none)")
        ->check(WholeNumber(65535))
        ->capture_default_str();
    frompnm.app->add_flag("--dither", fromPnm.dither,
                          "Floyd-Steinberg error diffusion where the sub-format does not hold the "
                          "picture's colours or greys");
    frompnm.app->add_flag("--verbose", fromPnm.verbose, "say which sub-format each picture takes");
    OutputCommand copy;
    AddOutputCommand(app, copy, "copy", "write each BMP document the driver reads as a new file");
    if (!helpFor.empty()) {
        CLI::App* about = helpFor == "help" ? &app : app.get_subcommand(helpFor);
        std::fputs(about->help(helpFor == "help" ? "" : "bmptool").c_str(), stdout);
        return 0;
    }
    try {
        if (commandAt == utf8.size() &&
            std::none_of(utf8.begin() + 1, utf8.end(), [](const std::string& arg) {
                return arg == "--help" || arg == "-h" || arg == "--version";
            })) {
            Complain("give a command: info, raw, topnm, formats, frompnm or copy ('bmptool help' "
                     "says more)");
            return 2;
        }
        app.parse(argc, argv.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::fputs(version.what(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);
        const std::string command = commandAt < utf8.size() ? utf8[commandAt] : "";
        Complain(std::string(error.what()) + " ('bmptool help" + (command.empty() ? "" : " " + command) +
                 "' lists the options)");
        return 2;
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
        Complain(misuse);
        return 2;
    }
    SetProgressNames(inputs);

    OutputJobs jobs;
    std::string usage;
    if (raw.app->parsed())
        usage = Jobs(raw, "raw", jobs);
    else if (topnm.app->parsed())
        usage = Jobs(topnm, ppmOnly ? "ppm" : "pnm", jobs);
    else if (frompnm.app->parsed())
        usage = Jobs(frompnm, "bmp", jobs, {".pnm", ".ppm", ".pgm", ".pbm", ".pam"});
    else if (copy.app->parsed())
        usage = Jobs(copy, "bmp", jobs);
    if (!usage.empty()) {
        Complain(usage);
        return 2;
    }
    InstallInterruptHandler();

    std::unique_ptr<LoadedDriver> loaded;
    try {
        loaded = std::make_unique<LoadedDriver>();
    } catch (const std::runtime_error& error) {
        Complain(error.what());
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
        status = RunToPnm(driver, jobs, ppmOnly);
    else if (formats->parsed())
        status = RunFormats(driver, presets);
    else if (frompnm.app->parsed())
        status = RunFromPnm(driver, jobs, fromPnm);
    else
        status = RunCopy(driver, jobs);
    return FinalExitStatus(status);
}
