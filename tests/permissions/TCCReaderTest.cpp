#include "permissions/TCCReader.h"

#include "PermissionsFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

namespace {

QByteArray tccReaderTestDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

using TCCReaderTest = PermissionsTest;

TEST_F(TCCReaderTest, ModernSchemaReadsEveryColumn)
{
    const QString path =
        makeModernDatabase(scratch() + "/modern.db",
                           {
                               "('kTCCServiceCamera', 'com.example.app', 0, 2, 'UNUSED', 1700000000)",
                               "('kTCCServiceAppleEvents', 'com.example.app', 0, 3, 'com.apple.finder', 0)",
                               "('kTCCServiceMicrophone', '/usr/local/bin/node', 1, 0, '', 1700000001)",
                               "('kTCCServiceListenEvent', 'odd.client', 7, 5, 'UNUSED', 1)",
                               "('kTCCServicePhotos', 'neg.client', 0, -1, 'UNUSED', 2)",
                               "('kTCCServiceCalendar', 'one.client', 0, 1, 'UNUSED', 3)",
                           });
    const TCCReadResult read = TCCReader::read(path, TCCSource::system);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.entries.size(), 6);

    const TCCEntry &camera = read.entries.at(0);
    EXPECT_EQ(camera.service, "kTCCServiceCamera");
    EXPECT_EQ(camera.client, "com.example.app");
    EXPECT_EQ(camera.clientType, 0);
    EXPECT_EQ(camera.auth, TCCAuth::allowed);
    EXPECT_FALSE(camera.indirectObject.has_value());
    EXPECT_EQ(camera.lastModified, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(camera.source, TCCSource::system);
    EXPECT_EQ(camera.id(), "Sistem|kTCCServiceCamera|com.example.app|");

    const TCCEntry &automation = read.entries.at(1);
    EXPECT_EQ(automation.auth, TCCAuth::limited);
    EXPECT_EQ(automation.indirectObject, std::optional<QString>("com.apple.finder"));
    // Zero is the first second of 1970, not an absent date.
    EXPECT_EQ(automation.lastModified, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(automation.id(), "Sistem|kTCCServiceAppleEvents|com.example.app|com.apple.finder");

    EXPECT_EQ(read.entries.at(2).clientType, 1);
    EXPECT_EQ(read.entries.at(2).auth, TCCAuth::denied);
    EXPECT_FALSE(read.entries.at(2).indirectObject.has_value());
    EXPECT_EQ(read.entries.at(3).clientType, 7);
    EXPECT_EQ(read.entries.at(3).auth, TCCAuth::unknown); // 5
    EXPECT_EQ(read.entries.at(4).auth, TCCAuth::unknown); // -1
    EXPECT_EQ(read.entries.at(5).auth, TCCAuth::unknown); // 1
}

TEST_F(TCCReaderTest, ReadingNeverWritesTheDatabase)
{
    const QString path =
        makeModernDatabase(scratch() + "/ro.db", {"('kTCCServiceCamera', 'a', 0, 2, 'UNUSED', 1)"});
    const QByteArray before = tccReaderTestDigest(path);
    ASSERT_TRUE(TCCReader::read(path, TCCSource::user).ok());
    EXPECT_EQ(tccReaderTestDigest(path), before);
    EXPECT_FALSE(QFile::exists(path + "-journal"));
    EXPECT_FALSE(QFile::exists(path + "-wal"));
}

TEST_F(TCCReaderTest, LegacyAllowedColumnAndMissingOptionalColumns)
{
    const QString legacy = makeDatabase(
        scratch() + "/legacy.db", {
                                      "CREATE TABLE access (service TEXT, client TEXT, allowed INTEGER)",
                                      "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.a', 1)",
                                      "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.b', 0)",
                                      "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.c', 7)",
                                      "INSERT INTO access VALUES (NULL, 'com.example.skipped', 1)",
                                      "INSERT INTO access VALUES ('kTCCServiceCamera', NULL, 1)",
                                  });
    const TCCReadResult read = TCCReader::read(legacy, TCCSource::user);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.entries.size(), 3);
    EXPECT_EQ(read.entries.at(0).auth, TCCAuth::allowed);
    EXPECT_EQ(read.entries.at(1).auth, TCCAuth::denied);
    EXPECT_EQ(read.entries.at(2).auth, TCCAuth::denied);
    for (const TCCEntry &e : read.entries) {
        EXPECT_EQ(e.clientType, 0);
        EXPECT_FALSE(e.lastModified.has_value());
        EXPECT_FALSE(e.indirectObject.has_value());
    }

    // Neither auth_value nor allowed: every row is "not asked".
    const QString bare = makeDatabase(
        scratch() + "/bare.db", {
                                    "CREATE TABLE access (client TEXT, service TEXT, last_modified INTEGER)",
                                    "INSERT INTO access VALUES ('com.example.a', 'kTCCServiceCamera', NULL)",
                                });
    const TCCReadResult bareRead = TCCReader::read(bare, TCCSource::user);
    ASSERT_TRUE(bareRead.ok());
    ASSERT_EQ(bareRead.entries.size(), 1);
    EXPECT_EQ(bareRead.entries.first().auth, TCCAuth::unknown);
    EXPECT_EQ(bareRead.entries.first().service, "kTCCServiceCamera");
    EXPECT_FALSE(bareRead.entries.first().lastModified.has_value());
}

TEST_F(TCCReaderTest, FailuresAreTellingErrors)
{
    const QString noTable = makeDatabase(scratch() + "/notable.db", {"CREATE TABLE other (x INTEGER)"});
    const QString noClient =
        makeDatabase(scratch() + "/noclient.db", {"CREATE TABLE access (service TEXT, auth_value INTEGER)"});
    const QString empty = writeFile(scratch() + "/empty.db", "");
    QDir().mkpath(scratch() + "/folder.db");

    struct Case
    {
        QString path;
        TCCReadError expected;
    };
    const Case cases[] = {
        {scratch() + "/absent.db", TCCReadError::missing()},
        {noTable, TCCReadError::badSchema("access tablosu yok")},
        {empty, TCCReadError::badSchema("access tablosu yok")},
        {noClient, TCCReadError::badSchema("service/client sütunu yok")},
        {scratch() + "/folder.db", TCCReadError::noAccess()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TCCReadResult read = TCCReader::read(c.path, TCCSource::user);
        EXPECT_TRUE(read.entries.isEmpty());
        ASSERT_TRUE(read.error.has_value());
        EXPECT_EQ(*read.error, c.expected) << read.error->message.toStdString();
    }
    EXPECT_FALSE(QFile::exists(scratch() + "/absent.db"));
}

TEST_F(TCCReaderTest, LockedDatabaseIsAReadErrorNotAnEmptyList)
{
    const QString path =
        makeModernDatabase(scratch() + "/locked.db", {"('kTCCServiceCamera', 'a', 0, 2, 'UNUSED', 1)"});
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const TCCReadResult read = TCCReader::read(path, TCCSource::user);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.error->kind, TCCReadError::Kind::readFailed);
    EXPECT_EQ(read.error->message, "database is locked");
    EXPECT_TRUE(read.entries.isEmpty());

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(TCCReader::read(path, TCCSource::user).ok());
}

TEST_F(TCCReaderTest, TruncatedOrDamagedDatabaseIsAReadErrorNotAShorterList)
{
    // Enough rows to spread the table over many pages.
    QStringList rows;
    for (int i = 0; i < 2000; ++i)
        rows << QStringLiteral("('kTCCServiceCamera', 'com.example.app%1', 0, 2, 'UNUSED', %1)").arg(i);
    const QString path = makeModernDatabase(scratch() + "/full.db", rows);
    QFile full(path);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const int pageSize = (static_cast<uchar>(bytes.at(16)) << 8) | static_cast<uchar>(bytes.at(17));
    ASSERT_GT(bytes.size(), 40 * pageSize);
    ASSERT_EQ(TCCReader::read(path, TCCSource::user).entries.size(), 2000);

    // A table leaf page (type 13) in the middle of the file, marked with an impossible type: the
    // schema still reads, and the scan stops half-way with "malformed".
    QList<int> leaves;
    for (int page = 2; page <= bytes.size() / pageSize; ++page) {
        if (bytes.at((page - 1) * pageSize) == 13)
            leaves << page;
    }
    ASSERT_GT(leaves.size(), 4);
    QByteArray damaged = bytes;
    damaged[(leaves.at(leaves.size() / 2) - 1) * pageSize] = char(0xff);

    const std::pair<const char *, QByteArray> files[] = {
        {"header only", bytes.left(100)},
        {"half the file", bytes.left(bytes.size() / 2)},
        {"a damaged page in the middle of the table", damaged},
    };
    for (const auto &[what, content] : files) {
        SCOPED_TRACE(what);
        const QString broken = writeFile(scratch() + "/broken.db", content);
        const TCCReadResult read = TCCReader::read(broken, TCCSource::user);
        ASSERT_TRUE(read.error.has_value()) << "read " << read.entries.size() << " rows";
        EXPECT_EQ(read.error->kind, TCCReadError::Kind::readFailed) << read.error->message.toStdString();
        EXPECT_FALSE(read.error->message.isEmpty());
        EXPECT_TRUE(read.entries.isEmpty());
    }
}

TEST(TCCEntry, SystemClientsAndAuthOrder)
{
    const std::tuple<QString, int, bool> cases[] = {
        {"/usr/libexec/sshd-keygen-wrapper", 1, true},
        {"/System/Library/CoreServices/Finder.app", 1, true},
        {"/bin/bash", 1, true},
        {"/sbin/x", 1, true},
        {"/usr/bin/osascript", 1, true},
        {"/usr/sbin/cupsd", 1, true},
        {"/usr/local/bin/node", 1, false},
        {"/system/lower", 1, false},
        {"com.apple.Terminal", 0, true},
        {"com.applepie.x", 0, false},
        {"Com.apple.Terminal", 0, false},
        // A path-type row named like a bundle is judged as a path.
        {"com.apple.Terminal", 1, false},
    };
    for (const auto &[client, type, system] : cases) {
        TCCEntry e;
        e.client = client;
        e.clientType = type;
        EXPECT_EQ(e.isSystemClient(), system) << client.toStdString();
    }

    std::vector<TCCAuth> auths{TCCAuth::unknown, TCCAuth::denied, TCCAuth::limited, TCCAuth::allowed};
    std::sort(auths.begin(), auths.end(), TCCAuthInfo::precedes);
    EXPECT_EQ(auths,
              (std::vector<TCCAuth>{TCCAuth::allowed, TCCAuth::limited, TCCAuth::denied, TCCAuth::unknown}));
    EXPECT_EQ(TCCAuthInfo::fromRaw(3), TCCAuth::limited);
    EXPECT_FALSE(TCCAuthInfo::fromRaw(4).has_value());
    EXPECT_EQ(TCCAuthInfo::title(TCCAuth::unknown), "Sorulmadı");
    EXPECT_EQ(TCCSourceInfo::fromString("Kullanıcı"), TCCSource::user);
    EXPECT_FALSE(TCCSourceInfo::fromString("kullanıcı").has_value());
}

// Databases made to keep a reader busy or fill its memory end in an error, promptly.
TEST_F(TCCReaderTest, HostileDatabasesEndInAnErrorPromptly)
{
    const QString endlessView = makeDatabase(
        scratch() + "/view.db",
        {"CREATE VIEW access AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
         "SELECT 'kTCCServiceCamera' AS service, 'com.example.' || n AS client, 0 AS client_type, "
         "2 AS auth_value FROM r"});
    const QString manyRows = makeDatabase(
        scratch() + "/rows.db",
        {"CREATE TABLE access (service TEXT, client TEXT, client_type INTEGER, auth_value INTEGER)",
         QStringLiteral("INSERT INTO access WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                        "LIMIT %1) SELECT 'kTCCServiceCamera', 'com.example.' || n, 0, 2 FROM r")
             .arg(TCCReader::maxRows + 1)});
    const struct
    {
        QString path;
        TCCReadError::Kind expected;
    } cases[] = {
        {endlessView, TCCReadError::Kind::badSchema},
        {manyRows, TCCReadError::Kind::readFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TCCReadResult read = TCCReader::read(c.path, TCCSource::user);
        EXPECT_TRUE(read.entries.isEmpty());
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.error->kind, c.expected) << read.error->message.toStdString();
    }
}
