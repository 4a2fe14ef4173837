#pragma once

#include <QList>
#include <QString>

class InstalledApps;

// A terminal the user can choose for the "open in terminal" item.
struct TerminalApp
{
    QString bundleID;
    QString name;

    QString id() const { return bundleID; }
    bool operator==(const TerminalApp &) const = default;

    // Terminal, iTerm, Ghostty, Warp, in that order (application bundles).
    static const QList<TerminalApp> &known();
    // The installed terminals' desktop entries (category TerminalEmulator), by name; the ID is
    // the desktop file ID.
    static QList<TerminalApp> installedEntries(const InstalledApps &apps);
    // The name of the terminal a user gets when he opens one (the workspace's terminal command:
    // $TERMINAL, else the system's x-terminal-emulator …), as its desktop entry names it;
    // "Terminal" when it has none, or no terminal is found.
    static QString defaultName(const InstalledApps &apps);
    static QString defaultName();
};
