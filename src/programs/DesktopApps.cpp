#include "programs/DesktopApps.h"

#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "programs/DebianPackages.h"
#include "programs/ProgramScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr qint64 kAppsSmallLimit = 4 * 1024 * 1024;

QString appsJoin(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name)
                                             : QString(folder + QLatin1Char('/') + name);
}

bool appsIsUnder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path.startsWith(folder + QLatin1Char('/'));
}


// The path as dpkg records it: below the system root, from "/".
QString appsUnderRoot(const QString &path, const QString &root)
{
    if (root.isEmpty() || root == QLatin1String("/"))
        return path;
    if (!appsIsUnder(path, root))
        return {};
    return path.mid(root.size());
}

QString appsInstallation(const ProgramInfo &app, const ProgramsRoots &roots)
{
    return app.flatpakUser ? roots.flatpakUserDir : roots.flatpakSystemDir;
}

QString appsExports(const QString &installation)
{
    return appsJoin(installation, QStringLiteral("exports/share"));
}

// Whether the entry at `path` is a Flatpak's launcher, exported by the user's installation
// (nullopt when neither's), and by which.
std::optional<bool> appsFlatpakExportIsUser(const QString &path, const ProgramsRoots &roots)
{
    for (const auto &[installation, user] :
         {std::pair{roots.flatpakUserDir, true}, std::pair{roots.flatpakSystemDir, false}})
        if (appsIsUnder(path, appsJoin(appsExports(installation), QStringLiteral("applications"))))
            return user;
    return std::nullopt;
}

QString appsDeploy(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (!app.flatpakID)
        return {};
    return FileSystem::resolvedPath(
        appsJoin(appsInstallation(app, roots), QStringLiteral("app/%1/current/active").arg(*app.flatpakID)));
}

// The folder a user's own program lives in, when it is its own: a shared "bin" or the home itself
// holds other programs too.
QString appsOwnFolder(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (app.programPath.isEmpty())
        return {};
    const QString folder = QFileInfo(app.programPath).path();
    if (QDir::cleanPath(folder) == QDir::cleanPath(roots.home) ||
        ProgramScan::fileName(folder) == QLatin1String("bin"))
        return {};
    return folder;
}

