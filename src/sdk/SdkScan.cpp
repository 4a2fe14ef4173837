#include "sdk/SdkScan.h"

#include "platform/SettingsFile.h"

#include <QHash>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sdkJoin(const QString &base, const QString &relative)
{
    if (relative.isEmpty())
        return base;
    return base.endsWith(QLatin1Char('/')) ? QString(base + relative)
                                           : QString(base + QLatin1Char('/') + relative);
}

constexpr qint64 kSdkListLimit = 32 * 1024 * 1024;
constexpr qint64 kSdkStatusLimit = 64 * 1024 * 1024;

std::optional<QString> sdkReadText(const SdkFileManager &fm, const QString &path, qint64 cap)
{
    const auto bytes = fm.readSmallFile(path, cap);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString sdkDistribution(const SdkRoots &roots, const SdkFileManager &fm)
{
    for (const char *file : {"etc/os-release", "usr/lib/os-release"})
        if (const auto text = sdkReadText(fm, sdkJoin(roots.root, QString::fromLatin1(file)), 64 * 1024))
            if (const auto name = SdkScan::distributionName(*text))
                return *name;
    return {};
}

// Which dpkg packages may own a language's files: only their lists are read.
bool sdkPackageCandidate(SdkLanguage lang, const QString &package)
{
    const auto starts = [&](const char *prefix) { return package.startsWith(QLatin1String(prefix)); };
    switch (lang) {
    case SdkLanguage::java:
        return package.contains(QLatin1String("jdk")) || package.contains(QLatin1String("jre")) ||
               starts("java");
    case SdkLanguage::node:
        return starts("nodejs");
    case SdkLanguage::python:
        return starts("python3") || starts("libpython3");
    case SdkLanguage::go:
        return starts("golang");
    case SdkLanguage::ruby:
        return starts("ruby") || starts("libruby");
    case SdkLanguage::dotnet:
        return starts("dotnet");
    }
    return false;
}

struct SdkScanContext
{
    SdkLanguage lang;
    const SdkRoots &roots;
    const SdkFileManager &fm;
    QList<SdkInstall> found;

    // dpkg's database, read on first use and once per scan.
    std::optional<QStringList> infoNames;
    QHash<QString, QSet<QString>> listLines;
    std::optional<QHash<QString, QString>> versions;
    std::optional<QString> distribution;

    QString home(const QString &rel) const { return sdkJoin(roots.home, rel); }
    QString root(const QString &rel) const { return sdkJoin(roots.root, rel); }
    QString mise(const QString &rel) const
    {
        return home(QStringLiteral(".local/share/mise/installs/") + rel);
    }
    QString asdf(const QString &rel) const { return home(QStringLiteral(".asdf/installs/") + rel); }

    void add(QString version, const QString &vendor, SdkTool tool, const QString &homePath,
             const QString &binDir, const std::optional<QString> &toolName)
    {
        if (!fm.exists(homePath))
            return;
        if (version.startsWith(QLatin1Char('v')))
            version.remove(0, 1);
        found.append(SdkInstall{lang, version, vendor, tool, homePath, binDir, toolName});
    }

    // One install per listed name, skipping the aliases version managers keep beside versions.
    void versionFolder(const QString &folder, SdkTool tool, const QString &vendor, const QString &binRel,
                       const std::function<std::optional<QString>(const QString &)> &version = {})
    {
        for (const QString &name : SdkScan::list(folder, fm)) {
            if (SdkScan::ignoredNames.contains(name))
                continue;
            const auto v = version ? version(name) : std::optional<QString>(name);
            if (!v)
                continue;
            const QString entry = sdkJoin(folder, name);
            add(*v, vendor, tool, entry, sdkJoin(entry, binRel), name);
        }
    }

    void
    kegs(const QString &pattern,
         const std::function<void(const QString &keg, const QString &formula, const QString &version)> &each)
    {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        QStringList prefixes = roots.brewPrefixes;
        if (const QString linux = root(SdkScan::linuxBrewPrefix); !prefixes.contains(linux))
            prefixes << linux;
        for (const QString &prefix : std::as_const(prefixes)) {
            const QString cellar = sdkJoin(prefix, QStringLiteral("Cellar"));
            for (const QString &formula : SdkScan::list(cellar, fm)) {
                if (!re.match(formula).hasMatch())
                    continue;
                for (const QString &version : SdkScan::list(sdkJoin(cellar, formula), fm))
                    each(SdkScan::kegHome(prefix, formula, version, fm), formula, version);
            }
        }
    }

    QString jdkHome(const QString &entry) const
    {
        const QString contents = sdkJoin(entry, QStringLiteral("Contents/Home"));
        return fm.exists(contents) ? contents : entry;
    }

    SdkScan::ReleaseInfo release(const QString &jdk) const
    {
        const auto bytes = fm.readSmallFile(sdkJoin(jdk, QStringLiteral("release")), 64 * 1024);
        if (!bytes)
            return {};
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(*bytes);
        return decoder.hasError() ? SdkScan::ReleaseInfo() : SdkScan::releaseInfo(text);
    }

    QString dpkgInfo() const { return root(QStringLiteral("var/lib/dpkg/info")); }
    bool hasDpkg() const { return fm.exists(dpkgInfo()); }

    QString distributionName()
    {
        if (!distribution)
            distribution = sdkDistribution(roots, fm);
        return distribution->isEmpty() ? QStringLiteral("Dağıtım") : *distribution;
    }

    // The path as the package database records it: absolute from the root.
    QString recordedPath(const QString &path) const
    {
        QString base = roots.root;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/')))
            return path;
        return path.mid(base.size());
    }

    std::optional<QString> owner(const QString &path)
    {
        if (!infoNames)
            infoNames = SdkScan::list(dpkgInfo(), fm);
        const QString wanted = recordedPath(path);
        for (const QString &name : std::as_const(*infoNames)) {
            if (!name.endsWith(QLatin1String(".list")))
                continue;
            const QString package = name.chopped(5).section(QLatin1Char(':'), 0, 0);
            if (!sdkPackageCandidate(lang, package))
                continue;
            auto lines = listLines.find(name);
            if (lines == listLines.end()) {
                QSet<QString> set;
                if (const auto text = sdkReadText(fm, sdkJoin(dpkgInfo(), name), kSdkListLimit))
                    for (const QString &line : text->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                        set.insert(line);
                lines = listLines.insert(name, set);
            }
            if (lines->contains(wanted))
                return package;
        }
        return std::nullopt;
    }

    std::optional<QString> packageVersion(const QString &package)
    {
        if (!versions) {
            const auto text = sdkReadText(fm, root(QStringLiteral("var/lib/dpkg/status")), kSdkStatusLimit);
            versions = text ? SdkScan::packageVersions(*text) : QHash<QString, QString>();
        }
        const QString version = SdkScan::upstreamVersion(versions->value(package));
        return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
    }

    // Names in a folder, those that are the real entries before the links to them, so that the
    // deduplication keeps the real path.
    QStringList realFirst(const QString &folder) const
    {
        QStringList names = SdkScan::list(folder, fm);
        const QString resolvedFolder = fm.resolve(folder);
        std::stable_partition(names.begin(), names.end(), [&](const QString &name) {
            return fm.resolve(sdkJoin(folder, name)) == sdkJoin(resolvedFolder, name);
        });
        return names;
    }

    // The JDKs of the distribution's folder; one that no package owns was put there by hand.
    void linuxJdks()
    {
        const QString jvm = root(QStringLiteral("usr/lib/jvm"));
        for (const QString &name : realFirst(jvm)) {
            const QString jdk = sdkJoin(jvm, name);
            const QString bin = sdkJoin(jdk, QStringLiteral("bin"));
            if (!fm.exists(sdkJoin(bin, QStringLiteral("java"))))
                continue; // a source or documentation folder beside the JDKs
            const QString javac = sdkJoin(bin, QStringLiteral("javac"));
            const auto package = owner(fm.exists(javac) ? javac : sdkJoin(bin, QStringLiteral("java")));
            const bool packaged = package || !hasDpkg();
            const SdkScan::ReleaseInfo info = release(jdk);
            QString version = info.version.value_or(QString());
            if (version.isEmpty() && package)
                version = packageVersion(*package).value_or(QString());
            add(version.isEmpty() ? name : version,
                info.vendor.value_or(packaged ? distributionName() : QStringLiteral("JDK")),
                packaged ? SdkTool::package : SdkTool::jvm, jdk, bin, packaged ? package : name);
        }
    }

    // The distribution's commands in /usr/bin, the versioned names first. The install is the
    // command itself: several versions share the folder, and the probe's command tells them apart.
    void linuxCommands(const QRegularExpression &versioned, const QStringList &plain, qsizetype prefixLength)
    {
        const QString bin = root(QStringLiteral("usr/bin"));
        QStringList names;
        for (const QString &name : SdkScan::list(bin, fm))
            if (versioned.match(name).hasMatch())
                names << name;
        names << plain;
        QSet<QString> seen;
        for (const QString &name : std::as_const(names)) {
            const QString command = sdkJoin(bin, name);
            if (!fm.exists(command) || seen.contains(fm.resolve(command)))
                continue;
            seen.insert(fm.resolve(command));
            const QString fromName = plain.contains(name) ? QString() : name.mid(prefixLength);
            const auto package = owner(command);
            QString version = package ? packageVersion(*package).value_or(QString()) : QString();
            // python3.12 owned by a package of another version (a shared helper package): the name wins.
            if (!fromName.isEmpty() && version != fromName && !version.startsWith(fromName + QLatin1Char('.')))
                version = fromName;
            if (version.isEmpty())
                continue;
            const bool packaged = package || !hasDpkg();
            add(version, packaged ? distributionName() : SdkLanguages::title(lang),
                packaged ? SdkTool::package : SdkTool::official, command, bin, package);
        }
    }

    void linuxGo()
    {
        const QString lib = root(QStringLiteral("usr/lib"));
        for (const QString &name : SdkScan::list(lib, fm)) {
            if (!name.startsWith(QLatin1String("go-")) || name.size() <= 3)
                continue;
            const QString goRoot = sdkJoin(lib, name);
            const QString bin = sdkJoin(goRoot, QStringLiteral("bin"));
            QString version = name.mid(3);
            if (const auto text = sdkReadText(fm, sdkJoin(goRoot, QStringLiteral("VERSION")), 64 * 1024)) {
                const QStringList goLines = SdkScan::lines(*text);
                if (!goLines.isEmpty() && goLines.first().startsWith(QLatin1String("go")))
                    version = goLines.first().mid(2);
            }
            const auto package = owner(sdkJoin(bin, QStringLiteral("go")));
            const bool packaged = package || !hasDpkg();
            add(version, packaged ? distributionName() : QStringLiteral("go.dev"),
                packaged ? SdkTool::package : SdkTool::official, goRoot, bin, package);
        }
    }

    void dotnetRoot(const QString &dotnet, bool system)
    {
        const QString sdk = sdkJoin(dotnet, QStringLiteral("sdk"));
        for (const QString &name : SdkScan::list(sdk, fm)) {
            if (!name.at(0).isNumber())
                continue;
            const QString home = sdkJoin(sdk, name);
            const auto package = system ? owner(home) : std::nullopt;
            add(name, QStringLiteral("Microsoft"), package ? SdkTool::package : SdkTool::official, home, dotnet,
                package ? package : std::optional<QString>(name));
        }
    }

    void jdkFolder(const QString &folder, SdkTool tool, const QString &fallbackVendor, bool skipOnlyCurrent)
    {
        for (const QString &name : SdkScan::list(folder, fm)) {
            if (skipOnlyCurrent && name == QLatin1String("current"))
                continue;
            const QString jdk = jdkHome(sdkJoin(folder, name));
            const SdkScan::ReleaseInfo info = release(jdk);
            add(info.version.value_or(name), info.vendor.value_or(fallbackVendor), tool, jdk,
                sdkJoin(jdk, QStringLiteral("bin")), name);
        }
    }
};

} // namespace

// --- The real file system --------------------------------------------------------------------

QStringList SdkFileManager::contents(const QString &folder) const
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::NoSort);
}

