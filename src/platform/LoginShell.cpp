#include "platform/LoginShell.h"

#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QFileInfo>

namespace LoginShell {

bool isPosix(const QString &shellPath)
{
    static const QStringList names{
        QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("zsh"),   QStringLiteral("dash"),
        QStringLiteral("ksh"), QStringLiteral("mksh"), QStringLiteral("ksh93"), QStringLiteral("lksh"),
        QStringLiteral("yash"), QStringLiteral("posh")};
    if (!shellPath.startsWith(QLatin1Char('/')))
        return false;
    return names.contains(shellPath.section(QLatin1Char('/'), -1));
}

QString program()
{
    const QString own = SystemInfo::accountShell();
    if (isPosix(own))
        return own;
    const QString zsh = ToolPaths::path(QStringLiteral("zsh"));
    if (QFileInfo(zsh).isExecutable())
        return zsh;
    return QStringLiteral("/bin/sh");
}

QString accountName()
{
    const QString name = SystemInfo::accountName();
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

QStringList arguments(const QString &command)
{
    return {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), command};
}

QMap<QString, QString> environment(const QString &shell, const QString &home, bool substituteHome)
{
    const QString user = accountName();
    const QString own = SystemInfo::accountShell();
    const QString lang = qEnvironmentVariable("LANG");
    QMap<QString, QString> env{
        {QStringLiteral("HOME"), home},
        {QStringLiteral("USER"), user},
        {QStringLiteral("LOGNAME"), user},
        {QStringLiteral("SHELL"), own.isEmpty() ? shell : own},
        {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("TERM"), QStringLiteral("dumb")},
        {QStringLiteral("LANG"), lang.isEmpty() ? QStringLiteral("C.UTF-8") : lang},
    };
    if (substituteHome)
        env.insert(QStringLiteral("ZDOTDIR"), home);
    return env;
}

} // namespace LoginShell
