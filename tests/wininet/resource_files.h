// The files behind the test wininet.dll's resources: a root or cached file
// read whole into memory, and a delivered copy stored into the cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path into *bytes. Returns 0, ERROR_FILE_TOO_LARGE
// for 2 GiB or more (positions are signed 32-bit), ERROR_NOT_ENOUGH_MEMORY,
// or the system's error from opening or reading it (a folder does not open).
uint32_t LoadWholeFile(const std::wstring& path, std::vector<uint8_t>* bytes);

// Whether path names an existing folder.
bool IsFolder(const std::wstring& path);

// Stores bytes as the file at path, creating its missing folders: written to
// "<path>.part-<process id>-<number>" first and renamed over path only when
// whole, so path never holds a part. Returns whether path now holds bytes;
// a failure leaves path as it was and removes the part.
bool StoreWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes, uint32_t number);
