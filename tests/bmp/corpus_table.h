// The table of what the driver must make of each BMP Suite file, as the
// corpus test reads it from files.tsv beside the corpus (the folder's
// README.md describes the columns); the tool tests read the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One word a tag must hold, read in the tag's own field type (a RATIONAL
// value is two words: numerator, denominator).
struct TagWord {
    uint32_t index;
    uint32_t value;
};

struct ExpectedTag {
    uint32_t number;
    uint32_t fieldType;          // KELT_SHORT, KELT_LONG or KELT_RATIONAL
    uint32_t count;              // number of values
    std::vector<TagWord> words;  // every word of a single value; samples of a ColorMap
};

struct CorpusRow {
    std::string path;        // below the corpus folder, '/' between the parts
    std::string openStatus;  // the status name KelBmpDocOpen returns and KelBmpError then
                             // reports ("ERR_BAD_FORMAT"); "0" when the file is accepted
    std::string openNote;    // why the reader refuses the file, or what an accepted file tests
    bool tagsChecked = false;       // the row states the page's tags
    std::vector<ExpectedTag> tags;  // then the whole list, in list order
};

struct CorpusTable {
    std::vector<CorpusRow> rows;  // in the file's order
    std::string problem;          // why the file could not be read as the table; "" when it could
};

// Reads the table from the text of files.tsv: a header row naming the
// columns, then one tab-separated row a file. Stops at the first malformed
// line, naming it in `problem`.
CorpusTable ParseCorpusTable(const std::string& text);
