#pragma once

#include "contextmenu/ContextMenuConfigStore.h"
#include "shared/ContextCommand.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Dialogs;
class Defaults;
class FileWindowRegistry;
class Pasteboard;
class Workspace;

// The application's side of the Finder context menu: the configuration and registration of
// ContextMenuConfigStore, the settings page's template and application panels, and the execution
// of the commands the extension sends, through the workspace and dialogs it is given.
// Main thread only.
class ContextMenuStore : public ContextMenuConfigStore
{
public:
    ContextMenuStore(QString home, Workspace &workspace, Dialogs &dialogs, Pasteboard &pasteboard,
                     Defaults &defaults, QObject *parent = nullptr);
    ContextMenuStore(QString home, Workspace &workspace, Dialogs &dialogs, Pasteboard &pasteboard,
                     DefaultsSource defaults, QObject *parent = nullptr);

    // --- templates and pinned applications ---
    void addTemplates();
    void renameTemplate(const QString &fileName, const QString &title);
    void deleteTemplate(const QString &fileName);
    void revealTemplatesFolder();
    // Where the file managers of a format let the user switch our actions: caja-actions' own
    // editor for the file-manager actions where it is installed, else the folder they are in.
    void openActionSettings(FileManagerFormat format);
    void addPinnedApps();
    void removePinnedApp(const PinnedApp &app);

    // --- command execution ---
    inline static const QString &templatePrefix = UserTemplates::commandPrefix;
    static constexpr double renameDelay = 0.45;
    static constexpr int keyReturn = 36;

    // What execution asks of the application core, wired at start. Until then no module counts
    // as on and the main window is not shown.
    struct AppHooks
    {
        std::function<bool(const QString &moduleID)> isModuleEnabled;
        std::function<void(const QString &page)> showMain;
        // The file manager's windows; nullptr where there are none (print runs).
        FileWindowRegistry *fileWindows = nullptr;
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
    // Why this copy hears no command of the file managers (another copy holds the channel);
    // empty while it listens. Shown on the extension's status card.
    void setChannelProblem(const QString &problem);
    const QString &channelProblem() const { return m_channelProblem; }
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
    std::optional<FilesTarget> filesTarget(const QStringList &paths) const;

private:
    QString m_channelProblem;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    Pasteboard &m_pasteboard;
    AppHooks m_appHooks;
};
