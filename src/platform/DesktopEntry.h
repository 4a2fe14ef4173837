#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The freedesktop search folders for data and configuration, read from XDG_DATA_HOME,
// XDG_DATA_DIRS, XDG_CONFIG_HOME, XDG_CONFIG_DIRS and XDG_CURRENT_DESKTOP (with the documented
// defaults under the home folder), and Flatpak's export folders where XDG_DATA_DIRS leaves them
// out. Tests build their own.
struct XdgDirs
{
    QString dataHome;
    QStringList dataDirs;
    QString configHome;
    QStringList configDirs;
    QStringList desktops; // lower-case names of the current desktop, in order

    static XdgDirs fromEnvironment();
    // The folders in force: the override when one is set (tests keep the machine's own
    // applications out), else the environment's.
    static XdgDirs current();
    static void setOverride(const std::optional<XdgDirs> &dirs);
    // "<data folder>/applications" for the data home, then every data folder, in precedence order.
    QStringList applicationFolders() const;
};

// One application's desktop entry (a ".desktop" file of Type=Application), as read from its
// "[Desktop Entry]" group. Values are unescaped; localised keys take "tr_TR", then "tr".
class DesktopEntry
{
public:
    QString id;   // desktop file ID: the path under "applications" with "/" turned into "-"
    QString path; // the file
    QString type;
    QString name;
    QString genericName;
    QString comment;
    QString icon;
    QString exec;
    QString tryExec;
    QString workingDirectory; // the "Path" key
    QString startupWMClass;   // the class its windows carry
    QStringList mimeTypes;
    QStringList categories;
    QStringList onlyShowIn; // desktop names, as written
    QStringList notShowIn;
    bool terminal = false;
    bool noDisplay = false;
    bool hidden = false;
    bool autostartDisabled = false; // "X-GNOME-Autostart-enabled=false": an autostart entry switched off

    // Whether the entry is meant for a desktop whose lower-case names are `desktops`
    // (OnlyShowIn/NotShowIn, compared without case).
    bool showsIn(const QStringList &desktops) const;

    // Reads one file (bounded, regular files only); nullopt when it is unreadable or has no
    // "[Desktop Entry]" group. A file read before and unchanged since (same device, inode, size,
    // change and modification times) is not parsed again. Any thread.
    static std::optional<DesktopEntry> load(const QString &path, const QString &id = {});
    // How many files load() has parsed in this process.
    static quint64 filesParsed();
    // Parses the text of a desktop file.
    static std::optional<DesktopEntry> parse(const QByteArray &text, const QString &path = {},
                                             const QString &id = {});

    // The first file with this ID in the application folders (earlier folders win, so a user's
    // copy hides the system's); nullopt when there is none. A hidden entry is returned as found:
    // it still hides the lower ones.
    static std::optional<DesktopEntry> find(const QString &id, const XdgDirs &dirs);
    // The desktop file ID of a file under one of the application folders; empty when outside.
    static QString idForPath(const QString &path, const XdgDirs &dirs);
    // Every entry in the application folders, one per ID (the first found), in ID order.
    static QList<DesktopEntry> all(const XdgDirs &dirs);

    // Where a program named in an entry is: its path, empty when there is none.
    using ProgramLookup = std::function<QString(const QString &name)>;
    // An application the user may be offered: Type=Application, not Hidden, its TryExec (when
    // given) and its program both found by `find` (executables on PATH when none is given), and
    // an Exec line that parses.
    bool isUsable(const ProgramLookup &find = {}) const;
    // Whether a menu of the desktop named `desktops` lists the entry, as GIO decides: usable (the
    // programs looked up by `find`, PATH when none is given), not NoDisplay, and meant for that
    // desktop.
    bool shownInMenu(const QStringList &desktops, const ProgramLookup &find = {}) const;
    // The program of the Exec line: absolute, or looked up in PATH; empty when not found.
    QString program() const;
    // Whether the Exec line takes files or URLs (%f, %F, %u or %U outside quotes).
    bool takesFiles() const;

    // The Exec line split into arguments by the quoting rules (double quotes; inside them the
    // backslash escapes " ` $ and \), after the string escapes of the file were undone at
    // reading. nullopt when a quote is not closed or the line is empty.
    static std::optional<QStringList> splitExec(const QString &exec);

    struct Token
    {
        QString text;
        bool quoted = false;
    };
    static std::optional<QList<Token>> tokenizeExec(const QString &exec);

    // The argument lists to start for the files: one list, or one per file when the line takes a
    // single file (%f, %u) and several are given. Field codes expand into whole arguments, never
    // into shell text: %F and %U give one argument per file, %f and %u the file as (part of) one
    // argument, %i "--icon" and the icon, %c the name, %k the entry's file, %% a "%". Codes inside a
    // quoted argument are left as written. The first element of every list is the program as
    // written in the Exec line. nullopt when the line does not parse.
    std::optional<QList<QStringList>> commandLines(const QStringList &files) const;

private:
    static std::optional<DesktopEntry> fromGroup(const QHash<QString, QString> &group, const QString &path,
                                                 const QString &id);
};

// An executable file: the path itself when absolute, else the first match in PATH.
QString findExecutable(const QString &name);
