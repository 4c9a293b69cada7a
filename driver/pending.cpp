// Operations exported from the start whose work is not in the driver yet.
// Each answers ERR_NOT_AVAILABLE (or no list) so a host sees a clear refusal.

#include "driver/exports.h"

extern "C" {

int32_t KELBMP_CALL KelBmpDocOpen(DriverInstance*) { return ERR_NOT_AVAILABLE; }
int32_t KELBMP_CALL KelBmpDocPageCount(DriverInstance*) { return ERR_NOT_AVAILABLE; }
int32_t KELBMP_CALL KelBmpDocPageCheck(DriverInstance*, int32_t, int32_t*) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpDocPageMove(DriverInstance*, uint32_t, uint32_t, uint32_t) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpDocPageDelete(DriverInstance*, uint32_t, uint32_t) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpPageOpen(DriverInstance*, PageRecord**, int32_t, uint32_t) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpPageReset(PageRecord*) { return ERR_NOT_AVAILABLE; }
int32_t KELBMP_CALL KelBmpPageClose(PageRecord*) { return ERR_NOT_AVAILABLE; }
KeltList KELBMP_CALL KelBmpPageTags(PageRecord*) { return nullptr; }
int32_t KELBMP_CALL KelBmpPageRead(PageRecord*, void*, uint32_t) { return ERR_NOT_AVAILABLE; }
int32_t KELBMP_CALL KelBmpPageWrite(PageRecord*, const void*, uint32_t) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpPageGetData(PageRecord*, KeltTag, uint32_t, uint32_t, uint32_t, void*) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpGetName(char*) { return ERR_NOT_AVAILABLE; }
int32_t KELBMP_CALL KelBmpGetFormatCount(uint32_t, uint32_t, uint16_t*) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpGetFormatName(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return ERR_NOT_AVAILABLE;
}
int32_t KELBMP_CALL KelBmpGetFormatNameW(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return ERR_NOT_AVAILABLE;
}

}  // extern "C"
