#pragma once
// The figures every whole-process bench prints: medians of its rounds and the load they ran at.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// The one, five and fifteen minute load averages as a line, "?" when they cannot be read.
inline std::string loadAverages()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}
