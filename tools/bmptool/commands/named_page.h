// Where every reading of a document starts: the name as the user typed it,
// opened as a page (documents/page_reader.h). Standard input is held first
// (outputs/standard_input.h), for as long as its page is read, and the
// driver reads where it is held; every other name reaches the driver as it
// is. Memory stays bounded whatever the page's size.
#pragma once

#include <string>

#include "tools/bmptool/documents/page_reader.h"
#include "tools/bmptool/outputs/standard_input.h"

// A page read by the name as typed. Its members go in the reverse order: the
// page, then what standard input was held in.
struct NamedPage {
    HeldInput input;
    PageReader reader;
};

// Opens the page of name into page (new). False when that failed,
// page.reader.reading saying why: OpenPage's failures, and for standard
// input HoldStandardInput's. A format the driver refused in bytes bmptool
// holds gets the cause a file of them would get (heldCause,
// documents/failure_cause.h).
bool OpenNamedPage(const DocumentAccess& access, const std::string& name, NamedPage& page);
