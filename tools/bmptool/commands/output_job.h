// One output of a command as a job: begun, written, then committed when
// complete or abandoned (outputs/output.h), and refused in the user's words.
#pragma once

#include <string>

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
    Output output;
    std::string reason = BeginOutput(target, output);
    if (reason.empty()) {
        try {
            reason = write(output);
        } catch (...) {
            // Out of memory: the batch refuses the document (batch.h); what
            // was written goes.
            AbandonOutput(output);
            throw;
        }
    }
    if (reason.empty() && !Interrupted()) {
        reason = CommitOutput(output);
        if (reason.empty()) return true;
    } else {
        AbandonOutput(output);
    }
    Refuse(name, Interrupted() ? "interrupted; " + target + " is left as it was" : reason);
    return false;
}
