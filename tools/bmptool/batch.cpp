// Worker threads over one batch, and the in-order release of their reports.
#include "tools/bmptool/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/bmptool/interruption.h"
#include "tools/bmptool/progress.h"
#include "tools/bmptool/refusal.h"

namespace {

// Hands job indices to worker threads while the calling thread prints their refusal texts in index
// order and combines the results. Workers claim indices from an atomic counter and store outcomes
// in reports under one mutex, and a condition variable wakes the caller. The thread limit is read
// once as a batch starts, so SetJobCount must come before RunBatch.
unsigned jobCount = 1;

struct Report {
    std::string text;  // the job's refusal lines
    bool done = false;
    bool ok = true;
};

}  // namespace

void SetJobCount(unsigned count) {
    jobCount = count != 0 ? count : std::max(1u, std::thread::hardware_concurrency());
}

bool RunBatch(size_t count, const std::function<bool(size_t i)>& job) {
    const size_t threads = std::min<size_t>(jobCount, count);
    BeginProgress();
    if (threads <= 1) {
        bool ok = true;
        for (size_t i = 0; i < count && !Interrupted(); ++i) {
            ShowProgress(i);
            // job(i) stands first so that an earlier failure does not skip it.
            ok = job(i) && ok;
        }
        EndProgress();
        return ok;
    }
    std::vector<Report> reports(count);
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<size_t> next{0};
    size_t working = threads;  // workers not yet out of jobs; under lock
    auto work = [&]() {
        // An index claimed after an interruption keeps done false, which ends the caller's loop
        // below.
        for (size_t i; (i = next++) < count && !Interrupted();) {
            std::string text;
            HoldRefusals(&text);
            const bool ok = job(i);
            HoldRefusals(nullptr);
            std::lock_guard<std::mutex> held(lock);
            reports[i] = {std::move(text), true, ok};
            finished.notify_one();
        }
        std::lock_guard<std::mutex> held(lock);
        --working;
        finished.notify_one();
    };
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> held(lock);
        // Only an interruption leaves a job unstarted, and then every
        // worker ends.
        finished.wait(held, [&]() { return reports[i].done || working == 0; });
        if (!reports[i].done) break;
        if (!reports[i].text.empty()) WriteMessage(stderr, reports[i].text);
        ok = reports[i].ok && ok;
        // Moves on to the next job but never past the last index: of 3 jobs, i = 2 shows 2.
        ShowProgress(i + 1 < count ? i + 1 : i);
    }
    // The workers hold reports, lock and finished by reference, so they must end before these are
    // destroyed.
    for (std::thread& worker : workers) worker.join();
    EndProgress();
    return ok;
}
