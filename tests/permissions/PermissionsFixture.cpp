#include "PermissionsFixture.h"

#include "platform/PrivacyAccess.h"
#include "platform/SystemSettings.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

void PermissionsTest::SetUp()
{
    TempHomeTest::SetUp();
    PrivacyAccess::reset();
    SystemSettings::reset();
    desktop.setScreenCaptureAllowed(false);
    Desktop::setShared(&desktop);
    SessionEventStream::setShared(&taps);
    Dispatch::setMain(&clock);
}

void PermissionsTest::TearDown()
{
    Dispatch::setMain(nullptr);
    Desktop::setShared(nullptr);
    SessionEventStream::setShared(nullptr);
    PrivacyAccess::reset();
    TempHomeTest::TearDown();
}

QString PermissionsTest::makeDatabase(const QString &path, const QStringList &statements)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // One transaction: fixtures with thousands of rows stay quick.
    for (const QString &sql :
         QStringList{QStringLiteral("BEGIN")} + statements + QStringList{QStringLiteral("COMMIT")}) {
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << qPrintable(sql) << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return path;
}

QString PermissionsTest::makeModernDatabase(const QString &path, const QStringList &rows)
{
    QStringList statements{QStringLiteral(
        "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT NULL, "
        "auth_value INTEGER NOT NULL, auth_reason INTEGER NOT NULL DEFAULT 0, auth_version INTEGER NOT NULL "
        "DEFAULT 1, "
        "csreq BLOB, policy_id INTEGER, indirect_object_identifier_type INTEGER, "
        "indirect_object_identifier TEXT NOT NULL DEFAULT 'UNUSED', indirect_object_code_identity BLOB, "
        "flags INTEGER, last_modified INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)), "
        "PRIMARY KEY (service, client, client_type, indirect_object_identifier))")};
    for (const QString &row : rows) {
        statements << QStringLiteral("INSERT INTO access (service, client, client_type, auth_value, "
                                     "indirect_object_identifier, last_modified) VALUES ") +
                          row;
    }
    return makeDatabase(path, statements);
}

QString PermissionsTest::userDBPath() const
{
    return home() + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
}

QString PermissionsTest::systemDBPath() const
{
    return root() + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
}

TCCEntry makeEntry(const QString &service, const QString &client, TCCAuth auth, int clientType,
                   std::optional<QString> indirect, TCCSource source)
{
    TCCEntry e;
    e.service = service;
    e.client = client;
    e.clientType = clientType;
    e.auth = auth;
    e.indirectObject = std::move(indirect);
    e.source = source;
    return e;
}
