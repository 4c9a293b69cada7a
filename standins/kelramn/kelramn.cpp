// kelramn.dll's exports: the wide and narrow I/O function tables over the
// block store, the narrow slots' conversion of ANSI names, and the host
// calls. The contract of every export is in kelramn.h.
#include "standins/kelramn/kelramn.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "kelbmp_status.h"
#include "standins/kelramn/ram_store.h"

namespace {

// What a test build (kelramn_variant) changes.
#ifdef KELRAM_VERSION_2
constexpr uint16_t kWideVersion = 2;
// Both tables then report 2 instead of the 4 and 3 that kelramn.h promises; their slots stay the
// same.
constexpr uint16_t kNarrowVersion = 2;
#else
constexpr uint16_t kWideVersion = KEL_IO_WIDE;
constexpr uint16_t kNarrowVersion = KEL_IO_NARROW;
#endif
#ifdef KELRAM_NO_CLOSE
// Table() turns this into a null close slot, so a caller of this build holds a stream it cannot
// end through the table.
constexpr bool kCloseSlot = false;
#else
constexpr bool kCloseSlot = true;
#endif
#ifdef KELRAM_NO_DELETE
// Only the tables lose their delete; KelRamRemoveBlock still removes blocks in this build.
constexpr bool kDeleteSlot = false;
#else
constexpr bool kDeleteSlot = true;
#endif
#ifdef KELRAM_ZERO_HANDLE
// Create and open then return 0 before looking at the name, so no block or stream is made. The
// store itself never gives out 0 as a handle.
constexpr bool kZeroHandle = true;
#else
constexpr bool kZeroHandle = false;
#endif

// Calls call with the UTF-16 form of the ANSI name; ERR_INVALID_ARGUMENT for
// a null or empty name or bytes the code page does not define, ERR_NO_MEMORY
// when the converted name cannot be held.
template <typename Call>
int32_t WithWideName(const void* name, Call call) noexcept {
    if (!name) return ERR_INVALID_ARGUMENT;
    const auto* ansi = static_cast<const char*>(name);
    const size_t length = std::strlen(ansi);
    // The upper limit keeps the casts to int below exact, and the lower one is needed because
    // MultiByteToWideChar fails on a length of 0.
    if (length == 0 || length > INT_MAX) return ERR_INVALID_ARGUMENT;
    // The first call only measures. The length is passed without the NUL, so units does not count
    // one either: on a single-byte code page "mem:a" is 5 bytes and gives 5 units. With a nonzero
    // length, 0 can only mean failure.
    const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi,
                                          static_cast<int>(length), nullptr, 0);
    if (units <= 0) return ERR_INVALID_ARGUMENT;
    std::wstring wide;
    try {
        // The allocation can throw, and an exception leaving this noexcept function would end the
        // process.
        wide.resize(static_cast<size_t>(units));
    } catch (...) {
        return ERR_NO_MEMORY;
    }
    // The same flags, bytes and length as in the measuring call, so the text fills exactly the
    // units reserved.
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, static_cast<int>(length), wide.data(),
                        units);
    // The view points into wide, which is destroyed on return: call may use it only while it runs.
    return call(std::wstring_view(wide));
}

// The conversion to a view counts units up to the NUL, so name must not be null; the wide slots
// test that first. An empty name passes through as an empty view.
std::wstring_view WideName(const void* name) {
    return static_cast<const wchar_t*>(name);
}

int32_t KELRAM_CALL CreateW(const void* name, uint32_t, uint32_t, uint32_t, uint32_t attributes) {
    if (kZeroHandle) return 0;
    return name ? RamCreate(WideName(name), attributes) : ERR_INVALID_ARGUMENT;
}

int32_t KELRAM_CALL DeleteW(const void* name, uint32_t) {
    return name ? RamRemove(WideName(name)) : ERR_INVALID_ARGUMENT;
}