bool SdkFileManager::exists(const QString &path) const
{
    struct stat st
    {
    };
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QByteArray> SdkFileManager::readSmallFile(const QString &path, qint64 cap) const
{
    SettingsFile::ReadResult read = SettingsFile::readBounded(path, cap, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return std::move(read.bytes);
}

QString SdkFileManager::resolve(const QString &path) const
{
    // Resolve the longest existing head and keep the rest as written.
    QString head = path;
    QString tail;
    while (!head.isEmpty()) {
        char resolved[PATH_MAX];
        if (::realpath(QFile::encodeName(head).constData(), resolved)) {
            const QString base = QFile::decodeName(resolved);
            return tail.isEmpty() ? base : sdkJoin(base, tail);
        }
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        const QString last = head.mid(slash + 1);
        tail = tail.isEmpty() ? last : last + QLatin1Char('/') + tail;
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
        if (head == QLatin1String("/") && tail.isEmpty())
            break;
    }
    return path;
}

const SdkFileManager &SdkFileManager::standard()
{
    static const SdkFileManager manager;
    return manager;
}

// --- The scan --------------------------------------------------------------------------------

namespace SdkScan {

QStringList lines(const QString &text)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}

QString trimBlanks(const QString &text)
{
    const auto space = [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && space(text.at(from)))
        ++from;
    while (to > from && space(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QStringList list(const QString &folder, const SdkFileManager &fileManager)
{
    QStringList names;
    for (const QString &name : fileManager.contents(folder))
        if (!name.startsWith(QLatin1Char('.')))
            names << name;
    std::sort(names.begin(), names.end(), SdkVersion::plainLess);
    return names;
}

QString kegHome(const QString &prefix, const QString &formula, const QString &version,
                const SdkFileManager &fileManager)
{
    const QString cellar = sdkJoin(prefix, QStringLiteral("Cellar/") + formula + QLatin1Char('/') + version);
    const QString opt = sdkJoin(prefix, QStringLiteral("opt/") + formula);
    return fileManager.resolve(cellar) == fileManager.resolve(opt) ? opt : cellar;
}

ReleaseInfo releaseInfo(const QString &text)
{
    ReleaseInfo info;
    for (const QString &line : lines(text)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString raw = line.mid(eq + 1);
        if (key.isEmpty() || raw.isEmpty())
            continue;
        qsizetype from = 0;
        qsizetype to = raw.size();
        while (from < to && (raw.at(from) == QLatin1Char('"') || raw.at(from) == QLatin1Char(' ')))
            ++from;
        while (to > from && (raw.at(to - 1) == QLatin1Char('"') || raw.at(to - 1) == QLatin1Char(' ')))
            --to;
        const QString value = raw.mid(from, to - from);
        if (key == QLatin1String("JAVA_VERSION"))
            info.version = value;
        else if (key == QLatin1String("IMPLEMENTOR"))
            info.vendor = value;
    }
    return info;
}

std::optional<JavaHomeEntry> javaHomeEntry(const QString &raw)
{
    qsizetype from = 0;
    qsizetype to = raw.size();
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    while (from < to && blank(raw.at(from)))
        ++from;
    while (to > from && blank(raw.at(to - 1)))
        --to;
    const QString line = raw.mid(from, to - from);
    const qsizetype slash = line.indexOf(QLatin1String(" /"));
    if (slash < 0)
        return std::nullopt;
    const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || !pieces.first().at(0).isNumber())
        return std::nullopt;
    JavaHomeEntry entry;
    entry.version = pieces.first();
    entry.path = line.mid(slash + 1);
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    if (quote >= 0) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), quote + 1);
        entry.vendor = close < 0 ? line.mid(quote + 1) : line.mid(quote + 1, close - quote - 1);
    }
    return entry;
}

QList<JavaHomeEntry> javaHomeEntries(const QString &listing)
{
    QList<JavaHomeEntry> entries;
    for (const QString &line : lines(listing))
        if (const auto entry = javaHomeEntry(line))
            entries << *entry;
    return entries;
}

std::optional<QString> uvVersion(const QString &name)
{
    const QStringList pieces = name.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() >= 2 &&
        (pieces.first() == QLatin1String("cpython") || pieces.first() == QLatin1String("pypy")))
        return pieces.at(1);
    return std::nullopt;
}

