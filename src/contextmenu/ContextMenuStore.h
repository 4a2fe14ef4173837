#pragma once

#include "contextmenu/FinderExtensionState.h"
#include "platform/SettingsFile.h"
#include "shared/ContextCommand.h"
#include "shared/ContextMenuConfig.h"
#include "shared/NewFileDetection.h"
#include "shared/TerminalApp.h"
#include "shared/UserTemplates.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Workspace;

// The application's side of the Finder context menu: the configuration document the extension
// reads from "ContextMenu.json" (saved on every real change and only then), what this machine
// has installed, the user's templates, the extension's registration, and the execution of the
// commands the extension sends. Main thread only.
class ContextMenuStore : public QObject
{
    Q_OBJECT

public:
    // The one store, for the current user's home folder; created on first use.
    static ContextMenuStore &shared();

    explicit ContextMenuStore(QString home, QObject *parent = nullptr);

    // --- state ---
    const ContextMenuConfig &config() const { return m_config; }
    const QList<DetectedType> &detected() const { return m_detected; }
    const QList<UserTemplate> &templates() const { return m_templates; }
    const QList<TerminalApp> &terminals() const { return m_terminals; }
    FinderExtensionState extensionState() const { return m_extensionState; }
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

    // An installed application: not in a hidden folder (the Trash for one).
    static std::optional<QString> installedAppURL(const QString &bundleID, const Workspace &workspace);
    static bool isInstalled(const QString &bundleID, const Workspace &workspace);

    // --- Finder extension registration ---
    static const QString &extensionID();
    std::optional<QString> extensionBundleURL() const;
    void refreshExtensionState();
    static FinderExtensionState queryExtensionState();
    void registerExtension();
    void runRegistration(const QString &bundlePath);
    void openExtensionSettings();

    // --- templates and pinned applications ---
    void addTemplates();
    void renameTemplate(const QString &fileName, const QString &title);
    void deleteTemplate(const QString &fileName);
    void revealTemplatesFolder();
    void addPinnedApps();
    void removePinnedApp(const PinnedApp &app);

    // --- command execution ---
    inline static const QString templatePrefix = QStringLiteral("template:");
    static constexpr double renameDelay = 0.45;
    static constexpr double finderRelaunchDelay = 0.8;
    static constexpr int keyReturn = 36;
    static constexpr int keyPeriod = 47;
    // Finder's preference domain and its key for showing hidden files: read on detection,
    // written by setHidden.
    inline static const QString finderID = QStringLiteral("com.apple.finder");
    inline static const QString showAllFilesKey = QStringLiteral("AppleShowAllFiles");
    // The terminal every Mac has, for when the chosen one is gone.
    inline static const QString fallbackTerminalID = QStringLiteral("com.apple.Terminal");

    // What execution asks of the application core, wired at start. Until then no module counts
    // as on and the main window is not shown.
    struct AppHooks
    {
        std::function<bool(const QString &moduleID)> isModuleEnabled;
        std::function<void(const QString &page)> showMain;
    };
    void setAppHooks(AppHooks hooks) { m_appHooks = std::move(hooks); }

    void execute(const ContextCommand &command);
    void createNew(const QString &typeID, const QString &folder, bool reveal);
    void open(const QStringList &paths, const QString &application);
    void chooseApplicationAndOpen(const QStringList &paths);
    void openInFiles(const QStringList &paths);
    void paste(const QString &folder);
    void setHidden(bool show);
    void report(const QString &message);
    void revealCreated(const QString &path);
    void makeBlankDocument(const QString &bundleID, const QString &path,
                           std::function<void(bool)> completion);
    static void runBlankDocumentScript(const QString &script, const QString &expecting, QObject *context,
                                       std::function<void(bool)> completion);

    // The blank iWork document of an extension: "iWork/Boş.<ext>" in the suite's cache folder.
    QString blankDocumentPath(const QString &ext) const;
    static QString blankDocumentScript(const QString &bundleID, const QString &path);

    // Where the file manager opens for these items: the one folder given, else the first item's
    // folder with the items of that folder selected; nullopt when there is nothing to open.
    struct FilesTarget
    {
        QString folder;
        QStringList selection;

        bool operator==(const FilesTarget &) const = default;
    };
    static std::optional<FilesTarget> filesTarget(const QStringList &paths);

Q_SIGNALS:
    // After any published field changed.
    void changed();

private:
    void setDetected(QList<DetectedType> detected, QList<TerminalApp> terminals);
    void setLastError(const QString &message);
    void setExtensionState(FinderExtensionState state);
    // The folder of this home's preference files, where Finder's are.
    QString preferencesFolder() const;

    QString m_home;
    ContextMenuConfig m_config;
    SettingsFile m_configFile; // set aside before the first save when it could not be read
    QList<DetectedType> m_detected;
    QList<UserTemplate> m_templates;
    QList<TerminalApp> m_terminals;
    FinderExtensionState m_extensionState = FinderExtensionState::unknown;
    std::optional<QString> m_lastError;
    AppHooks m_appHooks;
};
