#pragma once

#include "mouse/MouseSettings.h"
#include "platform/PointerScale.h"

#include <optional>
#include <utility>

// The deltas of one scroll-wheel event.
struct ScrollValues
{
    qint64 lineV = 0;   // line deltas
    qint64 lineH = 0;
    double pointV = 0;  // pixel deltas
    double pointH = 0;
    double fixedV = 0;  // fixed-point deltas, read as doubles
    double fixedH = 0;
    bool continuous = false;

    friend bool operator==(const ScrollValues &, const ScrollValues &) = default;
};

// The pure rules of the mouse module: scroll rewriting, the kind of a scroll event, side buttons
// and the pointer speed scale.
namespace MouseLogic {

inline constexpr double pixelsPerLine = 12.0;

enum class Navigation
{
    back,
    forward
};

ScrollValues transform(const ScrollValues &values, const MouseDeviceSettings &settings);
PointingKind kind(bool continuous, qint64 phase, qint64 momentumPhase);
std::optional<Navigation> navigation(qint64 button);

// Pointer speed 0…1 against the reciprocal of the pointer resolution, linear between 1/1200 and 1/40
// (the scale itself is the platform's, which its pointer devices read and write through).
inline constexpr std::pair<double, double> resolutionReciprocalRange =
    PointerScale::resolutionReciprocalRange;
inline constexpr double resolutionReciprocalSpan = PointerScale::resolutionReciprocalSpan;
double pointerResolution(double speed);
double pointerSpeed(double resolution);
// 16.16 fixed point: the value times 65536, halves away from zero.
qint64 fixed1616(double value);
double fromFixed1616(qint64 value);

} // namespace MouseLogic

// Spreads queued pixel distances over time: each step emits a share that grows with the time
// elapsed, the last half pixel whole.
struct SmoothScroller
{
    double remainingV = 0;
    double remainingH = 0;
    double tau = 0.07;

    // Queues distances; a change of direction drops what was still to come on that axis.
    void add(double v, double h);
    // Pixels to emit now (vertical, horizontal) after `dt` seconds.
    std::pair<double, double> step(double dt);
    bool isIdle() const;

    friend bool operator==(const SmoothScroller &, const SmoothScroller &) = default;
};
