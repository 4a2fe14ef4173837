#pragma once

#include "platform/InstalledApps.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <atomic>

// Lays out program roots for tests: bundles, receipts, Library entries and launch agents.
namespace ProgramsFixture {

// Creates folders as needed; returns the path.
QString file(const QString &path, const QByteArray &bytes = QByteArray("x"));
QString folder(const QString &path);
QString plist(const QString &path, const QVariantMap &values);

// folder/fileName with Contents/Info.plist holding `info` (no plist when `info` is empty and
// `writePlist` is false).
QString bundle(const QString &folder, const QString &fileName, const QVariantMap &info,
               bool writePlist = true);
// A bundle with an identifier, a short version and an executable.
QString app(const QString &folder, const QString &name, const QString &bundleID,
            const QString &version = QStringLiteral("1.0"));

// du's total (-s -l -B1) minus the blocks of the folders: what folderSize should give.
qint64 duNonFolders(const QString &path);

// A launch agent property list naming `program`.
QString launchAgent(const QString &path, const QString &program);

// The test roots the self-test expects under `root`:
// - R/Applications/Deneme.app (com.ornek.deneme) with user leftovers (certain: a preference, a
//   cache folder, an "Application Support/Deneme" folder),
//   system leftovers (a cache and a daemon plist), and R/System/Applications/Sistem.app;
// - orphans in the home Library: com.eski.uygulama (support folder and preference: certain),
//   com.iz.arac.plist (a trace: not certain), an agent whose program is gone (certain), and an
//   agent whose program exists (not an orphan).
struct SelfTestLayout
{
    QString app;
    QStringList certainUserLeftovers;
    QStringList systemLeftovers;
    QStringList certainOrphanItems;
    QStringList uncertainOrphanItems;
};
SelfTestLayout selfTestRoot(const QString &root);

// The same scenario on a Linux root: R/home/.local/share/applications/com.ornek.deneme.desktop
// starting R/home/Uygulamalar/deneme/deneme, its XDG leftovers (certain), a packaged application
// in R/usr/share/applications owned by "ornek-paketli" in R/var/lib/dpkg, and an orphan
// com.eski.uygulama in ~/.config and ~/.local/share.
struct LinuxSelfTestLayout
{
    QString entry;
    QString program;
    QStringList leftovers;
    QStringList orphans;
    QStringList packageFiles;
};
LinuxSelfTestLayout linuxSelfTestRoot(const QString &root);

// The installed applications a store is given: these identifiers, and how often it asked.
struct KnownApplications final : InstalledApps
{
    explicit KnownApplications(QSet<QString> ids = {}) : ids(std::move(ids)) {}
    std::optional<QString> urlForApplication(const QString &bundleID) const override
    {
        ++asked;
        if (!ids.contains(bundleID))
            return std::nullopt;
        return QStringLiteral("/Applications/") + bundleID + QStringLiteral(".app");
    }
    QSet<QString> ids;
    mutable std::atomic<int> asked{0};
};
// None installed: what a machine without application bundles answers.
inline const InstalledApps &noApplications()
{
    static const KnownApplications none;
    return none;
}

} // namespace ProgramsFixture
