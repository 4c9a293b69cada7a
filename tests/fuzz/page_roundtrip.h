// A page copied as a host copies it: read from the staged document, written
// back through the writer with the tags read, and the written document read
// again and held against what was first read. Shared by the targets that
// write; every broken promise aborts the run with a sentence saying which.
#pragma once

#include <cstdint>
#include <vector>

#include "page_picture.h"

// Aborts the run with the sentence, so that the fuzzer keeps the input.
[[noreturn]] void FailRun(const char* what);

// The picture of the staged document, or false with the status that
// refused it.
bool ReadStagedPicture(DriverInstance* instance, PagePicture* picture, int32_t* status);

// Writes the picture as a document the instance creates and returns the
// bytes written. A write or a page close that fails is repeated once with the
// same bytes, as the writer lets a host do, and must then succeed; a page at
// a depth no BMP reader takes, or read as compressed at a depth without a
// run-length form, must be refused at its first write and its close, with
// nothing written.
std::vector<uint8_t> WritePicture(DriverInstance* instance, const PagePicture& picture);

// Reads the written bytes on the instance and aborts the run unless they
// describe first's picture: the same size, depth, compression, resolution,
// colour of every pixel value and pixel bytes. The writer writes rows as
// they come and heights as positive, so a top-down page comes back with the
// same bytes as bottom-up rows (turning them is the host's job); its 40-byte
// header holds only the info header's depths and a two-entry 1-bit table
// only black and white, so pages outside those read back refused with
// ERR_BMP_BIT_DEPTH or ERR_BMP_COLOR_FORMAT. A page the writer refused is
// not read back.
void CheckReadBack(const PagePicture& first, const std::vector<uint8_t>& written,
                   DriverInstance* reader);
