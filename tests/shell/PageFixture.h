#pragma once

#include "../ui/UiFixture.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "permissions/views/PermissionsContent.h"
#include "platform/Desktop.h"
#include "platform/EventTaps.h"
#include "shell/PageSwitch.h"

#include <QApplication>
#include <memory>
#include <sqlite3.h>

// The main window's pages as a person sees them: the permissions page over a small privacy
// database of its own, so it shows its browser.
class PageFixture : public UiTest
{
protected:
    // The database for "--tcc-db".
    QString privacyDatabase()
    {
        const QString path = scratch() + QStringLiteral("/shots-tcc.db");
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT "
                     "NULL, auth_value INTEGER NOT NULL, indirect_object_identifier TEXT NOT NULL DEFAULT "
                     "'UNUSED', last_modified INTEGER);"
                     "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.zoom', 0, 2, 'UNUSED', 1700000000);"
                     "INSERT INTO access VALUES ('kTCCServiceMicrophone', 'com.example.zoom', 0, 2, 'UNUSED', 1700000000);"
                     "INSERT INTO access VALUES ('kTCCServiceAccessibility', '/usr/local/bin/node', 1, 2, 'UNUSED', NULL);"
                     "INSERT INTO access VALUES ('kTCCServiceAppleEvents', 'com.example.editor', 0, 2, 'com.apple.finder', 1700000200);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }

    // The permissions page over that database (the launch arguments must name it first), its
    // store and health answering at once.
    void registerPermissionsPage()
    {
        const auto inline_ = [](std::function<void()> fn) { fn(); };
        permissions = std::make_unique<PermissionsStore>(Desktop::shared());
        permissions->setUtilityQueue(inline_);
        permissions->setUserInitiatedQueue(inline_);
        health = std::make_unique<PermissionHealth>(Desktop::shared(), SessionEventStream::shared());
        health->setUtilityQueue(inline_);
        health->setExitHandler([](int) {});
        PageSwitch::registerPage(QStringLiteral("permissions"), [this](const ModuleDescriptor &, PageContext &context) {
            return new PermissionsContent(*permissions, *health, context.dialogs, context.pasteboard);
        });
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
        }
    }

    void TearDown() override
    {
        PageSwitch::resetPages();
        health.reset();
        permissions.reset();
        UiTest::TearDown();
    }

    std::unique_ptr<PermissionsStore> permissions;
    std::unique_ptr<PermissionHealth> health;
};
