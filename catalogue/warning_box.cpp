// The user interface library is bound at the first warning box. Loading it
// with the driver would cost every host process its start-up (tens of
// milliseconds under Wine, more than a small page takes to convert), while
// only a host with a tag library that is too old ever sees the box.
#include "catalogue/warning_box.h"

namespace {

typedef int(WINAPI* MessageBoxProc)(HWND, LPCSTR, LPCSTR, UINT);

// Process-wide, constant-initialised; two threads that bind at once find
// the same function, and the library stays loaded for the process's life.
MessageBoxProc volatile boundMessageBox = nullptr;

MessageBoxProc BoundMessageBox() {
    if (MessageBoxProc bound = boundMessageBox) return bound;
    HMODULE library = LoadLibraryA("user32.dll");
    if (!library) return nullptr;
    auto bound = reinterpret_cast<MessageBoxProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "MessageBoxA")));
    boundMessageBox = bound;
    return bound;
}

}  // namespace

int ShowWarningBox(HWND owner, const char* message, const char* title, UINT style) {
    const MessageBoxProc messageBox = BoundMessageBox();
    return messageBox ? messageBox(owner, message, title, style) : 0;
}
