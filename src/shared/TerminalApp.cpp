#include "shared/TerminalApp.h"

#include "platform/InstalledApps.h"

QList<TerminalApp> TerminalApp::installedEntries(const InstalledApps &apps)
{
    QList<TerminalApp> list;
    for (const DesktopEntry &entry : apps.installedTerminals())
        list.append({entry.id, entry.name.isEmpty() ? entry.id : entry.name});
    return list;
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
