#pragma once

#include "platform/DesktopEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// XDG autostart entries: "<config>/autostart/*.desktop" of the user, then of every configuration
// folder. A file in an earlier folder hides a later one of the same name, so the user switches a
// system entry off with a copy of his own that says Hidden=true; system files are never written.
namespace Autostart {

struct Folders
{
    QStringList user;   // the first one is where the user's own copies are written
    QStringList system;

    // "<config home>/autostart", then "<dir>/autostart" of every configuration folder.
    static Folders of(const XdgDirs &dirs);
    bool operator==(const Folders &other) const = default;
};

struct Entry
{
    QString name;                      // the file name, "x.desktop"
    QString path;                      // the file in force
    std::optional<QString> systemPath; // the first system file of that name, when there is one
    bool userFile = false;             // the file in force lies in a user folder
    std::optional<DesktopEntry> entry; // nullopt: unreadable, too large or no "[Desktop Entry]"
    // The file in force is larger than the reader takes: the session reads it all the same and
    // may well start it, so it is no broken entry. `problem` says why it was not read.
    bool tooLarge = false;
    QString problem;

    // Hidden=true or X-GNOME-Autostart-enabled=false in the file in force.
    bool switchedOff() const { return entry && (entry->hidden || entry->autostartDisabled); }
};

// Every "*.desktop" name of the folders (no dot files), sorted by code point, each with its file in force.
QList<Entry> entries(const Folders &folders);
std::optional<Entry> find(const QString &name, const Folders &folders);

// Where a switch writes for `name`: the user file of that name when one exists, else the first
// user folder.
QString userPath(const QString &name, const Folders &folders);

// Switches an entry off (the user's own copy with Hidden=true) or on (Hidden and a false
// X-GNOME-Autostart-enabled removed; a user copy left equal to the system file, or with nothing
// left in it, is removed, so the system entry is in force again). Reads through the bounded reader,
// writes atomically. A file too large to read is switched off all the same: the copy needs only
// the name, and the user's own such file is kept beside it ("<name>.kapali"), to be put back as
// it was when switched on. Where switching on would only remove a copy with nothing behind it,
// it refuses. The error text on failure.
std::optional<QString> setEnabled(const QString &name, bool enabled, const Folders &folders);

// The text of a desktop file with `key` set to `value` in its "[Desktop Entry]" group (every
// line of that key replaced, else one added after the group's last line), or removed when
// `value` is nullopt. Other lines, comments and groups stay as they are.
QByteArray withKey(const QByteArray &text, const QByteArray &key, const std::optional<QByteArray> &value);

} // namespace Autostart
