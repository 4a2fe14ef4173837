#pragma once

#include "shared/ContextMenuConfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Linux has no extension host: each file manager instead reads user actions from files in the
// home folder. These install the configured menu as such actions, each one starting the
// extension binary (TessaranFinder) with the menu kind, the folder, the selection and the chosen
// item, so the command reaches the application through the extension's usual hand-off.
// Every file made here carries a marker; nothing without it is changed or removed.

enum class FileManagerFormat
{
    fileManagerActions, // $XDG_DATA_HOME/file-manager/actions/*.desktop (PCManFM-Qt, Caja)
    dolphin,            // $XDG_DATA_HOME/kio/servicemenus/*.desktop
    nemo,               // $XDG_DATA_HOME/nemo/actions/*.nemo_action
    thunar,             // $XDG_CONFIG_HOME/Thunar/uca.xml, merged with the user's own actions
    nautilus,           // $XDG_DATA_HOME/nautilus/scripts/
};

struct FileManagerInfo
{
    FileManagerFormat format = FileManagerFormat::fileManagerActions;
    QString title;        // "PCManFM-Qt ve Caja", "Dolphin", "Nemo", "Thunar", "Nautilus"
    bool present = false; // an installed desktop entry or an executable on PATH
    // What one of its file managers lacks to show the actions, in a sentence for the user; empty
    // when nothing is missing (Caja without caja-actions).
    QString missing;
};

enum class ActionsState
{
    registered,    // our files are there and match the configuration
    notRegistered, // none of our files
    stale,         // ours, but written from another configuration or extension path
};

// One file written: for the single-file formats all actions, for Nautilus one script.
struct WrittenActions
{
    FileManagerFormat format = FileManagerFormat::fileManagerActions;
    QString path;
    int actions = 0;
};

// What write() gives back: the files written, and one Turkish line per format that failed
// (a malformed uca.xml is left alone and reported here) and per action a format could not carry.
struct WriteResult
{
    QList<WrittenActions> written;
    QStringList errors;
};

struct FmAction;

namespace FileManagerActions {

// The menu's actions for a configuration, worked out once (the "open with" entries list the
// installed applications) for a write and the state queries beside it.
class Menu
{
public:
    explicit Menu(const ContextMenuConfig &config);
    const QList<FmAction> &actions() const { return *m_actions; }

private:
    std::shared_ptr<const QList<FmAction>> m_actions;
};

// Every format, in the order they are offered.
extern const QList<FileManagerFormat> allFormats;

// A stable short word per format ("file-manager", "dolphin", "nemo", "thunar", "nautilus").
QString formatId(FileManagerFormat format);
// The user-facing name of the file managers that read the format.
QString title(FileManagerFormat format);
// The folder the format's files live in (under the XDG data or configuration home).
QString folder(FileManagerFormat format);

// Every format once, with whether one of its file managers is installed.
QList<FileManagerInfo> fileManagers();
// The formats of fileManagers() that are present.
QList<FileManagerFormat> presentFormats();

// The extension binary of the running application, when it exists on disk.
std::optional<QString> extensionExecutable();

// Writes the configured menu for each of `formats`, atomically, replacing our earlier files and
// removing ours that the configuration no longer has. A disabled configuration writes nothing
// and removes ours.
WriteResult write(const ContextMenuConfig &config, const QString &extensionPath,
                  const QList<FileManagerFormat> &formats);
WriteResult write(const Menu &menu, const QString &extensionPath, const QList<FileManagerFormat> &formats);
// Removes our files for each of `formats` (Thunar: only our actions in uca.xml); gives the
// paths removed or rewritten, and adds to `errors` one Turkish line for each file of ours that
// stays (a uca.xml that cannot be read while it names one of our actions, a file that cannot
// be removed).
QStringList remove(const QList<FileManagerFormat> &formats, QStringList *errors = nullptr);
ActionsState state(FileManagerFormat format, const ContextMenuConfig &config, const QString &extensionPath);
// The state of each of `formats`, in their order, the menu worked out once for all of them.
QList<ActionsState> states(const QList<FileManagerFormat> &formats, const ContextMenuConfig &config,
                           const QString &extensionPath);
QList<ActionsState> states(const QList<FileManagerFormat> &formats, const Menu &menu,
                           const QString &extensionPath);
// The titles of the menu's actions the user switched off in the format's file managers, as they
// keep the switch (see ActionFormat::switchedOff).
QStringList switchedOff(FileManagerFormat format, const Menu &menu);
// The titles of the menu's actions the user took out in the format's file managers' own editor,
// where it has no switch for them (Thunar), while others of ours are still there.
QStringList removedThere(FileManagerFormat format, const Menu &menu, const QString &extensionPath);

} // namespace FileManagerActions

QString toString(ActionsState state);
