// The driver's two built-in I/O function tables.
#pragma once

#include "kelbmp_iofns.h"

extern const KelIOFns kBuiltInWideTable;    // version 4: every new instance starts with it
extern const KelIOFns kBuiltInNarrowTable;  // version 3: what a host asking for ANSI gets
