// bmptool, the sample host of KELBMP: reads BMP documents through the driver
// and prints their description, writes their delivered bytes, or converts
// them to PNM (P4, P5 or P6); lists the driver's format catalogue; writes BMP files through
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
#include <span>
#include <stdexcept>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/formats_command.h"
#include "tools/bmptool/commands/read_commands.h"
#include "tools/bmptool/commands/run.h"
#include "tools/bmptool/commands/write_commands.h"
#include "tools/bmptool/interruption.h"
#include "tools/bmptool/outputs/output_path.h"
#include "tools/bmptool/outputs/standard_names.h"
#include "tools/bmptool/refusal.h"
#include "tools/bmptool/response_file.h"
#include "tools/bmptool/version_text.h"
#include "tools/hostkit/decimal_number.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// What a command takes besides its own options.
enum class Names {
    None,       // nothing (formats)
    Documents,  // NAME... (info)
    Outputs,    // NAME OUT, or NAME... with --outdir DIR
};

// One command of bmptool: its word, its line in the help, the names it
// takes, for Outputs the extension --outdir gives its outputs and the
// suffixes of a NAME it drops, the options of its own (set in the run's
// record), and what runs it.
struct Command {
    std::string_view name;
    const char* summary;
    Names names;
    const char* (*extension)(const Run& run);
    std::span<const std::string_view> stripped;
    void (*addOptions)(CLI::App& command, Run& run);
    int (*run)(const Run& run);
};

constexpr std::string_view kBmpSuffix[] = {".bmp"};
constexpr std::string_view kPnmSuffixes[] = {".pnm", ".ppm", ".pgm", ".pbm", ".pam"};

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

void AddFromPnmOptions(CLI::App& command, Run& run) {
    FromPnmOptions& options = run.fromPnm;
    command.add_option("--subformat", options.subFormat,
                       "a sub-format that formats lists (default: the smallest that holds the "
                       "picture exactly)");
    command.add_option("--compression", options.compression, "None or RLE, as formats lists (any case)")
        ->capture_default_str();
    command.add_option("--dpi", options.dpi, "resolution in dots per inch (0: none)")
        ->check(WholeNumber(65535))
        ->capture_default_str();
    command.add_flag("--dither", options.dither,
                     "Floyd-Steinberg error diffusion where the sub-format does not hold the "
                     "picture's colours or greys");
    command.add_flag("--verbose", options.verbose, "say which sub-format each picture takes");
}

// The commands in the order the help lists them, as the driver keeps its
// entry table.
constexpr Command kCommands[] = {
    {"info", "describe each NAME's page", Names::Documents, nullptr, {},
     [](CLI::App& command, Run& run) {
         command.add_flag("--json", run.json, "one JSON object per NAME, one per line");
     },
     RunInfo},
    {"raw", "write each page's bytes as the driver delivers them", Names::Outputs,
     [](const Run&) { return "raw"; }, kBmpSuffix, nullptr, RunRaw},
    {"topnm",
     "convert each page to a binary PNM: P4 for black and white, P5 for grey, else P6 (as "
     "bmptopnm writes)",
     Names::Outputs, [](const Run& run) { return run.ppm ? "ppm" : "pnm"; }, kBmpSuffix,
     [](CLI::App& command, Run& run) {
         command.add_flag("--ppm", run.ppm,
                          "always P6; --outdir names the outputs NAME.ppm, not NAME.pnm");
     },
     RunToPnm},
    {"formats", "list the driver's format catalogue", Names::None, nullptr, {},
     [](CLI::App& command, Run& run) {
         command.add_flag("--presets", run.presets, "also the preset tags of each entry");
     },
     RunFormats},
    {"frompnm", "write each PNM or PAM picture (P1 to P7, maxval up to 65535) as a BMP file",
     Names::Outputs, [](const Run&) { return "bmp"; }, kPnmSuffixes, AddFromPnmOptions,
     RunFromPnm},
    {"copy", "write each BMP document the driver reads as a new file", Names::Outputs,
     [](const Run&) { return "bmp"; }, kBmpSuffix, nullptr, RunCopy},
};

// The options of the whole run, as typed: given before the command word or
// after it, they mean the same, and each command's help lists them.
struct RunOptions {
    unsigned jobs = 0;      // --jobs; 0: one thread per processor
    std::string maxPixels;  // --max-pixels; empty: KELBMP_MAX_PIXELS or the default
    std::string base;       // --base
};

