// The driver entry table and the two set-up exports that hand it to the host.
// Neither keeps state: each call writes the same addresses again. The table
// is made inside the call, never at load time: a function address cast to
// the entry type is no constant, so a table at namespace scope would be
// filled by a static initialiser when the library loads.

#include "driver/exports.h"

namespace {

template <typename Function>
KelBmpEntry Entry(Function function) {
    return reinterpret_cast<KelBmpEntry>(function);
}

// Stores the slots from first up to (not including) end, in slot order; the
// first KELBMP_BASIC_SLOTS form the basic table.
void FillSlots(KelBmpEntry* table, int32_t first, int32_t end) {
    const KelBmpEntry entries[KELBMP_SLOT_COUNT] = {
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
    for (int32_t slot = first; slot < end; ++slot) table[slot] = entries[slot];
}

}  // namespace

// Stores the basic slots and the driver version word. Returns 0; the
// arguments are not checked, and the table must have room for 23 slots.
extern "C" int32_t KELBMP_CALL KelIFSetup(uint32_t* version, KelBmpEntry* table) {
    FillSlots(table, 0, KELBMP_BASIC_SLOTS);
    *version = KELBMP_DRIVER_VERSION;
    return 0;
}

// As KelIFSetup, then the extension slots as far as the signed slot count
// reaches; nothing beyond slot 25 is ever written. A count below 23 does not
// shorten the basic table. Returns 0.
extern "C" int32_t KELBMP_CALL KelIFSetupEx(uint32_t* version, KelBmpEntry* table,
                                            int32_t slotCount) {
    KelIFSetup(version, table);
    if (slotCount > KELBMP_BASIC_SLOTS)
        FillSlots(table, KELBMP_BASIC_SLOTS, slotCount < KELBMP_SLOT_COUNT ? slotCount : KELBMP_SLOT_COUNT);
    return 0;
}
