// Command execution of the context-menu store: what happens after a command from the Finder
// extension has been accepted.
#include "contextmenu/ContextMenuStore.h"
#include "app/ModuleIds.h"
#include "files/engine/FileWindowRegistry.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AppPaths.h"
#include "platform/AppleScript.h"
#include "platform/CopyItem.h"
#include "contextmenu/FileManagerHiddenFiles.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/KeystrokePoster.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "shared/CutPaste.h"
#include "shared/NewFileCatalog.h"
#include "shared/NewFileFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cerrno>

namespace {

const QString kExecAlertTitle = QStringLiteral("Sağ Tık Menüsü");

std::optional<Workspace::RunningApp> execFinderProcess(const Workspace &workspace)
{
    const QList<Workspace::RunningApp> finders = workspace.runningApplications(ContextMenuStore::finderID);
    if (finders.isEmpty())
        return std::nullopt;
    return finders.first();
}

// Key down, then key up, to one process; an event that cannot be made is skipped.
void execPostKeystroke(qint32 pid, int keyCode, quint64 flags)
{
    KeystrokePoster::post(pid, keyCode, flags, true);
    KeystrokePoster::post(pid, keyCode, flags, false);
}

QString execParentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString execLastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A move that never replaces what is at the target. Across file systems the item is copied
// (exclusively) and the original removed, as a move between volumes does.
std::optional<FileSystem::Error> execMoveItem(const QString &from, const QString &to)
{
    std::optional<FileSystem::Error> error = FileSystem::renameNoReplace(from, to);
    if (!error || error->code != EXDEV)
        return error;
    if (auto copyError = FileSystem::copyItem(from, to))
        return copyError;
    if (FileSystem::removeTree(from))
        Log::error(QStringLiteral("contextmenu"), QStringLiteral("taşınan öğenin aslı silinemedi: ") + from);
    return std::nullopt;
}

// Only an installed application runs: a desktop entry by its ID or by a file in the XDG
// application folders, anything else (a bundle) only straight inside one of the application
// folders. A command never runs the Exec line or the executable of something placed elsewhere.
bool execOutsideApplicationFolders(const QString &app, const Workspace &workspace)
{
    if (app.endsWith(QLatin1String(".desktop")))
        return app.startsWith(QLatin1Char('/')) &&
               DesktopEntry::idForPath(app, workspace.xdgDirs()).isEmpty();
    if (!app.startsWith(QLatin1Char('/')))
        return true;
    const QString parent = QFileInfo(QDir::cleanPath(app)).path();
    const QStringList folders = workspace.applicationFolders();
    return std::none_of(folders.cbegin(), folders.cend(),
                        [&parent](const QString &folder) { return QDir::cleanPath(folder) == parent; });
}

} // namespace

void ContextMenuStore::execute(const ContextCommand &command)
{
    switch (command.kind()) {
    case ContextCommand::Kind::New:
        createNew(command.type(), command.dir(), true);
        return;
    case ContextCommand::Kind::OpenWith:
        if (!command.app())
            chooseApplicationAndOpen(command.paths());
        else if (execOutsideApplicationFolders(*command.app(), m_workspace))
            report(QStringLiteral("Açılamadı: Uygulama bulunamadı: ") + *command.app());
        else
            open(command.paths(), *command.app());
        return;
    case ContextCommand::Kind::Terminal: {
        const ContextMenuConfig &config = this->config();
        // A chosen bundle is given the folder; a desktop entry is started in it (its Exec line
        // would take the folder for a command to run).
        if (!config.terminalBundleID.endsWith(QLatin1String(".desktop"))) {
            if (const std::optional<QString> app = m_workspace.urlForApplication(config.terminalBundleID)) {
                open({command.dir()}, *app);
                return;
            }
        }
        // The chosen terminal's desktop entry, else the user's terminal ($TERMINAL,
        // x-terminal-emulator); the folder is its working directory.
        if (const std::optional<QString> error = m_workspace.openTerminal(command.dir(), config.terminalBundleID))
            Log::info(QStringLiteral("contextmenu"), *error);
        return;
    }
    case ContextCommand::Kind::OpenInFiles:
        openInFiles(command.paths());
        return;
    case ContextCommand::Kind::VSCode:
        if (!config().vscodePath)
            return;
        if (execOutsideApplicationFolders(*config().vscodePath, m_workspace)) {
            report(QStringLiteral("Açılamadı: Uygulama bulunamadı: ") + *config().vscodePath);
            return;
        }
        open(command.paths(), *config().vscodePath);
        return;
    case ContextCommand::Kind::CopyPath: {
        m_pasteboard.clearContents();
        m_pasteboard.setString(CutPaste::clipboardText(command.paths()), Pasteboard::typeString);
        return;
    }
    case ContextCommand::Kind::Cut: {
        const QStringList paths = command.paths();
        updateConfig([&paths](ContextMenuConfig &c) { c.cutPaths = paths; });
        return;
    }
    case ContextCommand::Kind::Paste:
        paste(command.dir());
        return;
    case ContextCommand::Kind::SetHidden:
        setHidden(command.show());
        return;
    case ContextCommand::Kind::Settings:
        m_appHooks.showMain(ModuleIds::contextMenu);
        return;
    }
}

