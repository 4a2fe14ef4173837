#pragma once

#include "platform/DesktopEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The installed applications as the program looks them up: bundles in the application folders
// and desktop entries in the XDG ones. Qt Core only, so the executable's command-line runs answer
// it without the workspace (icons, D-Bus); the workspace is one of these and tests override it.
class InstalledApps
{
public:
    virtual ~InstalledApps() = default;

    // "/Applications", its "Utilities", "/System/Applications" and its "Utilities" under the
    // system root, then "Applications" in the home folder.
    virtual QStringList applicationFolders() const;
    // Every application bundle in those folders, one level deep, in folder order.
    virtual QStringList installedApplications() const;
    // The installed application with this identifier: a desktop file ID ("code.desktop") gives
    // the file of its usable entry in the application folders; anything else is a bundle
    // identifier, whose first bundle (exact match) is given.
    virtual std::optional<QString> urlForApplication(const QString &id) const;
    // The usable applications whose desktop entries say they open files of this extension
    // (MimeType, the exact type of the extension: not the applications of its parent types),
    // most preferred first.
    QList<DesktopEntry> applicationsOpening(const QString &ext) const;
    // The application the desktop opens files of this extension with: the default of its type or
    // of a parent type (a script is plain text), as mimeapps.list and the MIME database say, else
    // the first usable one associated with either; nullopt for none.
    std::optional<DesktopEntry> defaultOpening(const QString &ext) const;
    // The same for a MIME type ("text/plain").
    std::optional<DesktopEntry> defaultOpeningType(const QString &mimeType) const;
    // The search folders of desktop entries and associations.
    virtual XdgDirs xdgDirs() const { return XdgDirs::current(); }
    // Installed terminals: the usable desktop entries of the TerminalEmulator category that a user
    // opens (not hidden from menus, not a terminal's server or daemon), by name.
    QList<DesktopEntry> installedTerminals() const;
    // The command that opens the user's terminal: $TERMINAL (with its arguments) when its program
    // is found, else the system's x-terminal-emulator, else the first of the common terminals
    // found; empty when there is none.
    static QStringList terminalCommand();

    // While one lives, installedApplications() of these applications lists the folders once on
    // this thread, and applicationsOpening() reads the association files once: a run of lookups
    // (the context menu's detection asks after some thirty applications) reads them once, not
    // once per lookup.
    class ListingOnce
    {
    public:
        explicit ListingOnce(const InstalledApps &apps);
        ~ListingOnce();
        ListingOnce(const ListingOnce &) = delete;
        ListingOnce &operator=(const ListingOnce &) = delete;

    private:
        bool m_outermost;
    };
};
