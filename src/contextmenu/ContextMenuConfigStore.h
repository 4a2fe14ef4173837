#pragma once

#include "contextmenu/FileManagerActions.h"
#include "contextmenu/FinderExtensionState.h"
#include "platform/SettingsFile.h"
#include "shared/ContextMenuConfig.h"
#include "shared/NewFileDetection.h"
#include "shared/TerminalApp.h"
#include "shared/UserTemplates.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class InstalledApps;
namespace Dispatch {
class SerialQueue;
}

// The configuration document the extension reads from "ContextMenu.json" (saved on every real
// change and only then), what this machine has installed, the user's templates and the
// extension's registration: the part of the context-menu store that opens nothing and asks
// nothing, so the command line runs it on Qt Core alone. Main thread only.
class ContextMenuConfigStore : public QObject
{
    Q_OBJECT

public:
    // Gives the defaults at each use.
    using DefaultsSource = std::function<Defaults &()>;

    // `defaults` keeps which file managers the menu is registered for.
    ContextMenuConfigStore(QString home, const InstalledApps &apps, Defaults &defaults,
                           QObject *parent = nullptr);
    // The same through whichever defaults `defaults` gives when they are read: a store that lives
    // as long as the process follows the standard defaults, which tests replace.
    ContextMenuConfigStore(QString home, const InstalledApps &apps, DefaultsSource defaults,
                           QObject *parent = nullptr);
    ~ContextMenuConfigStore() override;

