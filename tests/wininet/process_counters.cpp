// The process-wide counters of the test wininet.dll, in a named file mapping
// of the page file: "KelbmpTestInet-<process id>". The first load creates it
// and keeps its handle open on purpose, so that the block outlives every
// unload; later loads map the same block and close their own handle.
#include "process_counters.h"

#include <windows.h>

#include <cwchar>

namespace {

struct MappedCounters {
    ProcessCounters* block = nullptr;
    ProcessCounters fallback{};

    MappedCounters() {
        wchar_t name[64];
        swprintf(name, 64, L"KelbmpTestInet-%lu", GetCurrentProcessId());
        SetLastError(ERROR_SUCCESS);  // creating a new block need not clear it
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(ProcessCounters), name);
        if (!mapping) return;
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ProcessCounters));
        if (existed) CloseHandle(mapping);  // the first load's handle keeps the block
        if (!view) return;
        block = static_cast<ProcessCounters*>(view);
        if (block->size != sizeof(ProcessCounters)) {
            // A new block (the page file hands out zeros), or one of another
            // layout: start from the beginning.
            *block = ProcessCounters{};
            block->size = sizeof(ProcessCounters);
        }
    }
    ~MappedCounters() {
        if (block) UnmapViewOfFile(block);
    }
};

MappedCounters& mapped() {
    static MappedCounters instance;
    return instance;
}

}  // namespace

ProcessCounters& Counters() {
    MappedCounters& m = mapped();
    return m.block ? *m.block : m.fallback;
}

void ResetCounters() {
    ProcessCounters& counters = Counters();
    counters = ProcessCounters{};
    counters.size = sizeof(ProcessCounters);
}
