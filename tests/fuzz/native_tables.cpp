// The built-in tables of the native fuzz build: both are the in-memory table,
// so that every new instance reaches its documents in memory. The local file,
// "mem:" and URL backends are Windows code and stay out of this build.

#include "io/builtin_tables.h"
#include "memory_stream.h"

const KelIOFns kBuiltInWideTable = MemoryStreamTable();
const KelIOFns kBuiltInNarrowTable = MemoryStreamTable();
