// The one mapping of Win32 errors to the toolkit's status codes.
#pragma once

#include <cstdint>

// The status for the calling thread's last Win32 error at this moment, or
// fallback for an error outside the mapping (0 included).
int32_t MapSystemError(int32_t fallback);

// The status for a given Win32 error, or fallback.
int32_t StatusOfSystemError(uint32_t error, int32_t fallback);
