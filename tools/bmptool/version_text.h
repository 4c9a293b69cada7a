// What `bmptool --version` prints: the program's version (the project's)
// and that of the driver it loads, as the DLL's version block and its
// KelIFSetupEx state them.
#pragma once

#include <string>

// "bmptool X.Y.Z" and a line "KELBMP.dll A.B.C.D, interface version N" (or
// the reason the driver could not be loaded), each line ending in a newline.
std::string VersionText();
