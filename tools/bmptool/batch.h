// The documents of one call on several threads (--jobs): each job converts
// one document with driver instances of its own (the driver shares no state
// between instances), and what it reports waits until every earlier job's
// report is out, so outputs and messages are those of one thread, in the
// order of the arguments.
#pragma once

#include <cstddef>
#include <functional>

// Threads for the batches that follow; 0 means one per processor.
void SetJobCount(unsigned count);

// Runs job(i) for every i below count, up to the job count at once, each
// job's refusal lines (refusal.h) printed in the order of i once all before
// it are, with the progress line (progress.h) at the document reached.
// Starts no job after an interruption. Returns true when every job
// that ran returned true.
bool RunBatch(size_t count, const std::function<bool(size_t i)>& job);
