// keltiffn.dll, the stand-in for the host's tag library: tag records (a
// number, a field type, a flag word and an array of values) and the lists
// that carry them between a host program and the driver.
//
// The exports are those of hostlib/kelt.h plus KeltTagUnicodeGetCount and
// GetFormatNameProcExW, which callers look up by name, and
// KeltFormatGetLastCall, which tests use to see what the catalogue was given. Every status is 0 for success or one of
//   ERR_INVALID_ARGUMENT  a null handle or pointer, an unknown field type, or
//                         a field type the tag cannot be read or written in;
//   ERR_TAG_VALUE         an index past the values, a value too wide for the
//                         tag or for the buffer, a tag number already listed;
//   ERR_NO_MEMORY         the values or records could not be allocated.
// A failing call changes nothing, apart from the tag a failed KeltListAddTag
// frees.
//
// Values. A tag's type is fixed at creation: KELT_ASCII (bytes), KELT_SHORT
// (16 bits), KELT_LONG (32 bits) or KELT_RATIONAL (a numerator and a
// denominator of 32 bits each). An ASCII tag whose flag word has
// KELT_FLAG_UNICODE holds UTF-16 text instead, one 16-bit unit per value; the
// flag may be set or cleared at any time and the values stay as they are.
// A new tag has count 0, "no value". Values never set read as 0 (a RATIONAL
// one as 0/0). A tag with count 0 reads as the single value 0 at index 0, so
// reads of index 0 succeed on any tag and reads past max(count, 1) fail.
//
// Buffers of KeltTagGetValues and KeltTagSetValues are arrays in the named
// field type: uint8_t for KELT_ASCII, uint16_t for KELT_SHORT and
// KELT_UNICODE, uint32_t for KELT_LONG, uint32_t pairs for KELT_RATIONAL.
// Which types a tag accepts:
//   ASCII tag          KELT_ASCII without KELT_FLAG_UNICODE, KELT_UNICODE with it;
//   SHORT or LONG tag  KELT_SHORT and KELT_LONG, and KELT_RATIONAL for reading
//                      only (each value v as v/1);
//   RATIONAL tag       KELT_RATIONAL only.
// A value that does not fit where it goes (above 65535 for a SHORT tag or a
// KELT_SHORT buffer, above 255 for an ASCII tag or a KELT_ASCII buffer) fails
// the whole call with ERR_TAG_VALUE.
//
// Lists keep their tags in the order they were added, hold each tag number
// at most once, and own their tags: KeltListFree frees them. There is no
// call to free a lone tag; hand every tag to a list.
//
// No locking: a list and its tags are used by one thread at a time.
//
// Format catalogue. A driver describes its formats in KelFormatDescriptor
// records (include/kelbmp_catalogue.h) and hands them, with its preset
// callback, to the three catalogue services. Their entries are the pairs of
// a sub-format and one of its compressions, numbered from 0 over all the
// descriptors given: descriptor by descriptor, sub-format by sub-format,
// compression by compression. The BMP driver's one descriptor has 10. The
// library reads a descriptor's formatName (its description: the text up to
// the first NUL; the file pattern after it is not used), formatCode,
// subFormatCount and, of each sub-format, mark, name, code, compressionCount
// and compressions; the words hostWord1, hostWord2, hostWord5 and hostWord6
// are not read. Descriptors the library refuses (ERR_INVALID_ARGUMENT): a
// null address with a nonzero count, more than 16 sub-formats, a sub-format
// with 0 or more than 16 compressions, a null name text anywhere.
//
// An entry's name is "<format description> - <sub-format name> -
// <compression name>", e.g. "Windows Bitmap (*.BMP) - 8 bit Palette - RLE".
// Its choice (KelFormatChoice) holds, word by word: the entry number, the
// format code, the sub-format's number in its descriptor, the
// compression's number in its sub-format, the sub-format's mark, the
// sub-format code, the compression code and the descriptor's number.
//
// A failing catalogue call writes nothing into the caller's records.
#pragma once

#include <type_traits>

#include "hostlib/kelt.h"

