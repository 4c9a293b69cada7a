// Standard stream names as bmptool's commands take them.
#include "tools/bmptool/outputs/standard_names.h"

// Sorts names into standard streams and ordinary files by the kind ClassifyName gives, and checks
// a command line's names on that basis. A dash counts as input and as output, so the list a name
// stands in decides its direction. StandardNameMisuse returns the first error it meets, looking at
// the output folder, then the inputs, then the outputs.
bool IsStreamKind(NameKind kind) {
    return kind == NameKind::Dash || kind == NameKind::Input || kind == NameKind::Output ||
           kind == NameKind::OtherStream;
}

bool IsStandardInput(const std::string& name) {
    const NameKind kind = ClassifyName(name);
    return kind == NameKind::Dash || kind == NameKind::Input;
}

bool IsStandardOutput(const std::string& name) {
    const NameKind kind = ClassifyName(name);
    return kind == NameKind::Dash || kind == NameKind::Output;
}

std::string StandardNameMisuse(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs, const std::string& outdir) {
    const std::string served = "only standard input (- or /dev/stdin) and standard output "
                               "(- or /dev/stdout) can be named";
    if (!outdir.empty() && IsStreamKind(ClassifyName(outdir)))
        return "--outdir " + outdir + ": --outdir takes a folder, not a standard stream";
    // The direction each list is read or written in, and the kind that is wrong for it.
    const struct {
        // A reference to the caller's list, so the table must not outlive this call.
        const std::vector<std::string>& names;
        NameKind opposite;
        const char* stream;
        const char* refusal;
    } directions[] = {
        {inputs, NameKind::Output, "standard input",
         "is standard output and cannot be read"},
        {outputs, NameKind::Input, "standard output",
         "is standard input and cannot be written"},
    };
    for (const auto& direction : directions) {
        // Starts empty for each direction, so one dash among the inputs and one among the outputs
        // pass together, while two dashes among the inputs are refused.
        std::string first;
        for (const std::string& name : direction.names) {
            const NameKind kind = ClassifyName(name);
            // Ordinary file names are not compared here, even when one appears twice.
            if (!IsStreamKind(kind)) continue;
            if (kind == direction.opposite) return name + " " + direction.refusal;
            if (kind == NameKind::OtherStream) return name + ": " + served;
            if (!outdir.empty())
                return name + ": --outdir names each output after its document; give NAME OUT "
                              "to use " + direction.stream;
            if (!first.empty())
                return std::string(direction.stream) + " can be named once: " + first + " and " +
                       name + " both name it";
            first = name;
        }
    }
    return "";
}
