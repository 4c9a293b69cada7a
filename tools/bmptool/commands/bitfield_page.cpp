// A bitfield page's masks from its header, and its rows decoded as pulled.
#include "tools/bmptool/commands/bitfield_page.h"

#include "tools/bmptool/documents/document_bytes.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/pictures/page_layout.h"
#include "tools/hostkit/row_stride.h"

namespace {

constexpr uint32_t kInfoHeaderAt = 14;  // after the file header

}  // namespace

std::string TakeBitfieldPage(const DocumentAccess& access, const PageReader& reader,
                             PageTags& layout, BitfieldRows& rows) {
    if (!IsBitfieldRows(layout)) return "";
    std::vector<uint8_t> header;
    if (int32_t status = ReadDocumentBytes(access, reader.name, kInfoHeaderAt,
                                           kBitfieldHeaderBytes, header))
        return "its header's colour masks could not be read (" + StatusTag(status) + ")";
    if (std::string refusal = ReadBitfieldLayout(header, rows.fields); !refusal.empty())
        return "a 32-bit bitfield page, but " + refusal;
    rows.active = true;
    rows.delivered = layout;
    layout = DecodedBitfieldLayout(layout);
    return "";
}

const uint8_t* PullDecodedRow(PageReader& reader, BitfieldRows& rows, uint64_t stride) {
    if (!rows.active) return PullRow(reader, stride);
    const uint8_t* row = PullRow(reader, RowStride(rows.delivered));
    if (!row) return nullptr;
    // Sized at the first row, after the commands' checks of the widest row.
    rows.row.resize(static_cast<size_t>(stride));
    BitfieldRowToBgr(rows.fields, row, rows.delivered.width, rows.row.data());
    return rows.row.data();
}