QString ContextMenuStore::blankDocumentPath(const QString &ext) const
{
    return AppPaths::cacheDir(home()) + QStringLiteral("/iWork/Boş.") + ext;
}

void ContextMenuStore::createNew(const QString &typeID, const QString &folder, bool reveal)
{
    std::optional<NewFileResult> result;
    if (typeID.startsWith(templatePrefix)) {
        // instantiate() accepts only a name the template listing could return, so a command can
        // never copy from outside the Templates folder.
        result = UserTemplates::instantiate(typeID.mid(templatePrefix.size()), folder, templatesDirectory());
    } else if (typeID.startsWith(UserTemplates::desktopCommandPrefix)) {
        // The same for the desktop's own templates folder, offered beside ours.
        const std::optional<QString> desktop = UserTemplates::desktopDirectory(home());
        if (!desktop) {
            report(QStringLiteral("Masaüstünün şablon klasörü bulunamadı."));
            return;
        }
        result = UserTemplates::instantiate(typeID.mid(UserTemplates::desktopCommandPrefix.size()), folder, *desktop);
    } else {
        const std::optional<NewFileType> type = NewFileCatalog::type(typeID);
        if (!type)
            return;
        if (type->content.kind == NewFileContent::Kind::iwork && type->ext) {
            const QString blank = blankDocumentPath(*type->ext);
            if (FileSystem::exists(blank)) {
                result = NewFileFactory::create(*type, folder, blank);
            } else {
                const QString title = type->title;
                QPointer<ContextMenuStore> guard(this);
                makeBlankDocument(
                    type->content.payload, blank, [guard, typeID, folder, reveal, title](bool made) {
                        if (!guard)
                            return;
                        if (made)
                            guard->createNew(typeID, folder, reveal);
                        else
                            guard->report(
                                title +
                                QStringLiteral(" oluşturulamadı. Uygulamada boş bir belge kaydedip Sağ Tık "
                                               "Menüsü sayfasından şablon olarak ekleyebilirsin."));
                    });
                return;
            }
        } else {
            result = NewFileFactory::create(*type, folder);
        }
    }
    if (!result->ok()) {
        report(result->error()->localizedDescription());
        return;
    }
    if (reveal)
        revealCreated(result->path());
}

QString ContextMenuStore::blankDocumentScript(const QString &bundleID, const QString &path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringList{
        QStringLiteral("tell application id \"") + bundleID + QLatin1Char('"'),
        QStringLiteral("    set d to make new document"),
        QStringLiteral("    save d in POSIX file \"") + escaped + QLatin1Char('"'),
        QStringLiteral("    close d saving no"),
        QStringLiteral("end tell"),
    }
        .join(QLatin1Char('\n'));
}

void ContextMenuStore::makeBlankDocument(const QString &bundleID, const QString &path,
                                         std::function<void(bool)> completion)
{
    // A folder that cannot be made is no error here: the script then leaves no file behind.
    FileSystem::makePath(execParentPath(path));
    runBlankDocumentScript(blankDocumentScript(bundleID, path), path, this, std::move(completion));
}

void ContextMenuStore::runBlankDocumentScript(const QString &script, const QString &expecting,
                                              QObject *context, std::function<void(bool)> completion)
{
    QPointer<QObject> guard(context);
    Dispatch::globalAsync([script, expecting, guard, completion = std::move(completion)] {
        const AppleScript::Result result = AppleScript::run(script);
        const bool made = result.ok() && FileSystem::exists(expecting);
        Dispatch::mainAsync([guard, made, completion] {
            if (guard)
                completion(made);
        });
    });
}

