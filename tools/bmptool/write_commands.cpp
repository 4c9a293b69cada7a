// The formats, frompnm and copy commands: the catalogue read once per run,
// then one document after another, a refusal reported and counted without
// stopping the rest.
#include "tools/bmptool/write_commands.h"

#include <cstdio>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/copy_stream.h"
#include "tools/bmptool/format_catalogue.h"
#include "tools/bmptool/output_guard.h"
#include "tools/bmptool/page_copy.h"
#include "tools/bmptool/page_layout.h"
#include "tools/bmptool/picture_encoder.h"
#include "tools/bmptool/pnm_reader.h"
#include "tools/bmptool/refusal.h"
#include "tools/bmptool/standard_documents.h"
#include "tools/bmptool/whole_file.h"
#include "tools/hostkit/status_text.h"

namespace {

// RunFormats turns the catalogue into a grouped listing. RunFromPnm picks one entry, reads its
// presets into a ChosenFormat and converts each job with it, while RunCopy hands each job to
// CopyDocument and needs no catalogue. Both write through WriteGuarded, whose callback gets the
// name to write under and returns a refusal text, empty on success. They return 0 when the batch
// succeeds, 1 when it does not and kInterruptedExit after an interruption; 2 is kept for a format
// the catalogue lacks.
constexpr size_t kRowsPerChunk = 4;

void Print(const std::string& text) {
    // Written by length, not as a format string, so a percent sign in a catalogue name prints as
    // it is.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool ReadCatalogueOrRefuse(const LoadedDriver& driver, Catalogue& catalogue) {
    catalogue = ReadCatalogue(driver);
    if (catalogue.status == 0) return true;
    Refuse("format catalogue", FailedCallText(catalogue.failedStep, catalogue.status, driver.module));
    return false;
}

std::string PresetText(const KelTagPresetList& presets) {
    std::string text;
    // Bounded by the array size as well as by count, so a larger count cannot lead past entries.
    // Tags 10 and 11 with values 8 and 3 give "10=8 11=3".
    for (uint32_t i = 0; i < presets.count && i < KEL_PRESET_ENTRIES; ++i) {
        if (i) text += ' ';
        text += std::to_string(presets.entries[i].tag);
        text += '=';
        text += std::to_string(presets.entries[i].value);
    }
    return text;
}

// A catalogue entry and what its presets say.
struct ChosenFormat {
    // Points into the Catalogue, which must outlive this and stay unchanged.
    const CatalogueEntry* entry = nullptr;
    PixelFormat pixels;
    uint32_t compression = 0;
};

// Fills chosen's format from its entry's presets; false, with missing
// naming the first tag they lack, when they leave one of the four out.
bool FormatOfPresets(const KelTagPresetList& presets, ChosenFormat& chosen, uint32_t& missing) {
    // Pairs each tag with the field that receives its value; the order decides which tag is
    // reported when several are absent.
    const std::pair<uint32_t, uint32_t*> wanted[] = {
        {TAG_BITS_PER_SAMPLE, &chosen.pixels.bitsPerSample},
        {TAG_SAMPLES_PER_PIXEL, &chosen.pixels.samplesPerPixel},
        {TAG_PHOTOMETRIC, &chosen.pixels.photometric},
        {TAG_COMPRESSION, &chosen.compression},
    };
    for (const auto& [tag, value] : wanted) {
        if (!PresetValue(presets, tag, *value)) {
            // The fields before this tag are already filled, so chosen is not usable after a false
            // return.
            missing = tag;
            return false;
        }
    }
    // Has to follow the loop, which is what sets compression.
    chosen.pixels.runLength = chosen.compression == KEL_COMPRESSION_RLE;
    return true;
}

bool WriteOrRefuse(const LoadedDriver& driver, const std::string& name, const std::string& path,
                   const PageToWrite& page) {
    // Two names are in play: written is where the bytes go, path is what messages show.
    return WriteGuarded(name, path, [&](const std::string& written) {
        const PageWriting writing = WriteNamedPage(driver, written, page);
        if (writing.status == 0) return std::string();
        return path + ": " + FailedCallText(writing.failedStep, writing.status, driver.module);
    });
}

// Writes the PNM picture name as the BMP file path; false after reporting a
// refusal.
bool ConvertOrRefuse(const LoadedDriver& driver, const std::string& name, const std::string& path,
                     const ChosenFormat& chosen, uint32_t dpi) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, bytes)) {
        Refuse(name, "cannot read the file");
        return false;
    }
    const PnmReading reading = ReadPnm(bytes);
    EncodedPicture encoded;
    // A picture that could not be parsed is never encoded; encoded then stays empty and the
    // reader's refusal is the one reported.
    if (reading.refusal.empty()) encoded = EncodePicture(reading.picture, chosen.pixels);
    const std::string& refusal = reading.refusal.empty() ? encoded.refusal : reading.refusal;
    if (!refusal.empty()) {
        Refuse(name, "cannot convert: " + refusal);
        return false;
    }
    // Uses Refuse only for its line format: the conversion goes on and the job does not count as
    // failed.
    if (!encoded.exactColours)
        Refuse(name, "note: more colours than \"" + chosen.entry->subFormat +
                         "\" holds; the nearest colours of a fixed palette stand in");
    PageToWrite page;
    page.width = reading.picture.width;
    page.height = reading.picture.height;
    page.bitsPerSample = chosen.pixels.bitsPerSample;
    page.samplesPerPixel = chosen.pixels.samplesPerPixel;
    page.photometric = chosen.pixels.photometric;
    page.compression = chosen.compression;
    // Each resolution is a numerator and a denominator, so 300 dpi is stored as 300 and 1.
    page.xResolution[0] = page.yResolution[0] = dpi;
    page.xResolution[1] = page.yResolution[1] = 1;
    page.colorMap = std::move(encoded.colorMap);
    // Chunk ends come from the encoder's row ends, not from a fixed row size, because run-length
    // rows can differ in length.
    page.chunkEnds = ChunksOfRows(encoded.rowEnds, kRowsPerChunk);
    page.data = std::move(encoded.data);
    return WriteOrRefuse(driver, name, path, page);
}

}  // namespace

