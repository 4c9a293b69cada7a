// Numbers as a user or a file spells them in decimal digits. Needs no
// system header, so the native fuzz build of the picture readers takes it.
#pragma once

#include <cstdint>
#include <string_view>

// The number that text spells in decimal digits alone (no sign, no space),
// when it is at most largest; false for any other text.
inline bool DecimalNumber(std::string_view text, uint64_t largest, uint64_t& value) {
    if (text.empty()) return false;
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (number > (largest - digit) / 10) return false;
        number = number * 10 + digit;
    }
    value = number;
    return true;
}
