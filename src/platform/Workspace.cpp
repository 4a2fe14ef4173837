#include "platform/Workspace.h"

#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Process.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <unistd.h>

namespace {
std::atomic<Workspace *> g_workspaceOverride{nullptr};

enum class WsRank
{
    none,
    alternate,
    standard,
    owner
};

struct WsDeclared
{
    QString app;
    WsRank rank;
};

WsRank wsRank(const QVariant &value)
{
    const QString text = value.toString();
    if (text == QLatin1String("Owner"))
        return WsRank::owner;
    if (text == QLatin1String("Alternate"))
        return WsRank::alternate;
    if (text == QLatin1String("None"))
        return WsRank::none;
    return WsRank::standard;
}

// Each declaration of `ext` (or of "*" when anyDocument) by an installed application.
QList<WsDeclared> wsDeclarations(const QStringList &apps, const QString &ext, bool anyDocument)
{
    QList<WsDeclared> found;
    for (const QString &path : apps) {
        const auto bundle = Bundle::atPath(path);
        if (!bundle)
            continue;
        const QVariantList types = bundle->infoValue(QStringLiteral("CFBundleDocumentTypes")).toList();
        std::optional<WsRank> best;
        for (const QVariant &typeValue : types) {
            const QVariantMap type = typeValue.toMap();
            const QVariantList exts = type.value(QStringLiteral("CFBundleTypeExtensions")).toList();
            const bool matches = std::any_of(exts.begin(), exts.end(), [&](const QVariant &e) {
                const QString declared = e.toString();
                return (!ext.isEmpty() && declared.compare(ext, Qt::CaseInsensitive) == 0) ||
                       (anyDocument && declared == QLatin1String("*"));
            });
            if (matches) {
                const WsRank rank = wsRank(type.value(QStringLiteral("LSHandlerRank")));
                if (!best || rank > *best)
                    best = rank;
            }
        }
        if (best)
            found.append({path, *best});
    }
    return found;
}

QString wsExtension(const QString &path)
{
    return QFileInfo(path).suffix();
}
} // namespace

Workspace &Workspace::shared()
{
    if (Workspace *w = g_workspaceOverride.load())
        return *w;
    static Workspace standard;
    return standard;
}

void Workspace::setShared(Workspace *workspace)
{
    g_workspaceOverride.store(workspace);
}

QStringList Workspace::applicationFolders() const
{
    return {FileSystem::systemPath(QStringLiteral("/Applications")),
            FileSystem::systemPath(QStringLiteral("/Applications/Utilities")),
            FileSystem::systemPath(QStringLiteral("/System/Applications")),
            FileSystem::systemPath(QStringLiteral("/System/Applications/Utilities")),
            FileSystem::homePath(QStringLiteral("Applications"))};
}

QStringList Workspace::installedApplications() const
{
    QStringList apps;
    for (const QString &folder : applicationFolders()) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            apps.append(dir.filePath(name));
    }
    return apps;
}

std::optional<QString> Workspace::urlForApplication(const QString &bundleID) const
{
    if (bundleID.isEmpty())
        return std::nullopt;
    for (const QString &path : installedApplications())
        if (const auto bundle = Bundle::atPath(path); bundle && bundle->identifier() == bundleID)
            return bundle->path();
    return std::nullopt;
}

QList<Workspace::RunningApp> Workspace::runningApplications(const QString &bundleID) const
{
    // Other applications come from the simulated desktop; this program is always there.
    QList<RunningApp> found;
    if (bundleID.isEmpty())
        return found;
    const Desktop &desktop = Desktop::shared();
    const std::optional<qint32> front = desktop.frontmostApplicationPid();
    const qint32 own = static_cast<qint32>(::getpid());
    bool ownListed = false;
    for (const RunningApplication &app : desktop.runningApplications()) {
        if (app.bundleID != bundleID)
            continue;
        ownListed = ownListed || app.pid == own;
        found.append(RunningApp{app.pid, bundleID, app.localizedName.value_or(QString()), front == app.pid});
    }
    const std::optional<Bundle> &bundle = Bundle::main();
    if (!ownListed && bundle && bundle->identifier() == bundleID) {
        const QString name = bundle->infoValue(QStringLiteral("CFBundleName")).toString();
        found.append(RunningApp{own, bundleID,
                                name.isEmpty() ? QFileInfo(bundle->path()).completeBaseName() : name,
                                !front || *front == own});
    }
    return found;
}

bool Workspace::terminate(qint32 pid)
{
    // Only a listed application may be asked to quit, never an arbitrary process.
    Desktop &desktop = Desktop::shared();
    if (!desktop.runningApplication(pid))
        return false;
    return desktop.terminateApplication(pid);
}

