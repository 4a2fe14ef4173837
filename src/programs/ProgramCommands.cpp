#include "programs/ProgramCommands.h"

#include "programs/ProgramScan.h"
#include "programs/ShellWord.h"

#include <QSet>

namespace ProgramCommands {

QString caskUninstall(const QString &token, bool zap)
{
    return (zap ? QStringLiteral("brew uninstall --zap --cask ") : QStringLiteral("brew uninstall --cask ")) +
           ShellWord::quote(token);
}

QString formulaUninstall(const QString &name)
{
    return QStringLiteral("brew uninstall ") + ShellWord::quote(name);
}

QStringList adminLines(const QStringList &paths, const QString &home, const QString &stamp)
{
    QStringList lines;
    for (const QString &path : paths) {
        if (path.startsWith(QLatin1String("/Library/LaunchDaemons/")))
            lines << QStringLiteral("/bin/launchctl bootout system ") + ShellWord::quote(path) +
                         QStringLiteral(" 2>/dev/null");
    }
    // Trash folders are usually case-insensitive, so names are told apart ignoring case.
    QSet<QString> used;
    for (const QString &path : paths) {
        const QString name = ProgramScan::fileName(path);
        const QString key = name.toLower();
        QString suffix;
        int count = 1;
        while (used.contains(key + suffix))
            suffix = QLatin1Char(' ') + QString::number(++count);
        used.insert(key + suffix);
        const QString destination = home + QStringLiteral("/.Trash/") + name + QStringLiteral(" (Tessaran ") +
                                    stamp + suffix + QLatin1Char(')');
        lines << QStringLiteral("/bin/mv ") + ShellWord::quote(path) + QLatin1Char(' ') +
                     ShellWord::quote(destination);
    }
    return lines;
}

QString adminShellCommand(const QStringList &paths, const QString &home, const QString &stamp)
{
    return QStringLiteral("sudo /bin/sh -c ") +
           ShellWord::quote(adminLines(paths, home, stamp).join(QStringLiteral("; ")));
}

QString adminScript(const QStringList &paths, const QString &home, const QString &stamp)
{
    QString script = adminLines(paths, home, stamp).join(QStringLiteral("; "));
    script.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    script.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("do shell script \"") + script + QStringLiteral("\" with administrator privileges");
}

} // namespace ProgramCommands
