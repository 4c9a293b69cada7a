// The frompnm and copy commands: the catalogue read once per run, then one
// document after another, a refusal reported and counted without stopping
// the rest.
#include "tools/bmptool/commands/write_commands.h"

#include <cstdio>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/copy_stream.h"
#include "tools/bmptool/commands/formats_command.h"
#include "tools/bmptool/commands/output_job.h"
#include "tools/bmptool/documents/catalogue_entries.h"
#include "tools/bmptool/documents/page_writer.h"
#include "tools/bmptool/outputs/free_space.h"
#include "tools/bmptool/outputs/output_refusal.h"
#include "tools/bmptool/outputs/picture_file.h"
#include "tools/bmptool/pictures/page_copy.h"
#include "tools/bmptool/pictures/page_layout.h"
#include "tools/bmptool/pictures/picture_encoder.h"
#include "tools/bmptool/pictures/pnm_reader.h"
#include "tools/bmptool/refusal.h"
#include "tools/hostkit/row_stride.h"

namespace {

// RGB rows' worth of memory the encoder holds beside the picture's window
// (the encoded chunk, the dithering's error rows), for the batch's budget.
constexpr uint64_t kEncoderRows = 4;

// A catalogue entry and what its presets say.
struct ChosenFormat {
    const CatalogueEntry* entry = nullptr;
    PixelFormat pixels;
    uint32_t compression = 0;
};

// Fills chosen's format from its entry's presets; false, with missing
// naming the first tag they lack, when they leave one of the four out.
bool FormatOfPresets(const KelTagPresetList& presets, ChosenFormat& chosen, uint32_t& missing) {
    const std::pair<uint32_t, uint32_t*> wanted[] = {
        {TAG_BITS_PER_SAMPLE, &chosen.pixels.bitsPerSample},
        {TAG_SAMPLES_PER_PIXEL, &chosen.pixels.samplesPerPixel},
        {TAG_PHOTOMETRIC, &chosen.pixels.photometric},
        {TAG_COMPRESSION, &chosen.compression},
    };
    for (const auto& [tag, value] : wanted) {
        if (!PresetValue(presets, tag, *value)) {
            missing = tag;
            return false;
        }
    }
    chosen.pixels.runLength = chosen.compression == KEL_COMPRESSION_RLE;
    return true;
}

// The candidates of the automatic choice, in catalogue order: the entries
// offering compression whose presets give a format EncodeRow writes.
std::vector<ChosenFormat> Candidates(const Catalogue& catalogue, const std::string& compression) {
    std::vector<ChosenFormat> candidates;
    for (const CatalogueEntry& e : catalogue.entries) {
        ChosenFormat chosen;
        chosen.entry = &e;
        uint32_t missing = 0;
        if (FindCatalogueEntry(catalogue, e.subFormat, compression) == &e &&
            FormatOfPresets(e.presets, chosen, missing) && CheckPixelFormat(chosen.pixels).empty())
            candidates.push_back(chosen);
    }
    return candidates;
}

bool HoldsExactly(const PixelFormat& f, const ColourSurvey& survey) {
    if (f.samplesPerPixel == 3) return true;
    if (IsPaletteFormat(f)) return survey.distinct <= (uint64_t{1} << f.bitsPerSample);
    return HoldsGreysExactly(survey, f.bitsPerSample);
}

// The candidate of fewest bits per pixel that holds the surveyed picture
// exactly, a grey one before a palette one of as many bits (its table
// says nothing the levels do not), then the first in the catalogue. When
// none holds it, the one of most bits, a palette before a grey: it keeps
// the most of the picture.
const ChosenFormat* Smallest(const std::vector<ChosenFormat>& candidates,
                             const ColourSurvey& survey) {
    auto size = [](const ChosenFormat& c) {
        return c.pixels.bitsPerSample * c.pixels.samplesPerPixel * 2 +
               (IsPaletteFormat(c.pixels) ? 1 : 0);
    };
    const ChosenFormat* best = nullptr;
    for (const ChosenFormat& c : candidates)
        if (HoldsExactly(c.pixels, survey) && (!best || size(c) < size(*best))) best = &c;
    if (best) return best;
    for (const ChosenFormat& c : candidates)
        if (!best || size(c) > size(*best)) best = &c;
    return best;
}

// The largest pixel data bmptool asks for: the BMP headers' sizes are 32
// bits.
constexpr uint64_t kLargestPixelData = 0xFFFFFFFFu - 2048;
constexpr size_t kChunkBytes = 1 << 20;

// The page's rows, bottom row first as the writer takes them, encoded and
// handed over a few at a time; "" or the reason it was not written.
std::string StreamPage(const DocumentAccess& access, Output& output, const PageToWrite& page,
                       PnmRows& rows, RowEncoder& encoder) {
    const std::wstring document = OutputDocument(output, access.table);
    if (document.empty()) return "cannot make a spool file for standard output";
    PageWrite w;
    std::vector<uint8_t> chunk;
    bool readAll = true, writeFailed = false;
    auto flush = [&] {
        writeFailed = !WritePageBytes(w, chunk.data(), static_cast<uint32_t>(chunk.size()));
        chunk.clear();
        return !writeFailed;
    };
    if (BeginPageWrite(access, document, page, w)) {
        size_t rowsInChunk = 0;
        readAll = ForEachPnmRow(rows, false, [&](const uint8_t* rgb) {
            // The last row's chunk waits for what follows it (run-length
            // data's end of bitmap).
            if (rowsInChunk == kRowsPerWrite || chunk.size() >= kChunkBytes) {
                rowsInChunk = 0;
                if (!flush()) return false;
            }
            EncodeRow(encoder, rgb, chunk);
            ++rowsInChunk;
            return true;
        });
        if (readAll) {
            EndRows(encoder, chunk);
            flush();
        }
    }
    const PageWriting writing = EndPageWrite(w, !readAll);
    if (!readAll && !writeFailed) return "cannot read the file again: it changed while converted";
    if (writing.status == 0) return "";
    return DriverWriteRefusal(output.target, writing.failedStep, writing.status,
                              access.driver->module);
}

// The opened PNM picture written into output as a BMP file of the entry
// given (candidates of one) or the smallest that holds it; "" or the reason
// it was not. Notes (alpha dropped, the entry taken, colours reduced) go to
// standard error.
std::string ConvertRows(const DocumentAccess& access, const std::string& name, Output& output,
                        const std::vector<ChosenFormat>& candidates, bool given,
                        const FromPnmOptions& options, PnmRows& rows) {
    const PnmHeader& header = rows.header;
    if (header.alpha) Refuse(name, "note: the alpha samples are dropped; colours are kept as stored");
    ColourSurvey survey;
    if (!given || IsPaletteFormat(candidates.front().pixels)) {
        const bool surveyed = ForEachPnmRow(rows, true, [&](const uint8_t* rgb) {
            SurveyRow(survey, rgb, header.width);
            return !Interrupted();
        });
        if (!surveyed && !Interrupted()) return "cannot read the file again: it changed while converted";
    }
    const ChosenFormat* chosen = given ? &candidates.front() : Smallest(candidates, survey);
    const PixelFormat& format = chosen->pixels;
    if (std::string refusal = CheckPixelFormat(format); !refusal.empty())
        return "cannot convert: " + refusal;
    const uint64_t stride = RowStride(format.bitsPerSample * format.samplesPerPixel, header.width);
    if (header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu ||
        (!format.runLength && stride * header.height > kLargestPixelData))
        return "cannot convert: a picture of " + std::to_string(header.width) + " x " +
               std::to_string(header.height) + " pixels is too large for a BMP file";
    if (options.verbose)
        Refuse(name, "note: written as \"" + chosen->entry->subFormat + "\" with compression " +
                         chosen->entry->compression);
    RowEncoder encoder = MakeRowEncoder(format, header.width, &survey, options.dither);
    PageToWrite page;
    if (IsPaletteFormat(format)) {
        page.tags.colorMap = ColorMapOf(encoder.table);
        if (!encoder.table.exact)
            Refuse(name, "note: the picture has " + std::to_string(survey.distinct) +
                             " colours, more than \"" + chosen->entry->subFormat + "\" holds: " +
                             std::to_string(encoder.table.used) + " chosen by a median cut" +
                             (options.dither ? ", with Floyd-Steinberg dithering" : ""));
    }
    page.tags.width = header.width;
    page.tags.height = header.height;
    page.tags.bitsPerSample = format.bitsPerSample;
    page.tags.samplesPerPixel = format.samplesPerPixel;
    page.tags.photometric = format.photometric;
    page.tags.compression = chosen->compression;
    page.tags.xResolution[0] = page.tags.yResolution[0] = options.dpi;
    page.tags.xResolution[1] = page.tags.yResolution[1] = 1;
    // The size of uncompressed data is known before writing.
    const uint64_t bytes = format.runLength ? 0 : BmpFileBytes(page, stride * header.height);
    if (std::string refusal = CheckFreeSpace(output, true, bytes); !refusal.empty())
        return "cannot convert: " + refusal;
    return StreamPage(access, output, page, rows, encoder);
}

// The PNM picture name converted into output: its file opened, its header
// and raster checked, its rows written; "" or the reason it was not.
std::string ConvertPicture(const DocumentAccess& access, const std::string& name, Output& output,
                           const std::vector<ChosenFormat>& candidates, bool given,
                           const FromPnmOptions& options) {
    PictureFile file;
    if (std::string refusal = OpenPictureFile(name, file); !refusal.empty()) return refusal;
    const HANDLE handle = file.handle;
    PnmSource source;
    source.size = file.size;
    source.read = [handle](uint64_t offset, uint8_t* into, size_t count) {
        return ReadFileAt(handle, offset, into, count);
    };
    PnmHeader header;
    PnmRows rows;
    std::string refusal = ReadPnmHeader(source, header);
    if (refusal.empty()) refusal = OpenPnmRows(source, header, rows);
    if (!refusal.empty()) return "cannot convert: " + refusal;
    ReserveJobMemory(PnmRowsMemory(rows) + kEncoderRows * uint64_t{header.width} * 3);
    return ConvertRows(access, name, output, candidates, given, options, rows);
}

}  // namespace