extern "C" {

// Creates a tag with count 0 and flag word 0. reserved is ignored. Returns
// null for a field type other than KELT_ASCII, KELT_SHORT, KELT_LONG or
// KELT_RATIONAL, or when there is no memory.
//   KeltTag KeltTagCreate(uint32_t number, uint32_t fieldType, uint32_t reserved);
//
// KeltTagGetFlags / KeltTagSetFlags: the whole 32-bit flag word, stored as
// given. ERR_INVALID_ARGUMENT for a null tag or out pointer.
//
// KeltTagGetCount: the number of values (0 for a new tag).
// ERR_INVALID_ARGUMENT for a null tag or out pointer.
//
// KeltTagSetCount: makes the tag hold count values, keeping the first ones
// and adding zeros. ERR_INVALID_ARGUMENT for a null tag, ERR_NO_MEMORY when
// the values cannot be held.
//
// KeltTagGetValues: copies values first to first + count - 1 into buffer in
// fieldType. ERR_INVALID_ARGUMENT for a null tag or buffer or a type the tag
// does not accept, ERR_TAG_VALUE when the range passes max(count, 1) or a
// value does not fit the buffer's type. A count of 0 copies nothing.
//
// KeltTagSetValues: stores count values from buffer at first, growing the
// tag's count to first + count when that is larger (values in between
// become 0). ERR_INVALID_ARGUMENT for a null tag or buffer or a type the tag
// does not accept for writing, ERR_TAG_VALUE when a value does not fit the
// tag or first + count passes 2^32 - 1, ERR_NO_MEMORY when the values cannot
// be held. A count of 0 stores nothing.
//
// KeltTagGetValue: the value at index 0 widened to 32 bits: the number of a
// SHORT or LONG tag, numerator / denominator of a RATIONAL tag (truncated,
// 0 when the denominator is 0), the byte or UTF-16 unit of a text tag.
// ERR_INVALID_ARGUMENT for a null tag or out pointer.
//
// KeltTagSetValue: stores value at index 0 in the tag's own type (v/1 for
// RATIONAL) and makes the count at least 1; other values stay.
// ERR_INVALID_ARGUMENT for a null tag, ERR_TAG_VALUE when value does not fit
// the tag, ERR_NO_MEMORY.
//
// KeltListCreate: stores a new empty list in *list (null on failure).
// ERR_INVALID_ARGUMENT for a null out pointer, ERR_NO_MEMORY.
//
// KeltListFree: frees the list and every tag in it; a null list is a no-op.
// Always 0.
//
// KeltListFindTag: the list's tag with that number, or null (also for a null
// list).
//
// KeltListAddTag: appends tag to list. On failure the tag is freed, because
// the caller handed it over: ERR_INVALID_ARGUMENT for a null list,
// ERR_TAG_VALUE when the list already holds the tag's number, ERR_NO_MEMORY.
// Two failures leave the tag alone: a null tag, and a tag already in a list
// (ERR_INVALID_ARGUMENT both), since freeing that one would break its list.
//
// KeltListGetCount: the number of tags, 0 for a null list.
//
// KeltListGetTag: the tag at index in add order, or null for an index out of
// range or a null list.

// The number of UTF-16 units of an ASCII tag with KELT_FLAG_UNICODE (its
// count). ERR_INVALID_ARGUMENT for a null tag or out pointer or any other tag.
int32_t KELT_CALL KeltTagUnicodeGetCount(KeltTag tag, uint32_t* count);

// For host programs, by name: the tag's number, and its field type as
// created (KELT_ASCII, KELT_SHORT, KELT_LONG or KELT_RATIONAL; a UTF-16 text
// tag is a KELT_ASCII tag with KELT_FLAG_UNICODE). ERR_INVALID_ARGUMENT for a
// null tag or out pointer.
int32_t KELT_CALL KeltTagGetNumber(KeltTag tag, uint32_t* number);
int32_t KELT_CALL KeltTagGetType(KeltTag tag, uint32_t* fieldType);

// KeltFormatGetCount(first, second, count, descriptorCount, descriptors):
// stores in *count the number of entries of the descriptors. first and
// second are reserved and must be 0. Returns 0, ERR_INVALID_ARGUMENT for a
// nonzero reserved word, a null count or a refused descriptor, or
// ERR_TAG_VALUE when the entries number more than 65535.
//
// KeltFormatGetName(entry, name, size, choice, presets, descriptorCount,
// descriptors, callback), the five first words given as 32-bit values:
//   entry    the entry's number;
//   name     address of a char buffer that receives the entry's name with
//            its NUL;
//   size     the buffer's size in chars;
//   choice   address of a KelFormatChoice that receives the entry's choice,
//            or 0;
//   presets  address of a KelTagPresetList that receives the entry's
//            presets, or 0. They come from callback(choice, 0, list), called
//            with the entry's choice and a list of count 0, and may number
//            at most KEL_PRESET_ENTRIES.
// Returns 0; ERR_INVALID_ARGUMENT for a refused descriptor, an entry number
// out of range, a null name buffer or a size of 0, or presets wanted without
// a callback; ERR_TAG_VALUE when the name and its NUL do not fit the buffer
// (nothing is written past it, nor anywhere else) or the callback gives more
// than KEL_PRESET_ENTRIES presets; or the callback's own nonzero status.
//
// GetFormatNameProcExW(entry, name, size, choice, presets, descriptorCount,
// descriptors, callback, form): as KeltFormatGetName, with the name in UTF-16
// (the descriptor's texts read in the ANSI code page): name is the address
// of a buffer of 16-bit units and size counts units. form is the form of the
// call and must be 1 (ERR_INVALID_ARGUMENT otherwise).
int32_t KELT_CALL GetFormatNameProcExW(uint32_t entry, uint32_t name, uint32_t size,
                                       uint32_t choice, uint32_t presets,
                                       uint32_t descriptorCount,
                                       const KelFormatDescriptor* descriptors,
                                       KelSubFormatTagsProc callback, uint32_t form);

// What the catalogue services were last given, as they were given, for
// tests that check what a driver hands over.
struct KeltFormatCall {
    uint32_t service;       // the service's ordinal: 78, 79 or 91 (GetFormatNameProcExW); 0 before the first
    uint32_t calls;         // catalogue calls so far in this process, refused ones included
    uint32_t arguments[5];  // KeltFormatGetCount: first, second, count address, 0, 0
    uint32_t descriptorCount;
    const KelFormatDescriptor* descriptors;
    KelSubFormatTagsProc callback;  // null for KeltFormatGetCount
    uint32_t form;                  // GetFormatNameProcExW's last word, else 0
};

// Copies the record of the last catalogue call into *call (all zero before
// the first). Returns 0, or ERR_INVALID_ARGUMENT for a null call. Not
// guarded: for tests that make the calls on one thread.
int32_t KELT_CALL KeltFormatGetLastCall(KeltFormatCall* call);

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetFormatNameProcExW), GetFormatNameProcExWProc>,
              "the driver looks GetFormatNameProcExW up by name as a GetFormatNameProcExWProc");

static_assert(std::is_same_v<decltype(&KeltTagUnicodeGetCount), KeltTagUnicodeGetCountProc>,
              "hosts look KeltTagUnicodeGetCount up by name as a KeltTagUnicodeGetCountProc");