QList<SdkInstall> dedupedAndSorted(const QList<SdkInstall> &list, const SdkFileManager &fileManager)
{
    QList<SdkInstall> kept;
    QSet<QString> seen;
    for (const SdkInstall &install : list) {
        const QString resolved = fileManager.resolve(install.home);
        if (seen.contains(resolved))
            continue;
        seen.insert(resolved);
        kept << install;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SdkInstall &a, const SdkInstall &b) { return a.precedes(b); });
    return kept;
}

QList<SdkInstall> installs(SdkLanguage lang, const SdkRoots &roots, const QString &javaHomeListing,
                           const SdkFileManager &fm)
{
    SdkScanContext s{lang, roots, fm, {}, {}, {}, {}, {}};
    const QString homebrew = QStringLiteral("Homebrew");
    switch (lang) {
    case SdkLanguage::java:
        s.kegs(QStringLiteral("openjdk(@\\d+)?"), [&](const QString &keg, const QString &formula,
                                                      const QString &version) {
            const QString home = sdkJoin(keg, QStringLiteral("libexec/openjdk.jdk/Contents/Home"));
            s.add(version, homebrew, SdkTool::homebrew, home, sdkJoin(home, QStringLiteral("bin")), formula);
        });
        // ~/.jdks: the JDKs an IDE downloads for the user here, as it does into the user's
        // JavaVirtualMachines on the other system.
        for (const QString &folder :
             {s.root(QStringLiteral("Library/Java/JavaVirtualMachines")),
              s.home(QStringLiteral("Library/Java/JavaVirtualMachines")), s.home(QStringLiteral(".jdks"))})
            s.jdkFolder(folder, SdkTool::jvm, QStringLiteral("JDK"), false);
        s.jdkFolder(s.home(QStringLiteral(".sdkman/candidates/java")), SdkTool::sdkman,
                    QStringLiteral("SDKMAN!"), true);
        s.jdkFolder(s.mise(QStringLiteral("java")), SdkTool::mise, QStringLiteral("mise"), true);
        s.jdkFolder(s.asdf(QStringLiteral("java")), SdkTool::asdf, QStringLiteral("asdf"), true);
        for (const JavaHomeEntry &entry : javaHomeEntries(javaHomeListing))
            s.add(entry.version, entry.vendor.isEmpty() ? QStringLiteral("JDK") : entry.vendor, SdkTool::jvm,
                  entry.path, sdkJoin(entry.path, QStringLiteral("bin")), std::nullopt);
        s.linuxJdks();
        break;
    case SdkLanguage::node:
        s.versionFolder(s.home(QStringLiteral(".nvm/versions/node")), SdkTool::nvm, QStringLiteral("nvm"),
                        QStringLiteral("bin"));
        s.versionFolder(s.home(QStringLiteral(".local/share/fnm/node-versions")), SdkTool::fnm,
                        QStringLiteral("fnm"), QStringLiteral("installation/bin"));
        s.versionFolder(s.home(QStringLiteral("Library/Application Support/fnm/node-versions")), SdkTool::fnm,
                        QStringLiteral("fnm"), QStringLiteral("installation/bin"));
        s.versionFolder(s.home(QStringLiteral(".volta/tools/image/node")), SdkTool::volta,
                        QStringLiteral("Volta"), QStringLiteral("bin"));
        s.versionFolder(s.mise(QStringLiteral("node")), SdkTool::mise, QStringLiteral("mise"),
                        QStringLiteral("bin"));
        s.versionFolder(s.asdf(QStringLiteral("nodejs")), SdkTool::asdf, QStringLiteral("asdf"),
                        QStringLiteral("bin"));
        s.kegs(QStringLiteral("node(@\\d+)?"), [&](const QString &keg, const QString &formula,
                                                   const QString &version) {
            s.add(version, homebrew, SdkTool::homebrew, keg, sdkJoin(keg, QStringLiteral("bin")), formula);
        });
        s.linuxCommands(QRegularExpression(QStringLiteral("(?!)")),
                        {QStringLiteral("node"), QStringLiteral("nodejs")}, 0);
        break;
    case SdkLanguage::python:
        s.versionFolder(s.home(QStringLiteral(".pyenv/versions")), SdkTool::pyenv, QStringLiteral("pyenv"),
                        QStringLiteral("bin"));
        s.kegs(QStringLiteral("python@3\\.\\d+"),
               [&](const QString &keg, const QString &formula, const QString &version) {
                   const QString libexec = sdkJoin(keg, QStringLiteral("libexec/bin"));
                   s.add(version, homebrew, SdkTool::homebrew, keg,
                         fm.exists(libexec) ? libexec : sdkJoin(keg, QStringLiteral("bin")), formula);
               });
        s.versionFolder(s.root(QStringLiteral("Library/Frameworks/Python.framework/Versions")),
                        SdkTool::framework, QStringLiteral("python.org"), QStringLiteral("bin"));
        s.versionFolder(s.mise(QStringLiteral("python")), SdkTool::mise, QStringLiteral("mise"),
                        QStringLiteral("bin"));
        s.versionFolder(s.asdf(QStringLiteral("python")), SdkTool::asdf, QStringLiteral("asdf"),
                        QStringLiteral("bin"));
        s.versionFolder(s.home(QStringLiteral(".local/share/uv/python")), SdkTool::uv, QStringLiteral("uv"),
                        QStringLiteral("bin"), uvVersion);
        s.linuxCommands(QRegularExpression(QStringLiteral("^python3\\.\\d+$")), {QStringLiteral("python3")}, 6);
        break;
    case SdkLanguage::go: {
        const QString goRoot = s.root(QStringLiteral("usr/local/go"));
        if (const auto bytes = fm.readSmallFile(sdkJoin(goRoot, QStringLiteral("VERSION")), 64 * 1024)) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder.decode(*bytes);
            const QStringList goLines = lines(text);
            if (!decoder.hasError() && !goLines.isEmpty())
                s.add(QString(goLines.first()).remove(QStringLiteral("go")), QStringLiteral("go.dev"),
                      SdkTool::official, goRoot, sdkJoin(goRoot, QStringLiteral("bin")), std::nullopt);
        }
        s.kegs(QStringLiteral("go(@\\d+\\.\\d+)?"), [&](const QString &keg, const QString &formula,
                                                        const QString &version) {
            const QString home = sdkJoin(keg, QStringLiteral("libexec"));
            s.add(version, homebrew, SdkTool::homebrew, home, sdkJoin(home, QStringLiteral("bin")), formula);
        });
        s.versionFolder(s.home(QStringLiteral("sdk")), SdkTool::goSdk, QStringLiteral("go.dev"),
                        QStringLiteral("bin"), [](const QString &name) -> std::optional<QString> {
                            if (!name.startsWith(QLatin1String("go")) || name.size() <= 2)
                                return std::nullopt;
                            return name.mid(2);
                        });
        s.versionFolder(s.mise(QStringLiteral("go")), SdkTool::mise, QStringLiteral("mise"),
                        QStringLiteral("bin"));
        s.versionFolder(s.asdf(QStringLiteral("golang")), SdkTool::asdf, QStringLiteral("asdf"),
                        QStringLiteral("go/bin"));
        s.linuxGo();
        break;
    }
    case SdkLanguage::ruby:
        s.versionFolder(s.home(QStringLiteral(".rbenv/versions")), SdkTool::rbenv, QStringLiteral("rbenv"),
                        QStringLiteral("bin"));
        s.versionFolder(s.home(QStringLiteral(".rvm/rubies")), SdkTool::rvm, QStringLiteral("RVM"),
                        QStringLiteral("bin"), [](const QString &name) -> std::optional<QString> {
                            if (!name.startsWith(QLatin1String("ruby-")))
                                return std::nullopt;
                            return name.mid(5);
                        });
        s.versionFolder(s.mise(QStringLiteral("ruby")), SdkTool::mise, QStringLiteral("mise"),
                        QStringLiteral("bin"));
        s.versionFolder(s.asdf(QStringLiteral("ruby")), SdkTool::asdf, QStringLiteral("asdf"),
                        QStringLiteral("bin"));
        s.kegs(QStringLiteral("ruby(@\\d+(\\.\\d+)?)?"), [&](const QString &keg, const QString &formula,
                                                             const QString &version) {
            s.add(version, homebrew, SdkTool::homebrew, keg, sdkJoin(keg, QStringLiteral("bin")), formula);
        });
        s.linuxCommands(QRegularExpression(QStringLiteral("^ruby\\d+\\.\\d+$")), {QStringLiteral("ruby")}, 4);
        break;
    case SdkLanguage::dotnet:
        s.dotnetRoot(s.root(QStringLiteral("usr/local/share/dotnet")), false);
        s.dotnetRoot(s.root(QStringLiteral("usr/share/dotnet")), true);
        s.dotnetRoot(s.root(QStringLiteral("usr/lib/dotnet")), true);
        s.dotnetRoot(s.home(QStringLiteral(".dotnet")), false);
        break;
    }
    return dedupedAndSorted(s.found, fm);
}

