// KelBmpGetFormatNameW beside a tag library without GetFormatNameProcExW, in
// a process of its own: this program is copied beside KELBMP.dll and a
// keltiffn.dll built without that export. The driver looks the function up
// again on every call until it finds it, then keeps it; the test stands in
// for a library that gains the export by answering the driver's look-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "catalogue_host.h"

namespace {

uint32_t lookups = 0;        // the driver's look-ups of GetFormatNameProcExW
bool offerFunction = false;  // answer them with FormatNameStandIn
uint32_t standInCalls = 0;
decltype(&GetProcAddress) realGetProcAddress = nullptr;

int32_t __stdcall FormatNameStandIn(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                    const KelFormatDescriptor*, KelSubFormatTagsProc, uint32_t form) {
    ++standInCalls;
    return static_cast<int32_t>(form) * 100;
}

FARPROC WINAPI WatchLookups(HMODULE module, LPCSTR name) {
    const bool byName = reinterpret_cast<uintptr_t>(name) > 0xFFFF;
    if (byName && std::strcmp(name, "GetFormatNameProcExW") == 0) {
        ++lookups;
        if (offerFunction) return reinterpret_cast<FARPROC>(&FormatNameStandIn);
    }
    return realGetProcAddress(module, name);
}

TEST(FormatNameWide, IsNotAvailableUntilTheTagLibraryHasItThenKeptForGood) {
    ASSERT_EQ(GetProcAddress(GetModuleHandleA("keltiffn.dll"), "GetFormatNameProcExW"), nullptr)
        << "this folder's keltiffn.dll must lack the export";
    realGetProcAddress = reinterpret_cast<decltype(&GetProcAddress)>(PatchImport(
        Catalogue().module, "GetProcAddress", reinterpret_cast<void*>(&WatchLookups)));
    ASSERT_NE(realGetProcAddress, nullptr);

    const auto formatNameW = Catalogue().GetFormatNameW();
    EXPECT_EQ(formatNameW(0, nullptr, 0, nullptr, nullptr), ERR_NOT_AVAILABLE);
    EXPECT_EQ(formatNameW(0, nullptr, 0, nullptr, nullptr), ERR_NOT_AVAILABLE);
    EXPECT_EQ(lookups, 2u) << "looked up again on every call while missing";

    offerFunction = true;
    wchar_t name[8];
    EXPECT_EQ(formatNameW(1, name, 8, nullptr, nullptr), 100);
    offerFunction = false;
    EXPECT_EQ(formatNameW(1, name, 8, nullptr, nullptr), 100);
    EXPECT_EQ(lookups, 3u) << "kept once found";
    EXPECT_EQ(standInCalls, 2u);

    // The narrow name needs no look-up and reaches the library as ever.
    char narrow[80] = {};
    EXPECT_EQ(Catalogue().GetFormatName()(0, narrow, sizeof narrow, nullptr, nullptr), 0);
}

}  // namespace
