#pragma once

#include <QList>
#include <QString>
#include <optional>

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
    // The terminal that opening one starts when none is chosen (Workspace::openTerminal's order:
    // $TERMINAL, the system's x-terminal-emulator, the first common terminal in PATH): the ID and
    // name of its desktop entry among installedEntries(), else an empty ID and its program's file
    // name; nullopt when no terminal is found.
    static std::optional<TerminalApp> userTerminal(const InstalledApps &apps);
    // Its name, which every text that names the user's terminal uses; "Terminal" when none is found.
    static QString defaultName(const InstalledApps &apps);
    static QString defaultName();
};
