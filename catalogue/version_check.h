// The check that the host's tag library is recent enough for this driver.
#pragma once

#include <cstdint>

// Reads the version of the loaded keltiffn.dll into the process-wide
// numbers: the version, or 0 and -1 when it cannot be read, or 0 and 0 when
// the library carries no usable version text.
void ReadHostLibraryVersion();

// 0 when the tag library is 51.180 or newer or its version cannot be read;
// otherwise shows the warning box naming formatName and returns
// ERR_HOST_VERSION. The version is read once per process, at the first check.
int32_t CheckHostLibraryVersion(const char* formatName);

// The numbers as read; both -1 before the first check.
int32_t HostMajorVersion();
int32_t HostMinorVersion();
