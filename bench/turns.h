// Two timings taken in turns, so that a change in the host's speed meets
// both: the best of each, and the median of each turn's ratio.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct TurnTimes {
    double baseline = 1e9;  // best wall seconds of each
    double measured = 1e9;
    double medianRatio = 0;  // of measured / baseline, turn by turn
};

template <class Baseline, class Measured>
TurnTimes InTurns(int runs, Baseline baseline, Measured measured) {
    TurnTimes times;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const double b = baseline();
        const double m = measured();
        times.baseline = std::min(times.baseline, b);
        times.measured = std::min(times.measured, m);
        ratios.push_back(m / b);
    }
    std::sort(ratios.begin(), ratios.end());
    times.medianRatio = ratios[ratios.size() / 2];
    return times;
}

}  // namespace bench
