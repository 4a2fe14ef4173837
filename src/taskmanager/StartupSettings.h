#pragma once

#include <QString>
#include <QStringList>

// Where the user manages what starts with the session on this desktop: its own session settings
// when they are installed, else the autostart folder in the file manager; nowhere when neither
// is there, and the page hides what would open it.
struct StartupSettings
{
    enum class Kind
    {
        none,
        program,
        folder
    };
    Kind kind = Kind::none;
    QString program; // the session settings program (through ToolPaths)
    QString folder;  // the user's autostart folder

    // The session settings of a current desktop (lower-case XDG_CURRENT_DESKTOP names) first, then
    // those of any other desktop found installed; else the folder when something opens folders.
    static StartupSettings find(const QStringList &desktops, const QString &autostartFolder, bool folderOpens);
    // The lower-case names of the current desktop.
    static QStringList currentDesktops();

    bool available() const { return kind != Kind::none; }
    QString buttonTitle() const; // the detail bar's button
    QString menuTitle() const;   // the items of the menus
    QString place() const;       // where an item is changed, for help tags
};
