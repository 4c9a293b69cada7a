// A document's name as typed, turned into the page the driver opens.
#include "tools/bmptool/commands/named_page.h"

#include "kelbmp_status.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/outputs/standard_names.h"
#include "tools/hostkit/text_conversion.h"

bool OpenNamedPage(const DocumentAccess& access, const std::string& name, NamedPage& page) {
    PageReading& reading = page.reader.reading;
    if (!IsStandardInput(name)) return OpenPage(access, ToUtf16(name), page.reader);
    HoldStandardInput(page.input);
    if (page.input.status != 0) {
        reading.failedStep = page.input.failedStep;
        reading.status = page.input.status;
        return false;
    }
    if (OpenPage(access, page.input.document, page.reader)) return true;
    // The bytes are bmptool's: a refused format gets the cause a file of
    // them gets.
    if (reading.status == ERR_BAD_FORMAT || reading.status == ERR_SHORT_READ)
        reading.heldCause = ContentCause(page.input.first, page.input.firstCount);
    return false;
}
