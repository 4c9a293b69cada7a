// The lines bmptool prints when it refuses a document or a step of its work:
// each on the error output, begun with the program's name.
#pragma once

#include <string>

// Prints "bmptool: NAME: WHY" and a newline to stderr.
void Refuse(const std::string& name, const std::string& why);

// Prints "bmptool: TEXT" and a newline to stderr: a usage error, or a
// message of no one document.
void Complain(const std::string& text);

// While into is set (per thread), refusal lines are appended to it instead
// of printed, for a batch job whose report waits for the jobs before it.
void HoldRefusals(std::string* into);
