// The table calls of document open for the native fuzz build. The option
// tags' name reading looks up the tag library by its Windows module, so this
// build reads only OpenMode and FileFormat, with the same refusals as
// driver/open_parameters.cpp, and hands the table no name: the in-memory
// table opens the staged document whatever it is called.

#include "driver/open_parameters.h"
#include "hostlib/kelt.h"
#include "io/dispatch.h"

namespace {

// The option's value, or ERR_TAG_MISSING when the list has no such tag.
int32_t OptionValue(KeltList options, uint32_t number, uint32_t* value) {
    KeltTag tag = KeltListFindTag(options, number);
    if (!tag) return ERR_TAG_MISSING;
    return KeltTagGetValue(tag, value);
}

}  // namespace

int32_t OpenForReading(const KelIOFns* table, KeltList options) {
    uint32_t openMode = 0;
    const int32_t status = OptionValue(options, TAG_OPEN_MODE, &openMode);
    if (status != 0) return status;
    if (openMode & KEL_OPEN_NO_OPEN) return ERR_CANNOT_OPEN;
    return IOFnsOpen(table, L"", KEL_FORMAT_BMP, 0, nullptr,
                     openMode & ~(KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN));
}

int32_t CreateForWriting(const KelIOFns* table, KeltList options, int32_t openingStatus) {
    uint32_t openMode = 0, fileFormat = 0;
    int32_t status = OptionValue(options, TAG_OPEN_MODE, &openMode);
    if (status != 0) return status;
    if (!(openMode & KEL_OPEN_ALLOW_CREATE) && openingStatus != 0) return openingStatus;
    status = OptionValue(options, TAG_FILE_FORMAT, &fileFormat);
    if (status != 0) return status;
    if (fileFormat != KEL_FORMAT_BMP) return ERR_BAD_FORMAT;
    return IOFnsCreate(table, L"", KEL_FORMAT_BMP, 0, 0, 0);
}
