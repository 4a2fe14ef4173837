#include "taskmanager/StartupSettings.h"

#include "platform/ToolPaths.h"

#include <QFileInfo>

namespace {

struct SessionSettingsProgram
{
    const char *desktop;
    const char *program;
};

constexpr SessionSettingsProgram kSessionSettings[] = {
    {"lxqt", "lxqt-config-session"},
    {"xfce", "xfce4-session-settings"},
    {"mate", "mate-session-properties"},
    {"gnome", "gnome-session-properties"},
};

} // namespace

StartupSettings StartupSettings::find(const QStringList &desktops, const QString &autostartFolder, bool folderOpens)
{
    StartupSettings settings;
    settings.folder = autostartFolder;
    QStringList order;
    for (const SessionSettingsProgram &known : kSessionSettings) {
        if (desktops.contains(QLatin1String(known.desktop)))
            order << QLatin1String(known.program);
    }
    for (const SessionSettingsProgram &known : kSessionSettings) {
        if (!order.contains(QLatin1String(known.program)))
            order << QLatin1String(known.program);
    }
    for (const QString &name : std::as_const(order)) {
        const QString path = ToolPaths::path(name);
        if (const QFileInfo info(path); info.isFile() && info.isExecutable()) {
            settings.kind = Kind::program;
            settings.program = path;
            return settings;
        }
    }
    if (folderOpens && !autostartFolder.isEmpty())
        settings.kind = Kind::folder;
    return settings;
}

QStringList StartupSettings::currentDesktops()
{
    QStringList desktops;
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << name.toLower();
    return desktops;
}

QString StartupSettings::buttonTitle() const
{
    return kind == Kind::folder ? QStringLiteral("Otomatik Başlatma Klasörü…") : QStringLiteral("Oturum Ayarları…");
}

QString StartupSettings::menuTitle() const
{
    return kind == Kind::folder ? QStringLiteral("Otomatik Başlatma Klasörünü Aç")
                                : QStringLiteral("Oturum Ayarlarını Aç");
}

QString StartupSettings::place() const
{
    return kind == Kind::folder ? QStringLiteral("otomatik başlatma klasörü") : QStringLiteral("oturum ayarları");
}