int RunFormats(const LoadedDriver& driver, bool presets) {
    Catalogue catalogue;
    if (!ReadCatalogueOrRefuse(driver, catalogue)) return 1;
    std::string text;
    const std::vector<CatalogueEntry>& entries = catalogue.entries;
    // There is no step in the loop header: first jumps to end at the bottom, past the whole group.
    for (size_t first = 0; first < entries.size();) {
        // entries[first, end) are the compressions of one sub-format.
        size_t end = first + 1;
        // Only neighbours are joined, so the listing relies on the catalogue keeping the
        // compressions of a sub-format together.
        while (end < entries.size() && entries[end].format == entries[first].format &&
               entries[end].subFormat == entries[first].subFormat)
            ++end;
        // The test for 0 comes first, so entries[first - 1] is never read before the start. The
        // format's heading appears only where the format changes.
        if (first == 0 || entries[first - 1].format != entries[first].format)
            text += entries[first].format + "\n";
        text += "  " + entries[first].subFormat + ":";
        for (size_t i = first; i < end; ++i)
            text += (i == first ? " " : ", ") + entries[i].compression;
        text += "\n";
        if (presets)
            for (size_t i = first; i < end; ++i)
                text +=
                    "    " + entries[i].compression + ": " + PresetText(entries[i].presets) + "\n";
        first = end;
    }
    Print(text);
    return 0;
}

int RunFromPnm(const LoadedDriver& driver, const OutputJobs& jobs, const FromPnmOptions& options) {
    Catalogue catalogue;
    if (!ReadCatalogueOrRefuse(driver, catalogue)) return 1;
    // Points into catalogue.entries, so catalogue stays in scope until the batch has ended.
    const CatalogueEntry* entry =
        FindCatalogueEntry(catalogue, options.subFormat, options.compression);
    if (!entry) {
        std::string offered;
        // Each offer is spelled as the options that would select it.
        for (const CatalogueEntry& e : catalogue.entries)
            offered += "\n  --subformat \"" + e.subFormat + "\" --compression " + e.compression;
        std::fprintf(stderr,
                     "bmptool: the catalogue offers no sub-format \"%s\" with compression \"%s\"; "
                     "it offers:%s\n",
                     options.subFormat.c_str(), options.compression.c_str(), offered.c_str());
        return 2;
    }
    ChosenFormat chosen;
    chosen.entry = entry;
    uint32_t missing = 0;
    // Checked once before the batch, so incomplete presets give one refusal and no job is started.
    if (!FormatOfPresets(entry->presets, chosen, missing)) {
        Refuse("format catalogue",
               "the presets of \"" + entry->name + "\" give no tag " + std::to_string(missing));
        return 1;
    }
    const bool ok = RunBatch(jobs.size(), [&](size_t i) {
        return ConvertOrRefuse(driver, jobs[i].first, jobs[i].second, chosen, options.dpi);
    });
    // Interruption is tested first and so outranks a failed job in the exit code.
    return Interrupted() ? kInterruptedExit : ok ? 0 : 1;
}

int RunCopy(const LoadedDriver& driver, const OutputJobs& jobs) {
    const bool ok = RunBatch(jobs.size(), [&](size_t i) {
        const auto& [name, path] = jobs[i];
        return WriteGuarded(name, path, [&](const std::string& written) {
            // CopyDocument gets both the final path and the name to write under; its result goes
            // back to WriteGuarded unchanged.
            return CopyDocument(driver, name, path, written);
        });
    });
    return Interrupted() ? kInterruptedExit : ok ? 0 : 1;
}
