#include "env/EnvTab.h"

#include "env/EnvFlags.h"
#include "platform/EnumText.h"
#include "platform/LaunchArgs.h"

namespace {

constexpr auto kEnvTabNames = std::to_array<EnumText<EnvTab>>({
    {EnvTab::user, u"user"},
    {EnvTab::system, u"system"},
    {EnvTab::current, u"current"},
    {EnvTab::sdk, u"sdk"},
});

constexpr auto kEnvTabTitles = std::to_array<EnumText<EnvTab>>({
    {EnvTab::user, u"Kullanıcı"},
    {EnvTab::system, u"Sistem"},
    {EnvTab::current, u"Geçerli değerler"},
    {EnvTab::sdk, u"SDK Sürümleri"},
});

std::optional<EnvTab> &envTabPendingSlot()
{
    static std::optional<EnvTab> pending;
    return pending;
}

} // namespace

namespace EnvTabs {

QList<EnvTab> all()
{
    return EnumTexts::values(kEnvTabNames);
}

QString rawValue(EnvTab tab)
{
    return EnumTexts::toText(kEnvTabNames, tab);
}

QString title(EnvTab tab)
{
    return EnumTexts::toText(kEnvTabTitles, tab);
}

std::optional<EnvTab> fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(kEnvTabNames, raw);
}

EnvTab fromArguments()
{
    const std::optional<QString> value = LaunchArgs::value(EnvFlags::tab);
    return value ? fromRawValue(*value).value_or(EnvTab::user) : EnvTab::user;
}

} // namespace EnvTabs

namespace EnvTabRequest {

void setPending(std::optional<EnvTab> tab)
{
    envTabPendingSlot() = tab;
}

std::optional<EnvTab> pending()
{
    return envTabPendingSlot();
}

std::optional<EnvTab> take()
{
    return std::exchange(envTabPendingSlot(), std::nullopt);
}

EnvTab initialTab()
{
    return take().value_or(EnvTabs::fromArguments());
}

bool openPathEditor()
{
    // The launch arguments never change in a real run; tests pose as several launches.
    return LaunchArgs::has(EnvFlags::pathEditor);
}

} // namespace EnvTabRequest
