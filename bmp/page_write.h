// Writing a page: the headers and colour table derived from the page's tags,
// then the host's bytes exactly as given.
#pragma once

#include <cstdint>

struct DriverInstance;
struct PageRecord;
struct WritePlan;

// The 14-byte file header at offset 0, with the stream length and the page's
// first pixel byte as they stand. Returns 0, the positioning's status, or
// ERR_WRITE_FAILED.
int32_t WriteFileHeader(DriverInstance* instance, PageRecord* page);
// The 40-byte info header at offset 14, from the page's plan; the image
// description follows it. Returns 0 or ERR_WRITE_FAILED.
int32_t WriteInfoHeader(DriverInstance* instance, PageRecord* page, const WritePlan& plan);
// The colour table behind the info header: none for three samples or 32
// bits, white and black for depths the table cannot index, a grey ramp or
// the ColorMap otherwise. Returns 0, the tag library's status, or
// ERR_WRITE_FAILED.
int32_t WriteColourTable(DriverInstance* instance, PageRecord* page, const WritePlan& plan);

// Finishes a written page: the file header with the final size. Returns 0,
// or the status of writing it, in which case the page stays open.
int32_t FinishWrittenPage(DriverInstance* instance, PageRecord* page);
