#pragma once

#include "platform/ContentTypes.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/FinderSyncHost.h"
#include "platform/InstalledApps.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Installed applications, as the workspace knows them. An application is either a desktop entry
// (a ".desktop" file in the XDG application folders; the MIME associations say which files it
// opens) or a ".app" bundle with an Info.plist in one of the application folders, whose declared
// document types (CFBundleDocumentTypes: CFBundleTypeExtensions, LSHandlerRank) say which files
// it opens. Desktop entries come first wherever both answer.
class Workspace : public InstalledApps
{
public:
    Workspace() = default;
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    // The process-wide workspace; tests may install their own (nullptr restores the default).
    static Workspace &shared();
    static void setShared(Workspace *workspace);

    // The application folders, their bundles and desktop entries, and the installed terminals
    // are InstalledApps'.

    // A running application as the workspace lists it.
    struct RunningApp
    {
        qint32 pid = 0;
        QString bundleID;
        QString name;
        bool active = false; // the frontmost application

        bool operator==(const RunningApp &) const = default;
    };

    // The running applications with this identifier: those of the simulated desktop, and this
    // program itself.
    virtual QList<RunningApp> runningApplications(const QString &bundleID) const;
    // Asks a running application to quit; false when none has that pid.
    virtual bool terminate(qint32 pid);

    using OpenCompletion = std::function<void(const std::optional<QString> &error)>;
    // Opens the items with an application, without a shell. A desktop entry's Exec line is
    // expanded into arguments (DesktopEntry::commandLines); an entry with Terminal=true runs in the
    // user's terminal. A bundle's executable (Contents/MacOS/<CFBundleExecutable>) gets the paths
    // as arguments. `completion` (may be empty) is called on another thread with nothing, or the
    // text of the error that kept it from starting.
    virtual void open(const QStringList &paths, const QString &application, OpenCompletion completion);
    virtual void openApplication(const QString &application) { open({}, application, {}); }
    // Starts a program (found in PATH) with its arguments on its own, without a shell; the error
    // text when it did not start.
    virtual std::optional<QString> launch(const QStringList &argv);
    // The name and icon to show for an application (a desktop entry's Name and Icon, a bundle's
    // name without ".app").
    QString applicationName(const QString &application) const;
    QIcon applicationIcon(const QString &application) const;

    // Shows the items in the session's file manager (org.freedesktop.FileManager1.ShowItems on
    // the session bus), else opens the first item's parent folder with the default application
    // for folders. A failure is logged and told to the user.
    virtual void activateFileViewerSelecting(const QStringList &paths) { revealItems(paths, {}); }
    // The same; `completion` (on another thread) gets the failure's text instead of the user.
    void revealItems(const QStringList &paths, OpenCompletion completion);

    // Opens a terminal in the folder: the chosen terminal's desktop entry when `terminalID` names
    // a usable one, else $TERMINAL, x-terminal-emulator, then the first known terminal in PATH.
    // The folder is the terminal's working directory, never an argument or shell text. The error
    // text when no terminal could be started.
    virtual std::optional<QString> openTerminal(const QString &folder, const QString &terminalID = {});

    // How the desktop's file managers start an item that is opened: a launcher (an application's
    // desktop entry) starts its application when it is trusted (executable, or in an application
    // folder); an executable program runs; an executable script (text beginning with "#!") is run
    // or shown, as the user chooses; anything else opens in its default application.
    // A launcher reached through a link (`throughLink`), or on a volume where every file carries
    // the x bit, has no place to record trust: it is asked about each time it is opened.
    enum class LaunchKind
    {
        document,
        launcher,
        untrustedLauncher,
        unrecordedLauncher,
        program,
        script,
    };
    LaunchKind launchKind(const QString &path, bool throughLink = false) const;
    // Runs an executable file in its own folder, in the user's terminal when asked; the error text
    // when it did not start.
    virtual std::optional<QString> runExecutable(const QString &path, bool inTerminal);
    // Trusts a launcher as those file managers do: executable wherever it is readable. The error
    // text when its mode could not be changed.
    static std::optional<QString> trustLauncher(const QString &path);
    // Moves the items to the Trash on a background queue; `completion` (on that queue) gets the
    // text of the first error, or nothing.
    virtual void recycle(const QStringList &paths, OpenCompletion completion);

