// The benchmark run's own folder under Windows' temp folder, for its sample
// files and the files it times writing. It is removed with every file in it
// when the run ends; the run writes files only, never folders.
#pragma once

#include <string>

struct RunFolder {
    std::wstring path;  // empty when no folder could be made

    RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder();

    std::wstring File(const wchar_t* name) const { return path + L"\\" + name; }
};
