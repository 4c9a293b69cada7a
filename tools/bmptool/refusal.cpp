// Refusal lines on the error output, or held for a batch job.
#include "tools/bmptool/refusal.h"

#include "tools/bmptool/progress.h"

namespace {

thread_local std::string* heldLines = nullptr;

}  // namespace

void Refuse(const std::string& name, const std::string& why) { Complain(name + ": " + why); }

void Complain(const std::string& text) {
    const std::string line = "bmptool: " + text + "\n";
    if (heldLines)
        *heldLines += line;
    else
        WriteMessage(stderr, line);
}

void HoldRefusals(std::string* into) { heldLines = into; }
