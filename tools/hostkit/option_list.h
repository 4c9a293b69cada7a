// The option list through which a host names a document to the driver
// (FileName, FileFormat, StreamParameter, BaseLocation, OpenMode), and the
// tag additions it is built from, for lists a host shapes itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "kelbmp.h"
#include "standins/keltiffn/keltiffn.h"

// OpenMode of a document that is read, with full sharing.
inline constexpr uint32_t kOpenForReading = 0;
// OpenMode of a document that is created, replacing a file of that name.
inline constexpr uint32_t kOpenForCreating = KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN;

// Adds a LONG tag holding value. Returns the tag, or null when the tag
// library refused to make, add or set it.
KeltTag AddLongTag(KeltList list, uint32_t number, uint32_t value);

// Adds FileName as an ASCII tag whose values are exactly these bytes (none:
// a tag without a value). Returns the tag, or null when the library refused.
KeltTag AddNameBytes(KeltList list, std::string_view bytes);

// Adds FileName as UTF-16 text: flag KELT_FLAG_UNICODE, exactly these units
// set as KELT_UNICODE values. Returns the tag, or null when the library
// refused.
KeltTag AddWideName(KeltList list, std::wstring_view units);

// A new list naming name, with its NUL (ASCII bytes when it is pure ASCII,
// else UTF-16 units), with that FileFormat and OpenMode and StreamParameter
// and BaseLocation 0; null when the tag library refused to build it. The
// caller frees it with KeltListFree.
KeltList OptionList(std::wstring_view name, uint32_t fileFormat, uint32_t openMode);

// The same list naming the document by ANSI bytes (with their NUL), as a
// narrow host does.
KeltList AnsiOptionList(std::string_view ansiName, uint32_t fileFormat, uint32_t openMode);
