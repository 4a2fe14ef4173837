#include "platform/ToolPaths.h"

#include <QHash>
#include <QMutex>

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
