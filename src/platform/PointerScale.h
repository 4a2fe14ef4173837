#pragma once

#include <QtGlobal>
#include <utility>

// The pointer speed scale shared by the mouse module and the platform's pointer devices: speed
// 0…1 against the reciprocal of the pointer resolution, linear between 1/1200 and 1/40, and the
// 16.16 fixed point in which resolutions travel.
namespace PointerScale {

inline constexpr std::pair<double, double> resolutionReciprocalRange{0.0008333333333333334, 0.025};
inline constexpr double resolutionReciprocalSpan = 0.02416666666666667;
double pointerResolution(double speed);
double pointerSpeed(double resolution);
// The value times 65536, halves away from zero.
qint64 fixed1616(double value);
double fromFixed1616(qint64 value);

} // namespace PointerScale
