#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// When a closed last window makes its application quit.
enum class RedQuitTrigger
{
    closeButtonAndShortcut, // whatever closed it (the default)
    closeButtonOnly,        // only a close with the mouse
};

namespace RedQuitTriggers {
const QList<RedQuitTrigger> &allCases();
QString rawValue(RedQuitTrigger trigger);
// closeButtonOnly only for exactly its raw value; anything else is the default.
RedQuitTrigger fromStored(const QString &raw);
QString title(RedQuitTrigger trigger);
} // namespace RedQuitTriggers

// How a window was closed, told from the last mouse-up and key-down.
enum class CloseCause
{
    mouse,
    keyboard,
    unknown,
};

namespace CloseCauses {
CloseCause from(double secondsSinceMouseUp, double secondsSinceKeyDown);
} // namespace CloseCauses

// The settings that decide a quit, as they are at the moment of the check.
struct RedQuitPolicy
{
    RedQuitTrigger trigger = RedQuitTrigger::closeButtonAndShortcut;
    QSet<QString> exceptions;

    // Never quit whatever the settings say: Finder and this program.
    static const QSet<QString> &builtIn();

    bool shouldQuit(const std::optional<QString> &bundleID, int standardWindows, CloseCause cause) const;
};
