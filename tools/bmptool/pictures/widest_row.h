// The widest row bmptool holds at once, whatever it reads or writes: a
// header's word alone (a 60-byte file can claim rows of gigabytes) makes
// bmptool allocate no wider row, and the picture is refused instead.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint64_t kWidestRow = uint64_t{64} << 20;

// "" when a row of rowBytes bytes is held; else the refusal of a picture
// width pixels wide, "a row of WIDTH pixels is wider than bmptool holds".
inline std::string WidestRowRefusal(uint32_t width, uint64_t rowBytes) {
    if (rowBytes <= kWidestRow) return "";
    return "a row of " + std::to_string(width) + " pixels is wider than bmptool holds";
}
