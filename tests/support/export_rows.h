// The export check of the stand-in libraries, one row per export: the name
// finds the function, its ordinal finds the same one, and the decorated
// __stdcall name is not exported beside it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

struct ExportRow {
    const char* name;
    uint32_t ordinal;  // 0: exported by name only
    const char* decorated;
};

// Holds the module loaded under moduleName to row.
inline void ExpectExport(const char* moduleName, const ExportRow& row) {
    HMODULE module = GetModuleHandleA(moduleName);
    ASSERT_NE(module, nullptr) << moduleName;
    FARPROC byName = GetProcAddress(module, row.name);
    ASSERT_NE(byName, nullptr) << row.name;
    if (row.ordinal != 0) {
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(row.ordinal)), byName);
    }
    EXPECT_EQ(GetProcAddress(module, row.decorated), nullptr);
}
