// Why a document could not be read or an output written, in words a user
// acts on ("no such file", "its folder out/new does not exist"), beside the
// driver's status. The file system is asked only after the driver refused a
// name, and only about local names (tools/hostkit/document_names.h): a URL,
// a "mem:" block, a device or standard input has no file to look at.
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

// Why the output path cannot be written: "its folder DIR does not exist",
// "DIR is not a folder", "it is a directory", with no systemError "the disk
// is full (N bytes free)" when less than 1 MiB is left, else the system's
// words for systemError (0: none known, then ""). Names that are no local
// file (standard output, "mem:" blocks, devices) have no folder and give the
// system's words alone.
std::string OutputCause(const std::string& path, DWORD systemError);

// "cannot write PATH: CAUSE", the cause OutputCause's, or "a write failed"
// when none is known.
std::string OutputRefusal(const std::string& path, DWORD systemError);

// "cannot replace PATH" when the finished temporary could not be moved over
// it, with ": it is a directory" (or another cause OutputCause finds).
std::string ReplaceRefusal(const std::string& path);

// The refusal of an output the driver failed to write: "cannot write PATH:
// CAUSE (STEP: STATUS_NAME CODE)", the cause OutputCause's words or else the
// status's meaning ("the disk is full").
std::string DriverWriteRefusal(const std::string& path, const std::string& step, int32_t status,
                               HMODULE module);

// The system's text of a Win32 error, without its final full stop and line
// end, first letter in lower case ("access denied"); "system error N" when
// it has none.
std::string SystemErrorText(DWORD error);

// "STATUS_NAME CODE", the short form beside a cause.
std::string StatusTag(int32_t status);

// What a document's first bytes say when the driver refused its format:
// "an empty file, not a BMP file", "not a BMP file" (no "BM"), or "".
std::string ContentCause(const uint8_t* bytes, size_t count);
