#include "env/EnvTab.h"

#include "env/EnvFlags.h"
#include "platform/LaunchArgs.h"

namespace {

std::optional<EnvTab> &envTabPendingSlot()
{
    static std::optional<EnvTab> pending;
    return pending;
}

} // namespace

namespace EnvTabs {

QList<EnvTab> all()
{
    return {EnvTab::user, EnvTab::system, EnvTab::current, EnvTab::sdk};
}

QString rawValue(EnvTab tab)
{
    switch (tab) {
    case EnvTab::user:
        return QStringLiteral("user");
    case EnvTab::system:
        return QStringLiteral("system");
    case EnvTab::current:
        return QStringLiteral("current");
    case EnvTab::sdk:
        return QStringLiteral("sdk");
    }
    return {};
}

QString title(EnvTab tab)
{
    switch (tab) {
    case EnvTab::user:
        return QStringLiteral("Kullanıcı");
    case EnvTab::system:
        return QStringLiteral("Sistem");
    case EnvTab::current:
        return QStringLiteral("Geçerli değerler");
    case EnvTab::sdk:
        return QStringLiteral("SDK Sürümleri");
    }
    return {};
}

std::optional<EnvTab> fromRawValue(const QString &raw)
{
    for (EnvTab tab : all())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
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
