// KELBMP.dll loaded the way the toolkit's host loads it: LoadLibrary, then
// KelIFSetupEx for the whole entry table. Every host program here calls the
// driver through this one record.
#pragma once

#include <windows.h>

#include <cstdint>

#include "kelbmp.h"

struct LoadedDriver {
    HMODULE module = nullptr;
    uint32_t version = 0;  // what KelIFSetupEx reported
    KelBmpEntry slots[KELBMP_SLOT_COUNT] = {};

    // Loads KELBMP.dll from the program's search path and fills the entry
    // table. Throws std::runtime_error, "KELBMP.dll could not be loaded
    // (Windows error N)", with LoadLibrary's error, or ERROR_PROC_NOT_FOUND
    // when the module exports no KelIFSetupEx.
    LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;
    ~LoadedDriver();

    // The table entry of slot, cast to its function type.
    template <typename Proc>
    Proc At(KelBmpSlot slot) const {
        return reinterpret_cast<Proc>(slots[slot]);
    }

    KelBmpNewProc New() const { return At<KelBmpNewProc>(KELBMP_SLOT_NEW); }
    KelBmpNew2Proc New2() const { return At<KelBmpNew2Proc>(KELBMP_SLOT_NEW2); }
    KelBmpFreeProc Free() const { return At<KelBmpFreeProc>(KELBMP_SLOT_FREE); }
    KelBmpErrorProc Error() const { return At<KelBmpErrorProc>(KELBMP_SLOT_ERROR); }
    KelBmpDocTagsProc DocTags() const { return At<KelBmpDocTagsProc>(KELBMP_SLOT_DOC_TAGS); }
    KelBmpDocCloseProc DocClose() const { return At<KelBmpDocCloseProc>(KELBMP_SLOT_DOC_CLOSE); }
    KelBmpDocOpenProc DocOpen() const { return At<KelBmpDocOpenProc>(KELBMP_SLOT_DOC_OPEN); }
    KelBmpDocPageCountProc DocPageCount() const {
        return At<KelBmpDocPageCountProc>(KELBMP_SLOT_DOC_PAGE_COUNT);
    }
    KelBmpDocPageCheckProc DocPageCheck() const {
        return At<KelBmpDocPageCheckProc>(KELBMP_SLOT_DOC_PAGE_CHECK);
    }
    KelBmpDocPageMoveProc DocPageMove() const {
        return At<KelBmpDocPageMoveProc>(KELBMP_SLOT_DOC_PAGE_MOVE);
    }
    KelBmpDocPageDeleteProc DocPageDelete() const {
        return At<KelBmpDocPageDeleteProc>(KELBMP_SLOT_DOC_PAGE_DELETE);
    }
    KelBmpPageOpenProc PageOpen() const { return At<KelBmpPageOpenProc>(KELBMP_SLOT_PAGE_OPEN); }
    KelBmpPageResetProc PageReset() const {
        return At<KelBmpPageResetProc>(KELBMP_SLOT_PAGE_RESET);
    }
    KelBmpPageCloseProc PageClose() const {
        return At<KelBmpPageCloseProc>(KELBMP_SLOT_PAGE_CLOSE);
    }
    KelBmpPageTagsProc PageTags() const { return At<KelBmpPageTagsProc>(KELBMP_SLOT_PAGE_TAGS); }
    KelBmpPageReadProc PageRead() const { return At<KelBmpPageReadProc>(KELBMP_SLOT_PAGE_READ); }
    KelBmpPageWriteProc PageWrite() const {
        return At<KelBmpPageWriteProc>(KELBMP_SLOT_PAGE_WRITE);
    }
    KelBmpPageGetDataProc PageGetData() const {
        return At<KelBmpPageGetDataProc>(KELBMP_SLOT_PAGE_GET_DATA);
    }
    KelBmpGetNameProc GetName() const { return At<KelBmpGetNameProc>(KELBMP_SLOT_GET_NAME); }
    KelBmpGetFormatCountProc GetFormatCount() const {
        return At<KelBmpGetFormatCountProc>(KELBMP_SLOT_GET_FORMAT_COUNT);
    }
    KelBmpGetFormatNameProc GetFormatName() const {
        return At<KelBmpGetFormatNameProc>(KELBMP_SLOT_GET_FORMAT_NAME);
    }
    KelBmpGetFormatNameWProc GetFormatNameW() const {
        return At<KelBmpGetFormatNameWProc>(KELBMP_SLOT_GET_FORMAT_NAME_W);
    }
    KelBmpSetIOFnsProc SetIOFns() const { return At<KelBmpSetIOFnsProc>(KELBMP_SLOT_SET_IO_FNS); }
    KelBmpGetIOFnsProc GetIOFns() const { return At<KelBmpGetIOFnsProc>(KELBMP_SLOT_GET_IO_FNS); }
    KelBmpGetIOFnsWProc GetIOFnsW() const {
        return At<KelBmpGetIOFnsWProc>(KELBMP_SLOT_GET_IO_FNS_W);
    }
    KelBmpSetIOFnsWProc SetIOFnsW() const {
        return At<KelBmpSetIOFnsWProc>(KELBMP_SLOT_SET_IO_FNS_W);
    }

    // The built-in wide table, as a new instance holds it.
    KelIOFns BuiltInWide() const;
};
