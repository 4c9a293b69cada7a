// What a test reads of its own process to show that nothing was left behind
// (handles, the test internet library's open handles), and the start of many
// threads at once for the tests of first uses and of concurrent work.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// The process's open kernel handles.
inline DWORD HandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

// Session and URL handles of the test internet library still open in this
// process, or 0xFFFFFFFF when no such library answers. The library is loaded
// for the question and let go again, so that the driver's own references are
// what keeps it loaded.
inline uint32_t InternetHandlesOpen() {
    HMODULE library = LoadLibraryW(L"wininet");
    if (!library) return 0xFFFFFFFF;
    const auto live = reinterpret_cast<uint32_t(__stdcall*)()>(
        GetProcAddress(library, "TestInetLiveHandles"));
    const uint32_t count = live ? live() : 0xFFFFFFFF;
    FreeLibrary(library);
    return count;
}

// Runs body(i) on threads 0 to count - 1 that start together: each waits,
// spinning, until all have started, so that their first calls meet.
template <typename Body>
void RunTogether(int count, Body body) {
    std::atomic<int> waiting{count};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            body(i);
        });
    for (std::thread& thread : threads) thread.join();
}
