#pragma once

#include "../../support/ScopedLaunchArgs.h"
#include "../PermissionsWorld.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "platform/Dialogs.h"

#include <QStringList>
#include <memory>

// The permissions world with answered dialogs, and a store and health whose background work runs
// inline.
class PermissionsPageTest : public PermissionsWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the database at path with one of the modern layout; rows are SQL value tuples
    // (service, client, client_type, auth_value, indirect_object_identifier, last_modified).
    QString makeDatabase(const QString &path, const QStringList &rows);
    // The fixture used by most page tests, given to the store with "--tcc-db" (plus extra arguments).
    QString useFixtureDatabase(const QStringList &extraArgs = {});
    void makeStoreAndHealth();
    // Lets queued work (reads, publishing, deferred actions) run.
    void settle();

    // The launch this test poses as; the one before it is back when the test ends.
    ScopedLaunchArgs launch{{QStringLiteral("Tessaran")}};
    ScriptedDialogs dialogs;
    std::unique_ptr<PermissionsStore> store;
    std::unique_ptr<PermissionHealth> health;
};
