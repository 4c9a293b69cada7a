// Calls into an I/O function table. Each operation returns the slot's result
// unchanged; only the name-taking ones look at the table's form.
#pragma once

#include <cstdint>

#include "kelbmp_iofns.h"

int32_t IOFnsCreate(const KelIOFns* table, const wchar_t* name, uint32_t second, uint32_t third,
                    uint32_t fourth, uint32_t attributes);
int32_t IOFnsOpen(const KelIOFns* table, const wchar_t* name, uint32_t second, uint32_t third,
                  const void* base, uint32_t mode);
int32_t IOFnsDelete(const KelIOFns* table, const wchar_t* name, uint32_t second);
int32_t IOFnsClose(const KelIOFns* table, int32_t stream);
int32_t IOFnsRead(const KelIOFns* table, int32_t stream, void* buffer, uint32_t count);
int32_t IOFnsWrite(const KelIOFns* table, int32_t stream, const void* bytes, uint32_t count);
int32_t IOFnsSeek(const KelIOFns* table, int32_t stream, int32_t offset, uint32_t origin);
