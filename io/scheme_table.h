// The names that belong to a host library with an I/O table of its own:
// the process-wide list of prefixes, the library that serves each, and the
// loading of that library on first use.
#pragma once

#include <windows.h>

#include <cstdint>

#include "kelbmp_iofns.h"

struct StreamRecord;

// One prefix and its library. Only the last three fields change, once per
// process, while the entry's lock is held.
struct SchemeEntry {
    const wchar_t* prefix;   // a name must begin with it, case kept; null ends the list
    const wchar_t* library;  // module name given to LoadLibraryW
    int32_t loadFailed;      // 1 once loading failed or the table was refused; never cleared
    HMODULE module;          // the loaded library, kept for the process; null before
    const KelIOFns* table;   // the library's own table; null while none was had
};

// The entry that serves name, loading its library and fetching its table on
// first use; null when no prefix matches or the matching library cannot
// serve (it could not be loaded, exports no table, or its table is older
// than the narrow form). A given record's scheme is set to the entry found.
// The first use is guarded, so that two threads never load, look up or
// refuse a library at the same time and no thread ever holds a refused
// table.
SchemeEntry* FindScheme(StreamRecord* record, const wchar_t* name);
