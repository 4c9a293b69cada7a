// Time from the performance counter, and the turns in which the driver and
// the raw calls of one comparison run, so that both meet the same cache and
// the same machine load.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

inline int64_t CounterTicks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Seconds elapsed since `start`, a value of CounterTicks.
inline double SecondsSince(int64_t start) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(CounterTicks() - start) / static_cast<double>(frequency.QuadPart);
}

// The shortest time each side took over the repetitions.
struct PairTimes {
    double driverSeconds;
    double rawSeconds;
};

// Runs each side `repetitions` times, taking turns whose order flips with
// every repetition (driver first on even ones), and keeps each side's
// shortest time in *best. A side returns the seconds its timed part took, or
// a negative value when it failed; the first failure ends the runs and the
// result is false.
template <typename DriverSide, typename RawSide>
bool TimeInTurns(int32_t repetitions, DriverSide driverSide, RawSide rawSide, PairTimes* best) {
    best->driverSeconds = 1e30;
    best->rawSeconds = 1e30;
    for (int32_t i = 0; i < repetitions; ++i) {
        double driver = 0;
        double raw = 0;
        if (i % 2 == 0) {
            if ((driver = driverSide()) < 0 || (raw = rawSide()) < 0) return false;
        } else {
            if ((raw = rawSide()) < 0 || (driver = driverSide()) < 0) return false;
        }
        best->driverSeconds = std::min(best->driverSeconds, driver);
        best->rawSeconds = std::min(best->rawSeconds, raw);
    }
    return true;
}
