// One output of a command as a job: begun, written, then committed when
// complete or abandoned (outputs/output.h), and refused in the user's words;
// and a command's jobs run as one batch. WriteOutput is the one place that
// decides a job's outcome: whatever the job opened is owned by records whose
// destructors let it go, so a job that runs out of memory half way is
// refused there and leaves nothing behind.
#pragma once

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/run.h"
#include "tools/bmptool/interruption.h"
#include "tools/bmptool/outputs/output.h"
#include "tools/bmptool/refusal.h"

// Writes the output of document name to target through write(output),
// which reads the document, writes the output begun and returns "" or the
// reason it failed. A refusal of the target, a failure or an interruption
// is reported as name's refusal and returns false, the output abandoned and
// the target left as it was; so is running out of memory
// (std::bad_alloc), where the job's records have let go of all it held by
// the time it is refused.
template <typename Write>
bool WriteOutput(const std::string& name, const std::string& target, Write&& write) {
    std::string reason;
    try {
        Output output;
        reason = BeginOutput(target, output);
        if (reason.empty()) reason = write(output);
        if (reason.empty() && !Interrupted()) {
            reason = CommitOutput(output);
            if (reason.empty()) return true;
        }
    } catch (const std::bad_alloc&) {
        Refuse(name, "cannot be handled: not enough memory for it beside the other documents "
                     "(fewer --jobs leave it more)");
        return false;
    }
    Refuse(name, Interrupted() ? "interrupted; " + LeftByInterruption(target) : reason);
    return false;
}

// Runs each of run.jobs on the batch's threads (batch.h), its output
// written through WriteOutput by write(name, output). Returns the command's
// exit status: kInterruptedExit after an interruption, else 0 when every job
// succeeded and 1 when any was refused.
template <typename Write>
int RunOutputJobs(const Run& run, Write&& write) {
    const OutputJobs& jobs = run.jobs;
    std::vector<std::string> names;
    for (const auto& entry : jobs) names.push_back(entry.first);
    const bool ok = RunBatch(names, run.threads, [&](size_t i) {
        const std::string& name = jobs[i].first;
        return WriteOutput(name, jobs[i].second, [&](Output& output) { return write(name, output); });
    });
    return Interrupted() ? kInterruptedExit : ok ? 0 : 1;
}
