#pragma once

#include "switcher/AltTabOptions.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

class AltTabPanel;
class AltTabPreviews;
class AltTabSession;
class Desktop;

// Launch hook of the window switcher's scripted demo flags: the panel shown a moment after launch
// with sample (or real) windows, stepped and closed after given delays, reported on standard error.
namespace AltTabDebug {

// What a demo works with: the program's desktop, panel and previews, or a test's own.
struct Context
{
    Desktop &desktop;
    AltTabPanel &panel;
    AltTabPreviews &previews;
    std::function<void(const QByteArray &)> writeError = {}; // standard error by default
    std::function<bool()> isTrusted = {};                    // Accessibility trust by default
};

// The widget side's handling of "--appearance", run first when a demo starts.
void setAppearanceHook(std::function<void()> hook);
// `stored`: the switcher's options as the user set them, which the demo's flags change.
void runIfRequested(const AltTabOptions &stored, const Context &context);
// The demo's settings from the launch arguments, starting from `base`.
AltTabOptions demoOptions(const AltTabOptions &base, const QStringList &arguments);
int selectionNumber(const QStringList &arguments);
// Runs `action` on the main queue after the seconds that follow `flag`, when they are a number.
void schedule(const QString &flag, std::function<void()> action, const QStringList &arguments);
// The demo itself; returns the session shown, or nothing when there were no windows.
std::shared_ptr<AltTabSession> run(const QString &scenario, const AltTabOptions &options, int select,
                                   const QStringList &arguments, const Context &context);

} // namespace AltTabDebug
