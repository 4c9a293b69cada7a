// Refusal lines on the error output.
#include "tools/bmptool/refusal.h"

#include <cstdio>

void Refuse(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "bmptool: %s: %s\n", name.c_str(), why.c_str());
}