std::optional<QString> distributionName(const QString &osRelease)
{
    QString name;
    QString id;
    for (const QString &line : lines(osRelease)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace(QLatin1String("\\\""), QLatin1String("\""));
        if (line.left(eq) == QLatin1String("NAME"))
            name = value.trimmed();
        else if (line.left(eq) == QLatin1String("ID"))
            id = value.trimmed();
    }
    for (const char *suffix : {" GNU/Linux", " Linux"})
        if (name.endsWith(QLatin1String(suffix)) && name.size() > qsizetype(qstrlen(suffix)))
            name.chop(qstrlen(suffix));
    if (!name.isEmpty())
        return name;
    if (!id.isEmpty())
        return id.left(1).toUpper() + id.mid(1);
    return std::nullopt;
}

QString packageSource(const SdkRoots &roots, const SdkFileManager &fileManager)
{
    const QString name = sdkDistribution(roots, fileManager);
    return (name.isEmpty() ? QStringLiteral("Dağıtım") : name) + QStringLiteral(" paketi");
}

QString upstreamVersion(const QString &packageVersion)
{
    QString version = packageVersion.trimmed();
    if (const qsizetype colon = version.indexOf(QLatin1Char(':')); colon >= 0)
        version = version.mid(colon + 1);
    if (const qsizetype dash = version.lastIndexOf(QLatin1Char('-')); dash >= 0)
        version = version.left(dash);
    static const QRegularExpression leading(QStringLiteral("^\\d+(\\.\\d+)*"));
    return leading.match(version).captured(0);
}

