#include "programs/ProgramCommands.h"

#include "programs/ProgramScan.h"
#include "shared/ShellWord.h"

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

QStringList adminTrashNames(const QStringList &paths, const QString &stamp)
{
    // Trash folders may be case-insensitive, so names are told apart ignoring case.
    QStringList names;
    QSet<QString> used;
    for (const QString &path : paths) {
        const QString name = ProgramScan::fileName(path);
        const QString key = name.toLower();
        QString suffix;
        int count = 1;
        while (used.contains(key + suffix))
            suffix = QLatin1Char(' ') + QString::number(++count);
        used.insert(key + suffix);
        names << name + QStringLiteral(" (Tessaran ") + stamp + suffix + QLatin1Char(')');
    }
    return names;
}

QStringList adminLines(const QStringList &paths, const QStringList &destinations)
{
    QStringList lines;
    for (const QString &path : paths) {
        if (path.startsWith(QLatin1String("/Library/LaunchDaemons/")))
            lines << QStringLiteral("/bin/launchctl bootout system ") + ShellWord::quote(path) +
                         QStringLiteral(" 2>/dev/null");
    }
    for (qsizetype i = 0; i < paths.size() && i < destinations.size(); ++i)
        lines << QStringLiteral("/bin/mv ") + ShellWord::quote(paths.at(i)) + QLatin1Char(' ') +
                     ShellWord::quote(destinations.at(i));
    return lines;
}

QString adminShellCommand(const QStringList &paths, const QStringList &destinations)
{
    return QStringLiteral("sudo /bin/sh -c ") +
           ShellWord::quote(adminLines(paths, destinations).join(QStringLiteral("; ")));
}

QString adminScript(const QStringList &paths, const QStringList &destinations)
{
    QString script = adminLines(paths, destinations).join(QStringLiteral("; "));
    script.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    script.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("do shell script \"") + script + QStringLiteral("\" with administrator privileges");
}

} // namespace ProgramCommands
