#include "platform/Metadata.h"

#include "platform/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <mutex>
#include <sys/stat.h>

namespace {

std::mutex g_metadataLock;
Metadata::LastUsedLookup g_metadataLookup;

std::optional<QDateTime> accessTime(const QString &file)
{
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const qint64 access = qint64(st.st_atim.tv_sec) * 1000 + st.st_atim.tv_nsec / 1000000;
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (access <= modified)
        return std::nullopt; // never read since it was written: not used yet
    return QDateTime::fromMSecsSinceEpoch(access);
}

// A bundle's executable, or a program file itself.
std::optional<QDateTime> executableAccessTime(const QString &bundle)
{
    if (QFileInfo(bundle).isFile())
        return accessTime(bundle);
    const auto plist = PropertyList::readFile(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QString executable = plist->toMap().value(QStringLiteral("CFBundleExecutable")).toString();
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')))
        return std::nullopt;
    return accessTime(bundle + QStringLiteral("/Contents/MacOS/") + executable);
}

} // namespace

namespace Metadata {

std::optional<QDateTime> lastUsedDate(const QString &path)
{
    LastUsedLookup lookup;
    {
        std::lock_guard<std::mutex> lock(g_metadataLock);
        lookup = g_metadataLookup;
    }
    return lookup ? lookup(path) : executableAccessTime(path);
}

void setLastUsedLookup(LastUsedLookup lookup)
{
    std::lock_guard<std::mutex> lock(g_metadataLock);
    g_metadataLookup = std::move(lookup);
}

} // namespace Metadata
