// Loading and freeing KELBMP.dll for a host program.
#include "tools/hostkit/loaded_driver.h"

#include <stdexcept>
#include <string>

namespace {

// Takes the code as an argument, so GetLastError is read before building the message can change
// it.
[[noreturn]] void ThrowLoadFailure(DWORD error) {
    throw std::runtime_error("KELBMP.dll could not be loaded (Windows error " +
                             std::to_string(error) + ")");
}

}  // namespace

LoadedDriver::LoadedDriver() {
    module = LoadLibraryW(L"KELBMP.dll");
    if (!module) ThrowLoadFailure(GetLastError());
    auto setup = reinterpret_cast<KelIFSetupExProc>(GetProcAddress(module, "KelIFSetupEx"));
    if (!setup) {
        // The destructor does not run when the constructor throws, so the module has to be
        // released here.
        FreeLibrary(module);
        ThrowLoadFailure(ERROR_PROC_NOT_FOUND);
    }
    setup(&version, slots, KELBMP_SLOT_COUNT);
}

LoadedDriver::~LoadedDriver() { FreeLibrary(module); }

KelIOFns LoadedDriver::BuiltInWide() const {
    DriverInstance* instance = nullptr;
    // This short-lived instance exists only to be asked for its table, so the request must come
    // before Free.
    New2()(&instance, nullptr);
    KelIOFns table{};
    GetIOFnsW()(instance, &table);
    Free()(instance);
    return table;
}
