#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A window manager known by its own files: the keys it grabs for itself, and what it does with a
// window held at a screen edge, which competes with our drag to the edge. X11 does not say who
// holds a refused key, but one whose configuration binds the very key is the one holding it.
//
// One object per window manager, each in a file of its own; all() lists them, so another is one
// class and one line there.
class KnownWindowManager
{
public:
    // A key as our shortcuts have it: a key code and a modifier mask (KeyCodes.h).
    struct Key
    {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };

    // What the running window manager announces, and where its files are looked for.
    struct Places
    {
        QString name;           // _NET_WM_NAME ("Openbox", "IceWM 3.3.1 (Linux/x86_64)")
        int desktops = 0;       // _NET_NUMBER_OF_DESKTOPS; 0 when not published
        QString openboxConfig;  // the file openbox says it loaded (_OB_CONFIG_FILE); empty when unsaid
        QString configHome;     // $XDG_CONFIG_HOME, else ~/.config
        QStringList configDirs; // $XDG_CONFIG_DIRS, else /etc/xdg
        QString home;           // IceWM's and fluxbox's folders are in it
        QString icewmOwnFolder; // $ICEWM_PRIVCFG
        // GNOME's edge tiling, which lives in GSettings; nullopt when it cannot be read.
        std::function<std::optional<bool>()> mutterEdgeTiling;
        // The same window manager looking in the same places (GSettings aside).
        bool samePlaces(const Places &other) const;
    };

    // The files and folders a reading looked at, each as it stood then: a missing one is kept as
    // missing, so its coming is a change too.
    struct FilesSeen
    {
        struct Seen
        {
            QString path;
            std::optional<FileSystem::Stamp> stamp;
            // Changed a moment before the look: a write in the same clock tick would keep the
            // stamp, so it is not trusted.
            bool recent = false;
        };
        QList<Seen> files;
        // Every one stands as it stood (one stat each; nothing is read).
        bool unchanged() const;
    };

    // What it does with a window dragged to or held at a screen edge.
    struct EdgeTiling
    {
        QString windowManager; // its title()
        QString title;         // what it does, in a line
        // What happens to a dragged window and how to switch it off there, a sentence for the
        // caller to end.
        QString explanation;
        // Where the setting is changed, when this machine has it: the window manager's settings
        // program (found installed), else its configuration file; both empty when neither is here.
        QStringList settingsProgram;
        QString settingsFile;
    };

    virtual ~KnownWindowManager() = default;

    // As the user knows it: "Openbox".
    virtual QString title() const = 0;
    // How its _NET_WM_NAME begins, lower case ("icewm" for "IceWM 3.3.1 (Linux/x86_64)").
    virtual QStringList names() const = 0;
    // Every key its configuration grabs on the root, as the files found through `places` say;
    // empty when they bind none or cannot be read.
    virtual QList<Key> keys(const Places &places) const;
    // What it does at a screen edge, where its settings say it competes with a drag there; nullopt
    // where it does nothing there or its settings cannot be read.
    virtual std::optional<EdgeTiling> edgeTiling(const Places &places) const;

    // Every one known, in one list.
    static const QList<const KnownWindowManager *> &all();
    // The one whose names `name` begins with (any case); nullptr for one not known here.
    static const KnownWindowManager *named(const QString &name);

    // This session's configuration folders and home, with what the window manager announced.
    static Places placesOf(const QString &name, int desktops, const QString &openboxConfig);
    // The running window manager's, read afresh on the display; nullopt without one.
    static std::optional<Places> running();

    // The running one with the keys its files grab now.
    struct Holding
    {
        QString title;
        QList<Key> keys;
    };
    // Afresh from the display and the files; nullopt without a known window manager running.
    static std::optional<Holding> runningKeys();
    // The keys of the window manager `places` names, read afresh from its files; each file and
    // folder looked at goes into `seen`. nullopt for one not known here.
    static std::optional<Holding> keysOf(const Places &places, FilesSeen *seen);

    // A window manager's file through the bounded reader; nullopt when missing, no regular file
    // or unreadable.
    static std::optional<QByteArray> readConfig(const QString &path);
    // Whether a regular file (a folder) is at `path`, the look noted for a FilesSeen being filled.
    static bool fileThere(const QString &path);
    static bool folderThere(const QString &path);

protected:
    // A settings program's command line when the program is installed; empty otherwise.
    static QStringList installedProgram(const QStringList &argv);
    // A setting's "true", "1", "yes" or "false", "0", "no", any case; nullopt for anything else.
    static std::optional<bool> settingBool(QString text);
};
