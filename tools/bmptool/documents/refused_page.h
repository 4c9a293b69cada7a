// What a document's header says of a page the driver refuses by design: a
// depth it does not read (16 bits in any layout, 2 bits, others), a JPEG or
// PNG inside a BMP, or a 1-bit page whose two colours are not black and
// white. The driver's status names only the check ("unsupported bitmap bit
// depth"), so the header is read again through the run's table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/bmptool/documents/document_access.h"

// The cause of the refusal status (ERR_BMP_BIT_DEPTH or
// ERR_BMP_COLOR_FORMAT; "" for any other) of document, read through
// access's table: "a 16-bit page (5-6-5), which the driver does not read",
// "a JPEG inside a BMP, ...", "a 1-bit page whose colours are #4040FF and
// #40FF40, not black and white, ...", or "" when the header or colour table
// cannot be read or says nothing of it.
std::string RefusedPageCause(const DocumentAccess& access, const std::wstring& document,
                             int32_t status);

// The same from the document's bytes from offset 14 on (header) and its
// first two colour-table entries (colours, from offset 14 plus the header's
// size; empty when there are none).
std::string RefusedPageWords(std::span<const uint8_t> header, std::span<const uint8_t> colours,
                             int32_t status);
