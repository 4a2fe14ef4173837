#include "mouse/MouseLogic.h"

#include "platform/PointerScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double mouseSign(double value)
{
    if (std::isnan(value) || value == 0)
        return 0;
    return value > 0 ? 1 : -1;
}

// Rounds away from zero; saturates instead of overflowing.
qint64 mouseScaledLines(qint64 delta, double factor)
{
    const double product = double(delta) * factor;
    const double rounded = product > 0 ? std::ceil(product) : std::floor(product);
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

double mouseAxisStep(double &remaining, double fraction)
{
    double out = remaining * fraction;
    if (std::abs(remaining - out) < 0.5)
        out = remaining;
    remaining -= out;
    return out;
}

void mouseQueue(double &remaining, double distance)
{
    if (distance != 0 && remaining != 0 && (distance > 0) != (remaining > 0))
        remaining = 0;
    remaining += distance;
}

} // namespace

namespace MouseLogic {

ScrollValues transform(const ScrollValues &values, const MouseDeviceSettings &settings)
{
    ScrollValues out = values;
    const qint64 n = settings.linesPerNotch;
    if (!values.continuous && n >= 1) {
        const auto fixedStep = [n](qint64 &line, double &point, double &fixed) {
            const double s = mouseSign(line != 0 ? double(line) : fixed);
            const qint64 lines = s == 0 ? 0 : (s > 0 ? n : -n);
            line = lines;
            fixed = double(lines);
            point = double(lines) * pixelsPerLine;
        };
        fixedStep(out.lineV, out.pointV, out.fixedV);
        fixedStep(out.lineH, out.pointH, out.fixedH);
    } else if (settings.scrollSpeed != 1.0) {
        double k = settings.scrollSpeed;
        if (std::isnan(k) || k < 0.1)
            k = 0.1;
        else if (k > 10)
            k = 10;
        out.lineV = mouseScaledLines(values.lineV, k);
        out.lineH = mouseScaledLines(values.lineH, k);
        out.pointV *= k;
        out.pointH *= k;
        out.fixedV *= k;
        out.fixedH *= k;
    }
    if (settings.reverseVertical) {
        out.lineV = out.lineV == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -out.lineV;
        out.pointV = -out.pointV;
        out.fixedV = -out.fixedV;
    }
    if (settings.reverseHorizontal) {
        out.lineH = out.lineH == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -out.lineH;
        out.pointH = -out.pointH;
        out.fixedH = -out.fixedH;
    }
    return out;
}

PointingKind kind(bool continuous, qint64 phase, qint64 momentumPhase)
{
    return continuous || phase != 0 || momentumPhase != 0 ? PointingKind::trackpad : PointingKind::mouse;
}

std::optional<Navigation> navigation(qint64 button)
{
    if (button == 3)
        return Navigation::back;
    if (button == 4)
        return Navigation::forward;
    return std::nullopt;
}

double pointerResolution(double speed)
{
    return PointerScale::pointerResolution(speed);
}

double pointerSpeed(double resolution)
{
    return PointerScale::pointerSpeed(resolution);
}

qint64 fixed1616(double value)
{
    return PointerScale::fixed1616(value);
}

double fromFixed1616(qint64 value)
{
    return PointerScale::fromFixed1616(value);
}

} // namespace MouseLogic

void SmoothScroller::add(double v, double h)
{
    mouseQueue(remainingV, v);
    mouseQueue(remainingH, h);
}

std::pair<double, double> SmoothScroller::step(double dt)
{
    const double fraction = dt > 0 ? 1.0 - std::exp(-dt / tau) : 0.0;
    const double v = mouseAxisStep(remainingV, fraction);
    const double h = mouseAxisStep(remainingH, fraction);
    return {v, h};
}

bool SmoothScroller::isIdle() const
{
    return std::abs(remainingV) < 0.5 && std::abs(remainingH) < 0.5;
}