void AddRunOptions(CLI::App& app, RunOptions& options) {
    app.add_option("--jobs", options.jobs,
                   "documents converted at once, on threads of their own (0, the default: one "
                   "per processor); outputs and messages as with 1")
        ->check(WholeNumber(1024));
    app.add_option("--max-pixels", options.maxPixels,
                   "the most pixels a run-length page may claim before topnm and copy refuse "
                   "it (0: no limit; default " + std::to_string(kDefaultMaxPixels) +
                       ", or KELBMP_MAX_PIXELS); uncompressed pages are bounded by their data")
        ->type_name("N");
    app.add_option("--base", options.base,
                   "a URL (or other name) that the documents read are relative to, e.g. "
                   "http://host/folder/");
}

// Adds command to app with the names it takes, its own options and the
// run's.
CLI::App* AddCommand(CLI::App& app, const Command& command, Run& run, RunOptions& options) {
    CLI::App* sub = app.add_subcommand(std::string(command.name), command.summary);
    AddRunOptions(*sub, options);
    if (command.names == Names::Outputs) {
        sub->add_option("--outdir", run.outdir,
                        "write each NAME's output into DIR, named after NAME");
        sub->add_option("NAME", run.names,
                        "NAME OUT; NAME alone writes standard output; or NAME... with --outdir")
            ->required();
    }
    if (command.addOptions) command.addOptions(*sub, run);
    if (command.names == Names::Documents)
        sub->add_option("NAME", run.names, "documents")->required();
    return sub;
}

// Sets run.jobs to the (name, output) pairs of NAME OUT, NAME alone (its
// output standard output, as netpbm's tools write), or --outdir DIR NAME...
// (the output named after NAME without a final suffix of stripped),
// with DIR and its missing parents created. Returns "" or the usage error:
// the arguments fit neither form, or two NAMEs would give one output file.
std::string Jobs(const Command& command, Run& run) {
    const std::vector<std::string>& names = run.names;
    OutputJobs& jobs = run.jobs;
    if (run.outdir.empty()) {
        if (names.size() > 2) return "give NAME OUT, NAME alone, or --outdir DIR NAME...";
        jobs.emplace_back(names[0], names.size() == 2 ? names[1] : "-");
        return "";
    }
    std::vector<std::string> outputs;
    for (const std::string& name : names)
        outputs.push_back(OutputPath(run.outdir, name, command.extension(run), command.stripped));
    size_t earlier = 0;
    const size_t shared = FirstSharedOutput(outputs, earlier);
    if (shared < outputs.size())
        return names[shared] + " would be written to " + outputs[shared] + ", as " +
               names[earlier] + " is; nothing was written";
    if (std::string refusal = CreateFolders(run.outdir); !refusal.empty()) return refusal;
    for (size_t i = 0; i < outputs.size(); ++i) jobs.emplace_back(names[i], outputs[i]);
    return "";
}

// The names a command reads and writes, for the check of standard streams:
// its documents, NAME OUT, NAME alone (standard output), or NAME... whose
// outputs --outdir names.
void NamesOf(const Command& command, const Run& run, std::vector<std::string>& inputs,
             std::vector<std::string>& outputs) {
    inputs = run.names;
    if (command.names != Names::Outputs || !run.outdir.empty()) return;
    if (inputs.size() == 1) outputs.push_back("-");
    if (inputs.size() == 2) {
        outputs.push_back(inputs.back());
        inputs.pop_back();
    }
}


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

// The command word's entry, or null for "help" and for no command.
const Command* FindCommand(std::string_view word) {
    for (const Command& command : kCommands)
        if (command.name == word) return &command;
    return nullptr;
}

bool IsCommand(std::string_view word) { return word == "help" || FindCommand(word); }

// The command words as the messages list them: "info, raw, ... and help"
// (last "and help"), or "info, raw, ... or copy".
std::string CommandWords(const char* last) {
    std::string words;
    for (const Command& command : kCommands) {
        if (!words.empty()) words += ", ";
        words += command.name;
    }
    if (std::string_view(last) == "and") return words + " and help";
    const size_t cut = words.rfind(", ");
    return words.substr(0, cut) + " or " + words.substr(cut + 2);
}

