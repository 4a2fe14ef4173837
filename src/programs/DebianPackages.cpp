#include "programs/DebianPackages.h"

#include "platform/Process.h"
#include "platform/ToolPaths.h"
#include "programs/PackageNames.h"
#include "programs/ProgramScan.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr qint64 kDebSmallLimit = 4 * 1024 * 1024;
constexpr qint64 kDebStatusLimit = 128 * 1024 * 1024;
constexpr qint64 kDebListLimit = 64 * 1024 * 1024;

QString debJoin(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name)
                                             : QString(folder + QLatin1Char('/') + name);
}

QString debPackageOf(const QString &listName)
{
    return listName.section(QLatin1Char(':'), 0, 0);
}

// The ".list" files found by a scan, so that sizing needs no listing of dpkg's info folder.
QMutex g_debListsLock;
QHash<QString, QStringList> g_debListFiles; // "dpkgDir|package" -> files

std::optional<QByteArray> debRunTool(const QString &program, const QStringList &arguments, double timeout,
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

// "Origin" of a Release file's paragraph (a signed InRelease has it after the armour header).
QString debReleaseOrigin(const QByteArray &release)
{
    for (const QByteArray &line : release.split('\n')) {
        if (line.startsWith("Origin:"))
            return QString::fromUtf8(line.mid(7)).trimmed();
    }
    return {};
}

} // namespace

namespace DebianPackages {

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
    const auto status = ProgramScan::readSmallFile(debJoin(dpkgDir, QStringLiteral("status")), kDebStatusLimit);
    return status ? parseConfigs(*status) : QList<Config>();
}

DpkgDatabase::DpkgDatabase(const QString &dpkgDir) : m_dir(dpkgDir)
{
    const auto status = ProgramScan::readSmallFile(debJoin(dpkgDir, QStringLiteral("status")), kDebStatusLimit);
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
        found = m_packages.constFind(debPackageOf(listName));
    return found == m_packages.constEnd() ? nullptr : &*found;
}

std::optional<QStringList> DpkgDatabase::listedPaths(const QString &listFile)
{
    const auto bytes = ProgramScan::readSmallFile(listFile, kDebListLimit);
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
    const QString info = debJoin(m_dir, QStringLiteral("info"));
    QStringList names = ProgramScan::list(info).value_or(QStringList());
    names.sort();
    QHash<QString, QStringList> listFiles;
    for (const QString &name : std::as_const(names)) {
        if (!name.endsWith(QLatin1String(".list")) || name.startsWith(QLatin1Char('.')))
            continue;
        const QString listName = name.chopped(5);
        const QString file = debJoin(info, name);
        listFiles[debPackageOf(listName)] << file;
        if (found.size() == paths.size() || (!except.isEmpty() && debPackageOf(listName) == except))
            continue; // every owner known: only the names of the lists are still wanted
        if (!byBytes) {
            for (const QString &path : listedPaths(file).value_or(QStringList())) {
                if (paths.contains(path) && !found.contains(path))
                    found.insert(path, listName);
            }
            continue;
        }
        const std::optional<QByteArray> bytes = ProgramScan::readSmallFile(file, kDebListLimit);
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
    QMutexLocker lock(&g_debListsLock);
    for (auto it = listFiles.cbegin(); it != listFiles.cend(); ++it)
        g_debListFiles.insert(m_dir + QLatin1Char('|') + it.key(), it.value());
    return found;
}

QStringList DpkgDatabase::listFiles(const QString &dpkgDir, const QString &package)
{
    {
        QMutexLocker lock(&g_debListsLock);
        const auto known = g_debListFiles.constFind(dpkgDir + QLatin1Char('|') + package);
        if (known != g_debListFiles.constEnd())
            return *known;
    }
    const QString info = debJoin(dpkgDir, QStringLiteral("info"));
    QStringList files;
    for (const QString &name : ProgramScan::list(info).value_or(QStringList())) {
        if (name == package + QLatin1String(".list") ||
            (name.startsWith(package + QLatin1Char(':')) && name.endsWith(QLatin1String(".list"))))
            files << debJoin(info, name);
    }
    files.sort();
    return files;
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
        const QString inRelease = debJoin(aptListsDir, prefix + QStringLiteral("InRelease"));
        const QString release = debJoin(aptListsDir, prefix + QStringLiteral("Release"));
        if (const auto bytes = ProgramScan::readSmallFile(inRelease, kDebSmallLimit)) {
            isSigned = bytes->startsWith("-----BEGIN PGP SIGNED MESSAGE-----");
            origin = debReleaseOrigin(*bytes);
        } else if (const auto plain = ProgramScan::readSmallFile(release, kDebSmallLimit)) {
            isSigned = ProgramScan::exists(release + QStringLiteral(".gpg"));
            origin = debReleaseOrigin(*plain);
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

namespace {

QStringList debAptCacheRoot(const ProgramsRoots &roots)
{
    if (roots.systemRoot.isEmpty() || roots.systemRoot == QLatin1String("/"))
        return {};
    return {QStringLiteral("-o"), QStringLiteral("Dir=%1/").arg(roots.systemRoot),
            QStringLiteral("-o"), QStringLiteral("Dir::Cache::pkgcache="),
            QStringLiteral("-o"), QStringLiteral("Dir::Cache::srcpkgcache=")};
}

QString debSignatureOf(const QByteArray &policyOutput, const ProgramsRoots &roots)
{
    const AptPolicy policy = parsePolicy(policyOutput);
    if (!policy.known)
        return QStringLiteral("Yerel paket, doğrulanmamış");
    return describePolicy(policy, roots.aptListsDir);
}

} // namespace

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
            debAptCacheRoot(roots) + QStringList{QStringLiteral("policy"), QStringLiteral("--")} + batch;
        const auto output = debRunTool(ToolPaths::path(QStringLiteral("apt-cache")), arguments, timeout,
                                        std::max<qint64>(256 * 1024, qint64(batch.size()) * 16 * 1024));
        const QHash<QString, QByteArray> parts =
            output ? splitPolicies(*output) : QHash<QString, QByteArray>();
        for (const QString &package : batch) {
            if (!output) {
                signatures.insert(package, QStringLiteral("dpkg paketi"));
                continue;
            }
            // apt heads a package with the name asked ("name:arch" when the arch was given).
            signatures.insert(package, debSignatureOf(parts.value(package), roots));
        }
    }
    return signatures;
}

} // namespace DebianPackages
