#include "platform/PrivacySettings.h"

namespace PrivacySettings {

const QStringList &candidates()
{
    static const QStringList ids{
        QStringLiteral("org.gnome.Settings.desktop"), QStringLiteral("gnome-control-center.desktop"),
        QStringLiteral("systemsettings.desktop"), QStringLiteral("org.kde.systemsettings.desktop"),
        QStringLiteral("com.github.tchx84.Flatseal.desktop")};
    return ids;
}

std::optional<DesktopEntry> application(const XdgDirs &dirs)
{
    for (const QString &id : candidates()) {
        const auto entry = DesktopEntry::find(id, dirs);
        if (entry && entry->isUsable())
            return entry;
    }
    return std::nullopt;
}

} // namespace PrivacySettings
