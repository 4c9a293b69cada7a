// Writing one named document through the driver: created with the BMP
// format code, its page's tags set, the pixel data handed over in chunks.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/documents/document_access.h"
#include "tools/bmptool/documents/page_to_write.h"

struct PageWriting {
    int32_t status = 0;      // 0, or the status of the operation that failed
    std::string failedStep;  // that operation's name, e.g. "KelBmpPageWrite"
};

// A page being written piece by piece, as the data comes: the document
// created (replacing a file of that name), its page opened for writing,
// ImageWidth, ImageLength, BitsPerSample, SamplesPerPixel,
// PhotometricInterpretation, Compression, XResolution, YResolution and,
// when the page has one, ColorMap set, the data handed over, page and
// document closed. A failure's status is what KelBmpNew2, KelBmpDocOpen,
// KelBmpPageOpen or KelBmpPageClose returned, the tag library's status for
// a value it refused (ERR_INVALID_ARGUMENT when the page lacks the tag),
// the error KelBmpPageWrite recorded, or ERR_NO_MEMORY when the option list
// could not be built. The record owns the instance, its document and its
// page: its destructor closes what EndPageWrite did not. A document that was
// created but not finished is the caller's to remove (AbandonOutput,
// outputs/output.h).
struct PageWrite {
    PageWriting writing;      // the first failure
    DriverDocument document;  // closed after the page: members go after the destructor
    PageRecord* record = nullptr;
    uint64_t fileBytes = 0;  // the document's size so far: its headers and table, then the data

    PageWrite() = default;
    PageWrite(const PageWrite&) = delete;
    PageWrite& operator=(const PageWrite&) = delete;
    ~PageWrite();
};

// The step named when a page would make a BMP of 2 GiB or more: the driver
// positions documents with 32 bits and reads none that long, so bmptool
// writes none.
inline constexpr char kTooLongStep[] =
    "a BMP of 2 GiB or more, which the driver would not read back";

// The steps up to the data, for w (new); false (w.writing says why) when one
// failed. EndPageWrite follows either way. An uncompressed page whose
// file would reach 2 GiB fails here, with step kTooLongStep and
// ERR_WRITE_FAILED, before anything is written; other pages fail so at the
// piece that would reach it.
bool BeginPageWrite(const DocumentAccess& access, const std::wstring& name,
                    const PageToWrite& page, PageWrite& w);

// One KelBmpPageWrite call; false after a failure (then or before) or an
// interruption.
bool WritePageBytes(PageWrite& w, const uint8_t* bytes, uint32_t count);

// Closes page and document; returns the outcome, a failure when anything
// failed or abandon says the data is incomplete (reported as
// ERR_WRITE_FAILED at KelBmpPageWrite).
PageWriting EndPageWrite(PageWrite& w, bool abandon);
