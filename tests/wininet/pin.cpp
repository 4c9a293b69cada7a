// Keeps the test wininet.dll loaded for the rest of the process once it is
// loaded. The driver loads and frees the internet library for every stream;
// a library built with the static C++ runtime takes thread-local slots at
// every load and never gives them back, so a few hundred loads in one
// process would run out of them. The system's library stays loaded too, held
// by the system's own modules. Tests of the library's own behaviour across
// unloads set KELBMP_INET_UNPINNED to 1 before it is loaded.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH &&
        GetEnvironmentVariableW(L"KELBMP_INET_UNPINNED", nullptr, 0) == 0) {
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(instance), &pinned);
    }
    return TRUE;
}
