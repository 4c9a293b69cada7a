// The host's tag library keltiffn.dll, as the driver calls it: the calls of
// kelbmp_taglib.h, which the driver binds by ordinal (keltiffn_ordinals.def);
// KeltTagUnicodeGetCount and GetFormatNameProcExW are looked up by name in
// the loaded library. Results of the three setters are not looked at by the
// driver.
#pragma once

#include "kelbmp_taglib.h"
