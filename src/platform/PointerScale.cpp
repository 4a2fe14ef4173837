#include "platform/PointerScale.h"

#include <algorithm>
#include <cmath>

namespace PointerScale {

double pointerResolution(double speed)
{
    if (speed > 1)
        return 40.0;
    const double s = (std::isnan(speed) || speed < 0) ? 0 : speed;
    return 1.0 / (s * resolutionReciprocalSpan + resolutionReciprocalRange.first);
}

double pointerSpeed(double resolution)
{
    if (!(resolution > 0))
        return 0.5;
    const double speed = (1.0 / resolution - resolutionReciprocalRange.first) / resolutionReciprocalSpan;
    return std::clamp(speed, 0.0, 1.0);
}

qint64 fixed1616(double value)
{
    return qint64(std::round(value * 65536.0));
}

double fromFixed1616(qint64 value)
{
    return double(value) / 65536.0;
}

} // namespace PointerScale
