// The instance's stream as the format core and document open use it: every
// positioning, read and write goes through the instance's I/O table here,
// and the instance's position and length follow what the table reports.
#pragma once

#include <cstdint>

struct DriverInstance;

// Moves the stream by offset from origin (0 start, 1 current, 2 end) and
// stores the table's result as the position, whatever it is. Returns it.
int32_t SeekStream(DriverInstance* instance, int32_t offset, uint32_t origin);
// Positions the stream at target from the start. False when the position
// reached is another; the position is then unknown (-1), so that no later
// read takes bytes from elsewhere for the ones asked for.
bool SeekStreamTo(DriverInstance* instance, int32_t target);
// Reads count bytes in one call. The position moves by what came, a short
// read too. True when all count bytes came.
bool ReadFully(DriverInstance* instance, void* buffer, uint32_t count);
// Writes count bytes in one call. On success the position moves on and the
// length follows it; on failure the position is unknown (-1).
bool WriteAll(DriverInstance* instance, const void* bytes, uint32_t count);
