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
};
