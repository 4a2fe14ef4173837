#include "platform/Dispatch.h"
#include "programs/LeftoverScan.h"
#include "programs/ProgramRemoval.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsStore.h"

#include <QPointer>

// The uninstall plan: the leftovers, what apt would take along, and their sizes.

bool ProgramsStore::isContainerPath(const QString &path)
{
    return path.contains(QLatin1String("/Library/Containers/")) ||
           path.contains(QLatin1String("/Library/Group Containers/"));
}

QSet<QString> ProgramsStore::installedBundleIDs() const
{
    QSet<QString> ids;
    for (const ProgramInfo &app : m_apps) {
        if (app.bundleID)
            ids.insert(*app.bundleID);
    }
    return ids;
}

std::optional<QStringList> ProgramsStore::listFolder(const QString &folder)
{
    return ProgramScan::list(folder);
}

void ProgramsStore::preparePlan(const ProgramInfo &app)
{
    if (app.isProtected || m_preparing)
        return;
    m_preparing = app.path;
    publish();
    const ProgramsRoots roots = m_roots;
    const QSet<QString> installed = installedBundleIDs();
    const std::optional<QString> teamID = m_teamIDs.contains(app.path)
                                              ? std::optional<QString>(m_teamIDs.value(app.path))
                                              : signingInfo(app.path).teamID;
    const bool fullDiskAccess = m_fullDiskAccess;
    // Names other applications own keep their entries; applications of the same package go with it.
    QSet<QString> otherKeys;
    for (const ProgramInfo &other : std::as_const(m_apps)) {
        if (other.path == app.path || (app.package && other.package == app.package))
            continue;
        otherKeys.unite(LeftoverScan::ownerKeys(other));
    }
    otherKeys.subtract(LeftoverScan::ownerKeys(app));
    QPointer<ProgramsStore> self(this);
    runBeside([self, app, roots, installed, teamID, fullDiskAccess, otherKeys] {
        UninstallPlan plan;
        plan.app = app;
        plan.leftovers =
            LeftoverScan::scan(app, teamID, roots, installed, &ProgramsStore::listFolder, otherKeys);
        plan.command = ProgramRemoval::commandLine(app);
        if (ProgramRemoval::kind(app) == ProgramRemoval::Kind::trash) {
            plan.trashItems = ProgramRemoval::trashItems(app, roots.home);
        } else if (ProgramRemoval::kind(app) == ProgramRemoval::Kind::package &&
                   !ProgramRemoval::refusal(app)) {
            const ProgramRemoval::Simulation simulation = ProgramRemoval::simulate(*app.package);
            plan.dependents = simulation.dependents;
            plan.simulationError = simulation.error;
        }
        for (const QString &item : std::as_const(plan.trashItems)) {
            if (item == app.path)
                continue;
            if (const auto size = ProgramScan::folderSize(item))
                plan.sizes.insert(item, *size);
        }
        for (const LeftoverItem &item : plan.leftovers) {
            if (!fullDiskAccess && isContainerPath(item.path))
                continue;
            if (const auto size = ProgramScan::folderSize(item.path))
                plan.sizes.insert(item.path, *size);
        }
        if (const auto size = ProgramScan::folderSize(app.path))
            plan.sizes.insert(app.path, *size);
        Dispatch::mainAsync([self, plan] {
            if (!self)
                return;
            self->m_preparing = std::nullopt;
            self->m_plan = plan;
            self->publish();
        });
    });
}
