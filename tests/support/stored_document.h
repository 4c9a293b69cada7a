// Where a test keeps a document: a file on disk, or a block of the host's
// memory-stream library under a "mem:" name, holding the same bytes. Tests
// that run over both show that the driver treats the two alike.
#pragma once

#include <windows.h>

#include <string>

#include "host/kelramn/kelramn.h"
#include "support/temp_dir.h"

enum class Storage { File, Memory };

struct StorageRow {
    const char* name;
    Storage storage;
};

inline const StorageRow kStorages[] = {{"file", Storage::File}, {"mem", Storage::Memory}};

// The document name for leaf: a file in dir, or the "mem:" block "mem:leaf".
inline std::wstring StoredName(Storage storage, const TempDir& dir, const std::wstring& leaf) {
    return storage == Storage::File ? dir.File(leaf) : L"mem:" + leaf;
}

inline bool PutStored(Storage storage, const std::wstring& name, const std::string& bytes) {
    if (storage == Storage::File) return WriteWholeFile(name, bytes);
    return KelRamPutBlock(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
}

// The document's bytes; empty when there is no such document.
inline std::string StoredBytes(Storage storage, const std::wstring& name) {
    if (storage == Storage::File) return ReadWholeFile(name);
    uint32_t size = 0;
    if (KelRamGetBlockSize(name.c_str(), &size) != 0) return {};
    std::string bytes(size, '\0');
    uint32_t copied = 0;
    KelRamCopyBlock(name.c_str(), 0, bytes.data(), size, &copied);
    bytes.resize(copied);
    return bytes;
}

inline void RemoveStored(Storage storage, const std::wstring& name) {
    if (storage == Storage::File)
        DeleteFileW(name.c_str());
    else
        KelRamRemoveBlock(name.c_str());
}

// True when no stream holds the document: a file opens unshared; a block can
// be removed (the library refuses while a stream is open on it), and is then
// put back as it was.
inline bool NobodyHoldsStored(Storage storage, const std::wstring& name) {
    if (storage == Storage::File) {
        HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
    const std::string bytes = StoredBytes(storage, name);
    if (KelRamRemoveBlock(name.c_str()) != 0) return false;
    return PutStored(storage, name, bytes);
}
