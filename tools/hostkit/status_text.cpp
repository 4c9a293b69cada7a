// Status names and texts for host programs.
#include "tools/hostkit/status_text.h"

#include "kelbmp_status.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Success is no status of the table's, but a host prints it beside them.
constexpr KelBmpStatusInfo kSuccess = {0, "OK", "success"};
constexpr KelBmpStatusInfo kUnknown = {0, "ERR_UNKNOWN", "status not known to the driver"};

const KelBmpStatusInfo& RowOf(int32_t code) {
    if (code == 0) return kSuccess;
    const KelBmpStatusInfo* row = KelBmpFindStatus(code);
    return row ? *row : kUnknown;
}

}  // namespace

std::string ModuleString(HMODULE module, UINT id) {
    // Type 6 is RT_STRING, its wide form whatever UNICODE says.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* units = static_cast<const wchar_t*>(loaded ? LockResource(loaded) : nullptr);
    if (!units) return {};
    // A block holds 16 strings, each its length in units and then its units.
    const wchar_t* end = units + SizeofResource(module, found) / sizeof(wchar_t);
    for (UINT skip = id & 15; skip > 0 && units < end; --skip) units += 1 + *units;
    if (units >= end || units + 1 + *units > end) return {};
    return ToAnsi(std::wstring_view(units + 1, *units));
}

std::string StatusName(int32_t code) { return RowOf(code).name; }

std::string StatusMeaning(int32_t code, HMODULE module) {
    if (module && (code == ERR_BMP_BIT_DEPTH || code == ERR_BMP_COLOR_FORMAT)) {
        if (std::string text = ModuleString(module, static_cast<UINT>(-code)); !text.empty())
            return text;
    }
    return RowOf(code).meaning;
}

std::string StatusText(int32_t code, HMODULE module) {
    return StatusName(code) + " (" + std::to_string(code) + "): " + StatusMeaning(code, module);
}

std::string FailedCallText(const std::string& call, int32_t code, HMODULE module) {
    return call + ": " + StatusText(code, module);
}
