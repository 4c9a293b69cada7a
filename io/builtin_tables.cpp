// The built-in tables, and the ANSI forms of the name-taking slots, which
// convert their names and run the UTF-16 forms.

#include "io/builtin_tables.h"

#include "io/builtin_streams.h"
#include "io/name_conversion.h"
#include "io/system_error.h"
#include "kelbmp_status.h"

const KelIOFns kBuiltInWideTable = {
    KEL_IO_WIDE,    // version
    0,              // unused
    StreamCreateW,  // create
    StreamDeleteW,  // delete
    StreamOpenW,    // open
    StreamClose,    // close
    StreamWrite,    // write
    StreamRead,     // read
    StreamSeek,     // seek
    {0, 0, 0, 0},   // reserved
    0,              // extra
};

const KelIOFns kBuiltInNarrowTable = {
    KEL_IO_NARROW,  // version
    0,              // unused
    StreamCreateA,  // create
    StreamDeleteA,  // delete
    StreamOpenA,    // open
    StreamClose,    // close
    StreamWrite,    // write
    StreamRead,     // read
    StreamSeek,     // seek
    {0, 0, 0, 0},   // reserved
    0,              // extra
};

namespace {

// The result when an ANSI name cannot be converted for lack of memory.
int32_t NoMemoryForName() { return MapSystemError(ERR_NO_MEMORY); }

}  // namespace

extern "C" int32_t KEL_IO_CALL StreamCreateA(const void* name, uint32_t second, uint32_t third,
                                             uint32_t fourth, uint32_t attributes) {
    wchar_t* wide = NarrowToWide(static_cast<const char*>(name));
    if (!wide) return NoMemoryForName();
    const int32_t result = StreamCreateW(wide, second, third, fourth, attributes);
    FreeConverted(wide);
    return result;
}

extern "C" int32_t KEL_IO_CALL StreamOpenA(const void* name, uint32_t second, uint32_t third,
                                           const void* base, uint32_t mode) {
    wchar_t* wide = NarrowToWide(static_cast<const char*>(name));
    wchar_t* wideBase = base ? NarrowToWide(static_cast<const char*>(base)) : nullptr;
    int32_t result;
    if (!wide || (base && !wideBase))
        result = NoMemoryForName();
    else
        result = StreamOpenW(wide, second, third, wideBase, mode);
    FreeConverted(wideBase);
    FreeConverted(wide);
    return result;
}

extern "C" int32_t KEL_IO_CALL StreamDeleteA(const void* name, uint32_t second) {
    wchar_t* wide = NarrowToWide(static_cast<const char*>(name));
    if (!wide) return NoMemoryForName();
    const int32_t result = StreamDeleteW(wide, second);
    FreeConverted(wide);
    return result;
}
