// Where a test keeps a document: a file on disk, a block of the host's
// memory-stream library under a "mem:" name, or a resource of the test
// internet library under an "http:", "https:" or "ftp:" URL, holding the same
// bytes. Tests that run over several show that the driver treats them alike.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "standins/kelramn/kelramn.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

enum class Storage { File, Memory, Http, Https, Ftp };

struct StorageRow {
    const char* name;
    Storage storage;
};

inline const StorageRow kStorages[] = {{"file", Storage::File}, {"mem", Storage::Memory}};
inline const StorageRow kUrlStorages[] = {
    {"http", Storage::Http}, {"https", Storage::Https}, {"ftp", Storage::Ftp}};

// The storages of this run: files and memory blocks, or, where the process
// runs beside the test internet library (KELBMP_STORAGES=urls), the three
// kinds of URL.
inline std::vector<StorageRow> StoragesOfThisRun() {
    char value[16] = {};
    GetEnvironmentVariableA("KELBMP_STORAGES", value, sizeof value);
    if (std::string(value) == "urls") return {std::begin(kUrlStorages), std::end(kUrlStorages)};
    return {std::begin(kStorages), std::end(kStorages)};
}

inline const wchar_t* SchemeOf(Storage storage) {
    switch (storage) {
        case Storage::Http: return L"http";
        case Storage::Https: return L"https";
        case Storage::Ftp: return L"ftp";
        default: return nullptr;
    }
}

// The test internet library's folder of resources (KELBMP_INET_ROOT).
inline std::wstring InternetRoot() {
    wchar_t root[MAX_PATH] = {};
    GetEnvironmentVariableW(L"KELBMP_INET_ROOT", root, MAX_PATH);
    return root;
}

// The file behind a URL of host "store": <root>\<scheme>\store\<leaf>, with
// every folder on the way made.
inline std::wstring ResourceFile(Storage storage, const std::wstring& leaf) {
    CreateDirectoryW(InternetRoot().c_str(), nullptr);
    std::wstring file = InternetRoot() + L"\\" + SchemeOf(storage);
    CreateDirectoryW(file.c_str(), nullptr);
    file += L"\\store";
    CreateDirectoryW(file.c_str(), nullptr);
    for (size_t start = 0;;) {
        const size_t slash = leaf.find(L'/', start);
        file += L"\\" + leaf.substr(start, slash - start);
        if (slash == std::wstring::npos) return file;
        CreateDirectoryW(file.c_str(), nullptr);
        start = slash + 1;
    }
}

// The document name for leaf ('/' between its parts): a file in dir, the
// "mem:" block "mem:leaf", or the URL "<scheme>://store/leaf".
inline std::wstring StoredName(Storage storage, const TempDir& dir, const std::wstring& leaf) {
    if (storage == Storage::File) {
        std::wstring file = leaf;
        for (wchar_t& c : file)
            if (c == L'/') c = L'-';
        return dir.File(file);
    }
    if (storage == Storage::Memory) return L"mem:" + leaf;
    return std::wstring(SchemeOf(storage)) + L"://store/" + leaf;
}

// The leaf of a URL name made by StoredName.
inline std::wstring LeafOfUrl(const std::wstring& name) {
    return name.substr(name.find(L"://store/") + 9);
}

inline bool PutStored(Storage storage, const std::wstring& name, const std::string& bytes) {
    if (storage == Storage::File) return WriteWholeFile(name, bytes);
    if (storage == Storage::Memory)
        return KelRamPutBlock(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
    return WriteWholeFile(ResourceFile(storage, LeafOfUrl(name)), bytes);
}

// The document's bytes; empty when there is no such document. A URL's are
// those its server holds.
inline std::string StoredBytes(Storage storage, const std::wstring& name) {
    if (storage == Storage::File) return ReadWholeFile(name);
    if (storage != Storage::Memory) return ReadWholeFile(ResourceFile(storage, LeafOfUrl(name)));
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
    else if (storage == Storage::Memory)
        KelRamRemoveBlock(name.c_str());
    else
        DeleteFileW(ResourceFile(storage, LeafOfUrl(name)).c_str());
}

// True when no stream holds the document: a file opens unshared; a block can
// be removed (the library refuses while a stream is open on it), and is then
// put back as it was; the test internet library has no handle left open.
inline bool NobodyHoldsStored(Storage storage, const std::wstring& name) {
    if (storage == Storage::File) {
        HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
    if (storage != Storage::Memory) {
        return InternetHandlesOpen() == 0;
    }
    const std::string bytes = StoredBytes(storage, name);
    if (KelRamRemoveBlock(name.c_str()) != 0) return false;
    return PutStored(storage, name, bytes);
}
