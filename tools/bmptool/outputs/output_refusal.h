// Why an output could not be written, in words a user acts on ("its folder
// out/new does not exist", "the disk is full"), beside the driver's status
// when the driver wrote it. Never blames the document that was read: what
// was read is the input's, documents/failure_cause.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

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
