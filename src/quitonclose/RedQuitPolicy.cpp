#include "quitonclose/RedQuitPolicy.h"

#include "platform/EnumText.h"
#include "shared/AppIdentity.h"

namespace {

constexpr auto kRedQuitTriggerNames = std::to_array<EnumText<RedQuitTrigger>>({
    {RedQuitTrigger::closeButtonAndShortcut, u"closeButtonAndShortcut"},
    {RedQuitTrigger::closeButtonOnly, u"closeButtonOnly"},
});

constexpr auto kRedQuitTriggerTitles = std::to_array<EnumText<RedQuitTrigger>>({
    {RedQuitTrigger::closeButtonAndShortcut, u"Kapatma düğmesi ve Ctrl+W"},
    {RedQuitTrigger::closeButtonOnly, u"Yalnız kapatma düğmesi"},
});

} // namespace

namespace RedQuitTriggers {

const QList<RedQuitTrigger> &allCases()
{
    static const QList<RedQuitTrigger> cases = EnumTexts::values(kRedQuitTriggerNames);
    return cases;
}

QString rawValue(RedQuitTrigger trigger)
{
    return EnumTexts::toText(kRedQuitTriggerNames, trigger);
}

RedQuitTrigger fromStored(const QString &raw)
{
    // Anything not stored by us counts as the default.
    return EnumTexts::fromText(kRedQuitTriggerNames, raw).value_or(RedQuitTrigger::closeButtonAndShortcut);
}

QString title(RedQuitTrigger trigger)
{
    return EnumTexts::toText(kRedQuitTriggerTitles, trigger);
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
