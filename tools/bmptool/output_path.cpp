// Output names: a document name's stem under the output folder.
#include "tools/bmptool/output_path.h"

// Cuts name down to its last component, drops at most one listed suffix and joins the rest to dir:
// "out", "a/Scan.BMP" and "pnm" give "out/Scan.pnm".
std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension,
                       std::initializer_list<std::string_view> stripped) {
    const size_t cut = name.find_last_of("/\\:");
    std::string stem(cut == std::string_view::npos ? name : name.substr(cut + 1));
    for (std::string_view suffix : stripped) {
        if (stem.size() < suffix.size()) continue;
        std::string tail = stem.substr(stem.size() - suffix.size());
        // Only this copy is lowered, so the stem keeps its case; entries of stripped match only in
        // lower case.
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == suffix) {
            stem.resize(stem.size() - suffix.size());
            break;
        }
    }
    std::string path(dir);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + stem + "." + std::string(extension);
}
