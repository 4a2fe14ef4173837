#include "platform/Workspace.h"

#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/IconTheme.h"
#include "platform/Log.h"
#include "platform/MimeApps.h"
#include "platform/Process.h"
#include "platform/Trash.h"
#include "platform/Volumes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <sys/stat.h>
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

bool wsIsDesktopEntry(const QString &application)
{
    return application.endsWith(QLatin1String(".desktop"));
}

// The MIME type of a file: by content and name for a regular file, by name for anything else (a
// pipe or a device is never opened to be sniffed).
QString wsMimeType(const QString &path)
{
    const QFileInfo info(path);
    const QMimeDatabase db;
    if (info.isDir())
        return QStringLiteral("inode/directory");
    if (info.isFile())
        return db.mimeTypeForFile(info).name();
    return db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

QStringList wsPaths(const QList<DesktopEntry> &entries)
{
    QStringList paths;
    for (const DesktopEntry &e : entries)
        paths.append(e.path);
    return paths;
}

// Starts a program on its own; a thread of its own reaps it when it ends.
std::optional<QString> wsSpawn(const QStringList &argv, const QString &workingDirectory)
{
    Process::Launch launch;
    launch.program = findExecutable(argv.value(0));
    if (launch.program.isEmpty())
        return QStringLiteral("Program bulunamadı: ") + argv.value(0);
    launch.arguments = argv.mid(1);
    launch.workingDirectory = workingDirectory;
    launch.captureOutput = false;
    launch.newSession = true;
    QString error;
    std::unique_ptr<Process> child = Process::spawn(launch, &error);
    if (!child)
        return error.isEmpty() ? QStringLiteral("Başlatılamadı: ") + launch.program : error;
    std::thread([process = std::shared_ptr<Process>(std::move(child))] { process->wait(); }).detach();
    return std::nullopt;
}

// Starts a desktop entry with the files; the first error, if any.
std::optional<QString> wsLaunchEntry(const DesktopEntry &entry, const QStringList &files, QString workingDirectory)
{
    if (!entry.isUsable())
        return QStringLiteral("Uygulama kullanılamıyor: ") + (entry.name.isEmpty() ? entry.id : entry.name);
    const std::optional<QList<QStringList>> lines = entry.commandLines(files);
    if (!lines)
        return QStringLiteral("Uygulamanın komut satırı okunamadı: ") + entry.id;
    if (workingDirectory.isEmpty() && QFileInfo(entry.workingDirectory).isDir())
        workingDirectory = entry.workingDirectory;
    for (QStringList argv : *lines) {
        if (entry.terminal) {
            const QStringList terminal = Workspace::terminalCommand();
            if (terminal.isEmpty())
                return QStringLiteral("Uçbirim bulunamadı.");
            argv = terminal + QStringList{QStringLiteral("-e")} + argv;
        }
        if (std::optional<QString> error = wsSpawn(argv, workingDirectory))
            return error;
    }
    return std::nullopt;
}

// ShowItems of the session's file manager, on a connection of its own so that the address in
// the environment at this moment is the one used. nullopt when the file manager took the call.
std::optional<QString> wsShowItems(const QStringList &paths)
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QStringLiteral("Oturum veri yolu yok");
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("tessaran-reveal-") + QString::number(++serial);
    QString error;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), name);
        if (!bus.isConnected()) {
            error = bus.lastError().message();
        } else {
            QStringList uris;
            for (const QString &path : paths)
                uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            call << uris << QString();
            const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
            if (reply.type() == QDBusMessage::ErrorMessage)
                error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    if (error.isEmpty())
        return std::nullopt;
    return error;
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

QList<Workspace::RunningApp> Workspace::runningApplications(const QString &bundleID) const
{
    // Other applications come from the process's desktop (the one chosen at start, which refers
    // to the workspace in turn, so neither is handed to the other); this program is always there.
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
    // Only a listed application may be asked to quit, never an arbitrary process. The process's
    // desktop, as in runningApplications().
    Desktop &desktop = Desktop::shared();
    if (!desktop.runningApplication(pid))
        return false;
    return desktop.terminateApplication(pid);
}

std::optional<QString> Workspace::launch(const QStringList &argv)
{
    return wsSpawn(argv, {});
}

void Workspace::open(const QStringList &paths, const QString &application, OpenCompletion completion)
{
    auto finish = [&completion](const std::optional<QString> &error) {
        if (completion)
            completion(error);
    };
    if (wsIsDesktopEntry(application)) {
        const XdgDirs dirs = xdgDirs();
        std::optional<DesktopEntry> entry;
        if (application.startsWith(QLatin1Char('/')))
            entry = DesktopEntry::load(application, DesktopEntry::idForPath(application, dirs));
        else
            entry = DesktopEntry::find(application, dirs);
        if (!entry) {
            finish(QStringLiteral("Uygulama bulunamadı: ") + application);
            return;
        }
        finish(wsLaunchEntry(*entry, paths, {}));
        return;
    }
    const std::optional<Bundle> bundle = Bundle::atPath(application);
    const std::optional<QString> executable = bundle ? bundle->executablePath() : std::nullopt;
    if (!executable) {
        finish(QStringLiteral("Uygulama bulunamadı: ") + application);
        return;
    }
    Process::Launch launch;
    launch.program = *executable;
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

QString Workspace::applicationName(const QString &application) const
{
    if (wsIsDesktopEntry(application)) {
        const std::optional<DesktopEntry> entry = DesktopEntry::load(application);
        if (entry && !entry->name.isEmpty())
            return entry->name;
        return QFileInfo(application).completeBaseName();
    }
    return displayName(application).remove(QStringLiteral(".app"));
}

QIcon Workspace::applicationIcon(const QString &application) const
{
    if (wsIsDesktopEntry(application)) {
        const std::optional<DesktopEntry> entry = DesktopEntry::load(application);
        // Another program's file names it: read through the theme's one reader, never opened here.
        if (QIcon own = IconTheme::icon(entry ? entry->icon : QString()); !own.isNull())
            return own;
        return IconTheme::icon(QString::fromLatin1(IconTheme::genericApplication));
    }
    return drawnIconForFile(application);
}

void Workspace::revealItems(const QStringList &paths, OpenCompletion completion)
{
    if (paths.isEmpty()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    const XdgDirs dirs = xdgDirs();
    Dispatch::globalAsync([self = std::weak_ptr<Workspace *>(m_self), paths, dirs,
                           completion = std::move(completion)] {
        std::optional<QString> error = wsShowItems(paths);
        if (error) {
            Log::info(QStringLiteral("workspace"), QStringLiteral("ShowItems olmadı: ") + *error);
            // No file manager on the bus: the parent folder with the default application for folders.
            const QString folder = QFileInfo(paths.first()).absolutePath();
            const std::optional<DesktopEntry> app =
                MimeApps::defaultApplication(QStringLiteral("inode/directory"), dirs);
            error = app ? wsLaunchEntry(*app, {folder}, {})
                        : std::optional<QString>(QStringLiteral("Klasörleri açacak bir dosya yöneticisi yok."));
        }
        if (completion) {
            completion(error);
        } else if (error) {
            const QString text = QStringLiteral("Öğe gösterilemedi: ") + *error;
            Log::error(QStringLiteral("workspace"), text);
            reportFailureLater(self, text);
        }
    });
}

void Workspace::reportFailureLater(const std::weak_ptr<Workspace *> &workspace, const QString &text)
{
    Dispatch::mainAsync([workspace, text] {
        if (const auto alive = workspace.lock())
            (*alive)->reportFailure(text);
    });
}

void Workspace::reportFailure(const QString &text)
{
    if (m_failureReporter) {
        m_failureReporter(text);
        return;
    }
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("İşlem tamamlanamadı");
    alert.informativeText = text;
    alert.buttons = {QStringLiteral("Tamam")};
    alert.sheetOnKeyWindow = true;
    // Without a reporter, the process's dialogs: those main installs, or the scripted default.
    Dialogs::shared().runAlert(alert);
}

std::optional<QString> Workspace::openTerminal(const QString &folder, const QString &terminalID)
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("Klasör yok: ") + folder;
    if (wsIsDesktopEntry(terminalID)) {
        if (const std::optional<DesktopEntry> entry = DesktopEntry::find(terminalID, xdgDirs());
            entry && entry->isUsable())
            return wsLaunchEntry(*entry, {}, folder);
    }
    const QStringList command = terminalCommand();
    if (command.isEmpty())
        return QStringLiteral("Uçbirim bulunamadı.");
    return wsSpawn(command, folder);
}

Workspace::LaunchKind Workspace::launchKind(const QString &path, bool throughLink) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return LaunchKind::document;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    const bool executable = FileSystem::isExecutableFile(path);
    if (type.inherits(QStringLiteral("application/x-desktop"))) {
        // A link or a folder entry is a document here; only applications start.
        const std::optional<DesktopEntry> entry = DesktopEntry::load(path);
        if (!entry || entry->type != QLatin1String("Application"))
            return LaunchKind::document;
        if (throughLink)
            return LaunchKind::unrecordedLauncher;
        if (!DesktopEntry::idForPath(path, xdgDirs()).isEmpty())
            return LaunchKind::launcher;
        if (Volumes::modesAreUniform(path))
            return LaunchKind::unrecordedLauncher;
        return executable ? LaunchKind::launcher : LaunchKind::untrustedLauncher;
    }
    if (!executable)
        return LaunchKind::document;
    // A script names its interpreter, whatever the database makes of the rest; then binaries and
    // AppImages (a library is no program, though the older databases type programs as libraries).
    // A file that merely carries the bit (everything on a FAT stick) opens as what it is.
    if (FileSystem::beginsWith(path, QByteArrayLiteral("#!")))
        return LaunchKind::script;
    if (type.inherits(QStringLiteral("text/plain")))
        return LaunchKind::document;
    const bool library = type.name() == QLatin1String("application/x-sharedlib") &&
                         info.fileName().contains(QLatin1String(".so"));
    for (const char *program : {"application/x-executable", "application/x-pie-executable",
                                "application/x-sharedlib", "application/vnd.appimage"})
        if (type.inherits(QLatin1String(program)) && !library)
            return LaunchKind::program;
    return LaunchKind::document;
}

std::optional<QString> Workspace::runExecutable(const QString &path, bool inTerminal)
{
    QStringList argv{path};
    if (inTerminal) {
        const QStringList terminal = terminalCommand();
        if (terminal.isEmpty())
            return QStringLiteral("Uçbirim bulunamadı.");
        argv = terminal + QStringList{QStringLiteral("-e")} + argv;
    }
    return wsSpawn(argv, QFileInfo(path).absolutePath());
}

std::optional<QString> Workspace::trustLauncher(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return FileSystem::errorText(errno);
    const mode_t mode = st.st_mode & 07777;
    if (::chmod(name.constData(), mode | ((mode & 0444) >> 2)) != 0)
        return FileSystem::errorText(errno);
    return std::nullopt;
}

QStringList Workspace::applicationsForExtension(const QString &ext) const
{
    QStringList apps;
    if (const std::optional<QString> type = contentTypeForName(QStringLiteral("x.") + ext, false))
        apps = wsPaths(MimeApps::applications(*type, xdgDirs()));
    for (const WsDeclared &d : wsDeclarations(installedApplications(), ext, true))
        if (d.rank != WsRank::none)
            apps.append(d.app);
    return apps;
}

QStringList Workspace::applicationsToOpen(const QString &filePath) const
{
    QStringList apps = wsPaths(MimeApps::applications(wsMimeType(filePath), xdgDirs()));
    for (const QString &app : applicationsForExtension(wsExtension(filePath)))
        if (!apps.contains(app))
            apps.append(app);
    return apps;
}

std::optional<QString> Workspace::defaultApplication(const QString &filePath) const
{
    if (const std::optional<DesktopEntry> entry = MimeApps::defaultApplication(wsMimeType(filePath), xdgDirs()))
        return entry->path;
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

std::optional<QString> Workspace::openWithDefaultApplication(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    std::optional<QString> app;
    QString target = url;
    if (parsed.isLocalFile()) {
        target = parsed.toLocalFile();
        if (!QFileInfo::exists(target))
            return QStringLiteral("“") + target + QStringLiteral("” bulunamadı.");
        app = defaultApplication(target);
        if (!app)
            return QFileInfo(target).isDir()
                       ? QStringLiteral("Klasörleri açacak bir dosya yöneticisi yok.")
                       : QStringLiteral("“") + QFileInfo(target).fileName() +
                             QStringLiteral("” dosyasını açacak bir uygulama yok.");
    } else if (!scheme.isEmpty()) {
        // Web and other addresses go to the scheme's handler, as the desktop's "open" does.
        if (const std::optional<DesktopEntry> entry =
                MimeApps::defaultApplication(QStringLiteral("x-scheme-handler/") + scheme, xdgDirs()))
            app = entry->path;
    }
    if (!app)
        return QStringLiteral("“") + url + QStringLiteral("” adresini açacak bir uygulama yok.");
    std::optional<QString> failure;
    bool answered = false;
    open({target}, *app, [&failure, &answered](const std::optional<QString> &error) {
        failure = error;
        answered = true;
    });
    if (answered && failure)
        return QStringLiteral("“") + url + QStringLiteral("” açılamadı: ") + *failure;
    return std::nullopt;
}

void Workspace::openURL(const QString &url, bool activates, const URLCompletion &completion)
{
    const QString scheme = QUrl(url).scheme().toLower();
    std::optional<FileSystem::Error> error;
    if (const SchemeHandler handler = m_schemeHandlers.value(scheme); handler)
        error = handler(url, activates);
    else if (const std::optional<QString> failure = openWithDefaultApplication(url))
        error = FileSystem::Error{ENOENT, *failure};
    if (completion) {
        completion(error);
    } else if (error) {
        Log::error(QStringLiteral("workspace"), error->message);
        reportFailureLater(m_self, error->message);
    }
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
