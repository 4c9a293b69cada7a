// Creating and freeing driver instances, their error code, and the exchange
// of their I/O function table with the host.

#include <cstring>

#include "bmp/driver_instance.h"
#include "bmp/page_list.h"
#include "driver/exports.h"
#include "hostlib/kelt.h"
#include "io/builtin_tables.h"
#include "io/memory.h"

namespace {

// Creates a tag and adds it to the list. Returns the addition's status: a tag
// that could not be created fails there too.
int32_t AddNewTag(KeltList list, uint32_t number, uint32_t fieldType) {
    return KeltListAddTag(list, KeltTagCreate(number, fieldType, 0));
}

}  // namespace

// Creates an instance with an option list of its own holding FileName (ASCII,
// no value) and OpenMode 2. Returns 0, or ERR_INVALID_ARGUMENT for a null
// out address, the tag library's status, or ERR_NO_MEMORY; on failure
// nothing is stored and the list is freed.
extern "C" int32_t KELBMP_CALL KelBmpNew(DriverInstance** instance) {
    if (!instance) return ERR_INVALID_ARGUMENT;
    KeltList options = nullptr;
    int32_t status = KeltListCreate(&options);
    if (status != 0) return status;
    status = AddNewTag(options, TAG_FILE_NAME, KELT_ASCII);
    if (status == 0) status = AddNewTag(options, TAG_OPEN_MODE, KELT_LONG);
    if (status == 0) {
        KeltTagSetValue(KeltListFindTag(options, TAG_OPEN_MODE), 2);
        status = KelBmpNew2(instance, options);
    }
    if (status != 0) {
        KeltListFree(options);
        return status;
    }
    (*instance)->ownsOptions = 1;
    return 0;
}

// Creates an instance on the host's option list, which stays the host's.
// Returns 0, ERR_INVALID_ARGUMENT for a null out address, or ERR_NO_MEMORY;
// on failure nothing is stored.
extern "C" int32_t KELBMP_CALL KelBmpNew2(DriverInstance** instance, KeltList options) {
    if (!instance) return ERR_INVALID_ARGUMENT;
    DriverInstance* created = NewRecord<DriverInstance>();
    if (!created) return ERR_NO_MEMORY;
    created->stream = -1;
    MakeEmptyPageList(&created->pages);
    MakeEmptyPageList(&created->writePages);
    created->options = options;
    if (ProvideImageDescription(created) != 0) {
        KelBmpFree(created);
        return ERR_NO_MEMORY;
    }
    created->formatTag = KeltListFindTag(options, TAG_FILE_FORMAT);
    created->ioTable = kBuiltInWideTable;
    created->builtInTable = 1;
    *instance = created;
    return 0;
}

// Closes the instance's document, releases the written pages its host never
// managed to close, frees the option list if the instance made it, then the
// instance. Returns 0; a null instance is nothing to free.
extern "C" int32_t KELBMP_CALL KelBmpFree(DriverInstance* instance) {
    if (!instance) return 0;
    KelBmpDocClose(instance);
    ReleaseAllPages(&instance->writePages);
    if (instance->options && instance->ownsOptions == 1) KeltListFree(instance->options);
    FreeRecord(instance->description);
    FreeRecord(instance);
    return 0;
}

// Returns the last failure recorded in the instance, 0 before the first;
// ERR_INVALID_ARGUMENT for a null instance.
extern "C" int32_t KELBMP_CALL KelBmpError(DriverInstance* instance) {
    return instance ? instance->errorCode : ERR_INVALID_ARGUMENT;
}

// Takes all 52 bytes of the host's table, narrow or wide, unchecked. Also
// exported as KelBmpSetIOFnsW: the table's own version word tells the forms
// apart. Returns 0, or ERR_INVALID_ARGUMENT for a null instance or table.
extern "C" int32_t KELBMP_CALL KelBmpSetIOFns(DriverInstance* instance, const KelIOFns* table) {
    if (!instance || !table) return ERR_INVALID_ARGUMENT;
    instance->builtInTable = 0;
    std::memcpy(&instance->ioTable, table, sizeof(KelIOFns));
    return 0;
}

// Gives the built-in narrow table while the instance still holds the built-in
// wide one; otherwise the instance's table as it is, wide or not. Returns 0,
// or ERR_INVALID_ARGUMENT for a null instance or table.
extern "C" int32_t KELBMP_CALL KelBmpGetIOFns(DriverInstance* instance, KelIOFns* table) {
    if (!instance || !table) return ERR_INVALID_ARGUMENT;
    if (instance->builtInTable == 1 && instance->ioTable.version == KEL_IO_WIDE)
        std::memcpy(table, &kBuiltInNarrowTable, sizeof(KelIOFns));
    else
        std::memcpy(table, &instance->ioTable, sizeof(KelIOFns));
    return 0;
}

// Gives the instance's table as it is. Returns 0, or ERR_INVALID_ARGUMENT
// for a null instance or table.
extern "C" int32_t KELBMP_CALL KelBmpGetIOFnsW(DriverInstance* instance, KelIOFns* table) {
    if (!instance || !table) return ERR_INVALID_ARGUMENT;
    std::memcpy(table, &instance->ioTable, sizeof(KelIOFns));
    return 0;
}
