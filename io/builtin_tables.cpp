// The built-in tables: one slot a line, each the built-in slot function of
// its form.

#include "io/builtin_tables.h"

#include "io/builtin_streams.h"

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
