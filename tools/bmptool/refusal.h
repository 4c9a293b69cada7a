// The line bmptool prints when it refuses a document or a step of its work.
#pragma once

#include <string>

// Prints "bmptool: NAME: WHY" and a newline to stderr.
void Refuse(const std::string& name, const std::string& why);
