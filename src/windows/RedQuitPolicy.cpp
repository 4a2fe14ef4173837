#include "windows/RedQuitPolicy.h"

#include "shared/AppIdentity.h"

namespace RedQuitTriggers {

const QList<RedQuitTrigger> &allCases()
{
    static const QList<RedQuitTrigger> cases = {RedQuitTrigger::closeButtonAndShortcut,
                                                RedQuitTrigger::closeButtonOnly};
    return cases;
}

QString rawValue(RedQuitTrigger trigger)
{
    return trigger == RedQuitTrigger::closeButtonOnly ? QStringLiteral("closeButtonOnly")
                                                      : QStringLiteral("closeButtonAndShortcut");
}

RedQuitTrigger fromStored(const QString &raw)
{
    return raw == QLatin1String("closeButtonOnly") ? RedQuitTrigger::closeButtonOnly
                                                   : RedQuitTrigger::closeButtonAndShortcut;
}

QString title(RedQuitTrigger trigger)
{
    return trigger == RedQuitTrigger::closeButtonOnly ? QStringLiteral("Yalnız kırmızı düğme")
                                                      : QStringLiteral("Kırmızı düğme ve ⌘W");
}

} // namespace RedQuitTriggers

namespace CloseCauses {

CloseCause from(double secondsSinceMouseUp, double secondsSinceKeyDown)
{
    if (secondsSinceMouseUp <= secondsSinceKeyDown && secondsSinceMouseUp < 1.5)
        return CloseCause::mouse;
    if (secondsSinceKeyDown < 1.5)
        return CloseCause::keyboard;
    return CloseCause::unknown;
}

} // namespace CloseCauses

const QSet<QString> &RedQuitPolicy::builtIn()
{
    static const QSet<QString> ids = {QStringLiteral("com.apple.finder"), AppIdentity::bundleID()};
    return ids;
}

bool RedQuitPolicy::shouldQuit(const std::optional<QString> &bundleID, int standardWindows,
                               CloseCause cause) const
{
    if (standardWindows > 0)
        return false;
    if (bundleID && (builtIn().contains(*bundleID) || exceptions.contains(*bundleID)))
        return false;
    if (trigger == RedQuitTrigger::closeButtonOnly && cause != CloseCause::mouse)
        return false;
    return true;
}
