#include "programs/ProgramCommands.h"

#include "platform/ToolPaths.h"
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

bool isSystemUnit(const QString &path)
{
    const QString name = ProgramScan::fileName(path);
    return !name.isEmpty() && path.chopped(name.size()).endsWith(QLatin1String("/systemd/system/"));
}

QStringList adminLines(const QStringList &paths, const QStringList &destinations, const QStringList &packages)
{
    QStringList lines;
    bool units = false;
    const QString systemctl = ShellWord::quote(ToolPaths::path(QStringLiteral("systemctl")));
    for (qsizetype i = 0; i < paths.size() && i < destinations.size(); ++i) {
        if (!isSystemUnit(paths.at(i)))
            continue;
        units = true;
        lines << systemctl + QStringLiteral(" disable --now -- ") +
                     ShellWord::quote(ProgramScan::fileName(paths.at(i))) + QStringLiteral(" 2>/dev/null");
    }
    for (const QString &package : packages)
        lines << ShellWord::quote(ToolPaths::path(QStringLiteral("apt-get"))) +
                     QStringLiteral(" purge -y -- ") + ShellWord::quote(package);
    for (qsizetype i = 0; i < paths.size() && i < destinations.size(); ++i)
        lines << QStringLiteral("/bin/mv ") + ShellWord::quote(paths.at(i)) + QLatin1Char(' ') +
                     ShellWord::quote(destinations.at(i));
    if (units)
        lines << systemctl + QStringLiteral(" daemon-reload");
    return lines;
}

QString adminShellCommand(const QStringList &paths, const QStringList &destinations,
                          const QStringList &packages)
{
    return QStringLiteral("sudo /bin/sh -c ") +
           ShellWord::quote(adminLines(paths, destinations, packages).join(QStringLiteral("; ")));
}

QString adminScript(const QStringList &paths, const QStringList &destinations, const QStringList &packages)
{
    QString script = adminLines(paths, destinations, packages).join(QStringLiteral("; "));
    script.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    script.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("do shell script \"") + script + QStringLiteral("\" with administrator privileges");
}

} // namespace ProgramCommands
