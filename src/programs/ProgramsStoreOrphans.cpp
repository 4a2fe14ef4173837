#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/InstalledApps.h"
#include "platform/PropertyList.h"
#include "programs/LeftoverScan.h"
#include "programs/OrphanScan.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <mutex>

// Orphans: leftovers no installed program owns, and their removal.

namespace {

// The folder the test roots stand for ("/" of the machine otherwise).
QString programsSystemRoot(const ProgramsRoots &roots)
{
    if (roots.isTestRoot())
        return QFileInfo(roots.home).path();
    return FileSystem::systemPath(QStringLiteral("/"));
}

} // namespace

std::optional<QString> ProgramsStore::launchProgram(const QString &plist)
{
    const auto bytes = ProgramScan::readSmallFile(plist);
    if (!bytes)
        return std::nullopt;
    const auto parsed = PropertyList::parse(*bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = parsed->toMap();
    const QVariant program = map.value(QStringLiteral("Program"));
    if (program.typeId() == QMetaType::QString)
        return program.toString();
    const QVariant arguments = map.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() == QMetaType::QVariantList) {
        const QVariantList list = arguments.toList();
        const bool allText = std::all_of(list.cbegin(), list.cend(),
                                         [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
        if (!list.isEmpty() && allText)
            return list.first().toString();
    }
    return std::nullopt;
}

void ProgramsStore::scanOrphans()
{
    if (m_orphanScanning)
        return;
    m_orphanScanning = true;
    publish();
    const bool testMode = isTestMode();
    const bool fullDiskAccess = m_fullDiskAccess;
    const QSet<QString> installedNow = installedBundleIDs();
    const ProgramsRoots roots = m_roots;
    const std::function<bool(const QString &)> owned = ownedNames(m_apps, m_roots);
    const InstalledApps *applications = &m_applications;
    QPointer<ProgramsStore> self(this);
    runBeside([self, testMode, fullDiskAccess, installedNow, roots, owned, applications] {
        QSet<QString> installed = installedNow;
        if (installed.isEmpty()) {
            for (const ProgramInfo &app : ProgramScan::scan(roots)) {
                if (app.bundleID)
                    installed.insert(*app.bundleID);
            }
        }
        OrphanScan::Functions functions;
        // A test copy's identifier says nothing about what the machine has installed.
        functions.isRegistered = [testMode, applications](const QString &id) {
            return !testMode && applications->urlForApplication(id).has_value();
        };
        functions.launchProgram = &ProgramsStore::launchProgram;
        functions.exists = &ProgramScan::exists;
        functions.list = &ProgramsStore::listFolder;
        functions.owned = owned;
        const QList<OrphanGroup> groups = OrphanScan::scan(roots, installed, functions);
        QHash<QString, qint64> sizes;
        for (const OrphanGroup &group : groups) {
            qint64 total = 0;
            bool incomplete = false;
            for (const LeftoverItem &item : group.items) {
                if (!fullDiskAccess && isContainerPath(item.path)) {
                    incomplete = true;
                    continue;
                }
                total += ProgramScan::folderSize(item.path).value_or(0);
            }
            if (!incomplete || total > 0)
                sizes.insert(group.id, total);
        }
        Dispatch::mainAsync([self, groups, sizes] {
            if (!self)
                return;
            self->m_orphans = groups;
            self->publish();
            self->m_orphanSizes = sizes;
            self->publish();
            self->m_orphanScanning = false;
            self->publish();
            self->m_orphansScanned = true;
            self->publish();
        });
    });
}

std::function<bool(const QString &)> ProgramsStore::ownedNames(const QList<ProgramInfo> &apps,
                                                               const ProgramsRoots &roots)
{
    QSet<QString> names;
    for (const ProgramInfo &app : apps) {
        names.unite(LeftoverScan::ownerKeys(app));
        for (const QString &name : app.allNames()) {
            const QString lower = name.toLower();
            names << lower << QString(lower).remove(QLatin1Char(' '))
                  << QString(lower).replace(QLatin1Char(' '), QLatin1Char('-'));
        }
    }
    const QString root = programsSystemRoot(roots);
    auto under = [root](const QString &relative) {
        return QDir::cleanPath(root + QLatin1Char('/') + relative);
    };
    // The package list is read once, on the scan's queue, when first asked.
    struct Packages
    {
        std::once_flag once;
        QSet<QString> names;
    };
    auto packages = std::make_shared<Packages>();
    return [names, roots, under, packages](const QString &name) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return false;
        const QString lower = name.toLower();
        if (names.contains(lower))
            return true;
        std::call_once(packages->once, [&] {
            // "name.list" or "name:arch.list" for every installed package.
            for (const QString &entry :
                 ProgramScan::list(under(QStringLiteral("var/lib/dpkg/info"))).value_or(QStringList())) {
                if (entry.endsWith(QLatin1String(".list")))
                    packages->names.insert(entry.chopped(5).section(QLatin1Char(':'), 0, 0).toLower());
            }
        });
        if (packages->names.contains(lower))
            return true;
        if (ProgramScan::exists(roots.flatpakSystemDir + QStringLiteral("/app/") + name) ||
            ProgramScan::exists(roots.flatpakUserDir + QStringLiteral("/app/") + name))
            return true;
        if (roots.isTestRoot()) {
            for (const char *folder : {"usr/bin", "usr/local/bin", "bin", "usr/games"}) {
                if (ProgramScan::exists(under(QString::fromLatin1(folder)) + QLatin1Char('/') + name))
                    return true;
            }
            return ProgramScan::exists(roots.home + QStringLiteral("/.local/bin/") + name);
        }
        return !findExecutable(name).isEmpty();
    };
}

void ProgramsStore::removeOrphans(const QSet<QString> &ids, Completion completion)
{
    m_lastRemoval.clear();
    QStringList paths;
    for (const OrphanGroup &group : std::as_const(m_orphans)) {
        if (!ids.contains(group.id))
            continue;
        for (const LeftoverItem &item : group.items)
            paths << item.path;
    }
    QPointer<ProgramsStore> self(this);
    trash(paths, [self, completion](int moved, const QStringList &failed) {
        if (!self)
            return;
        QList<OrphanGroup> kept;
        for (const OrphanGroup &group : std::as_const(self->m_orphans)) {
            const bool anyLeft =
                std::any_of(group.items.cbegin(), group.items.cend(),
                            [](const LeftoverItem &item) { return ProgramScan::exists(item.path); });
            if (anyLeft)
                kept << group;
        }
        self->m_orphans = kept;
        self->publish();
        if (failed.isEmpty())
            self->setMessage(QString::number(moved) + QStringLiteral(" artık Çöp Sepeti'ne taşındı."));
        else
            self->setMessage(QString::number(moved) + QStringLiteral(" taşındı; taşınamayan: ") +
                             failed.join(QStringLiteral(", ")));
        if (completion)
            completion(moved, failed);
    });
}