void Workspace::open(const QStringList &paths, const QString &application, OpenCompletion completion)
{
    auto finish = [&completion](const std::optional<QString> &error) {
        if (completion)
            completion(error);
    };
    const std::optional<Bundle> bundle = Bundle::atPath(application);
    const QString executable =
        bundle ? bundle->infoValue(QStringLiteral("CFBundleExecutable")).toString() : QString();
    if (executable.isEmpty() || executable.contains(QLatin1Char('/'))) {
        finish(QStringLiteral("Uygulama bulunamadı: ") + application);
        return;
    }
    Process::Launch launch;
    launch.program = bundle->contentsPath() + QStringLiteral("/MacOS/") + executable;
    launch.arguments = paths;
    launch.captureOutput = false;
    QString error;
    std::unique_ptr<Process> child = Process::spawn(launch, &error);
    if (!child) {
        finish(error);
        return;
    }
    finish(std::nullopt);
    // The application lives on its own; a thread of its own reaps it when it ends.
    std::thread([process = std::shared_ptr<Process>(std::move(child))] { process->wait(); }).detach();
}

void Workspace::activateFileViewerSelecting(const QStringList &paths)
{
    Log::info(QStringLiteral("workspace"), QStringLiteral("göster: ") + paths.join(QStringLiteral(", ")));
}

bool Workspace::isPackageName(const QString &name)
{
    static const QSet<QString> packageExtensions = {
        QStringLiteral("app"),       QStringLiteral("appex"),     QStringLiteral("bundle"),
        QStringLiteral("framework"), QStringLiteral("plugin"),    QStringLiteral("kext"),
        QStringLiteral("pages"),     QStringLiteral("numbers"),   QStringLiteral("key"),
        QStringLiteral("rtfd"),      QStringLiteral("xcodeproj"), QStringLiteral("playground"),
    };
    // After the last dot, as QFileInfo::suffix counts it.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return packageExtensions.contains(name.mid(dot + 1).toLower());
}

bool Workspace::isFilePackage(const QString &path) const
{
    const QFileInfo info(path);
    return info.isDir() && isPackageName(info.fileName());
}

QStringList Workspace::applicationsForExtension(const QString &ext) const
{
    QStringList apps;
    for (const WsDeclared &d : wsDeclarations(installedApplications(), ext, true))
        if (d.rank != WsRank::none)
            apps.append(d.app);
    return apps;
}

QStringList Workspace::applicationsToOpen(const QString &filePath) const
{
    return applicationsForExtension(wsExtension(filePath));
}

std::optional<QString> Workspace::defaultApplication(const QString &filePath) const
{
    const QString ext = wsExtension(filePath);
    if (ext.isEmpty())
        return std::nullopt;
    std::optional<WsDeclared> best;
    for (const WsDeclared &d : wsDeclarations(installedApplications(), ext, false))
        if (d.rank >= WsRank::standard && (!best || d.rank > best->rank))
            best = d;
    if (!best)
        return std::nullopt;
    return best->app;
}

QString Workspace::displayName(const QString &path) const
{
    return QFileInfo(path).fileName();
}

std::optional<QString> Workspace::typeForExtension(const QString &ext)
{
    if (ext.isEmpty())
        return std::nullopt;
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault() || type.name() == QLatin1String("inode/directory"))
        return std::nullopt;
    return type.name();
}

FinderSyncHost::Image Workspace::iconForContentType(const QString &type) const
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    return {QStringLiteral("mime:") + (mime.isValid() ? mime.iconName() : type), QSize(32, 32)};
}

FinderSyncHost::Image Workspace::iconForFolder() const
{
    return {QStringLiteral("mime:folder"), QSize(32, 32)};
}

FinderSyncHost::Image Workspace::iconForFile(const QString &path) const
{
    return {QStringLiteral("file:") + path, QSize(32, 32)};
}

void Workspace::openURL(const QString &url, bool activates, const URLCompletion &completion)
{
    const QString scheme = QUrl(url).scheme().toLower();
    std::optional<FileSystem::Error> error;
    if (const SchemeHandler handler = m_schemeHandlers.value(scheme); handler)
        error = handler(url, activates);
    else
        error = FileSystem::Error{ENOENT, QStringLiteral("Bu adresi açacak uygulama yok")};
    if (completion)
        completion(error);
}

void Workspace::setSchemeHandler(const QString &scheme, SchemeHandler handler)
{
    if (handler)
        m_schemeHandlers.insert(scheme.toLower(), std::move(handler));
    else
        m_schemeHandlers.remove(scheme.toLower());
}

void Workspace::recycle(const QStringList &paths, OpenCompletion completion)
{
    Dispatch::globalAsync([paths, completion = std::move(completion)] {
        std::optional<QString> firstError;
        for (const QString &path : paths) {
            const FileSystem::Trashed result = FileSystem::moveToTrash(path);
            if (result.error && !firstError)
                firstError = result.error->message;
        }
        if (completion)
            completion(firstError);
    });
}
