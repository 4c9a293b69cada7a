// The exported page operations, as compiled: opening, describing, reading,
// writing and closing the single page of a document.
#pragma once

#include "kelbmp.h"

extern "C" {
int32_t KELBMP_CALL KelBmpPageOpen(DriverInstance* instance, PageRecord** page, int32_t pageNumber,
                                   uint32_t openFlags);
int32_t KELBMP_CALL KelBmpPageReset(PageRecord* page);
int32_t KELBMP_CALL KelBmpPageClose(PageRecord* page);
KeltList KELBMP_CALL KelBmpPageTags(PageRecord* page);
int32_t KELBMP_CALL KelBmpPageRead(PageRecord* page, void* buffer, uint32_t count);
int32_t KELBMP_CALL KelBmpPageWrite(PageRecord* page, const void* bytes, uint32_t count);
int32_t KELBMP_CALL KelBmpPageGetData(PageRecord* page, KeltTag tag, uint32_t first,
                                      uint32_t fieldType, uint32_t count, void* buffer);
}
