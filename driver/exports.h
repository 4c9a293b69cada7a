// The driver's exported operations, as compiled. Export names and ordinals
// come from kelbmp.def, which maps each name to its decorated symbol.
#pragma once

#include "kelbmp.h"

extern "C" {
int32_t KELBMP_CALL KelIFSetup(uint32_t* version, KelBmpEntry* table);
int32_t KELBMP_CALL KelIFSetupEx(uint32_t* version, KelBmpEntry* table, int32_t slotCount);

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
int32_t KELBMP_CALL KelBmpPageOpen(DriverInstance* instance, PageRecord** page, int32_t pageNumber,
                                   uint32_t openFlags);
int32_t KELBMP_CALL KelBmpPageReset(PageRecord* page);
int32_t KELBMP_CALL KelBmpPageClose(PageRecord* page);
KeltList KELBMP_CALL KelBmpPageTags(PageRecord* page);
int32_t KELBMP_CALL KelBmpPageRead(PageRecord* page, void* buffer, uint32_t count);
int32_t KELBMP_CALL KelBmpPageWrite(PageRecord* page, const void* bytes, uint32_t count);
int32_t KELBMP_CALL KelBmpPageGetData(PageRecord* page, KeltTag tag, uint32_t first,
                                      uint32_t fieldType, uint32_t count, void* buffer);
int32_t KELBMP_CALL KelBmpGetName(char* buffer);
int32_t KELBMP_CALL KelBmpSetIOFns(DriverInstance* instance, const KelIOFns* table);
int32_t KELBMP_CALL KelBmpGetIOFns(DriverInstance* instance, KelIOFns* table);
int32_t KELBMP_CALL KelBmpGetFormatCount(uint32_t first, uint32_t second, uint16_t* count);
int32_t KELBMP_CALL KelBmpGetFormatName(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
int32_t KELBMP_CALL KelBmpGetIOFnsW(DriverInstance* instance, KelIOFns* table);
int32_t KELBMP_CALL KelBmpGetFormatNameW(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
}
