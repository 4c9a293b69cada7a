// Reading the option tags that name and describe a document. Failures inside
// the readers travel as KelException up to the two stream-opening
// operations, which turn them into their status result.

#include "driver/open_parameters.h"

#include <windows.h>

#include <new>
#include <vector>

#include "hostlib/kelt.h"
#include "io/dispatch.h"
#include "io/name_conversion.h"

namespace {

// The held address of KeltTagUnicodeGetCount: looked up once per process in
// the tag library already loaded, and kept, found or not. Constant-initialised,
// so nothing runs at load time. The first look-up is guarded: a thread that
// found the look-up begun but not finished would otherwise take the missing
// address for a missing function and refuse a UTF-16 name it can read.
struct UnicodeCountLookup {
    volatile LONG lookedUp;  // 1 once address holds the outcome
    KeltTagUnicodeGetCountProc address;
};
UnicodeCountLookup unicodeCount = {0, nullptr};
SRWLOCK unicodeCountLock = SRWLOCK_INIT;

KeltTagUnicodeGetCountProc UnicodeCountFunction() {
    if (!unicodeCount.lookedUp) {
        AcquireSRWLockExclusive(&unicodeCountLock);
        if (!unicodeCount.lookedUp) {
            HMODULE library = GetModuleHandleA("keltiffn.dll");  // never loaded here
            if (library)
                unicodeCount.address = reinterpret_cast<KeltTagUnicodeGetCountProc>(
                    GetProcAddress(library, "KeltTagUnicodeGetCount"));
            InterlockedExchange(&unicodeCount.lookedUp, 1);
        }
        ReleaseSRWLockExclusive(&unicodeCountLock);
    }
    return unicodeCount.address;
}

void ThrowIfFailed(int32_t status) {
    if (status < 0) throw KelException{status};
}

KeltTag RequiredTag(KeltList options, uint32_t number) {
    KeltTag tag = KeltListFindTag(options, number);
    if (!tag) throw KelException{ERR_TAG_MISSING};
    return tag;
}

std::wstring ReadUnicodeText(KeltTag tag) {
    KeltTagUnicodeGetCountProc countUnits = UnicodeCountFunction();
    if (!countUnits) throw KelException{ERR_NOT_AVAILABLE};
    uint32_t count = 0;
    ThrowIfFailed(countUnits(tag, &count));
    std::vector<wchar_t> units(count + 1);  // never empty: the tag library wants a buffer
    ThrowIfFailed(KeltTagGetValues(tag, 0, KELT_UNICODE, count, units.data()));
    return std::wstring(units.data(), count);
}

}  // namespace

std::string ReadTagText(KeltTag tag) {
    uint32_t count = 0;
    ThrowIfFailed(KeltTagGetCount(tag, &count));
    try {
        std::vector<char> bytes(count + 1);  // never empty: the tag library wants a buffer
        ThrowIfFailed(KeltTagGetValues(tag, 0, KELT_ASCII, count, bytes.data()));
        return std::string(bytes.data(), count);
    } catch (const std::bad_alloc&) {
        throw KelException{ERR_NO_MEMORY};
    }
}

std::wstring ReadFileName(KeltList options) {
    KeltTag tag = RequiredTag(options, TAG_FILE_NAME);
    uint32_t flags = 0;
    ThrowIfFailed(KeltTagGetFlags(tag, &flags));
    try {
        if (!(flags & KELT_FLAG_UNICODE)) return ToWideString(ReadTagText(tag));
        return ReadUnicodeText(tag);
    } catch (const std::bad_alloc&) {
        throw KelException{ERR_NO_MEMORY};
    }
}

uint32_t ReadTagLong(KeltList options, uint32_t number) {
    KeltTag tag = RequiredTag(options, number);
    uint32_t value = 0;
    ThrowIfFailed(KeltTagGetValue(tag, &value));
    return value;
}

OpenParameters ReadOpenParameters(KeltList options) {
    OpenParameters parameters{};
    parameters.fileName = ReadFileName(options);
    parameters.fileFormat = ReadTagLong(options, TAG_FILE_FORMAT);
    parameters.streamParameter = ReadTagLong(options, TAG_STREAM_PARAMETER);
    parameters.baseLocation = ReadTagLong(options, TAG_BASE_LOCATION);
    parameters.openMode = ReadTagLong(options, TAG_OPEN_MODE);
    return parameters;
}

int32_t OpenForReading(const KelIOFns* table, KeltList options) {
    try {
        const OpenParameters parameters = ReadOpenParameters(options);
        if (parameters.openMode & KEL_OPEN_NO_OPEN) return ERR_CANNOT_OPEN;
        return IOFnsOpen(table, parameters.fileName.c_str(), parameters.fileFormat,
                         parameters.streamParameter,
                         reinterpret_cast<const void*>(parameters.baseLocation),
                         parameters.openMode & ~(KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN));
    } catch (const KelException& failure) {
        return failure.status;
    }
}

int32_t CreateForWriting(const KelIOFns* table, KeltList options, int32_t openingStatus) {
    try {
        const OpenParameters parameters = ReadOpenParameters(options);
        if (!(parameters.openMode & KEL_OPEN_ALLOW_CREATE) && openingStatus != 0)
            return openingStatus;
        if (parameters.fileFormat != KEL_FORMAT_BMP) return ERR_BAD_FORMAT;
        // Creating after a failed open is meant for a document that does not
        // exist: one that exists and could not be opened (too large, in use,
        // a folder) must keep its bytes. Only creating without opening
        // replaces what is there.
        const uint32_t attributes =
            (parameters.openMode & KEL_OPEN_NO_OPEN) ? 0 : KEL_CREATE_FAIL_IF_EXISTS;
        return IOFnsCreate(table, parameters.fileName.c_str(), KEL_FORMAT_BMP,
                           parameters.streamParameter, parameters.baseLocation, attributes);
    } catch (const KelException& failure) {
        return failure.status;
    }
}
