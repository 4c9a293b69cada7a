// Outputs that replace their target only once complete: each is written
// under a temporary name in the target's folder (in a folder for
// temporaries inside it, output_folders.h) and moved over it at the end, so
// a failure or an interruption leaves the target as it was.
#pragma once

#include <string>

#include "tools/bmptool/failure_cause.h"
#include "tools/bmptool/interruption.h"
#include "tools/bmptool/refusal.h"

// An output on its way to its target.
struct PendingOutput {
    std::string target;     // the name the user gave
    std::string temporary;  // where the bytes go until complete; the target
                            // itself for standard output and "mem:" blocks
    std::string folder;     // target's folder as given ("" or ending in a separator)
    std::string name;       // target's last component
};

// Names the temporary of target and checks that target may be replaced.
// Returns "" or the reason for refusing: a file exists whose name differs
// from target's last component only in letter case (the file system would
// take one for the other, so writing would replace an unrelated file), or
// that last component ends in dots or spaces, which Windows drops (so it
// names another file).
std::string BeginOutput(const std::string& target, PendingOutput& pending);

// Moves the complete temporary over the target; false (with the temporary
// removed) when that move fails.
bool FinishOutput(const PendingOutput& pending);

// Removes the temporary of an output that failed or was interrupted; the
// target is untouched.
void AbandonOutput(const PendingOutput& pending);

// Writes the output of document name to target through write(path), which
// writes to path and returns "" or the reason it failed: to the temporary
// first, then moved over target. A refusal of the target, a failure or an
// interruption is reported as name's refusal and returns false, the target
// left as it was.
template <typename Write>
bool WriteGuarded(const std::string& name, const std::string& target, Write&& write) {
    PendingOutput pending;
    std::string reason = BeginOutput(target, pending);
    if (reason.empty()) reason = write(pending.temporary);
    if (reason.empty() && !Interrupted()) {
        if (FinishOutput(pending)) return true;
        reason = ReplaceRefusal(target);
    }
    AbandonOutput(pending);
    Refuse(name, Interrupted() ? "interrupted; " + target + " is left as it was" : reason);
    return false;
}
