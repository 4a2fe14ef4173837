#include "shared/TerminalApp.h"

#include "platform/Workspace.h"

QList<TerminalApp> TerminalApp::installedEntries()
{
    QList<TerminalApp> list;
    for (const DesktopEntry &entry : Workspace::shared().installedTerminals())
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