// The usage error of a word that is no command: with the nearest command
// when it is at most two edits away ("did you mean info?").
std::string UnknownCommand(const std::string& word) {
    std::string_view nearest;
    size_t best = 3;
    std::vector<std::string_view> words;
    for (const Command& command : kCommands) words.push_back(command.name);
    words.push_back("help");
    for (std::string_view command : words) {
        const size_t distance = EditDistance(word, command);
        if (distance < best) {
            best = distance;
            nearest = command;
        }
    }
    std::string text = "unknown command '" + word + "'";
    if (!nearest.empty()) text += " (did you mean " + std::string(nearest) + "?)";
    return text + "; the commands are " + CommandWords("and");
}

// The index of the command word in args (after the options before it, those
// of app that take a value skipping it), or args.size() when there is none.
size_t CommandIndex(const CLI::App& app, const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') return i;
        const CLI::Option* option = app.get_option_no_throw(arg);
        if (option && option->get_items_expected_min() > 0) ++i;
    }
    return args.size();
}

// For a usage error: the first argument after the command word that begins
// with '-' and names an existing file (it was taken for an option), as
// "; -x.bmp begins with '-' ...: write ./-x.bmp, or -- before the names", or "".
std::string DashedNameHint(const std::vector<std::string>& args, size_t commandAt) {
    for (size_t i = commandAt + 1; i < args.size() && args[i] != "--"; ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-' ||
            GetFileAttributesW(ToUtf16(arg).c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        return "; " + arg + " begins with '-', so it was taken for an option: write ./" + arg +
               ", or -- before the names";
    }
    return "";
}

// Sets limit, the run-length pixel limit, from --max-pixels (given, when not
// empty) or else KELBMP_MAX_PIXELS: decimal digits that fit 64 bits. Returns
// "" or the usage error of a value that is no such number.
std::string PixelLimit(const std::string& given, uint64_t& limit) {
    const wchar_t* fromEnvironment = _wgetenv(L"KELBMP_MAX_PIXELS");
    const bool fromOption = !given.empty();
    if (!fromOption && (!fromEnvironment || !*fromEnvironment)) return "";
    const std::string text = fromOption ? given : ToUtf8(fromEnvironment);
    if (!DecimalNumber(text, UINT64_MAX, limit))
        return std::string(fromOption ? "--max-pixels" : "KELBMP_MAX_PIXELS") +
               " must be a whole number of pixels (0: no limit), not '" + text + "'";
    return "";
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
    CLI::App app{"bmptool: reads and writes BMP documents through KELBMP.dll", "bmptool"};
    app.require_subcommand(1);
    app.footer("bmptool help COMMAND lists a command's options; bmptool --version the versions.\n"
               "-- ends the options: the arguments after it are names, even those beginning "
               "with '-'.");
    // Names may begin with '/' (a Unix path under Wine, /dev/stdout): they are
    // never options.
    app.allow_windows_style_options(false);
    RunOptions options;
    AddRunOptions(app, options);
    app.set_version_flag("--version", VersionText, "print bmptool's and the driver's versions");
    Run run;
    std::vector<CLI::App*> commands;
    for (const Command& command : kCommands)
        commands.push_back(AddCommand(app, command, run, options));
    const size_t commandAt = CommandIndex(app, utf8);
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
            Complain("give a command: " + CommandWords("or") + " ('bmptool help' says more)");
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
                 "' lists the options)" + DashedNameHint(utf8, commandAt));
        return 2;
    }

    if (std::string refusal = PixelLimit(options.maxPixels, run.maxPixels); !refusal.empty()) {
        Complain(refusal);
        return 2;
    }
    run.threads = BatchThreads(options.jobs);
    size_t chosen = 0;
    while (!commands[chosen]->parsed()) ++chosen;
    const Command& command = kCommands[chosen];
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    NamesOf(command, run, inputs, outputs);
    const std::string misuse = StandardNameMisuse(inputs, outputs, run.outdir);
    if (!misuse.empty()) {
        Complain(misuse);
        return 2;
    }

    if (command.names == Names::Outputs) {
        if (const std::string usage = Jobs(command, run); !usage.empty()) {
            Complain(usage);
            return 2;
        }
    }
    InstallInterruptHandler();

    std::unique_ptr<LoadedDriver> loaded;
    try {
        loaded = std::make_unique<LoadedDriver>();
    } catch (const std::runtime_error& error) {
        Complain(error.what());
        return 1;
    }
    run.documents = AccessThrough(*loaded, ToUtf16(options.base));
    return FinalExitStatus(command.run(run));
}
