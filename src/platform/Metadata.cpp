#include "platform/Metadata.h"

#include "platform/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

std::mutex g_metadataLock;
Metadata::LastUsedLookup g_metadataLookup;

Metadata::LastUse accessTime(const QString &file)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(file);
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const qint64 access = qint64(st.st_atim.tv_sec) * 1000 + st.st_atim.tv_nsec / 1000000;
    const qint64 changed = qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000;
    if (access > changed)
        return {QDateTime::fromMSecsSinceEpoch(access), false};
    // Not read since it was put in place: unused, where reads are recorded at all. Under relatime
    // the first read after a change is always recorded.
    struct statvfs fs;
    if (::statvfs(name.constData(), &fs) != 0 || (fs.f_flag & (ST_NOATIME | ST_RDONLY)) != 0)
        return {};
    return {std::nullopt, true};
}

// A bundle's executable, or a program file itself.
Metadata::LastUse executableAccessTime(const QString &bundle)
{
    if (QFileInfo(bundle).isFile())
        return accessTime(bundle);
    const auto plist = PropertyList::readFile(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return {};
    const QString executable = plist->toMap().value(QStringLiteral("CFBundleExecutable")).toString();
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')))
        return {};
    return accessTime(bundle + QStringLiteral("/Contents/MacOS/") + executable);
}

} // namespace

namespace Metadata {

std::optional<QDateTime> lastUsedDate(const QString &path)
{
    return lastUse(path).date;
}

LastUse lastUse(const QString &path)
{
    LastUsedLookup lookup;
    {
        std::lock_guard<std::mutex> lock(g_metadataLock);
        lookup = g_metadataLookup;
    }
    return lookup ? LastUse{lookup(path), false} : executableAccessTime(path);
}

void setLastUsedLookup(LastUsedLookup lookup)
{
    std::lock_guard<std::mutex> lock(g_metadataLock);
    g_metadataLookup = std::move(lookup);
}

} // namespace Metadata
