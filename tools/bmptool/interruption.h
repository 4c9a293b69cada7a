// bmptool's interruption: Ctrl-C (or Ctrl-Break, or the console closing), or
// the reader of standard output going away, only raises a flag; every writer
// checks it between pieces, and the outputs under way are abandoned as after
// any failure, so nothing unfinished is left behind.
#pragma once

// Exit status of a run cut short by an interruption, as a shell gives 128 +
// SIGINT.
inline constexpr int kInterruptedExit = 130;

// Exit status of a run whose standard output's reader went away, as a shell
// gives 128 + SIGPIPE for netpbm's tools: `bmptool topnm a.bmp - | head -c 9`.
inline constexpr int kClosedOutputExit = 141;

// Installs the console handler that raises the interruption flag.
void InstallInterruptHandler();

// True once an interruption arrived or standard output's reader went away.
bool Interrupted();

// Called after a write to standard output failed: when the system's error
// says the pipe's other end is closed, the run stops as if interrupted, but
// quietly (ReaderWentAway()).
void NoteStandardOutputFailure();

// True once standard output's reader went away: no more messages, and the
// run ends with kClosedOutputExit.
bool ReaderWentAway();

// The status the run ends with: kClosedOutputExit once the reader went
// away, else status as given.
int FinalExitStatus(int status);
