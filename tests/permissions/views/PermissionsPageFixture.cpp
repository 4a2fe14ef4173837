#include "PermissionsPageFixture.h"

#include "platform/Pasteboard.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>

void PermissionsPageTest::SetUp()
{
    PermissionsWorldTest::SetUp();
}

void PermissionsPageTest::TearDown()
{
    health.reset();
    store.reset();
    PermissionsWorldTest::TearDown();
}

QString PermissionsPageTest::makeDatabase(const QString &path, const QStringList &rows)
{
    QFile::remove(path);
    QStringList statements{QStringLiteral(
        "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT NULL, "
        "auth_value INTEGER NOT NULL, indirect_object_identifier TEXT NOT NULL DEFAULT 'UNUSED', "
        "last_modified INTEGER)")};
    for (const QString &row : rows)
        statements << QStringLiteral("INSERT INTO access VALUES ") + row;
    return PermissionsWorldTest::makeDatabase(path, statements);
}

QString PermissionsPageTest::useFixtureDatabase(const QStringList &extraArgs)
{
    const QString own = AppIdentity::bundleID();
    const QString path = makeDatabase(
        scratch() + QStringLiteral("/fixture.db"),
        {
            QStringLiteral("('kTCCServiceCamera', 'com.example.zoom', 0, 2, 'UNUSED', 1700000000)"),
            QStringLiteral("('kTCCServiceMicrophone', 'com.example.zoom', 0, 2, 'UNUSED', 1700000000)"),
            QStringLiteral("('kTCCServiceScreenCapture', 'com.example.zoom', 0, 0, 'UNUSED', NULL)"),
            QStringLiteral("('kTCCServiceAccessibility', '%1', 0, 2, 'UNUSED', 1700000100)").arg(own),
            QStringLiteral(
                "('kTCCServiceAppleEvents', 'com.example.editor', 0, 2, 'com.apple.finder', 1700000200)"),
            QStringLiteral("('kTCCServiceCamera', 'com.apple.FaceTime', 0, 2, 'UNUSED', 1700000000)"),
            QStringLiteral("('kTCCServiceAccessibility', '/usr/local/bin/node', 1, 3, 'UNUSED', NULL)"),
            QStringLiteral(
                "('kTCCServiceListenEvent', '/usr/libexec/sshd-keygen-wrapper', 1, 2, 'UNUSED', NULL)"),
            QStringLiteral("('kTCCServiceReminders', 'com.example.zoom', 0, 1, 'UNUSED', NULL)"),
        });
    launch.set(QStringList{QStringLiteral("Tessaran"), QStringLiteral("--tcc-db"), path} + extraArgs);
    return path;
}

void PermissionsPageTest::makeStoreAndHealth()
{
    const auto inline_ = [](std::function<void()> fn) { fn(); };
    store = std::make_unique<PermissionsStore>(desktop);
    store->setUtilityQueue(inline_);
    store->setUserInitiatedQueue(inline_);
    health = std::make_unique<PermissionHealth>(desktop, taps);
    health->setUtilityQueue(inline_);
    health->setExitHandler([](int) {});
}

void PermissionsPageTest::settle()
{
    for (int i = 0; i < 4; ++i) {
        clock.runPending();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
