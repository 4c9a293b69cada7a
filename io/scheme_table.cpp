// The scheme table: "mem:" names belong to the host's memory-stream library.
// The library is loaded once and stays loaded for the process once its table
// is in service.

#include "io/scheme_table.h"

#include <cwchar>

#include "io/library_load.h"
#include "io/name_prefixes.h"
#include "io/stream_record.h"

namespace {

// Constant-initialised: nothing of it is set up at load time.
SchemeEntry schemeTable[] = {
    {kMemoryPrefix.wide, L"kelramn", 0, nullptr, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr},
};
SRWLOCK schemeLock = SRWLOCK_INIT;

typedef const KelIOFns*(__stdcall* GetIOFuncsProc)();

bool BeginsWith(const wchar_t* name, const wchar_t* prefix) {
    return std::wcsncmp(name, prefix, std::wcslen(prefix)) == 0;
}

// Brings the entry as far as it can go: loaded, its table fetched, or
// refused. The caller holds the lock.
void PrepareEntry(SchemeEntry* entry) {
    if (!entry->module && entry->loadFailed == 0) {
        entry->module = LoadLibraryQuietly(entry->library);
        if (!entry->module) entry->loadFailed = 1;
    }
    if (entry->module && !entry->table) {
        FARPROC found = GetProcAddress(entry->module, "RIOGetIOFuncsW");
        if (!found) found = GetProcAddress(entry->module, "RIOGetIOFuncs");
        if (found) entry->table = reinterpret_cast<GetIOFuncsProc>(found)();
    }
    if (entry->table && entry->table->version < KEL_IO_NARROW) {
        FreeLibrary(entry->module);
        entry->loadFailed = 1;
        entry->module = nullptr;
        entry->table = nullptr;
    }
}

}  // namespace

SchemeEntry* FindScheme(StreamRecord* record, const wchar_t* name) {
    SchemeEntry* entry = schemeTable;
    while (entry->prefix && !BeginsWith(name, entry->prefix)) ++entry;
    if (!entry->prefix) return nullptr;
    AcquireSRWLockExclusive(&schemeLock);
    PrepareEntry(entry);
    const bool serves = entry->table != nullptr;
    ReleaseSRWLockExclusive(&schemeLock);
    if (!serves) return nullptr;
    if (record) record->scheme = entry;
    return entry;
}
