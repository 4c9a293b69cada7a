// Expanding @FILE arguments in place, before the command line is parsed.
#include "tools/bmptool/response_file.h"

#include "tools/bmptool/outputs/whole_file.h"

// Builds the new argument list aside and replaces args only at the end, so a file that cannot be
// read leaves args as it was; a lone "@" is kept as an ordinary argument.
std::string ExpandResponseFiles(std::vector<std::string>& args) {
    std::vector<std::string> expanded;
    for (const std::string& arg : args) {
        if (arg.size() < 2 || arg[0] != '@') {
            expanded.push_back(arg);
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(arg.substr(1), bytes)) return "cannot read the response file " + arg.substr(1);
        std::string line;
        // Runs one step past the last byte, so that a final line without a newline is still added.
        for (size_t i = 0; i <= bytes.size(); ++i) {
            if (i < bytes.size() && bytes[i] != '\n') {
                line += static_cast<char>(bytes[i]);
                continue;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) expanded.push_back(line);
            line.clear();
        }
    }
    args = std::move(expanded);
    return "";
}
