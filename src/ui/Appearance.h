#pragma once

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

namespace Appearance {
// The accessibility setting that asks for reduced motion; the kit animates nothing while set.
bool reduceMotion();
void setReduceMotion(bool on);
} // namespace Appearance
