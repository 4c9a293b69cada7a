// The option list through which a host names a document to the driver:
// FileName, FileFormat, StreamParameter, BaseLocation and OpenMode.
#pragma once

#include <cstdint>
#include <string>

#include "kelbmp.h"

// OpenMode of a document that is read, with full sharing.
inline constexpr uint32_t kOpenForReading = 0;
// OpenMode of a document that is created, replacing a file of that name.
inline constexpr uint32_t kOpenForCreating = KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN;

// A new option list naming name (an ASCII FileName when it is pure ASCII,
// else a UTF-16 one) with that FileFormat and OpenMode, StreamParameter and
// BaseLocation 0; null when the tag library refused to build it. The caller
// frees it with KeltListFree.
KeltList OptionList(const std::wstring& name, uint32_t fileFormat, uint32_t openMode);
