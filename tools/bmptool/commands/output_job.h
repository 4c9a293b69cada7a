// One output of a command as a job: begun, written, then committed when
// complete or abandoned (outputs/output.h), and refused in the user's words;
// and a command's jobs run as one batch.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/run.h"
#include "tools/bmptool/interruption.h"
#include "tools/bmptool/outputs/output.h"
#include "tools/bmptool/refusal.h"

// Writes the output of document name to target through write(output),
// which writes the output begun and returns "" or the reason it failed. A
// refusal of the target, a failure or an interruption is reported as name's
// refusal and returns false, the output abandoned and the target left as it
// was.
template <typename Write>
bool WriteOutput(const std::string& name, const std::string& target, Write&& write) {
    // Out of memory, the batch refuses the document (batch.h), and what was
    // written goes with the output.
    Output output;
    std::string reason = BeginOutput(target, output);
    if (reason.empty()) reason = write(output);
    if (reason.empty() && !Interrupted()) {
        reason = CommitOutput(output);
        if (reason.empty()) return true;
    } else {
        AbandonOutput(output);
    }
    Refuse(name, Interrupted() ? "interrupted; " + target + " is left as it was" : reason);
    return false;
}

// Runs job(name, target) for each of run.jobs on the batch's threads
// (batch.h). Returns the command's exit status: kInterruptedExit after an
// interruption, else 0 when every job succeeded and 1 when any was refused.
template <typename Job>
int RunJobs(const Run& run, Job&& job) {
    const OutputJobs& jobs = run.jobs;
    std::vector<std::string> names;
    for (const auto& entry : jobs) names.push_back(entry.first);
    const bool ok = RunBatch(names, run.threads,
                             [&](size_t i) { return job(jobs[i].first, jobs[i].second); });
    return Interrupted() ? kInterruptedExit : ok ? 0 : 1;
}

// RunJobs with each job's output written through WriteOutput by
// write(name, output).
template <typename Write>
int RunOutputJobs(const Run& run, Write&& write) {
    return RunJobs(run, [&](const std::string& name, const std::string& target) {
        return WriteOutput(name, target, [&](Output& output) { return write(name, output); });
    });
}
