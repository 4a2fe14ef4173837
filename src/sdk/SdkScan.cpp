#include "sdk/SdkScan.h"

#include "platform/SettingsFile.h"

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

struct SdkScanContext
{
    SdkLanguage lang;
    const SdkRoots &roots;
    const SdkFileManager &fm;
    QList<SdkInstall> found;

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
        for (const QString &prefix : roots.brewPrefixes) {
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
    SdkScanContext s{lang, roots, fm, {}};
    const QString homebrew = QStringLiteral("Homebrew");
    switch (lang) {
    case SdkLanguage::java:
        s.kegs(QStringLiteral("openjdk(@\\d+)?"), [&](const QString &keg, const QString &formula,
                                                      const QString &version) {
            const QString home = sdkJoin(keg, QStringLiteral("libexec/openjdk.jdk/Contents/Home"));
            s.add(version, homebrew, SdkTool::homebrew, home, sdkJoin(home, QStringLiteral("bin")), formula);
        });
        for (const QString &folder : {s.root(QStringLiteral("Library/Java/JavaVirtualMachines")),
                                      s.home(QStringLiteral("Library/Java/JavaVirtualMachines"))})
            s.jdkFolder(folder, SdkTool::jvm, QStringLiteral("JDK"), false);
        s.jdkFolder(s.home(QStringLiteral(".sdkman/candidates/java")), SdkTool::sdkman,
                    QStringLiteral("SDKMAN!"), true);
        s.jdkFolder(s.mise(QStringLiteral("java")), SdkTool::mise, QStringLiteral("mise"), true);
        s.jdkFolder(s.asdf(QStringLiteral("java")), SdkTool::asdf, QStringLiteral("asdf"), true);
        for (const JavaHomeEntry &entry : javaHomeEntries(javaHomeListing))
            s.add(entry.version, entry.vendor.isEmpty() ? QStringLiteral("JDK") : entry.vendor, SdkTool::jvm,
                  entry.path, sdkJoin(entry.path, QStringLiteral("bin")), std::nullopt);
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
        break;
    case SdkLanguage::dotnet:
        for (const QString &dotnet :
             {s.root(QStringLiteral("usr/local/share/dotnet")), s.home(QStringLiteral(".dotnet"))}) {
            const QString sdk = sdkJoin(dotnet, QStringLiteral("sdk"));
            for (const QString &name : list(sdk, fm))
                if (name.at(0).isNumber())
                    s.add(name, QStringLiteral("Microsoft"), SdkTool::official, sdkJoin(sdk, name), dotnet,
                          name);
        }
        break;
    }
    return dedupedAndSorted(s.found, fm);
}

} // namespace SdkScan
