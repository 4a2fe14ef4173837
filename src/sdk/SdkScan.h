#pragma once

#include "sdk/SdkInstall.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

// The file-system reads of the install scan, behind a seam so tests can count or fail them.
class SdkFileManager
{
public:
    virtual ~SdkFileManager() = default;
    // Names in a folder (none when missing or unreadable), in no particular order.
    virtual QStringList contents(const QString &folder) const;
    // Follows links: a dangling link is not there.
    virtual bool exists(const QString &path) const;
    // A regular file's bytes up to `cap`; none for anything else (a pipe must not stall a scan).
    virtual std::optional<QByteArray> readSmallFile(const QString &path, qint64 cap) const;
    // Every link resolved; a missing tail is kept as written.
    virtual QString resolve(const QString &path) const;

    static const SdkFileManager &standard();
};

// Finds every installed version of one language on the disk. Reads only; runs nothing.
namespace SdkScan {

inline const QStringList ignoredNames{QStringLiteral("current"), QStringLiteral("Current"),
                                      QStringLiteral("latest"), QStringLiteral("system")};

struct ReleaseInfo
{
    std::optional<QString> version;
    std::optional<QString> vendor;
};

struct JavaHomeEntry
{
    QString version;
    QString vendor;
    QString path;
};

QList<SdkInstall> installs(SdkLanguage lang, const SdkRoots &roots, const QString &javaHomeListing,
                           const SdkFileManager &fileManager = SdkFileManager::standard());
QStringList list(const QString &folder, const SdkFileManager &fileManager);
QString kegHome(const QString &prefix, const QString &formula, const QString &version,
                const SdkFileManager &fileManager);
ReleaseInfo releaseInfo(const QString &text);
QList<JavaHomeEntry> javaHomeEntries(const QString &listing);
std::optional<JavaHomeEntry> javaHomeEntry(const QString &line);
std::optional<QString> uvVersion(const QString &name);
QList<SdkInstall> dedupedAndSorted(const QList<SdkInstall> &list, const SdkFileManager &fileManager);
// Lines at line breaks, empty ones dropped.
QStringList lines(const QString &text);
// Blanks, tabs and the other space separators off both ends (line breaks stay).
QString trimBlanks(const QString &text);

// The distribution's packages. The installed-file lists and the status file of dpkg are read as
// text under the root; a system without them still has its installs listed, without an owner.
// The distribution's short name from an os-release text: NAME without a trailing "GNU/Linux" or
// "Linux", else ID; none without either.
std::optional<QString> distributionName(const QString &osRelease);
// "Debian paketi": what the source of a distribution install is called on this root.
QString packageSource(const SdkRoots &roots, const SdkFileManager &fileManager = SdkFileManager::standard());
// The upstream part of a package version: no epoch, no revision, the leading numbers and dots.
QString upstreamVersion(const QString &packageVersion);
// Package name to version, from dpkg's status text.
QHash<QString, QString> packageVersions(const QString &status);
// Whose commands the install hints name: Homebrew where `brew` is on `searchPath` (a PATH value),
// else the package manager of the distribution under the root; none when neither is there.
SdkPackageManager packageManager(const SdkRoots &roots, const QString &searchPath,
                                 const SdkFileManager &fileManager = SdkFileManager::standard());
// Where Homebrew lives on Linux; scanned beside the other prefixes.
inline const QString linuxBrewPrefix = QStringLiteral("home/linuxbrew/.linuxbrew");

} // namespace SdkScan