    // --- state ---
    const ContextMenuConfig &config() const { return m_config; }
    const QList<DetectedType> &detected() const { return m_detected; }
    const QList<UserTemplate> &templates() const { return m_templates; }
    // The desktop's own templates folder's files that the menu offers beside ours (those ours do
    // not name), and the folder; empty when the user has none.
    const QList<UserTemplate> &desktopTemplates() const { return m_desktopTemplates; }
    const QString &desktopTemplatesDirectory() const { return m_desktopTemplatesDirectory; }
    const QList<TerminalApp> &terminals() const { return m_terminals; }
    FinderExtensionState extensionState() const { return m_extensionState; }
    // The file managers found, and any other that still holds our actions; empty until the
    // first query has finished.
    const QList<FileManagerStatus> &fileManagers() const { return m_fileManagers; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const QString &home() const { return m_home; }

    QString supportDirectory() const;
    QString configPath() const;
    QString templatesDirectory() const;

    // The configuration write: saves when the document differs from the one before.
    void setConfig(const ContextMenuConfig &config);
    void updateConfig(const std::function<void(ContextMenuConfig &)> &change);

    void save();
    void refreshDetection();
    void reloadTemplates();

    void setMenuEnabled(bool enabled);
    void setFilesAvailable(bool available);
    void setItem(ContextMenuItemKind kind, bool enabled);
    void setTerminal(const QString &bundleID, const QString &name);
    bool isNewTypeEnabled(const DetectedType &type) const;
    void setNewType(const DetectedType &type, bool enabled);
    QList<MenuNewEntry> newEntries(const ContextMenuConfig &config) const;

    // An installed application, by desktop file ID or bundle identifier: a usable desktop entry,
    // or a bundle not in a hidden folder (the Trash for one).
    static std::optional<QString> installedAppURL(const QString &id, const InstalledApps &apps);
    // The first of an editor's identifiers that is installed.
    static std::optional<QString> installedAppURL(const AppRef &app, const InstalledApps &apps);
    static bool isInstalled(const QString &id, const InstalledApps &apps);

    // --- Finder extension registration ---
    // Linux has no extension host: registering writes the configured menu as actions for the
    // file managers found, each starting the extension binary with the selection. Every change
    // of the document rewrites them in the file managers that hold them; a document switched
    // off removes them, and the formats registered are remembered so switching it on again
    // writes them back. The file work runs on the store's own queue, in order.
    static const QString &extensionID();
    // The extension binary (TessaranFinder) of the running application, when it is on disk.
    std::optional<QString> extensionBundleURL() const;
    void refreshExtensionState();
    void registerExtension();

    struct Registration
    {
        QList<FileManagerFormat> formats; // those found, now remembered
        WriteResult result;
        QList<FileManagerStatus> fileManagers; // none when not read
        QStringList missing; // what a file manager found lacks to show them (FileManagerInfo::missing)
    };
    // Whether a registration reads back where each file manager's files stand (for the page).
    enum class StatesAfter
    {
        read,
        skipped,
    };
    // What "Uzantıyı Kaydet" does, on the calling thread: writes the actions for every file
    // manager found and remembers those formats. For the command line, which prints only what was
    // written and so skips reading the states back.
    std::optional<Registration> registerNow(StatesAfter states = StatesAfter::read);
    // Removes our actions from every format and forgets the registration; the paths touched.
    // What could not be removed is the last error and is added to `errors`, one line each.
    QStringList unregisterNow(QStringList *errors = nullptr);
    // The formats the user registered (kept in the application's preferences).
    QList<FileManagerFormat> registeredFormats() const;

    // The state of every format, and the overall state of those shown. Blocking.
    static QList<FileManagerStatus> queryFileManagers(const ContextMenuConfig &config,
                                                      const std::optional<QString> &extensionPath);
    // The same for file managers already looked for.
    static QList<FileManagerStatus> queryFileManagers(const ContextMenuConfig &config,
                                                      const std::optional<QString> &extensionPath,
                                                      const QList<FileManagerInfo> &managers);
    static FinderExtensionState overallState(const QList<FileManagerStatus> &fileManagers);
    // Switches the file managers' own hidden-files setting on the file queue (a settings tool may
    // take seconds or never answer); `done` gets one line per file manager not switched, on the
    // main thread, while the store lives.
    void switchHiddenFiles(bool show, std::function<void(const QStringList &failures)> done);
    // Waits until the queued file work has finished (its results are still to be delivered on
    // the main thread). Tests and the command line only.
    void waitForActions();
    // Waits for the action files being written: the process must not end under a write, nor
    // tear down what the writer still reads.
    void finishForQuit();

    // The file manager whose running window a new item's rename is typed into.
    inline static const QString finderID = QStringLiteral("com.apple.finder");
    // The file managers whose own hidden-files setting the menu's toggle follows: those it is
    // registered for, else those found.
    QList<FileManagerFormat> hiddenFilesFormats() const;
    // The user's terminal, for when the chosen one is gone: $TERMINAL, else the system's
    // x-terminal-emulator (Workspace::openTerminal's order).
    inline static const QString fallbackTerminalID = QStringLiteral("x-terminal-emulator");

Q_SIGNALS:
    // After any published field changed.
    void changed();

protected:
    void setLastError(const QString &message);

private:
    // The file managers' hidden-files setting: awaited, or applied when it comes (at start).
    enum class HiddenRead
    {
        wait,
        later
    };
    void refreshDetection(HiddenRead hiddenRead);
    void readHiddenLater();
    void setDetected(QList<DetectedType> detected, QList<TerminalApp> terminals);
    void setExtensionState(FinderExtensionState state);
    void setFileManagers(QList<FileManagerStatus> fileManagers);
    void setRegisteredFormats(const QList<FileManagerFormat> &formats);
    // After a saved change: the actions follow the document.
    void rewriteActions();

    QString m_home;
    const InstalledApps &m_apps;
    DefaultsSource m_defaults;
    ContextMenuConfig m_config;
    SettingsFile m_configFile; // set aside before the first save when it could not be read
    bool m_unsyncedSave = false;    // the detection's first file, see refreshDetection()
    quint64 m_configGeneration = 0; // counts the document's changes
    QList<DetectedType> m_detected;
    QList<UserTemplate> m_templates;
    QList<UserTemplate> m_desktopTemplates;
    QString m_desktopTemplatesDirectory;
    QList<TerminalApp> m_terminals;
    FinderExtensionState m_extensionState = FinderExtensionState::unknown;
    std::optional<QString> m_lastError;
    QList<FileManagerStatus> m_fileManagers;
    std::unique_ptr<Dispatch::SerialQueue> m_actionsQueue;
    // Rewrites queued behind a newer one have nothing left to do.
    std::shared_ptr<std::atomic<quint64>> m_rewriteGeneration;
};
