// The version lines, the driver's read from its loaded module's version
// block.
#include "tools/bmptool/version_text.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "tools/hostkit/loaded_driver.h"

namespace {

// "A.B.C.D" of the module's fixed file version, or "" when it has none.
std::string FileVersion(HMODULE module) {
    // The call may fill only MAX_PATH elements, so the zeroed last one ends the string even if the
    // path is cut.
    wchar_t path[MAX_PATH + 1] = {};
    if (!GetModuleFileNameW(module, path, MAX_PATH)) return "";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return "";
    std::vector<uint8_t> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query sets fixed to point into block, so block has to live until the text is built.
    if (!GetFileVersionInfoW(path, 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return "";
    // Each half holds two 16-bit parts, the higher first: 0x00050002 in dwFileVersionMS gives
    // "5.2".
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionLS));
}

}  // namespace

std::string VersionText() {
    std::string text = "bmptool " BMPTOOL_VERSION "\n";
    // A driver that fails to load becomes a line of text here, so bmptool's own version is still
    // returned. FileVersion runs while driver is in scope, because it asks for the path by module
    // handle.
    try {
        const LoadedDriver driver;
        const std::string file = FileVersion(driver.module);
        text += "KELBMP.dll " + (file.empty() ? std::string("(no version block)") : file) +
                ", interface version " + std::to_string(driver.version) + "\n";
    } catch (const std::runtime_error& error) {
        text += std::string("KELBMP.dll not loaded: ") + error.what() + "\n";
    }
    return text;
}
