#pragma once

#include <QObject>

#include <optional>

// The panel's phases: it grows in, stays, then fades out one way for a chosen window and another
// for a cancel.
class AltTabMotionState : public QObject
{
    Q_OBJECT

public:
    enum class Phase { opening, open, closingCommit, closingCancel };

    explicit AltTabMotionState(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    Phase phase() const { return m_phase; }
    void setPhase(Phase phase)
    {
        if (phase == m_phase)
            return;
        m_phase = phase;
        Q_EMIT phaseChanged(phase);
    }

Q_SIGNALS:
    void phaseChanged(AltTabMotionState::Phase phase);

private:
    Phase m_phase = Phase::opening;
};

// One animation as the views run it.
struct AltTabAnimation
{
    enum class Curve { spring, easeOut, easeIn };
    Curve curve = Curve::easeOut;
    double duration = 0;  // seconds; a spring's response
    double damping = 1.0; // springs only

    friend bool operator==(const AltTabAnimation &, const AltTabAnimation &) = default;
};

struct AltTabAppearance
{
    double scale = 1.0;
    double opacity = 1.0;

    friend bool operator==(const AltTabAppearance &, const AltTabAppearance &) = default;
};

// Motion values; "--alttab-slow N" stretches every one of them by N.
namespace AltTabMotion {

double slowdown();
// The factor for a set of launch arguments (program first); 1 unless a positive number follows.
double slowdownFrom(const QStringList &arguments);

AltTabAnimation open();
AltTabAnimation select();
AltTabAnimation selectReduced();
AltTabAnimation openReduced();
double closeDuration(AltTabMotionState::Phase phase);
AltTabAnimation close(AltTabMotionState::Phase phase);
AltTabAppearance appearance(AltTabMotionState::Phase phase, bool reduceMotion);

} // namespace AltTabMotion
