// Driver instances for the native fuzz targets, made as a host makes them:
// KelBmpNew2 on an option list naming a BMP document and its open mode.
#pragma once

#include <cstdint>

#include "driver/exports.h"

// OpenMode of a document that is read, and of one that is created.
inline constexpr uint32_t kFuzzOpenForReading = 0;
inline constexpr uint32_t kFuzzOpenForCreating = KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN;

// A new instance on an option list of its own (FileFormat BMP, OpenMode),
// which KelBmpFree frees with it. Aborts the run when none can be made.
DriverInstance* NewFuzzInstance(uint32_t openMode);
