// The driver instance: one document at a time, its option tags, its I/O
// function table, its stream bookkeeping and the list of its open pages. The
// record lives with the format core, which reads and writes the document
// through it; the instance operations make and free it.
#pragma once

#include <cstdint>

#include "bmp/image_description.h"
#include "bmp/page_list.h"
#include "kelbmp.h"

struct DriverInstance {
    int32_t stream;           // handle of the open document's stream; negative: none
    int32_t position;         // offset where the driver believes the stream stands; -1 unknown
    int32_t length;           // offset of the end of the stream
    uint32_t dataOffset;      // file offset of the first pixel byte
    uint32_t headersWritten;  // the headers of the page being written are in the file
    int32_t errorCode;        // last recorded failure; no success resets it
    PageLink pages;           // pages opened for reading and not closed yet
    PageLink writePages;      // pages opened for writing and not released yet; only
                              // closing them or freeing the instance releases them
    uint32_t closedDocuments; // documents closed so far: a page opened on an earlier
                              // document holds another count and is refused
    ImageDescription* description;  // owned, reused for every document
    KeltList options;         // the option tag list: the document's tags
    KeltTag formatTag;        // FileFormat of the options when the instance was made, or null
    uint32_t ownsOptions;     // 1: the instance made the option list and frees it
    uint32_t writeMode;       // 1 while the document is one that document open created
    uint32_t pageWritten;     // 1 once the page written into a created document is finished
    KelIOFns ioTable;         // by value
    uint32_t builtInTable;    // 1 while ioTable is still the built-in wide table
};

// Records a failure as the instance's error code and returns it.
inline int32_t RecordError(DriverInstance* instance, int32_t status) {
    instance->errorCode = status;
    return status;
}
