// The counters of the test wininet.dll that belong to the process rather than
// to one load of the library: the driver frees the library at every stream
// close, and tests must still see leaked handles and a read knob's count.
#pragma once

#include <cstdint>

struct ProcessCounters {
    uint32_t size;          // sizeof(ProcessCounters) of the load that made the block
    uint32_t liveHandles;   // handles opened and not closed, in every load so far
    uint32_t lastNumber;    // the log's number of the last handle opened
    uint32_t readsCounted;  // reads counted while KELBMP_INET_FAIL_READ_AFTER held readKnob
    wchar_t readKnob[16];   // the knob's text when counting began; empty: not counting
    uint32_t callsCounted;  // calls counted while KELBMP_INET_FAIL_CALL held callKnob
    wchar_t callKnob[16];   // that knob's text when counting began; empty: not counting
};

// The process's counters, in a named memory block that the first load
// creates and never closes, so that it lives as long as the process. Callers
// hold the library's lock. When the block cannot be had, a block of this
// load's own serves (its counts then end with the load).
ProcessCounters& Counters();

// Sets every counter back to its state at the start of the process.
void ResetCounters();
