#include "shared/TerminalApp.h"

#include "platform/InstalledApps.h"

#include <QFileInfo>

QList<TerminalApp> TerminalApp::installedEntries(const InstalledApps &apps)
{
    QList<TerminalApp> list;
    for (const DesktopEntry &entry : apps.installedTerminals())
        list.append({entry.id, entry.name.isEmpty() ? entry.id : entry.name});
    return list;
}

std::optional<TerminalApp> TerminalApp::userTerminal(const InstalledApps &apps)
{
    const QStringList command = InstalledApps::terminalCommand();
    const QString program = command.isEmpty() ? QString() : findExecutable(command.first());
    if (program.isEmpty())
        return std::nullopt;
    // x-terminal-emulator is a link the system's alternatives point at the terminal chosen; some
    // terminals are pointed at through a wrapper beside them that takes the alternative's options
    // ("xfce4-terminal.wrapper").
    QString real = QFileInfo(program).canonicalFilePath();
    if (real.endsWith(QLatin1String(".wrapper")))
        real.chop(8);
    for (const DesktopEntry &entry : apps.installedTerminals()) {
        const QString entryProgram = entry.program();
        if (!entry.name.isEmpty() && !entryProgram.isEmpty() && QFileInfo(entryProgram).canonicalFilePath() == real)
            return TerminalApp{entry.id, entry.name};
    }
    return TerminalApp{QString(), QFileInfo(real).fileName()};
}

QString TerminalApp::defaultName(const InstalledApps &apps)
{
    if (const std::optional<TerminalApp> terminal = userTerminal(apps))
        return terminal->name;
    return QStringLiteral("Terminal");
}

QString TerminalApp::defaultName()
{
    return defaultName(InstalledApps());
}

const QList<TerminalApp> &TerminalApp::known()
{
    static const QList<TerminalApp> list{
        {QStringLiteral("com.apple.Terminal"), QStringLiteral("Terminal")},
        {QStringLiteral("com.googlecode.iterm2"), QStringLiteral("iTerm")},
        {QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("Ghostty")},
        {QStringLiteral("dev.warp.Warp-Stable"), QStringLiteral("Warp")},
    };
    return list;
}
