#include "PermissionsFixture.h"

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