int RunFromPnm(const Run& run) {
    const FromPnmOptions& options = run.fromPnm;
    Catalogue catalogue;
    if (!ReadCatalogueOrRefuse(*run.documents.driver, catalogue)) return 1;
    const bool given = !options.subFormat.empty();
    std::vector<ChosenFormat> candidates;
    if (given) {
        const CatalogueEntry* entry =
            FindCatalogueEntry(catalogue, options.subFormat, options.compression);
        if (!entry) {
            std::string offered;
            for (const CatalogueEntry& e : catalogue.entries)
                offered += "\n  --subformat \"" + e.subFormat + "\" --compression " + e.compression;
            std::fprintf(stderr,
                         "bmptool: the catalogue offers no sub-format \"%s\" with compression "
                         "\"%s\"; it offers:%s\n",
                         options.subFormat.c_str(), options.compression.c_str(), offered.c_str());
            return 2;
        }
        ChosenFormat chosen;
        chosen.entry = entry;
        uint32_t missing = 0;
        if (!FormatOfPresets(entry->presets, chosen, missing)) {
            Refuse("format catalogue",
                   "the presets of \"" + entry->name + "\" give no tag " + std::to_string(missing));
            return 1;
        }
        candidates.push_back(chosen);
    } else {
        candidates = Candidates(catalogue, options.compression);
        if (candidates.empty()) {
            std::fprintf(stderr,
                         "bmptool: the catalogue offers no sub-format that bmptool writes with "
                         "compression \"%s\"\n",
                         options.compression.c_str());
            return 2;
        }
    }
    return RunOutputJobs(run, [&](const std::string& name, Output& output) {
        return ConvertPicture(run.documents, name, output, candidates, given, options);
    });
}

int RunCopy(const Run& run) {
    return RunOutputJobs(run, [&](const std::string& name, Output& output) {
        return CopyDocument(run, name, output);
    });
}
