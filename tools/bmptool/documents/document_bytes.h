// A document's own bytes, read through the run's I/O table apart from the
// driver: what the driver reads of a header but does not hand on (the
// colour masks of a bitfield page), and what says why it refused a page.
// The document is opened again, read from one offset and closed; the
// driver's own stream of it is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bmptool/documents/document_access.h"

// The most bytes ReadDocumentBytes reads at once: more than any header
// bmptool looks at needs.
inline constexpr uint32_t kMostDocumentBytes = 4096;

// Reads up to count bytes (at most kMostDocumentBytes) of document, the name
// the driver opened (as OpenPage took it, combined with access.base as the
// driver combines it), from offset on into bytes: fewer where the document
// ends. Returns 0, or the status the table's open, seek or read returned
// (bytes then empty).
int32_t ReadDocumentBytes(const DocumentAccess& access, const std::wstring& document,
                          uint32_t offset, uint32_t count, std::vector<uint8_t>& bytes);
