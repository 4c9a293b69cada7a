// Worker threads over one batch, and the in-order release of their reports.
#include "tools/bmptool/batch.h"

#include <windows.h>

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

// Runs a batch either on the calling thread, or on workers that each take the next index from a
// shared counter. A worker stores its job's text and result in that job's slot, and the calling
// thread walks the slots in index order, printing each once it is done. Jobs that call
// ReserveJobMemory also queue on one process-wide budget, and what they reserved is returned when
// RunJob leaves.
struct Report {
    std::string text;  // the job's refusal lines
    bool done = false;
    bool ok = true;
};

// The memory budget of the batch running on several threads.
struct MemoryBudget {
    std::mutex lock;
    std::condition_variable released;
    uint64_t budget = 0;
    uint64_t reserved = 0;  // by running jobs; under lock
    bool active = false;
};
MemoryBudget memory;
thread_local uint64_t reservedHere = 0;  // the calling job's reservation

// Gives 0 when the query fails. The budget is then 0 too, so a job reserving any bytes waits until
// nothing else is reserved.
uint64_t FreeAddressSpace() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailVirtual : 0;
}

// The calling job's reservation, given back when the job ends.
struct JobReservation {
    ~JobReservation() {
        // Jobs that reserved nothing, including those run on the calling thread, leave without
        // touching the lock.
        if (reservedHere == 0) return;
        {
            std::lock_guard<std::mutex> held(memory.lock);
            memory.reserved -= reservedHere;
        }
        reservedHere = 0;
        memory.released.notify_all();
    }
};

bool RunJob(const std::function<bool(size_t i)>& job, size_t i) {
    const JobReservation reservation;
    return job(i);
}

}  // namespace

void ReserveJobMemory(uint64_t bytes) {
    if (!memory.active) return;
    std::unique_lock<std::mutex> held(memory.lock);
    memory.released.wait(held, [&]() {
        // The first test admits a request larger than the whole budget once nothing is reserved.
        // With a budget of 100 and 60 reserved, a request for 40 passes and one for 41 waits.
        return memory.reserved == 0 || memory.reserved + bytes <= memory.budget;
    });
    memory.reserved += bytes;
    reservedHere += bytes;
}

unsigned BatchThreads(unsigned count) {
    return count != 0 ? count : std::max(1u, std::thread::hardware_concurrency());
}

bool RunBatch(const std::vector<std::string>& names, unsigned asked,
              const std::function<bool(size_t i)>& job) {
    const size_t count = names.size();
    // Eight threads asked for three names gives three. No names gives 0, which takes the
    // single-thread path and returns true.
    const size_t threads = std::min<size_t>(asked, count);
    BeginProgress(names);
    if (threads <= 1) {
        bool ok = true;
        for (size_t i = 0; i < count && !Interrupted(); ++i) {
            ShowProgress(i);
            // The job stands left of && so that it still runs after an earlier one has failed.
            ok = RunJob(job, i) && ok;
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
        // The increment is atomic, so no two workers get the same index. An index taken just as an
        // interruption arrives is dropped, its report never marked done.
        for (size_t i; (i = next++) < count && !Interrupted();) {
            std::string text;
            HoldRefusals(&text);
            const bool ok = RunJob(job, i);
            HoldRefusals(nullptr);
            std::lock_guard<std::mutex> held(lock);
            reports[i] = {std::move(text), true, ok};
            finished.notify_one();
        }
        std::lock_guard<std::mutex> held(lock);
        --working;
        finished.notify_one();
    };
    // Set before any worker starts, since jobs read these values as soon as they run.
    memory.budget = FreeAddressSpace() / 2;
    memory.reserved = 0;
    memory.active = true;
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
        ShowProgress(i + 1 < count ? i + 1 : i);
    }
    // The workers use this function's locals by reference, so they must end before it returns.
    for (std::thread& worker : workers) worker.join();
    memory.active = false;
    EndProgress();
    return ok;
}
