// Driver records (instance, image description, page, stream) are zero-filled
// blocks of the local heap, released by the operation that ends their life.
#pragma once

#include <windows.h>

template <typename Record>
Record* NewRecord() {
    return static_cast<Record*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(Record)));
}

template <typename Record>
void FreeRecord(Record* record) {
    if (record) LocalFree(record);
}
