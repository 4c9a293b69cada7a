// Time from the performance counter, and the turns in which the driver and
// the raw calls of one comparison run, so that both meet the same cache and
// the same machine load.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// What the turns of one comparison gave: each side's shortest time, for the
// rates, and the driver's time over the raw time of every turn, sorted. A
// load that comes and goes on a shared machine slows both sides of a turn
// alike, so the ratio is read from the turns (their median) rather than from
// two bests that may come from different moments; their spread shows how
// far one turn could stray.
struct PairTimes {
    double driverSeconds = 1e30;
    double rawSeconds = 1e30;
    std::vector<double> turnRatios;

    double MedianRatio() const { return turnRatios[turnRatios.size() / 2]; }
    double LowestRatio() const { return turnRatios.front(); }
    double HighestRatio() const { return turnRatios.back(); }
};

// Runs each side `turns` times, taking turns whose order flips with every
// one (driver first on even ones), into *times. An odd number of turns
// gives the median one turn of its own. A side returns the seconds its timed
// part took, or a negative value when it failed; the first failure ends the
// runs and the result is false.
template <typename DriverSide, typename RawSide>
bool TimeInTurns(int32_t turns, DriverSide driverSide, RawSide rawSide, PairTimes* times) {
    *times = PairTimes{};
    for (int32_t i = 0; i < turns; ++i) {
        double driver = 0;
        double raw = 0;
        if (i % 2 == 0) {
            if ((driver = driverSide()) < 0 || (raw = rawSide()) < 0) return false;
        } else {
            if ((raw = rawSide()) < 0 || (driver = driverSide()) < 0) return false;
        }
        times->driverSeconds = std::min(times->driverSeconds, driver);
        times->rawSeconds = std::min(times->rawSeconds, raw);
        times->turnRatios.push_back(driver / std::max(raw, 1e-12));
    }
    std::sort(times->turnRatios.begin(), times->turnRatios.end());
    return turns > 0;
}
