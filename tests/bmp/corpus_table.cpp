// Reading files.tsv into the corpus test's rows: the columns it needs by
// name, and the page_tags cell, "NUMBER TYPE COUNT [INDEX=VALUE ...]" for
// each tag in list order, tags separated by ';', "-" when the row states no
// tags.

#include "bmp/corpus_table.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "kelbmp_tags.h"

namespace {

// Turns the text of the corpus table into rows, and reports trouble through the table's `problem`
// string, not by throwing. ParseCorpusTable cuts the text into lines and cells with Split, finds
// the needed columns by header name and passes the page_tags cell down to ParseTags, ParseTag and
// ParseNumber. These helpers return false at the first thing they cannot read, and the top level
// turns that into a message with the line number.
struct FieldTypeName {
    const char* name;
    uint32_t type;
};

const FieldTypeName kFieldTypes[] = {
    {"SHORT", KELT_SHORT},
    {"LONG", KELT_LONG},
    {"RATIONAL", KELT_RATIONAL},
};

// Empty parts are kept, so "a;;b" gives three parts, but an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline yields nothing after a final separator, so the empty last part is added by hand.
    // Without it a row whose last cell is empty would come out one field short.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// A whole decimal or 0x-prefixed number that fits 32 bits.
bool ParseNumber(const std::string& text, uint32_t& value) {
    // strtoull would stop at the terminator of an empty text and give 0, which the check below
    // would accept.
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // Text left over, as in "12x", is refused. A number too big even for 64 bits comes back as the
    // largest value, so the range check refuses it too.
    if (*end != '\0' || parsed > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ParseFieldType(const std::string& name, uint32_t& type) {
    for (const FieldTypeName& known : kFieldTypes)
        if (name == known.name) {
            type = known.type;
            return true;
        }
    return false;
}

// One tag: "NUMBER TYPE COUNT" and its words as INDEX=VALUE.
bool ParseTag(const std::string& text, ExpectedTag& tag) {
    // "256 LONG 1 0=2" gives number 256, type KELT_LONG, count 1 and one word, index 0 with value
    // 2.
    std::istringstream in(text);
    std::string number, type, count, word;
    if (!(in >> number >> type >> count) || !ParseNumber(number, tag.number) ||
        !ParseFieldType(type, tag.fieldType) || !ParseNumber(count, tag.count))
        return false;
    while (in >> word) {
        const size_t equals = word.find('=');
        TagWord parsed{};
        // The npos test must come first, since equals + 1 would wrap to 0 and take the whole word
        // as the value.
        if (equals == std::string::npos || !ParseNumber(word.substr(0, equals), parsed.index) ||
            !ParseNumber(word.substr(equals + 1), parsed.value))
            return false;
        tag.words.push_back(parsed);
    }
    return true;
}

bool ParseTags(const std::string& cell, CorpusRow& row) {
    // "-" leaves tagsChecked false, which keeps the row out of the page tag test.
    if (cell == "-") return true;
    row.tagsChecked = true;
    for (const std::string& text : Split(cell, ';')) {
        ExpectedTag tag{};
        if (!ParseTag(text, tag)) return false;
        row.tags.push_back(tag);
    }
    // An empty cell splits into no parts and is refused here, so a row without tags has to say
    // "-".
    return !row.tags.empty();
}

}  // namespace

CorpusTable ParseCorpusTable(const std::string& text) {
    CorpusTable table;
    std::vector<std::string> lines = Split(text, '\n');
    // With CRLF line ends the last cell would otherwise keep its '\r', and "-\r" would not match
    // "-".
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lines.empty() || lines[0].empty()) {
        table.problem = "no header row";
        return table;
    }
    const std::vector<std::string> header = Split(lines[0], '\t');
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    // Checked before any lookup, because operator[] on the map would add a missing name with index
    // 0 and read the first column in its place.
    for (const char* name : {"path", "open_status", "open_note", "page_tags"})
        if (!column.count(name)) {
            table.problem = std::string("no column ") + name;
            return table;
        }

    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::string where = "line " + std::to_string(i + 1);
        const std::vector<std::string> fields = Split(lines[i], '\t');
        // Equal counts also keep every column index from the header within the row's fields.
        if (fields.size() != header.size()) {
            table.problem = where + ": " + std::to_string(fields.size()) + " fields, the header " +
                            std::to_string(header.size());
            return table;
        }
        CorpusRow row;
        row.path = fields[column["path"]];
        row.openStatus = fields[column["open_status"]];
        row.openNote = fields[column["open_note"]];
        if (!ParseTags(fields[column["page_tags"]], row)) {
            // Rows read before this line stay in the table, so a caller has to look at `problem`
            // as well as `rows`.
            table.problem = where + ": page_tags cannot be read";
            return table;
        }
        table.rows.push_back(row);
    }
    return table;
}
