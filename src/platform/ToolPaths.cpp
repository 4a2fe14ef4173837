#include "platform/ToolPaths.h"

#include "platform/LaunchArgs.h"
#include "platform/PlatformFlags.h"

#include <QHash>
#include <QMutex>
#include <cstdio>

namespace {

QMutex g_toolsMutex;

QHash<QString, QString> defaultTools()
{
    return {
        {QStringLiteral("launchctl"), QStringLiteral("/bin/launchctl")},
        {QStringLiteral("pluginkit"), QStringLiteral("/usr/bin/pluginkit")},
        {QStringLiteral("tccutil"), QStringLiteral("/usr/bin/tccutil")},
        {QStringLiteral("java_home"), QStringLiteral("/usr/libexec/java_home")},
        {QStringLiteral("xcode-select"), QStringLiteral("/usr/bin/xcode-select")},
        {QStringLiteral("osascript"), QStringLiteral("/usr/bin/osascript")},
        {QStringLiteral("brew"), QStringLiteral("/opt/homebrew/bin/brew")},
        {QStringLiteral("open"), QStringLiteral("/usr/bin/open")},
        {QStringLiteral("udisksctl"), QStringLiteral("/usr/bin/udisksctl")},
        {QStringLiteral("umount"), QStringLiteral("/usr/bin/umount")},
        {QStringLiteral("pkexec"), QStringLiteral("/usr/bin/pkexec")},
        {QStringLiteral("zsh"), QStringLiteral("/bin/zsh")},
        {QStringLiteral("brew-local"), QStringLiteral("/usr/local/bin/brew")},
        {QStringLiteral("brew-linux"), QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew")},
        {QStringLiteral("xcrun"), QStringLiteral("/usr/bin/xcrun")},
        {QStringLiteral("xcodebuild"), QStringLiteral("/usr/bin/xcodebuild")},
        {QStringLiteral("ssh-add"), QStringLiteral("/usr/bin/ssh-add")},
        {QStringLiteral("git"), QStringLiteral("/usr/bin/git")},
        {QStringLiteral("systemctl"), QStringLiteral("/usr/bin/systemctl")},
        {QStringLiteral("apt-get"), QStringLiteral("/usr/bin/apt-get")},
        {QStringLiteral("flatpak"), QStringLiteral("/usr/bin/flatpak")},
        {QStringLiteral("apt-cache"), QStringLiteral("/usr/bin/apt-cache")},
        {QStringLiteral("xkbcomp"), QStringLiteral("/usr/bin/xkbcomp")},
        // the desktops' session settings, where autostart entries are managed
        {QStringLiteral("lxqt-config-session"), QStringLiteral("/usr/bin/lxqt-config-session")},
        {QStringLiteral("xfce4-session-settings"), QStringLiteral("/usr/bin/xfce4-session-settings")},
        {QStringLiteral("mate-session-properties"), QStringLiteral("/usr/bin/mate-session-properties")},
        {QStringLiteral("gnome-session-properties"), QStringLiteral("/usr/bin/gnome-session-properties")},
        // the file managers' settings
        {QStringLiteral("gsettings"), QStringLiteral("/usr/bin/gsettings")},
        {QStringLiteral("xfconf-query"), QStringLiteral("/usr/bin/xfconf-query")},
        // caja-actions' own editor of the file-manager actions
        {QStringLiteral("caja-actions-config-tool"), QStringLiteral("/usr/bin/caja-actions-config-tool")},
    };
}

QHash<QString, QString> &tools()
{
    static QHash<QString, QString> table = defaultTools();
    return table;
}

} // namespace

namespace ToolPaths {

QString path(const QString &tool)
{
    QMutexLocker lock(&g_toolsMutex);
    return tools().value(tool);
}

void set(const QString &tool, const QString &path)
{
    QMutexLocker lock(&g_toolsMutex);
    tools().insert(tool, path);
}

void reset()
{
    QMutexLocker lock(&g_toolsMutex);
    tools() = defaultTools();
}

} // namespace ToolPaths

namespace ToolPaths {

QStringList applyLaunchArguments(const QStringList &arguments, QStringList *errors)
{
    const QLatin1String flag = PlatformFlags::toolPath.text();
    QStringList set;
    auto reject = [errors](const QString &line) {
        if (errors)
            errors->append(line);
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) != flag)
            continue;
        if (i + 1 >= arguments.size()) {
            reject(QStringLiteral("--tool-path: değer yok (AD=YOL bekleniyor)"));
            break;
        }
        const QString value = arguments.at(++i);
        const qsizetype eq = value.indexOf(u'=');
        const QString name = eq > 0 ? value.left(eq) : QString();
        const QString target = eq > 0 ? value.mid(eq + 1) : QString();
        if (name.isEmpty()) {
            reject(QStringLiteral("--tool-path: AD=YOL bekleniyor: ") + value);
        } else if (!defaultTools().contains(name)) {
            reject(QStringLiteral("--tool-path: bilinmeyen araç: ") + name);
        } else if (!target.startsWith(u'/')) {
            reject(QStringLiteral("--tool-path: yol mutlak değil: ") + value);
        } else {
            ToolPaths::set(name, target);
            set.append(name);
        }
    }
    return set;
}

void applyLaunchArguments()
{
    QStringList errors;
    applyLaunchArguments(LaunchArgs::all(), &errors);
    for (const QString &line : std::as_const(errors))
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace ToolPaths
