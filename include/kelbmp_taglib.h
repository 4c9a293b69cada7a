// The host's tag library, keltiffn.dll, as a host and the driver call it: the
// tags and lists a host names a document with and reads a page's description
// from, and the format catalogue services. Every call is __stdcall; the
// number after each is its ordinal, by which the driver binds it. The kit's
// stand-in library also exports each by name (lib/libkeltiffn.dll.a).
//
// Statuses: 0 is success, a negative value a failure (kelbmp_status.h).
#pragma once

#include <stdint.h>

#include "kelbmp.h"
#include "kelbmp_common.h"

#define KELT_CALL __stdcall

KELBMP_EXTERN_C_BEGIN

KeltTag KELT_CALL KeltTagCreate(uint32_t number, uint32_t fieldType, uint32_t reserved);  // 2
int32_t KELT_CALL KeltTagGetFlags(KeltTag tag, uint32_t* flags);                          // 10
int32_t KELT_CALL KeltTagGetCount(KeltTag tag, uint32_t* count);                          // 11
int32_t KELT_CALL KeltTagGetValues(KeltTag tag, uint32_t first, uint32_t fieldType,
                                   uint32_t count, void* buffer);                         // 12
int32_t KELT_CALL KeltTagGetValue(KeltTag tag, uint32_t* value);                          // 13
int32_t KELT_CALL KeltTagSetFlags(KeltTag tag, uint32_t flags);                           // 14
int32_t KELT_CALL KeltTagSetCount(KeltTag tag, uint32_t count);                           // 15
int32_t KELT_CALL KeltTagSetValues(KeltTag tag, uint32_t first, uint32_t fieldType,
                                   uint32_t count, const void* values);                   // 16
int32_t KELT_CALL KeltTagSetValue(KeltTag tag, uint32_t value);                           // 17
int32_t KELT_CALL KeltListCreate(KeltList* list);                                         // 18
int32_t KELT_CALL KeltListFree(KeltList list);                                            // 19
KeltTag KELT_CALL KeltListFindTag(KeltList list, uint32_t number);                        // 20
int32_t KELT_CALL KeltListAddTag(KeltList list, KeltTag tag);                             // 21
int32_t KELT_CALL KeltListGetCount(KeltList list);                                        // 23
KeltTag KELT_CALL KeltListGetTag(KeltList list, uint32_t index);                          // 24

// The format catalogue: the host's library counts and names the entries of
// the descriptors it is given (one entry per sub-format and compression) and
// gets an entry's presets through the driver's callback.
int32_t KELT_CALL KeltFormatGetCount(uint32_t reserved1, uint32_t reserved2, uint16_t* count,
                                     uint32_t descriptorCount,
                                     const KelFormatDescriptor* descriptors);         // 78
// The five words of KelBmpGetFormatName, which the driver passes on as they
// came: the entry's number, the address of the name buffer, its size, the
// address of a KelFormatChoice or 0, and of a KelTagPresetList or 0.
int32_t KELT_CALL KeltFormatGetName(uint32_t entry, uint32_t name, uint32_t size,
                                    uint32_t choice, uint32_t presetList,
                                    uint32_t descriptorCount,
                                    const KelFormatDescriptor* descriptors,
                                    KelSubFormatTagsProc presets);                     // 79

// Looked up by name: as KeltFormatGetName, with wide names (size in 16-bit
// units), and a last word 1.
typedef int32_t(KELT_CALL* GetFormatNameProcExWProc)(uint32_t entry, uint32_t name,
                                                     uint32_t size, uint32_t choice,
                                                     uint32_t presetList,
                                                     uint32_t descriptorCount,
                                                     const KelFormatDescriptor* descriptors,
                                                     KelSubFormatTagsProc presets,
                                                     uint32_t last);

// Looked up by name: tag, out = number of UTF-16 units of a UTF-16 text tag.
typedef int32_t(KELT_CALL* KeltTagUnicodeGetCountProc)(KeltTag tag, uint32_t* count);

KELBMP_EXTERN_C_END
