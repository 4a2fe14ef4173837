#include "programs/ProgramScan.h"

#include "platform/PropertyList.h"
#include "platform/SettingsFile.h"
#include "platform/TreeWalk.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramFormat.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QVariantMap>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString programScanJoin(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? QString(folder + name)
                                             : QString(folder + QLatin1Char('/') + name);
}

std::optional<QString> programScanText(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isAppName(const QString &name)
{
    return name.endsWith(QLatin1String(".app")) && !name.startsWith(QLatin1Char('.'));
}

} // namespace

namespace ProgramScan {

std::optional<QStringList> list(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    errno = 0;
    while (dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names << QFile::decodeName(name);
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

QString fileName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1);
}

bool exists(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxBytes)
{
    SettingsFile::ReadResult read = SettingsFile::readBounded(path, maxBytes, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return std::move(read.bytes);
}

ProgramInfo read(const QString &bundle, bool isProtected)
{
    QString plistPath = programScanJoin(bundle, QStringLiteral("Contents/Info.plist"));
    if (!exists(plistPath)) {
        const QString wrapper = programScanJoin(bundle, QStringLiteral("Wrapper"));
        if (const auto entries = list(wrapper)) {
            for (const QString &entry : *entries) {
                if (entry.endsWith(QLatin1String(".app"))) {
                    plistPath =
                        programScanJoin(programScanJoin(wrapper, entry), QStringLiteral("Info.plist"));
                    break;
                }
            }
        }
    }
    QVariantMap plist;
    if (const auto bytes = readSmallFile(plistPath)) {
        if (const auto parsed = PropertyList::parse(*bytes);
            parsed && parsed->typeId() == QMetaType::QVariantMap)
            plist = parsed->toMap();
    }

    ProgramInfo info;
    info.path = bundle;
    const QString bundleFile = ProgramScan::fileName(bundle);
    const qsizetype dot = bundleFile.lastIndexOf(QLatin1Char('.'));
    info.name = dot > 0 ? bundleFile.left(dot) : bundleFile;
    if (auto id = programScanText(plist, "CFBundleIdentifier"); id && !id->isEmpty())
        info.bundleID = *id;
    auto version = programScanText(plist, "CFBundleShortVersionString");
    if (!version)
        version = programScanText(plist, "CFBundleVersion");
    if (version)
        info.version = trimBlanks(*version);
    if (auto display = programScanText(plist, "CFBundleDisplayName"))
        info.bundleNames << *display;
    if (auto bundleName = programScanText(plist, "CFBundleName"))
        info.bundleNames << *bundleName;
    info.isProtected = isProtected;
    info.appStore = exists(programScanJoin(bundle, QStringLiteral("Contents/_MASReceipt/receipt"))) ||
                    exists(programScanJoin(bundle, QStringLiteral("Contents/_MASReceipt"))) ||
                    exists(programScanJoin(bundle, QStringLiteral("WrappedBundle")));
    return info;
}

QList<ProgramInfo> apps(const QString &folder, bool isProtected)
{
    QList<ProgramInfo> found;
    const auto entries = list(folder);
    if (!entries)
        return found;
    for (const QString &entry : *entries) {
        if (entry.startsWith(QLatin1Char('.')))
            continue;
        const QString path = programScanJoin(folder, entry);
        if (entry.endsWith(QLatin1String(".app"))) {
            found << read(path, isProtected);
            continue;
        }
        if (entry == QLatin1String("Utilities") || !QFileInfo(path).isDir())
            continue;
        for (const QString &inner : list(path).value_or(QStringList())) {
            if (isAppName(inner))
                found << read(programScanJoin(path, inner), isProtected);
        }
    }
    return found;
}

QList<ProgramInfo> scan(const ProgramsRoots &roots)
{
    QList<ProgramInfo> kept;
    QSet<QString> seen;
    auto take = [&](const QStringList &folders, bool isProtected) {
        for (const QString &folder : folders) {
            for (ProgramInfo &info : apps(folder, isProtected)) {
                const QString key = QDir::cleanPath(info.path);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                kept << std::move(info);
            }
        }
    };
    take(roots.applicationDirs, false);
    take(roots.systemDirs, true);
    for (ProgramInfo &info : DesktopApps::scan(roots)) {
        const QString key = QDir::cleanPath(info.path);
        if (!seen.contains(key)) {
            seen.insert(key);
            kept << std::move(info);
        }
    }
    ProgramFormat::sortApps(kept);
    return kept;
}

std::optional<qint64> folderSize(const QString &path, const std::function<bool()> &isCancelled)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    if (!S_ISDIR(st.st_mode))
        return qint64(st.st_blocks) * 512;
    qint64 total = 0;
    quint64 count = 0;
    TreeWalk::Visitor visitor;
    visitor.entry = [&](const TreeWalk::Folder &folder, const char *name, bool isFolder) {
        if (++count % 512 == 0 && isCancelled && isCancelled())
            return TreeWalk::Next::stop;
        if (isFolder)
            return TreeWalk::Next::go;
        struct stat entry;
        if (::fstatat(folder.fd, name, &entry, AT_SYMLINK_NOFOLLOW) == 0)
            total += qint64(entry.st_blocks) * 512;
        return TreeWalk::Next::skip;
    };
    const TreeWalk::Result walked = TreeWalk::walk(native, visitor);
    if (!walked.opened || walked.stopped)
        return std::nullopt;
    return total;
}

QString sizeKey(const QString &path, const std::optional<QDateTime> &modified)
{
    const qint64 seconds = modified ? modified->toMSecsSinceEpoch() / 1000 : 0;
    return path + QLatin1Char('|') + QString::number(seconds);
}

} // namespace ProgramScan
