// Operations exported from the start whose work is not in the driver yet.
// Each answers ERR_NOT_AVAILABLE (or no list) so a host sees a clear refusal.

#include "driver/exports.h"

extern "C" {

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