int32_t KELRAM_CALL OpenW(const void* name, uint32_t, uint32_t, const void*, uint32_t mode) {
    if (kZeroHandle) return 0;
    return name ? RamOpen(WideName(name), mode) : ERR_INVALID_ARGUMENT;
}

int32_t KELRAM_CALL CreateA(const void* name, uint32_t, uint32_t, uint32_t, uint32_t attributes) {
    if (kZeroHandle) return 0;
    // Capturing by reference is enough, since the lambda runs before WithWideName returns.
    return WithWideName(name, [&](std::wstring_view wide) { return RamCreate(wide, attributes); });
}

int32_t KELRAM_CALL DeleteA(const void* name, uint32_t) {
    return WithWideName(name, [](std::wstring_view wide) { return RamRemove(wide); });
}

int32_t KELRAM_CALL OpenA(const void* name, uint32_t, uint32_t, const void*, uint32_t mode) {
    if (kZeroHandle) return 0;
    return WithWideName(name, [&](std::wstring_view wide) { return RamOpen(wide, mode); });
}

// From here on the slots take only a handle, so both tables share them and a stream made through
// one table works through the other.
int32_t KELRAM_CALL Close(int32_t stream) {
    return RamClose(stream);
}

int32_t KELRAM_CALL Write(int32_t stream, const void* bytes, uint32_t count) {
    return RamWrite(stream, bytes, count);
}

int32_t KELRAM_CALL Read(int32_t stream, void* buffer, uint32_t count) {
    return RamRead(stream, buffer, count);
}

int32_t KELRAM_CALL Seek(int32_t stream, int32_t offset, uint32_t origin) {
    return RamSeek(stream, offset, origin);
}

// One table; the two forms differ in their version and name-taking slots.
constexpr KelIOFns Table(uint16_t version, KelIOCreateProc create, KelIODeleteProc remove,
                         KelIOOpenProc open) {
    // The values are matched to the fields of KelIOFns by position, so their order must follow its
    // declaration.
    return {
        version,                         // version
        0,                               // unused
        create,                          // create
        kDeleteSlot ? remove : nullptr,  // delete
        open,                            // open
        kCloseSlot ? Close : nullptr,    // close
        Write,                           // write
        Read,                            // read
        Seek,                            // seek
        {0, 0, 0, 0},                    // reserved
        0,                               // extra
    };
}

// Built at compile time and never written, so the exports can hand out their addresses without a
// lock.
constexpr KelIOFns kWideTable = Table(kWideVersion, CreateW, DeleteW, OpenW);
constexpr KelIOFns kNarrowTable = Table(kNarrowVersion, CreateA, DeleteA, OpenA);

}  // namespace

extern "C" {

const KelIOFns* KELRAM_CALL RIOGetIOFuncsW() {
    return &kWideTable;
}

const KelIOFns* KELRAM_CALL RIOGetIOFuncs() {
    return &kNarrowTable;
}

int32_t KELRAM_CALL KelRamPutBlock(const wchar_t* name, const void* bytes, uint32_t count) {
    return name ? RamPut(name, bytes, count) : ERR_INVALID_ARGUMENT;
}

int32_t KELRAM_CALL KelRamGetBlockSize(const wchar_t* name, uint32_t* size) {
    return name && size ? RamSize(name, *size) : ERR_INVALID_ARGUMENT;
}

int32_t KELRAM_CALL KelRamCopyBlock(const wchar_t* name, uint32_t offset, void* buffer,
                                    uint32_t count, uint32_t* copied) {
    // Tested before name, because every later failure has to store 0 through copied.
    if (!copied) return ERR_INVALID_ARGUMENT;
    if (!name) {
        *copied = 0;
        return ERR_INVALID_ARGUMENT;
    }
    return RamCopy(name, offset, buffer, count, *copied);
}

int32_t KELRAM_CALL KelRamRemoveBlock(const wchar_t* name) {
    return name ? RamRemove(name) : ERR_INVALID_ARGUMENT;
}

}  // extern "C"
