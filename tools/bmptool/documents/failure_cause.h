// Why a document could not be read, in words a user acts on ("no such
// file", "not readable: access denied"), beside the driver's status, and the
// words that an output's refusal (outputs/output_refusal.h) shares with it.
// The file system is asked only after the driver refused a name, and only
// about local names (tools/hostkit/document_names.h): a URL, a "mem:" block,
// a device or standard input has no file to look at.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "tools/bmptool/documents/page_reader.h"
#include "tools/hostkit/loaded_driver.h"

// What the file system says of the local document name that the driver
// refused at step with status: "no such file", "a directory, not a file",
// "not readable: access denied" (the system's own words for other errors),
// "an empty file, not a BMP file", "not a BMP file" when its first bytes are
// not "BM" (asked only for the driver's format and short-read statuses), or
// "" when the file opens and the driver's status is the whole story.
// A name combined with access's base is no local file, and has no cause of
// its own.
std::string DocumentCause(const DocumentAccess& access, const std::string& name,
                          const std::string& step, int32_t status);

// The refusal text of a reading that failed: "CAUSE (STEP: STATUS_NAME
// CODE)", the cause DocumentCause's words or else the status's meaning.
std::string ReadingRefusal(const DocumentAccess& access, const std::string& name,
                           const PageReading& reading);

// The cause DocumentCause finds for a reading, or the status's meaning.
std::string ReadingCause(const DocumentAccess& access, const std::string& name,
                         const PageReading& reading);

// The folder of path as a message names it: without its final separator
// but the root's; "" for a bare name in the current folder, "X:" for a
// drive's (the split of tools/hostkit/document_names.h).
std::string FolderOf(const std::string& path);

// Why a name is too long to open or write, or "": a file's or folder's name
// past 255 characters, or (for a name the driver opens) a whole name past
// the 259 it takes, with advice that fits it (a name from the current
// folder, or from a folder nearer to the file when it already is one).
std::string NameLengthCause(const std::string& name, bool driver);

// The system's text of a Win32 error, without its final full stop and line
// end, first letter in lower case ("access denied"); "system error N" when
// it has none.
std::string SystemErrorText(DWORD error);

// "STATUS_NAME CODE", the short form beside a cause.
std::string StatusTag(int32_t status);

// The meaning of the driver's status (through module's string table) as a
// cause: without its final full stop, first letter in lower case ("the disk
// is full").
std::string StatusWords(int32_t status, HMODULE module);

// What a document's first bytes say when the driver refused its format:
// "an empty file, not a BMP file", "not a BMP file" (no "BM"), or "".
std::string ContentCause(const uint8_t* bytes, size_t count);
