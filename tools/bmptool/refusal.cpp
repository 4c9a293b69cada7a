// Refusal lines on the error output, or held for a batch job.
#include "tools/bmptool/refusal.h"

#include <cstdio>

namespace {

thread_local std::string* held = nullptr;

}  // namespace

void Refuse(const std::string& name, const std::string& why) {
    const std::string line = "bmptool: " + name + ": " + why + "\n";
    if (held)
        *held += line;
    else
        std::fputs(line.c_str(), stderr);
}

void HoldRefusals(std::string* into) { held = into; }
