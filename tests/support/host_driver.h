// Loads KELBMP.dll the way the toolkit's host does: LoadLibrary, then
// KelIFSetupEx for the whole entry table. Tests call the driver through it.
#pragma once

#include <windows.h>

#include <stdexcept>

#include "kelbmp.h"

// Gives tests typed access to the driver's functions through the DLL's own entry table.
// Construction loads the library, looks up its setup function and has it fill the version and the
// slot array; a missing library or export ends construction with an exception. Each accessor then
// picks one slot and casts it to that slot's function type. The object holds a reference to the
// module, so it must outlive the calls made through its pointers.
struct HostDriver {
    HMODULE module = nullptr;
    uint32_t version = 0;
    KelBmpEntry slots[KELBMP_SLOT_COUNT] = {};

    HostDriver() {
        module = LoadLibraryW(L"KELBMP.dll");
        if (!module) throw std::runtime_error("KELBMP.dll did not load");
        auto setup = reinterpret_cast<KelIFSetupExProc>(GetProcAddress(module, "KelIFSetupEx"));
        if (!setup) throw std::runtime_error("KelIFSetupEx is not exported");
        // The array's length goes along with it, so the callee knows how many entries there is
        // room for. The version is only stored here, not compared with the header's.
        setup(&version, slots, KELBMP_SLOT_COUNT);
    }
    // A copy would hold the same module handle, and two destructors would then release a single
    // LoadLibrary reference twice.
    HostDriver(const HostDriver&) = delete;
    HostDriver& operator=(const HostDriver&) = delete;
    ~HostDriver() { FreeLibrary(module); }

    // The cast is unchecked: Proc must be the function type belonging to slot, or the call goes
    // out with the wrong signature. The accessors below keep each pair together.
    template <typename Proc>
    Proc At(KelBmpSlot slot) const {
        return reinterpret_cast<Proc>(slots[slot]);
    }

    // Accessors return the pointer without calling it, hence the double parentheses in
    // New2()(&instance, nullptr).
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
    KelBmpSetIOFnsProc SetIOFns() const { return At<KelBmpSetIOFnsProc>(KELBMP_SLOT_SET_IO_FNS); }
    KelBmpGetIOFnsProc GetIOFns() const { return At<KelBmpGetIOFnsProc>(KELBMP_SLOT_GET_IO_FNS); }
    KelBmpGetIOFnsWProc GetIOFnsW() const {
        return At<KelBmpGetIOFnsWProc>(KELBMP_SLOT_GET_IO_FNS_W);
    }
    KelBmpSetIOFnsWProc SetIOFnsW() const {
        return At<KelBmpSetIOFnsWProc>(KELBMP_SLOT_SET_IO_FNS_W);
    }

    // The built-in wide table, as a new instance holds it.
    KelIOFns BuiltInWide() const {
        // A throwaway instance made without an option list supplies the table, which is copied
        // into a local before the instance is freed.
        DriverInstance* instance = nullptr;
        New2()(&instance, nullptr);
        KelIOFns table{};
        GetIOFnsW()(instance, &table);
        Free()(instance);
        return table;
    }
};
