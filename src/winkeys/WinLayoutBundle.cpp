#include "winkeys/WinLayoutBundle.h"

#include "platform/CopyItem.h"
#include "platform/PropertyList.h"
#include "platform/SettingsFile.h"
#include "shared/AppIdentity.h"
#include "winkeys/WinLayoutGenerator.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

FileSystem::Error bundleError(int code)
{
    return FileSystem::Error{code, FileSystem::errorText(code)};
}

std::optional<FileSystem::Error> writePlist(const QString &path, const QVariant &value)
{
    const auto xml = PropertyList::toXml(value);
    if (!xml)
        return bundleError(EINVAL);
    return FileSystem::createExclusive(path, *xml);
}

// Swaps two existing paths in one step; a folder cannot be renamed over a non-empty one here.
std::optional<FileSystem::Error> exchangePaths(const QString &a, const QString &b)
{
    const QByteArray from = QFile::encodeName(a);
    const QByteArray to = QFile::encodeName(b);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return std::nullopt;
    return bundleError(errno);
}

} // namespace

namespace WinLayoutBundle {

const QString &bundleID()
{
    static const QString id = AppIdentity::keyboardLayoutBundleID;
    return id;
}

const QString &legacyBundleID()
{
    static const QString id = AppIdentity::legacyKeyboardLayoutBundleID;
    return id;
}

QString url(const QString &parent)
{
    return parent + QLatin1Char('/') + bundleName;
}

bool exists(const QString &parent)
{
    return FileSystem::exists(url(parent) + QStringLiteral("/Contents/Info.plist"));
}

QList<WinLayoutID> installedLayouts(const QString &parent)
{
    QList<WinLayoutID> layouts;
    for (WinLayoutID id : WinLayouts::allCases)
        if (FileSystem::exists(url(parent) + QStringLiteral("/Contents/Resources/") +
                               WinLayouts::fileName(id) + QStringLiteral(".keylayout")))
            layouts.append(id);
    return layouts;
}

std::optional<QString> installedBundleID(const QString &parent)
{
    const auto plist = PropertyList::readFile(url(parent) + QStringLiteral("/Contents/Info.plist"));
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant id = plist->toMap().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() != QMetaType::QString)
        return std::nullopt;
    return id.toString();
}

QVariantMap infoPlist(const QList<WinLayoutID> &layouts, const QString &version)
{
    QVariantMap info{
        {QStringLiteral("CFBundleIdentifier"), bundleID()},
        {QStringLiteral("CFBundleName"), QStringLiteral("Tessaran Windows Klavyeleri")},
        {QStringLiteral("CFBundleShortVersionString"), version},
        {QStringLiteral("CFBundleVersion"), version},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("BNDL")},
        {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("tr")},
        {QStringLiteral("CFBundleInfoDictionaryVersion"), QStringLiteral("6.0")},
    };
    for (WinLayoutID id : layouts)
        info.insert(QStringLiteral("KLInfo_") + WinLayouts::fileName(id),
                    QVariantMap{{QStringLiteral("TISInputSourceID"), WinLayouts::inputSourceID(id)},
                                {QStringLiteral("TISIntendedLanguage"), WinLayouts::language(id)}});
    return info;
}

std::optional<FileSystem::Error> write(const QString &parent, const QList<WinLayoutID> &layouts,
                                       const WinLayoutBuildOptions &options,
                                       const std::optional<QByteArray> &icns, const QString &version)
{
    if (auto failure = FileSystem::makePath(parent))
        return failure;
    const QString temporary = parent + QLatin1Char('/') + temporaryName;
    FileSystem::removeTree(temporary); // a leftover of an interrupted write; links are not followed
    // Made anew and exclusively: a name that reappears in between is someone else's.
    if (::mkdir(QFile::encodeName(temporary).constData(), 0755) != 0)
        return bundleError(errno);
    const QString resources = temporary + QStringLiteral("/Contents/Resources");
    if (auto failure = FileSystem::makePath(resources))
        return failure;
    if (auto failure =
            writePlist(temporary + QStringLiteral("/Contents/Info.plist"), infoPlist(layouts, version)))
        return failure;

    for (WinLayoutID id : layouts) {
        const QString base = resources + QLatin1Char('/') + WinLayouts::fileName(id);
        const QString xml = WinLayoutGenerator::keylayoutXML(WinLayoutGenerator::model(id, options));
        if (auto failure = FileSystem::createExclusive(base + QStringLiteral(".keylayout"), xml.toUtf8()))
            return failure;
        if (icns)
            if (auto failure = FileSystem::createExclusive(base + QStringLiteral(".icns"), *icns))
                return failure;
    }

    for (const auto &[lang, english] : {std::pair{"tr", false}, std::pair{"en", true}}) {
        const QString folder =
            resources + QLatin1Char('/') + QString::fromLatin1(lang) + QStringLiteral(".lproj");
        if (auto failure = FileSystem::makePath(folder))
            return failure;
        QVariantMap names;
        for (WinLayoutID id : layouts)
            names.insert(WinLayouts::fileName(id),
                         english ? WinLayouts::englishName(id) : WinLayouts::displayName(id));
        if (auto failure = writePlist(folder + QStringLiteral("/InfoPlist.strings"), names))
            return failure;
    }

    const QString destination = url(parent);
    if (FileSystem::exists(destination)) {
        if (auto failure = exchangePaths(temporary, destination))
            return failure;
        FileSystem::removeTree(temporary); // now the former bundle
        return std::nullopt;
    }
    return FileSystem::renameNoReplace(temporary, destination);
}

bool isUpToDate(const QString &parent, const QList<WinLayoutID> &layouts,
                const WinLayoutBuildOptions &options)
{
    if (installedBundleID(parent) != bundleID())
        return false;
    for (WinLayoutID id : layouts) {
        // Our own file, but a FIFO, a link or a huge file may stand in its place: never block on it.
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(url(parent) + QStringLiteral("/Contents/Resources/") +
                                          WinLayouts::fileName(id) + QStringLiteral(".keylayout"),
                                      SettingsFile::Kind::layout, SettingsFile::Links::refuse);
        if (read.state != SettingsFile::State::read)
            return false;
        const QString installed = QString::fromUtf8(read.bytes);
        if (installed != WinLayoutGenerator::keylayoutXML(WinLayoutGenerator::model(id, options)))
            return false;
    }
    return true;
}

std::optional<FileSystem::Error>
remove(const QString &parent, const std::function<std::optional<FileSystem::Error>(const QString &)> &remover)
{
    const QString path = url(parent);
    if (!FileSystem::exists(path))
        return std::nullopt;
    return remover(path);
}

} // namespace WinLayoutBundle