    // The desktop entries associated with the extension's MIME type (MimeApps order), then the
    // bundles that declare the extension (case-insensitive) or any document ("*"), in folder
    // order; bundles that rank themselves "None" are left out.
    virtual QStringList applicationsForExtension(const QString &ext) const;
    // The same for a file, by its MIME type (content and name) and its extension.
    QStringList applicationsToOpen(const QString &filePath) const;
    // The application that opens the file by default: the default desktop entry of its MIME type,
    // else a bundle that is an "Owner" of its extension, else the first bundle that declares it at
    // the default rank; nullopt when none does.
    virtual std::optional<QString> defaultApplication(const QString &filePath) const;
    // The name the file manager shows for an item (its last path component).
    virtual QString displayName(const QString &path) const;

    // The content type of a file-name extension that conforms to plain data; nullopt when there
    // is none (the MIME database's fallback type).
    static std::optional<QString> typeForExtension(const QString &ext);
    // The MIME type of an item by its name ("inode/directory" for a folder); nullopt for the
    // database's fallback type.
    static std::optional<QString> contentTypeForName(const QString &name, bool isDirectory)
    {
        return ContentTypes::contentTypeForName(name, isDirectory);
    }
    // The Turkish comment of a MIME type from the shared MIME database, else its own comment.
    static QString localizedTypeDescription(const QString &type)
    {
        return ContentTypes::localizedTypeDescription(type);
    }
    // Drawn icons from the installed icon theme, for the file manager's lists.
    virtual QIcon drawnIconForContentType(const QString &type) const;
    virtual QIcon drawnIconForFolder() const;
    virtual QIcon drawnIconForFile(const QString &path) const;
    // Icons are described, not drawn: the extension only needs to know an item has one.
    FinderSyncHost::Image iconForContentType(const QString &type) const;
    FinderSyncHost::Image iconForFolder() const;
    FinderSyncHost::Image iconForFile(const QString &path) const;

    // Opening a URL, the one way every link and address of the program is opened: the scheme's
    // handler set here runs when there is one; otherwise a file URL opens in the default
    // application of its item (defaultApplication: a folder in the one for "inode/directory"),
    // any other URL in the default application of "x-scheme-handler/<scheme>" (a browser for
    // http and https), started as `open` starts it, never through a shell. `completion` gets the
    // error, if any, at once; without a completion the error is logged and told to the user.
    // `activates` asks for the application to come forward.
    using URLCompletion = std::function<void(const std::optional<FileSystem::Error> &error)>;
    using SchemeHandler = std::function<std::optional<FileSystem::Error>(const QString &url, bool activates)>;
    virtual void openURL(const QString &url, bool activates, const URLCompletion &completion);
    // An empty handler removes the scheme's.
    void setSchemeHandler(const QString &scheme, SchemeHandler handler);

    // Tells the user of a failure that no caller reports (main thread): an alert, or the reporter
    // when one is set (tests).
    void setFailureReporter(std::function<void(const QString &text)> reporter) { m_failureReporter = std::move(reporter); }
    void reportFailure(const QString &text);

private:
    // The text of the reason when nothing could open it.
    std::optional<QString> openWithDefaultApplication(const QString &url);

    // A failure reported later, on the main thread, to the workspace; nothing once it is gone.
    // Any thread.
    static void reportFailureLater(const std::weak_ptr<Workspace *> &workspace, const QString &text);

    std::function<void(const QString &)> m_failureReporter;
    QHash<QString, SchemeHandler> m_schemeHandlers;
    // Lets a report queued before this object died find out (tests make short-lived ones).
    std::shared_ptr<Workspace *> m_self = std::make_shared<Workspace *>(this);
};
