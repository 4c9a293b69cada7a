// Status names and texts for host programs.
#include "tools/hostkit/status_text.h"

#include "kelbmp_status.h"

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

std::string StatusName(int32_t code) { return RowOf(code).name; }

std::string StatusMeaning(int32_t code, HMODULE module) {
    if (module && (code == ERR_BMP_BIT_DEPTH || code == ERR_BMP_COLOR_FORMAT)) {
        char text[256] = {};
        if (LoadStringA(module, static_cast<UINT>(-code), text, sizeof text) > 0) return text;
    }
    return RowOf(code).meaning;
}

std::string StatusText(int32_t code, HMODULE module) {
    return StatusName(code) + " (" + std::to_string(code) + "): " + StatusMeaning(code, module);
}

std::string FailedCallText(const std::string& call, int32_t code, HMODULE module) {
    return call + ": " + StatusText(code, module);
}
