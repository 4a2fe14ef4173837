#pragma once

#include "../../support/TempHome.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"

#include <QStringList>
#include <memory>

// A temporary home and root, the manual clock, a desktop and event stream of its own, answered
// dialogs, and a store and health whose background work runs inline.
class PermissionsPageTest : public TempHomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A database with the modern layout; rows are SQL value tuples
    // (service, client, client_type, auth_value, indirect_object_identifier, last_modified).
    QString makeDatabase(const QString &path, const QStringList &rows);
    // The fixture used by most page tests, given to the store with "--tcc-db" (plus extra arguments).
    QString useFixtureDatabase(const QStringList &extraArgs = {});
    void makeStoreAndHealth();
    // Lets queued work (reads, publishing, deferred actions) run.
    void settle();
    static QString shotPath(const QString &name);

    Dispatch::ManualScheduler clock;
    SimDesktop desktop;
    SimEventTaps taps;
    ScriptedDialogs dialogs;
    std::unique_ptr<PermissionsStore> store;
    std::unique_ptr<PermissionHealth> health;
};