void ContextMenuStore::revealCreated(const QString &path)
{
    m_workspace.activateFileViewerSelecting({path});
    if (!config().renameAfterCreate || !AccessibilityTrust::isTrusted())
        return;
    // Finder needs a moment to select the new item before Return starts its renaming.
    Dispatch::mainAfter(renameDelay, [guard = QPointer<ContextMenuStore>(this)] {
        if (!guard)
            return;
        const std::optional<Workspace::RunningApp> finder = execFinderProcess(guard->m_workspace);
        if (!finder || !finder->active)
            return;
        execPostKeystroke(finder->pid, keyReturn, 0);
    });
}

void ContextMenuStore::open(const QStringList &paths, const QString &application)
{
    QPointer<ContextMenuStore> guard(this);
    m_workspace.open(paths, application, [guard](const std::optional<QString> &error) {
        if (!error)
            return;
        const QString message = QStringLiteral("Açılamadı: ") + *error;
        Dispatch::mainAsync([guard, message] {
            if (guard)
                guard->report(message);
        });
    });
}

void ContextMenuStore::chooseApplicationAndOpen(const QStringList &paths)
{
    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Birlikte aç");
    panel.prompt = QStringLiteral("Aç");
    panel.opensFiles = true;
    const std::optional<QStringList> chosen = m_dialogs.runApplicationPanel(panel);
    if (!chosen || chosen->isEmpty())
        return;
    open(paths, chosen->first());
}

std::optional<ContextMenuStore::FilesTarget> ContextMenuStore::filesTarget(const QStringList &paths) const
{
    if (paths.isEmpty())
        return std::nullopt;
    const QString first = CutPaste::standardizePath(paths.first());
    if (paths.size() == 1 && FileSystem::isDirectory(first))
        return FilesTarget{first, {}};
    const QString parent = execParentPath(first);
    if (!FileSystem::exists(parent))
        return std::nullopt;
    FilesTarget target{parent, {}};
    for (const QString &path : paths) {
        const QString standard = CutPaste::standardizePath(path);
        if (execParentPath(standard) == parent)
            target.selection.append(standard);
    }
    return target;
}

void ContextMenuStore::openInFiles(const QStringList &paths)
{
    if (!m_appHooks.isModuleEnabled(ModuleIds::files))
        return;
    const std::optional<FilesTarget> target = filesTarget(paths);
    if (!target)
        return;
    Log::info(QStringLiteral("contextmenu"), QStringLiteral("dosya yöneticisi: ") + target->folder);
    if (m_appHooks.fileWindows)
        m_appHooks.fileWindows->open(target->folder, target->selection);
}

void ContextMenuStore::paste(const QString &folder)
{
    const QStringList cut = config().cutPaths;
    const std::vector<MoveStep> steps =
        CutPaste::plan(cut, folder, [](const QString &path) { return FileSystem::exists(path); });
    QStringList moved;
    QStringList failedNames;
    QSet<QString> failedSources;
    QSet<QString> movedSources;
    for (const MoveStep &step : steps) {
        if (execMoveItem(step.from, step.to)) {
            failedNames.append(execLastComponent(step.from));
            failedSources.insert(step.from);
        } else {
            moved.append(step.to);
            movedSources.insert(step.from);
        }
    }
    // Exactly the items whose move failed stay cut; an item that merely shares a failed item's
    // name has moved and must not be moved again by the next paste.
    QStringList remaining;
    for (const QString &path : cut) {
        const QString standard = CutPaste::standardizePath(path);
        if (failedSources.contains(standard) && !movedSources.contains(standard))
            remaining.append(path);
    }
    updateConfig([&remaining](ContextMenuConfig &c) { c.cutPaths = remaining; });
    if (!moved.isEmpty())
        m_workspace.activateFileViewerSelecting(moved);
    if (!failedNames.isEmpty())
        report(QStringLiteral("Taşınamadı: ") + failedNames.join(QStringLiteral(", ")));
}

void ContextMenuStore::setHidden(bool show)
{
    // The file managers' own setting, so their windows and ours agree on it; off the main thread,
    // its failures said when they are known.
    updateConfig([show](ContextMenuConfig &c) { c.hiddenShown = show; });
    switchHiddenFiles(show, [this](const QStringList &failures) {
        if (!failures.isEmpty())
            report(failures.join(QLatin1Char('\n')));
    });
}

void ContextMenuStore::report(const QString &message)
{
    setLastError(message);
    Dialogs::Alert alert;
    alert.messageText = kExecAlertTitle;
    alert.informativeText = message;
    m_dialogs.runAlert(alert);
}
