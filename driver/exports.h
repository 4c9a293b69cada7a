// The driver's exported operations, as compiled. Export names and ordinals
// come from kelbmp.def, which maps each name to its decorated symbol; the
// two set-up exports are declared for hosts in kelbmp.h.
#pragma once

#include "bmp/page_exports.h"
#include "catalogue/format_catalogue.h"
#include "kelbmp.h"

extern "C" {
int32_t KELBMP_CALL KelBmpNew(DriverInstance** instance);
int32_t KELBMP_CALL KelBmpNew2(DriverInstance** instance, KeltList options);
int32_t KELBMP_CALL KelBmpFree(DriverInstance* instance);
int32_t KELBMP_CALL KelBmpError(DriverInstance* instance);
int32_t KELBMP_CALL KelBmpDocOpen(DriverInstance* instance);
int32_t KELBMP_CALL KelBmpDocClose(DriverInstance* instance);
KeltList KELBMP_CALL KelBmpDocTags(DriverInstance* instance);
int32_t KELBMP_CALL KelBmpDocPageCount(DriverInstance* instance);
int32_t KELBMP_CALL KelBmpDocPageCheck(DriverInstance* instance, int32_t page, int32_t* word);
int32_t KELBMP_CALL KelBmpDocPageMove(DriverInstance* instance, uint32_t, uint32_t, uint32_t);
int32_t KELBMP_CALL KelBmpDocPageDelete(DriverInstance* instance, uint32_t, uint32_t);
int32_t KELBMP_CALL KelBmpSetIOFns(DriverInstance* instance, const KelIOFns* table);
int32_t KELBMP_CALL KelBmpGetIOFns(DriverInstance* instance, KelIOFns* table);
int32_t KELBMP_CALL KelBmpGetIOFnsW(DriverInstance* instance, KelIOFns* table);
}
