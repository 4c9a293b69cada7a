// bmptool's interruption: Ctrl-C (or Ctrl-Break, or the console closing)
// only raises a flag, and every writer stops at its next piece. Knows
// nothing of what is being written.
#pragma once

// Exit status of a run cut short by an interruption, as a shell gives 128 +
// SIGINT.
inline constexpr int kInterruptedExit = 130;

// Installs the console handler that raises the interruption flag.
void InstallInterruptHandler();

// True once an interruption arrived; every writer checks it between pieces.
bool Interrupted();
