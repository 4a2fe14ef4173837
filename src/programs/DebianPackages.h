#pragma once

#include "programs/ProgramsRoots.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// Debian's package tools as the programs page reads them: dpkg's database under a root (installed
// packages, who owns a path, their configuration files) and apt's word on where a package's
// version comes from and who signed it. Synchronous and bounded; what cannot be read counts as
// nothing.
namespace DebianPackages {

// One installed package of dpkg's "status".
struct DpkgPackage
{
    QString name;
    QString arch;
    QString version;
    QString priority;
    bool essential = false;

    // Part of the base system: priority required or important, or Essential.
    bool isSystem() const;
};

// dpkg's database under a root.
class DpkgDatabase
{
public:
    explicit DpkgDatabase(const QString &dpkgDir);

    // Installed packages of "status" (not configured or half-removed ones count as installed
    // while their files are there); by "name" and by "name:arch".
    static QList<DpkgPackage> parseStatus(const QByteArray &status);
    const DpkgPackage *package(const QString &listName) const;
    bool isEmpty() const { return m_packages.isEmpty(); }

    // The list name ("pkg" or "pkg:arch") owning each of `paths` (as dpkg records them), from one
    // pass over info/*.list that ends once every path has an owner. The lists of `except` (a
    // package name) are passed over: who else owns them.
    QHash<QString, QString> owners(const QSet<QString> &paths, const QString &except = {}) const;
    // The paths one ".list" file names, as written.
    static std::optional<QStringList> listedPaths(const QString &listFile);
    // The ".list" files of a package: "pkg.list" and every "pkg:arch.list".
    static QStringList listFiles(const QString &dpkgDir, const QString &package);

    // Every package's configuration files ("Conffiles"), with whether only they are left of it
    // (state "config-files": removed, not purged; `dpkg -l` shows "rc").
    struct Config
    {
        QString name;
        bool removed = false;
        QStringList conffiles; // absolute, as dpkg records them
        bool operator==(const Config &) const = default;
    };
    static QList<Config> parseConfigs(const QByteArray &status);
    static QList<Config> configs(const QString &dpkgDir);

private:
    QString m_dir;
    QHash<QString, DpkgPackage> m_packages;
};

// Where apt says a package's installed version comes from ("apt-cache policy" output).
struct AptSource
{
    QString uri;   // "http://deb.debian.org/debian"
    QString suite; // "bookworm/main"
    bool operator==(const AptSource &) const = default;
};
struct AptPolicy
{
    bool known = false;                 // apt knows the package at all
    std::optional<AptSource> installed; // an archive that carries the installed version
    std::optional<AptSource> other;     // else an archive that carries another version
};
AptPolicy parsePolicy(const QByteArray &output);
// The signature text of a package from its policy: its archive's origin (the Release file's
// "Origin", else the host) and whether apt holds the archive's signed Release.
QString describePolicy(const AptPolicy &policy, const QString &aptListsDir);
// The policy output of several packages ("apt-cache policy a b …") cut into each package's part,
// by the name heading it ("name:" or "name:arch:").
QHash<QString, QByteArray> splitPolicies(const QByteArray &output);
// The signature texts of many packages from one apt-cache run (a few for a very long list), by
// package name; a package apt did not answer for reads as local, a failed run as "dpkg paketi".
// Blocking and time-limited; call it off the main thread.
QHash<QString, QString> packageSignatures(const QStringList &packages, const ProgramsRoots &roots,
                                          double timeout = 60.0);

} // namespace DebianPackages
