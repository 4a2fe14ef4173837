#include "shared/TerminalApp.h"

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
