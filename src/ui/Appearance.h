#pragma once

#include <QObject>

// Light or dark look of the whole application. The system's own setting has no counterpart
// here, so the application starts light and "--appearance dark" switches it.
namespace Appearance {

enum class Mode
{
    light,
    dark
};

// Sets the application palette (and the colours of the kit) for the mode.
void apply(Mode mode);
Mode current();
bool isDark();

} // namespace Appearance

// Tells the kit's running animations that the motion setting changed.
class AppearanceNotifier final : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void reduceMotionChanged(bool on);
};

namespace Appearance {
// The accessibility setting that asks for reduced motion; the kit animates nothing while set.
// The desktop's setting once followSystemMotion() ran, and then whatever was set last.
bool reduceMotion();
void setReduceMotion(bool on);
AppearanceNotifier &notifier();
// Reads the desktop's reduce-motion setting in the background and follows its changes for the
// life of the application.
void followSystemMotion();
} // namespace Appearance
