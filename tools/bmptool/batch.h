// The documents of one call on several threads (--jobs): each job converts
// one document with driver instances of its own (the driver shares no state
// between instances), and what it reports waits until every earlier job's
// report is out, so outputs and messages are those of one thread, in the
// order of the arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The threads of a batch asked for as --jobs count: count itself, or for 0
// one per processor.
unsigned BatchThreads(unsigned count);

// Runs job(i) for every i below the number of names, up to threads at
// once, each job's refusal lines (refusal.h) printed in the order of i once
// all before it are, with the progress line (progress.h) at the document
// reached. A job refuses its own document, running out of memory too
// (commands/output_job.h), and the batch goes on. Starts no job after an
// interruption.
// Returns true when every job that ran returned true.
bool RunBatch(const std::vector<std::string>& names, unsigned threads,
              const std::function<bool(size_t i)>& job);

// Reserves, for the calling job until it ends, bytes of the batch's memory
// budget (half the address space free when the batch began): the job waits
// while the reservations of others and its own would pass the budget, so a
// batch whose jobs would not fit in the address space runs fewer at once. A
// job alone always runs. Outside a batch of several threads it does nothing.
void ReserveJobMemory(uint64_t bytes);
