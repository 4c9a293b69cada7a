// The driver entry table and the two set-up exports that hand it to the host.
// Neither keeps state: each call writes the same addresses again.

#include "driver/exports.h"

namespace {

template <typename Function>
KelBmpEntry Entry(Function function) {
    return reinterpret_cast<KelBmpEntry>(function);
}

// In slot order; the first KELBMP_BASIC_SLOTS form the basic table.
const KelBmpEntry kEntryTable[KELBMP_SLOT_COUNT] = {
    Entry(&KelBmpNew),             // 0
    Entry(&KelBmpNew2),            // 1
    Entry(&KelBmpFree),            // 2
    Entry(&KelBmpError),           // 3
    Entry(&KelBmpDocOpen),         // 4
    Entry(&KelBmpDocClose),        // 5
    Entry(&KelBmpDocTags),         // 6
    Entry(&KelBmpDocPageCount),    // 7
    Entry(&KelBmpDocPageCheck),    // 8
    Entry(&KelBmpDocPageMove),     // 9
    Entry(&KelBmpDocPageDelete),   // 10
    Entry(&KelBmpPageOpen),        // 11
    Entry(&KelBmpPageReset),       // 12
    Entry(&KelBmpPageClose),       // 13
    Entry(&KelBmpPageTags),        // 14
    Entry(&KelBmpPageRead),        // 15
    Entry(&KelBmpPageWrite),       // 16
    Entry(&KelBmpPageGetData),     // 17
    Entry(&KelBmpGetName),         // 18
    Entry(&KelBmpSetIOFns),        // 19
    Entry(&KelBmpGetIOFns),        // 20
    Entry(&KelBmpGetFormatCount),  // 21
    Entry(&KelBmpGetFormatName),   // 22
    Entry(&KelBmpGetIOFnsW),       // 23, extension
    Entry(&KelBmpGetFormatNameW),  // 24, extension
    Entry(&KelBmpSetIOFns),        // 25, extension: KelBmpSetIOFnsW is the same function
};

}  // namespace

// Stores the basic slots and the driver version word. Returns 0; the
// arguments are not checked, and the table must have room for 23 slots.
extern "C" int32_t KELBMP_CALL KelIFSetup(uint32_t* version, KelBmpEntry* table) {
    for (int32_t slot = 0; slot < KELBMP_BASIC_SLOTS; ++slot) table[slot] = kEntryTable[slot];
    *version = KELBMP_DRIVER_VERSION;
    return 0;
}

// As KelIFSetup, then the extension slots as far as the signed slot count
// reaches; nothing beyond slot 25 is ever written. A count below 23 does not
// shorten the basic table. Returns 0.
extern "C" int32_t KELBMP_CALL KelIFSetupEx(uint32_t* version, KelBmpEntry* table,
                                            int32_t slotCount) {
    KelIFSetup(version, table);
    for (int32_t slot = KELBMP_BASIC_SLOTS; slot < KELBMP_SLOT_COUNT && slot < slotCount; ++slot)
        table[slot] = kEntryTable[slot];
    return 0;
}