QHash<QString, QString> packageVersions(const QString &status)
{
    QHash<QString, QString> versions;
    QString package;
    for (const QString &line : status.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            package.clear();
        else if (line.startsWith(QLatin1String("Package:")))
            package = line.mid(8).trimmed();
        else if (line.startsWith(QLatin1String("Version:")) && !package.isEmpty())
            versions.insert(package, line.mid(8).trimmed());
    }
    return versions;
}

SdkPackageManager packageManager(const SdkRoots &roots, const QString &searchPath, const SdkFileManager &fileManager)
{
    // A brew the user's commands cannot reach is no hint: only one on the PATH counts.
    for (const QString &folder : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (folder.startsWith(QLatin1Char('/')) && fileManager.exists(sdkJoin(folder, QStringLiteral("brew"))))
            return SdkPackageManager::homebrew;
    const auto at = [&](const QString &relative) { return fileManager.exists(sdkJoin(roots.root, relative)); };
    if (at(QStringLiteral("usr/bin/apt-get")))
        return SdkPackageManager::apt;
    if (at(QStringLiteral("usr/bin/dnf")))
        return SdkPackageManager::dnf;
    if (at(QStringLiteral("usr/bin/pacman")))
        return SdkPackageManager::pacman;
    return SdkPackageManager::none;
}

} // namespace SdkScan
