#include "programs/DesktopApps.h"

#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"
#include "programs/PackageNames.h"
#include "programs/ProgramScan.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr qint64 kAppsStatusLimit = 128 * 1024 * 1024;
constexpr qint64 kAppsListLimit = 64 * 1024 * 1024;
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

std::optional<QByteArray> appsRead(const QString &path, qint64 limit)
{
    SettingsFile::ReadResult read = SettingsFile::readBounded(path, limit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return std::move(read.bytes);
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

QString appsPackageOf(const QString &listName)
{
    return listName.section(QLatin1Char(':'), 0, 0);
}

// The ".list" files found by a scan, so that sizing needs no listing of dpkg's info folder.
QMutex g_listsLock;
QHash<QString, QStringList> g_listFiles; // "dpkgDir|package" -> files

QString appsInstallation(const ProgramInfo &app, const ProgramsRoots &roots)
{
    return app.flatpakUser ? roots.flatpakUserDir : roots.flatpakSystemDir;
}

QString appsExports(const QString &installation)
{
    return appsJoin(installation, QStringLiteral("exports/share"));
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

std::optional<QByteArray> appsRunTool(const QString &program, const QStringList &arguments, double timeout,
                                      qint64 cap = 256 * 1024)
{
    if (program.isEmpty())
        return std::nullopt;
    Process::Launch launch;
    launch.program = program;
    launch.arguments = arguments;
    launch.environment = QMap<QString, QString>{{QStringLiteral("LC_ALL"), QStringLiteral("C")},
                                                {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}};
    auto process = Process::spawn(launch);
    if (!process)
        return std::nullopt;
    QByteArray output;
    std::mutex lock;
    const bool timedOut = process->waitCollecting(timeout, process->cappedReader(output, &lock, cap),
                                                  Process::discardingReader(), 1.0, 0.5);
    if (timedOut || process->outputOverflowed() || process->terminationStatus() != 0)
        return std::nullopt;
    return output;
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

// "Origin" of a Release file's paragraph (a signed InRelease has it after the armour header).
QString appsReleaseOrigin(const QByteArray &release)
{
    for (const QByteArray &line : release.split('\n')) {
        if (line.startsWith("Origin:"))
            return QString::fromUtf8(line.mid(7)).trimmed();
    }
    return {};
}

} // namespace

namespace DesktopApps {

bool DpkgPackage::isSystem() const
{
    return essential || priority == QLatin1String("required") || priority == QLatin1String("important");
}

QList<DpkgPackage> DpkgDatabase::parseStatus(const QByteArray &status)
{
    QList<DpkgPackage> installed;
    DpkgPackage current;
    QString state;
    auto finish = [&] {
        // "install ok installed", "hold ok installed", or any state whose files are there.
        const QString last = state.section(QLatin1Char(' '), -1);
        if (!current.name.isEmpty() && !last.isEmpty() && last != QLatin1String("not-installed") &&
            last != QLatin1String("config-files"))
            installed << current;
        current = DpkgPackage();
        state.clear();
    };
    // Lines are looked at in place: most are descriptions and dependencies, never kept.
    const QByteArrayView all(status);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue; // a continuation of a long field
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView key = line.first(colon);
        const auto value = [line, colon] { return QString::fromUtf8(line.sliced(colon + 1)).trimmed(); };
        if (key == "Package")
            current.name = value();
        else if (key == "Architecture")
            current.arch = value();
        else if (key == "Version")
            current.version = value();
        else if (key == "Priority")
            current.priority = value();
        else if (key == "Essential")
            current.essential = value() == QLatin1String("yes");
        else if (key == "Status")
            state = value();
    }
    finish();
    return installed;
}

QList<DpkgDatabase::Config> DpkgDatabase::parseConfigs(const QByteArray &status)
{
    QList<Config> found;
    Config current;
    QString state;
    bool inConffiles = false;
    auto finish = [&] {
        const QString last = state.section(QLatin1Char(' '), -1);
        current.removed = last == QLatin1String("config-files");
        if (!current.name.isEmpty() && !last.isEmpty() && last != QLatin1String("not-installed") &&
            !current.conffiles.isEmpty())
            found << current;
        current = Config();
        state.clear();
        inConffiles = false;
    };
    for (const QByteArray &raw : status.split('\n')) {
        QByteArrayView line(raw);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        if (line.startsWith(' ') || line.startsWith('\t')) {
            // " /etc/name.conf <md5> [obsolete]": the path is the first word.
            if (inConffiles) {
                const QString path = QString::fromUtf8(line.trimmed()).section(QLatin1Char(' '), 0, 0);
                if (path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String("/../")))
                    current.conffiles << path;
            }
            continue;
        }
        inConffiles = false;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView key = line.first(colon);
        if (key == "Package")
            current.name = QString::fromUtf8(line.sliced(colon + 1)).trimmed();
        else if (key == "Status")
            state = QString::fromUtf8(line.sliced(colon + 1)).trimmed();
        else if (key == "Conffiles")
            inConffiles = true;
    }
    finish();
    return found;
}

QList<DpkgDatabase::Config> DpkgDatabase::configs(const QString &dpkgDir)
{
    const auto status = appsRead(appsJoin(dpkgDir, QStringLiteral("status")), kAppsStatusLimit);
    return status ? parseConfigs(*status) : QList<Config>();
}

DpkgDatabase::DpkgDatabase(const QString &dpkgDir) : m_dir(dpkgDir)
{
    const auto status = appsRead(appsJoin(dpkgDir, QStringLiteral("status")), kAppsStatusLimit);
    if (!status)
        return;
    for (const DpkgPackage &package : parseStatus(*status)) {
        m_packages.insert(package.name + QLatin1Char(':') + package.arch, package);
        if (!m_packages.contains(package.name))
            m_packages.insert(package.name, package);
    }
}

const DpkgPackage *DpkgDatabase::package(const QString &listName) const
{
    auto found = m_packages.constFind(listName);
    if (found == m_packages.constEnd())
        found = m_packages.constFind(appsPackageOf(listName));
    return found == m_packages.constEnd() ? nullptr : &*found;
}

std::optional<QStringList> DpkgDatabase::listedPaths(const QString &listFile)
{
    const auto bytes = appsRead(listFile, kAppsListLimit);
    if (!bytes)
        return std::nullopt;
    QStringList paths;
    for (const QByteArray &line : bytes->split('\n')) {
        if (!line.isEmpty())
            paths << QFile::decodeName(line);
    }
    return paths;
}

QHash<QString, QString> DpkgDatabase::owners(const QSet<QString> &paths, const QString &except) const
{
    QHash<QString, QString> found;
    if (paths.isEmpty())
        return found;
    // The lists name some 100,000 paths: compared as bytes, not one decoded text each, the pass
    // costs hardly more than its reading. A path whose bytes would not give it back (not valid in
    // the file-name encoding) keeps the comparison of decoded lines.
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(paths.size()));
    std::unordered_map<std::string_view, QString> wanted;
    std::vector<bool> wantedLength; // a line of another length is no wanted path: not even hashed
    bool byBytes = true;
    for (const QString &path : paths) {
        encoded.push_back(QFile::encodeName(path));
        if (size_t(encoded.back().size()) >= wantedLength.size())
            wantedLength.resize(size_t(encoded.back().size()) + 1);
        wantedLength[size_t(encoded.back().size())] = true;
        byBytes = byBytes && !path.contains(QChar::ReplacementCharacter) &&
                  QFile::decodeName(encoded.back()) == path;
        wanted.emplace(std::string_view(encoded.back().constData(), size_t(encoded.back().size())), path);
    }
    const QString info = appsJoin(m_dir, QStringLiteral("info"));
    QStringList names = ProgramScan::list(info).value_or(QStringList());
    names.sort();
    QHash<QString, QStringList> listFiles;
    for (const QString &name : std::as_const(names)) {
        if (!name.endsWith(QLatin1String(".list")) || name.startsWith(QLatin1Char('.')))
            continue;
        const QString listName = name.chopped(5);
        const QString file = appsJoin(info, name);
        listFiles[appsPackageOf(listName)] << file;
        if (found.size() == paths.size() || (!except.isEmpty() && appsPackageOf(listName) == except))
            continue; // every owner known: only the names of the lists are still wanted
        if (!byBytes) {
            for (const QString &path : listedPaths(file).value_or(QStringList())) {
                if (paths.contains(path) && !found.contains(path))
                    found.insert(path, listName);
            }
            continue;
        }
        const std::optional<QByteArray> bytes = appsRead(file, kAppsListLimit);
        if (!bytes)
            continue;
        for (qsizetype start = 0; start < bytes->size();) {
            const char *begin = bytes->constData() + start;
            const void *newline = std::memchr(begin, '\n', size_t(bytes->size() - start));
            const qsizetype length =
                newline ? static_cast<const char *>(newline) - begin : bytes->size() - start;
            start += length + 1;
            if (length == 0 || size_t(length) >= wantedLength.size() || !wantedLength[size_t(length)])
                continue;
            const auto path = wanted.find(std::string_view(begin, size_t(length)));
            if (path != wanted.end() && !found.contains(path->second))
                found.insert(path->second, listName);
        }
    }
    QMutexLocker lock(&g_listsLock);
    for (auto it = listFiles.cbegin(); it != listFiles.cend(); ++it)
        g_listFiles.insert(m_dir + QLatin1Char('|') + it.key(), it.value());
    return found;
}

QStringList DpkgDatabase::listFiles(const QString &dpkgDir, const QString &package)
{
    {
        QMutexLocker lock(&g_listsLock);
        const auto known = g_listFiles.constFind(dpkgDir + QLatin1Char('|') + package);
        if (known != g_listFiles.constEnd())
            return *known;
    }
    const QString info = appsJoin(dpkgDir, QStringLiteral("info"));
    QStringList files;
    for (const QString &name : ProgramScan::list(info).value_or(QStringList())) {
        if (name == package + QLatin1String(".list") ||
            (name.startsWith(package + QLatin1Char(':')) && name.endsWith(QLatin1String(".list"))))
            files << appsJoin(info, name);
    }
    files.sort();
    return files;
}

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
        const auto bytes = appsRead(appsJoin(deploy, relative.arg(*app.flatpakID)), kAppsSmallLimit);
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
    for (const auto &[installation, user] :
         {std::pair{roots.flatpakUserDir, true}, std::pair{roots.flatpakSystemDir, false}}) {
        if (appsIsUnder(entry.path, appsJoin(appsExports(installation), QStringLiteral("applications")))) {
            info.flatpakID = id;
            info.flatpakUser = user;
            info.appStore = true;
            break;
        }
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
        // What this desktop's menu lists, as GIO decides it: an entry for another desktop, one
        // kept out of menus, or one whose TryExec or Exec program is missing (a screensaver's
        // hacks name a program that is not on PATH) is no program of its own to remove.
        if (entry.type != QLatin1String("Application") || entry.noDisplay || entry.hidden ||
            !entry.showsIn(roots.desktops) ||
            (!entry.tryExec.isEmpty() && appsFindProgram(entry.tryExec, roots).isEmpty()))
            continue;
        ProgramInfo info = record(entry, roots);
        // A Flatpak's export is there while the Flatpak is; its program is in the deploy.
        if (const QStringList argv = DesktopEntry::splitExec(entry.exec).value_or(QStringList());
            !info.flatpakID && !argv.isEmpty() && appsFindProgram(argv.first(), roots).isEmpty())
            continue;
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
    const DpkgDatabase database(roots.dpkgDir);
    const QHash<QString, QString> owners = database.owners(wanted);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        for (const QString &candidate : it.value()) {
            const auto owner = owners.constFind(candidate);
            const DpkgPackage *package = owner == owners.constEnd() ? nullptr : database.package(*owner);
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
        const QStringList lists = DpkgDatabase::listFiles(roots.dpkgDir, *app.package);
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
        const QStringList lists = DpkgDatabase::listFiles(roots.dpkgDir, *app.package);
        if (lists.isEmpty())
            return std::nullopt;
        QStringList paths;
        for (const QString &list : lists) {
            const auto listed = DpkgDatabase::listedPaths(list);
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

AptPolicy parsePolicy(const QByteArray &output)
{
    static const QRegularExpression versionLine(QStringLiteral("^ (\\*\\*\\*|   ) (\\S+) (-?\\d+)\\s*$"));
    static const QRegularExpression sourceLine(QStringLiteral("^\\s+(-?\\d+) (\\S+)(?: (\\S+))?"));
    AptPolicy policy;
    bool inTable = false;
    bool installedVersion = false;
    for (const QByteArray &raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty())
            continue;
        if (line.trimmed() == QLatin1String("Version table:")) {
            inTable = true;
            policy.known = true;
            continue;
        }
        if (!inTable)
            continue;
        if (const auto match = versionLine.match(line); match.hasMatch()) {
            installedVersion = match.captured(1) == QLatin1String("***");
            continue;
        }
        const auto match = sourceLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString where = match.captured(2);
        if (where.endsWith(QLatin1String("dpkg/status")) || match.captured(3).isEmpty())
            continue; // only what dpkg recorded
        const AptSource source{where, match.captured(3)};
        if (installedVersion && !policy.installed)
            policy.installed = source;
        else if (!installedVersion && !policy.other)
            policy.other = source;
    }
    return policy;
}

QString describePolicy(const AptPolicy &policy, const QString &aptListsDir)
{
    const std::optional<AptSource> &source = policy.installed ? policy.installed : policy.other;
    if (!source)
        return QStringLiteral("Yerel paket, doğrulanmamış");
    // apt names an archive's files after its address: scheme dropped, "/" turned into "_".
    QString address = source->uri;
    if (const qsizetype scheme = address.indexOf(QLatin1String(":/")); scheme >= 0)
        address = address.mid(scheme + 1);
    while (address.startsWith(QLatin1Char('/')))
        address.remove(0, 1);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const QString stem = address.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString dist = source->suite.section(QLatin1Char('/'), 0, 0);
    QStringList prefixes{stem + QStringLiteral("_dists_") + dist + QLatin1Char('_')};
    if (source->suite.startsWith(QLatin1Char('.')))
        prefixes = {stem + QLatin1Char('_')}; // a flat archive
    bool isSigned = false;
    QString origin;
    for (const QString &prefix : std::as_const(prefixes)) {
        const QString inRelease = appsJoin(aptListsDir, prefix + QStringLiteral("InRelease"));
        const QString release = appsJoin(aptListsDir, prefix + QStringLiteral("Release"));
        if (const auto bytes = appsRead(inRelease, kAppsSmallLimit)) {
            isSigned = bytes->startsWith("-----BEGIN PGP SIGNED MESSAGE-----");
            origin = appsReleaseOrigin(*bytes);
        } else if (const auto plain = appsRead(release, kAppsSmallLimit)) {
            isSigned = ProgramScan::exists(release + QStringLiteral(".gpg"));
            origin = appsReleaseOrigin(*plain);
        }
    }
    if (origin.isEmpty())
        origin = QUrl(source->uri).host();
    if (origin.isEmpty())
        origin = source->uri;
    QString text = QStringLiteral("%1 · %2").arg(origin, isSigned ? QStringLiteral("imzalı arşiv")
                                                                  : QStringLiteral("imzasız arşiv"));
    if (!policy.installed)
        text += QStringLiteral(" (sürüm artık yok)");
    return text;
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
        const auto config = appsRead(appsJoin(installation, QStringLiteral("repo/config")), kAppsSmallLimit);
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

namespace {

QStringList aptCacheRoot(const ProgramsRoots &roots)
{
    if (roots.systemRoot.isEmpty() || roots.systemRoot == QLatin1String("/"))
        return {};
    return {QStringLiteral("-o"), QStringLiteral("Dir=%1/").arg(roots.systemRoot),
            QStringLiteral("-o"), QStringLiteral("Dir::Cache::pkgcache="),
            QStringLiteral("-o"), QStringLiteral("Dir::Cache::srcpkgcache=")};
}

QString signatureOf(const QByteArray &policyOutput, const ProgramsRoots &roots)
{
    const AptPolicy policy = parsePolicy(policyOutput);
    if (!policy.known)
        return QStringLiteral("Yerel paket, doğrulanmamış");
    return describePolicy(policy, roots.aptListsDir);
}

} // namespace

std::optional<QString> signature(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (app.flatpakID) {
        if (const auto remote = flatpakRemote(app, roots))
            return *remote + QStringLiteral(" · Flatpak");
        return QStringLiteral("Flatpak");
    }
    if (!app.package)
        return std::nullopt;
    return packageSignatures({*app.package}, roots).value(*app.package, QStringLiteral("dpkg paketi"));
}

QHash<QString, QByteArray> splitPolicies(const QByteArray &output)
{
    QHash<QString, QByteArray> parts;
    QString current;
    for (const QByteArray &line : output.split('\n')) {
        // A package's heading is the only line that starts in the first column.
        if (!line.isEmpty() && line.at(0) != ' ' && line.at(0) != '\t') {
            const QByteArray heading = line.trimmed();
            current = heading.endsWith(':') ? QString::fromUtf8(heading.chopped(1)) : QString();
            if (!current.isEmpty())
                parts[current]; // known even when nothing follows
            continue;
        }
        if (!current.isEmpty())
            parts[current] += line + '\n';
    }
    return parts;
}

QHash<QString, QString> packageSignatures(const QStringList &packages, const ProgramsRoots &roots,
                                          double timeout)
{
    QHash<QString, QString> signatures;
    QStringList asked;
    for (const QString &package : packages) {
        // A name apt-cache could read as an option is never asked about.
        if (!PackageNames::isDebianPackage(package))
            signatures.insert(package, QStringLiteral("dpkg paketi"));
        else if (!asked.contains(package))
            asked << package;
    }
    // Thousands of names still make one run each thousand: far below the argument limit.
    constexpr qsizetype kBatch = 1000;
    for (qsizetype start = 0; start < asked.size(); start += kBatch) {
        const QStringList batch = asked.mid(start, kBatch);
        const QStringList arguments =
            aptCacheRoot(roots) + QStringList{QStringLiteral("policy"), QStringLiteral("--")} + batch;
        const auto output = appsRunTool(ToolPaths::path(QStringLiteral("apt-cache")), arguments, timeout,
                                        std::max<qint64>(256 * 1024, qint64(batch.size()) * 16 * 1024));
        const QHash<QString, QByteArray> parts =
            output ? splitPolicies(*output) : QHash<QString, QByteArray>();
        for (const QString &package : batch) {
            if (!output) {
                signatures.insert(package, QStringLiteral("dpkg paketi"));
                continue;
            }
            // apt heads a package with the name asked ("name:arch" when the arch was given).
            signatures.insert(package, signatureOf(parts.value(package), roots));
        }
    }
    return signatures;
}

} // namespace DesktopApps