bool appsIsProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The program a name in an entry starts: an absolute path as written (below the system root when
// it is not found there as written), else the first PATH folder under the system root holding it.
QString appsFindProgram(const QString &name, const ProgramsRoots &roots)
{
    if (name.isEmpty())
        return {};
    const bool rooted = !roots.systemRoot.isEmpty() && roots.systemRoot != QLatin1String("/");
    if (name.startsWith(QLatin1Char('/'))) {
        if (appsIsProgram(name))
            return QDir::cleanPath(name);
        if (rooted && appsIsProgram(roots.systemRoot + name))
            return QDir::cleanPath(roots.systemRoot + name);
        return {};
    }
    if (name.contains(QLatin1Char('/')))
        return {};
    if (!rooted)
        return findExecutable(name);
    const QString path = qEnvironmentVariable("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    for (const QString &folder : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QString candidate = roots.systemRoot + folder + QLatin1Char('/') + name;
        if (appsIsProgram(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

// The program an Exec line starts, past "env" and its settings ("env LANG=C prog").
QString appsExecProgram(const QStringList &argv)
{
    qsizetype at = 0;
    if (!argv.isEmpty() && ProgramScan::fileName(argv.first()) == QLatin1String("env")) {
        at = 1;
        while (at < argv.size() &&
               (argv.at(at).startsWith(QLatin1Char('-')) || argv.at(at).contains(QLatin1Char('=')))) {
            // "-u NAME" and "-C DIR" take the next word too.
            if (argv.at(at) == QLatin1String("-u") || argv.at(at) == QLatin1String("-C"))
                ++at;
            ++at;
        }
    }
    return at < argv.size() ? argv.at(at) : QString();
}

} // namespace

namespace DesktopApps {

std::optional<QString> flatpakVersion(const ProgramInfo &app, const ProgramsRoots &roots)
{
    // The newest release its metadata names (releases are listed newest first).
    const QString deploy = appsDeploy(app, roots);
    if (deploy.isEmpty())
        return std::nullopt;
    static const QRegularExpression release(QStringLiteral("<release\\b[^>]*\\bversion=\"([^\"]+)\""));
    for (const QString &relative : {QStringLiteral("files/share/metainfo/%1.metainfo.xml"),
                                    QStringLiteral("files/share/metainfo/%1.appdata.xml"),
                                    QStringLiteral("files/share/appdata/%1.appdata.xml")}) {
        const auto bytes =
            ProgramScan::readSmallFile(appsJoin(deploy, relative.arg(*app.flatpakID)), kAppsSmallLimit);
        if (!bytes)
            continue;
        const auto match = release.match(QString::fromUtf8(*bytes));
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

ProgramInfo record(const DesktopEntry &entry, const ProgramsRoots &roots)
{
    ProgramInfo info;
    info.path = entry.path;
    QString id = entry.id;
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    info.bundleID = id;
    info.name = entry.name.isEmpty() ? id : entry.name;
    if (!entry.startupWMClass.isEmpty())
        info.bundleNames << entry.startupWMClass;
    info.iconName = entry.icon;
    if (const std::optional<bool> user = appsFlatpakExportIsUser(entry.path, roots)) {
        info.flatpakID = id;
        info.flatpakUser = *user;
        info.appStore = true;
    }
    const QStringList argv = DesktopEntry::splitExec(entry.exec).value_or(QStringList());
    if (argv.isEmpty())
        return info;
    if (info.flatpakID) {
        info.version = flatpakVersion(info, roots);
        QString command;
        for (const QString &argument : argv) {
            if (argument.startsWith(QLatin1String("--command=")))
                command = argument.mid(10);
        }
        info.executable = ProgramScan::fileName(command);
        // The program inside the deploy: the "flatpak" that starts it is every Flatpak's.
        if (const QString deploy = appsDeploy(info, roots); !deploy.isEmpty() && !command.isEmpty()) {
            // Inside the sandbox the deploy's "files" is "/app".
            const QString inside = command.startsWith(QLatin1String("/app/"))
                                       ? deploy + QStringLiteral("/files") + command.mid(4)
                                       : deploy + QStringLiteral("/files/bin/") + ProgramScan::fileName(command);
            if (appsIsProgram(inside))
                info.programFile = QDir::cleanPath(inside);
        }
        return info;
    }
    const QString started = appsExecProgram(argv);
    info.executable = ProgramScan::fileName(started);
    info.programFile = appsFindProgram(started, roots);
    const QString program = started.startsWith(QLatin1Char('/')) ? started : info.programFile;
    if (!program.isEmpty() && appsIsUnder(QDir::cleanPath(program), QDir::cleanPath(roots.home)))
        info.programPath = QDir::cleanPath(program);
    return info;
}

QList<ProgramInfo> scan(const ProgramsRoots &roots)
{
    XdgDirs dirs;
    dirs.dataHome = roots.dataHome;
    const QString userExports = appsExports(roots.flatpakUserDir);
    const QString systemExports = appsExports(roots.flatpakSystemDir);
    if (!roots.dataDirs.contains(userExports))
        dirs.dataDirs << userExports;
    dirs.dataDirs << roots.dataDirs;
    if (!roots.dataDirs.contains(systemExports))
        dirs.dataDirs << systemExports;
    dirs.desktops = roots.desktops;

    QList<ProgramInfo> found;
    QSet<QString> wanted;
    QHash<qsizetype, QStringList> keys; // index in `found` -> its paths as dpkg records them
    for (const DesktopEntry &entry : DesktopEntry::all(dirs)) {
        // What this desktop's menu lists: an entry for another desktop, one kept out of menus, or
        // one whose TryExec or Exec program is missing (a screensaver's hacks name a program that
        // is not on PATH) is no program of its own to remove. A Flatpak's export is there while
        // the Flatpak is: its program is in the deploy, started by the "flatpak" every Flatpak shares.
        const bool flatpak = appsFlatpakExportIsUser(entry.path, roots).has_value();
        if (!entry.shownInMenu(roots.desktops, [&](const QString &program) -> QString {
                return flatpak ? program : appsFindProgram(program, roots);
            }))
            continue;
        ProgramInfo info = record(entry, roots);
        if (!info.flatpakID && !appsIsUnder(info.path, roots.dataHome) &&
            !appsIsUnder(info.path, roots.home)) {
            QStringList candidates;
            for (const QString &path : {QDir::cleanPath(info.path), FileSystem::resolvedPath(info.path)}) {
                const QString recorded = path.isEmpty() ? QString() : appsUnderRoot(path, roots.systemRoot);
                if (!recorded.isEmpty() && !candidates.contains(recorded))
                    candidates << recorded;
            }
            keys.insert(found.size(), candidates);
            for (const QString &candidate : std::as_const(candidates))
                wanted.insert(candidate);
        }
        found << info;
    }
    if (wanted.isEmpty())
        return found;
    const DebianPackages::DpkgDatabase database(roots.dpkgDir);
    const QHash<QString, QString> owners = database.owners(wanted);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        for (const QString &candidate : it.value()) {
            const auto owner = owners.constFind(candidate);
            const DebianPackages::DpkgPackage *package = owner == owners.constEnd() ? nullptr : database.package(*owner);
            if (!package)
                continue; // a removed package's list still names its configuration files
            ProgramInfo &info = found[it.key()];
            info.package = package->name;
            info.version = package->version;
            info.isProtected = package->isSystem();
            break;
        }
    }
    return found;
}

QString iconFile(const QString &iconName, const ProgramsRoots &roots)
{
    if (iconName.isEmpty() || iconName.contains(QLatin1Char('/')))
        return {};
    QStringList bases{roots.dataHome};
    bases << roots.dataDirs << appsExports(roots.flatpakUserDir) << appsExports(roots.flatpakSystemDir);
    static const char *const sizes[] = {"48x48", "64x64", "96x96", "128x128", "256x256", "scalable", "32x32"};
    for (const char *folder : sizes) {
        for (const QString &base : std::as_const(bases)) {
            for (const char *extension : {".png", ".svg"}) {
                const QString file =
                    appsJoin(base, QStringLiteral("icons/hicolor/%1/apps/").arg(QLatin1String(folder))) +
                    iconName + QLatin1String(extension);
                if (QFileInfo(file).isFile())
                    return file;
            }
        }
    }
    for (const QString &base : std::as_const(bases)) {
        for (const char *extension : {".png", ".svg", ".xpm"}) {
            const QString file =
                appsJoin(base, QStringLiteral("pixmaps/")) + iconName + QLatin1String(extension);
            if (QFileInfo(file).isFile())
                return file;
        }
    }
    return {};
}

QString sizeStamp(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (app.package) {
        const QStringList lists = DebianPackages::DpkgDatabase::listFiles(roots.dpkgDir, *app.package);
        if (!lists.isEmpty())
            return lists.first();
    }
    if (app.flatpakID) {
        if (const QString deploy = appsDeploy(app, roots); !deploy.isEmpty())
            return deploy;
    }
    if (const QString folder = appsOwnFolder(app, roots); !folder.isEmpty())
        return folder;
    if (!app.programPath.isEmpty())
        return app.programPath;
    return app.path;
}

std::optional<qint64> filesSize(const QStringList &paths, const QString &root,
                                const std::function<bool()> &isCancelled)
{
    qint64 total = 0;
    QSet<QPair<quint64, quint64>> seen;
    quint64 count = 0;
    const QString prefix = (root.isEmpty() || root == QLatin1String("/")) ? QString() : root;
    for (const QString &path : paths) {
        if (++count % 512 == 0 && isCancelled && isCancelled())
            return std::nullopt;
        struct stat st;
        if (::lstat(QFile::encodeName(prefix + path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QPair<quint64, quint64> inode{quint64(st.st_dev), quint64(st.st_ino)};
        if (seen.contains(inode))
            continue;
        seen.insert(inode);
        total += qint64(st.st_blocks) * 512;
    }
    return total;
}

std::optional<qint64> size(const ProgramInfo &app, const ProgramsRoots &roots,
                           const std::function<bool()> &isCancelled)
{
    if (app.package) {
        const QStringList lists = DebianPackages::DpkgDatabase::listFiles(roots.dpkgDir, *app.package);
        if (lists.isEmpty())
            return std::nullopt;
        QStringList paths;
        for (const QString &list : lists) {
            const auto listed = DebianPackages::DpkgDatabase::listedPaths(list);
            if (!listed)
                return std::nullopt;
            paths << *listed;
        }
        return filesSize(paths, roots.systemRoot, isCancelled);
    }
    if (app.flatpakID) {
        const QString deploy = appsDeploy(app, roots);
        if (deploy.isEmpty())
            return std::nullopt;
        return ProgramScan::folderSize(deploy, isCancelled);
    }
    if (!app.path.endsWith(QLatin1String(".desktop")))
        return ProgramScan::folderSize(app.path, isCancelled); // a bundle
    const auto entry = ProgramScan::folderSize(app.path);
    if (!entry)
        return std::nullopt;
    if (const QString folder = appsOwnFolder(app, roots); !folder.isEmpty()) {
        const auto program = ProgramScan::folderSize(folder, isCancelled);
        return program ? std::optional<qint64>(*entry + *program) : std::nullopt;
    }
    if (!app.programPath.isEmpty())
        return *entry + ProgramScan::folderSize(app.programPath).value_or(0);
    return entry;
}

std::optional<QString> flatpakRemote(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (!app.flatpakID)
        return std::nullopt;
    const QString installation = appsInstallation(app, roots);
    const QString remotes = appsJoin(installation, QStringLiteral("repo/refs/remotes"));
    QStringList names = ProgramScan::list(remotes).value_or(QStringList());
    names.sort();
    for (const QString &remote : std::as_const(names)) {
        if (!ProgramScan::exists(appsJoin(remotes, remote + QStringLiteral("/app/") + *app.flatpakID)))
            continue;
        // The remote's own title, from the installation's config ("xa.title").
        const auto config =
            ProgramScan::readSmallFile(appsJoin(installation, QStringLiteral("repo/config")), kAppsSmallLimit);
        bool inSection = false;
        for (const QByteArray &raw : config.value_or(QByteArray()).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                inSection = line == QStringLiteral("[remote \"%1\"]").arg(remote);
            else if (inSection && line.startsWith(QLatin1String("xa.title=")) && line.size() > 9)
                return line.mid(9);
        }
        return remote.left(1).toUpper() + remote.mid(1);
    }
    return std::nullopt;
}

std::optional<QString> signature(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (app.flatpakID) {
        if (const auto remote = flatpakRemote(app, roots))
            return *remote + QStringLiteral(" · Flatpak");
        return QStringLiteral("Flatpak");
    }
    if (!app.package)
        return std::nullopt;
    return DebianPackages::packageSignatures({*app.package}, roots).value(*app.package, QStringLiteral("dpkg paketi"));
}

} // namespace DesktopApps
