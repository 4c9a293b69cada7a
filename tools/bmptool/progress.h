// The one-line progress of a long batch on the error output: "\r[ 37/1000]
// NAME", drawn only when the error output is a console (under Wine, when the
// Unix standard error is a terminal) and only once the batch has run for a
// second, cleared before any message line and at the batch's end, so that
// every message starts on a clean line and a pipe or a file never sees it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Starts the clock of a batch through names, in order; the progress line
// shows the one it has reached.
void BeginProgress(const std::vector<std::string>& names);

// Shows that the batch has reached document index (from 0); drawn at most
// ten times a second, and only from a second after BeginProgress on.
void ShowProgress(size_t index);

// Clears the line; the batch is over.
void EndProgress();

// Writes text to stream (stdout or stderr), the progress line cleared first.
void WriteMessage(std::FILE* stream, const std::string& text);
