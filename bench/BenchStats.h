#pragma once
// The figures every whole-process bench prints: medians of its rounds and the load they ran at.

#include <algorithm>
#include <cstdlib>
#include <vector>

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The one-minute load average; -1 when it cannot be read.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}
