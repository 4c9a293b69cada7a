// The interruption flag and the closed standard output.
#include "tools/bmptool/interruption.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> readerGone{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            interrupted = true;
            return TRUE;
        default:
            return FALSE;
    }
}

// A write into a pipe whose reader exited fails with ERROR_NO_DATA on
// Windows; Wine gives ERROR_PIPE_NOT_CONNECTED or ERROR_BROKEN_PIPE.
bool IsClosedPipe(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED ||
           error == ERROR_BROKEN_PIPE;
}

}  // namespace

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return interrupted; }

void NoteStandardOutputFailure() {
    if (!IsClosedPipe(GetLastError())) return;
    readerGone = true;
    interrupted = true;
}

bool ReaderWentAway() { return readerGone; }

int FinalExitStatus(int status) { return readerGone ? kClosedOutputExit : status; }
