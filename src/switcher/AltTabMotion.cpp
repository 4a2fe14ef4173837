#include "switcher/AltTabMotion.h"

#include "platform/LaunchArgs.h"
#include "switcher/AltTabFlags.h"

#include <QStringList>

#include <cmath>

namespace AltTabMotion {

double slowdownFrom(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(AltTabFlags::slow.text());
    if (at < 0 || at + 1 >= arguments.size())
        return 1;
    bool ok = false;
    const QString text = arguments.at(at + 1);
    // The whole argument must be the number: no blanks around it.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return 1;
    const double factor = text.toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor <= 0)
        return 1;
    return factor;
}

double slowdown()
{
    static const double factor = slowdownFrom(LaunchArgs::all());
    return factor;
}

AltTabAnimation open()
{
    return {AltTabAnimation::Curve::spring, 0.2 * slowdown(), 0.82};
}

AltTabAnimation select()
{
    return {AltTabAnimation::Curve::spring, 0.22 * slowdown(), 0.86};
}

AltTabAnimation selectReduced()
{
    return {AltTabAnimation::Curve::easeOut, 0.1 * slowdown(), 1.0};
}

AltTabAnimation openReduced()
{
    return {AltTabAnimation::Curve::easeOut, 0.12 * slowdown(), 1.0};
}

double closeDuration(AltTabMotionState::Phase phase)
{
    return (phase == AltTabMotionState::Phase::closingCommit ? 0.14 : 0.10) * slowdown();
}

AltTabAnimation close(AltTabMotionState::Phase phase)
{
    return {AltTabAnimation::Curve::easeIn, closeDuration(phase), 1.0};
}

AltTabAppearance appearance(AltTabMotionState::Phase phase, bool reduceMotion)
{
    switch (phase) {
    case AltTabMotionState::Phase::opening:
        return {reduceMotion ? 1.0 : 0.96, 0};
    case AltTabMotionState::Phase::open:
        return {1.0, 1};
    case AltTabMotionState::Phase::closingCommit:
        return {1.0, 0};
    case AltTabMotionState::Phase::closingCancel:
        return {reduceMotion ? 1.0 : 0.98, 0};
    }
    return {1.0, 1};
}

} // namespace AltTabMotion
