#include "permissions/TCCReader.h"

#include "platform/LibraryFunctions.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// libsqlite3, loaded at the first read rather than linked: the executable runs this reader for
// one print, and every other run of it would pay for loading the library.
struct SqliteApi
{
    bool loaded = false;
    decltype(&sqlite3_open_v2) open_v2 = nullptr;
    decltype(&sqlite3_close) close = nullptr;
    decltype(&sqlite3_column_bytes) column_bytes = nullptr;
    decltype(&sqlite3_column_int64) column_int64 = nullptr;
    decltype(&sqlite3_column_int) column_int = nullptr;
    decltype(&sqlite3_column_text) column_text = nullptr;
    decltype(&sqlite3_column_type) column_type = nullptr;
    decltype(&sqlite3_db_config) db_config = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_limit) limit = nullptr;
    decltype(&sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&sqlite3_progress_handler) progress_handler = nullptr;
    decltype(&sqlite3_step) step = nullptr;
};

SqliteApi loadSqlite()
{
    SqliteApi api;
    LibraryFunctions library("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    library.take(api.open_v2, "sqlite3_open_v2");
    library.take(api.close, "sqlite3_close");
    library.take(api.column_bytes, "sqlite3_column_bytes");
    library.take(api.column_int64, "sqlite3_column_int64");
    library.take(api.column_int, "sqlite3_column_int");
    library.take(api.column_text, "sqlite3_column_text");
    library.take(api.column_type, "sqlite3_column_type");
    library.take(api.db_config, "sqlite3_db_config");
    library.take(api.errmsg, "sqlite3_errmsg");
    library.take(api.finalize, "sqlite3_finalize");
    library.take(api.limit, "sqlite3_limit");
    library.take(api.prepare_v2, "sqlite3_prepare_v2");
    library.take(api.progress_handler, "sqlite3_progress_handler");
    library.take(api.step, "sqlite3_step");
    api.loaded = library.complete();
    return api;
}

const SqliteApi &sqlite()
{
    static const SqliteApi api = loadSqlite();
    return api;
}


QString tccReaderErrorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite().errmsg(db));
}

// Errors that mean the file could not be read through, as opposed to a table of the wrong shape.
bool tccReaderIsReadFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
        return true;
    default:
        return false;
    }
}

QString tccReaderColumnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite().column_text(statement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite().column_bytes(statement, column));
}

// Closes the connection on every way out.
struct TCCReaderConnection
{
    sqlite3 *db = nullptr;
    ~TCCReaderConnection()
    {
        if (db)
            sqlite().close(db);
    }
};

struct TCCReaderStatement
{
    sqlite3_stmt *statement = nullptr;
    ~TCCReaderStatement()
    {
        if (statement)
            sqlite().finalize(statement);
    }
    void finalize()
    {
        if (statement)
            sqlite().finalize(statement);
        statement = nullptr;
    }
};

std::optional<TCCReadError> tccReaderColumns(sqlite3 *db, QStringList &columns)
{
    int failure = SQLITE_OK;
    {
        TCCReaderStatement pragma;
        const int prepared =
            sqlite().prepare_v2(db, "PRAGMA table_info(access)", -1, &pragma.statement, nullptr);
        if (prepared != SQLITE_OK) {
            failure = prepared;
        } else {
            int rc;
            while ((rc = sqlite().step(pragma.statement)) == SQLITE_ROW) {
                if (sqlite().column_type(pragma.statement, 1) != SQLITE_NULL)
                    columns << tccReaderColumnText(pragma.statement, 1);
            }
            if (rc != SQLITE_DONE)
                failure = rc;
        }
        if (failure == SQLITE_OK && !columns.isEmpty())
            return std::nullopt;
        // The message must be taken before finalizing, which may reset it.
        const QString message = tccReaderErrorText(db);
        if (message.contains(QLatin1String("authorization denied")) ||
            message.contains(QLatin1String("unable to open")) ||
            message.contains(QLatin1String("not authorized")))
            return TCCReadError::noAccess();
        if (failure != SQLITE_OK && tccReaderIsReadFailure(failure))
            return TCCReadError::readFailed(message);
    }
    return TCCReadError::badSchema(QStringLiteral("access tablosu yok"));
}

// "access" must be a table: a view (or a trigger-backed anything) may compute rows without end.
std::optional<TCCReadError> tccReaderAccessIsTable(sqlite3 *db)
{
    TCCReaderStatement query;
    if (sqlite().prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'access'", -1, &query.statement,
                           nullptr) != SQLITE_OK)
        return std::nullopt; // the column read that follows reports why
    const int rc = sqlite().step(query.statement);
    if (rc == SQLITE_ROW && tccReaderColumnText(query.statement, 0) != QLatin1String("table"))
        return TCCReadError::badSchema(QStringLiteral("access bir tablo değil"));
    return std::nullopt;
}

QString tccReaderSelect(const QStringList &columns)
{
    const auto has = [&columns](const char *name) { return columns.contains(QLatin1String(name)); };
    QStringList parts;
    parts << (has("client_type") ? QStringLiteral("client_type") : QStringLiteral("0"));
    if (has("auth_value"))
        parts << QStringLiteral("auth_value");
    else if (has("allowed"))
        parts << QStringLiteral("CASE WHEN allowed = 1 THEN 2 ELSE 0 END");
    else
        parts << QStringLiteral("1");
    parts << (has("last_modified") ? QStringLiteral("last_modified") : QStringLiteral("NULL"));
    parts << (has("indirect_object_identifier") ? QStringLiteral("indirect_object_identifier")
                                                : QStringLiteral("NULL"));
    return QStringLiteral("SELECT service, client, ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM access");
}

} // namespace

namespace TCCReader {

TCCReadResult read(const QString &path, TCCSource source)
{
    TCCReadResult result;
    if (!QFileInfo::exists(path)) {
        result.error = TCCReadError::missing();
        return result;
    }
    if (!sqlite().loaded) {
        result.error = TCCReadError::readFailed(QStringLiteral("SQLite kitaplığı yüklenemedi"));
        return result;
    }
    // Absolute, so that a path given on the command line is never taken for a "file:" URI.
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();

    TCCReaderConnection connection;
    const int opened = sqlite().open_v2(file.constData(), &connection.db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK || !connection.db) {
        const bool gone = opened == SQLITE_CANTOPEN && !QFileInfo::exists(path);
        result.error = gone ? TCCReadError::missing() : TCCReadError::noAccess();
        return result;
    }

    // The file is anyone's: no schema object of its own may do more than hand rows over, and
    // the read has a deadline and a row cap, so a tiny file cannot keep the reader busy forever.
    sqlite().db_config(connection.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
    sqlite().db_config(connection.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
#endif
    sqlite().limit(connection.db, SQLITE_LIMIT_LENGTH, 1 << 20);
    QElapsedTimer clock;
    clock.start();
    sqlite().progress_handler(
        connection.db, 1000,
        [](void *timer) {
            return static_cast<QElapsedTimer *>(timer)->elapsed() > qint64(TCCReader::deadlineSeconds * 1000)
                       ? 1
                       : 0;
        },
        &clock);

    if (auto error = tccReaderAccessIsTable(connection.db)) {
        result.error = std::move(error);
        return result;
    }
    QStringList columns;
    if (auto error = tccReaderColumns(connection.db, columns)) {
        result.error = std::move(error);
        return result;
    }
    if (!columns.contains(QLatin1String("service")) || !columns.contains(QLatin1String("client"))) {
        result.error = TCCReadError::badSchema(QStringLiteral("service/client sütunu yok"));
        return result;
    }

    TCCReaderStatement select;
    const QByteArray sql = tccReaderSelect(columns).toUtf8();
    const int prepared = sqlite().prepare_v2(connection.db, sql.constData(), -1, &select.statement, nullptr);
    if (prepared != SQLITE_OK) {
        const QString message = tccReaderErrorText(connection.db);
        if (message.contains(QLatin1String("authorization")))
            result.error = TCCReadError::noAccess();
        else if (tccReaderIsReadFailure(prepared))
            result.error = TCCReadError::readFailed(message);
        else
            result.error = TCCReadError::badSchema(message);
        return result;
    }

    int rc;
    while ((rc = sqlite().step(select.statement)) == SQLITE_ROW) {
        if (result.entries.size() >= TCCReader::maxRows) {
            result.entries.clear();
            result.error =
                TCCReadError::readFailed(QStringLiteral("%1 satırdan fazla").arg(TCCReader::maxRows));
            return result;
        }
        sqlite3_stmt *row = select.statement;
        if (sqlite().column_type(row, 0) == SQLITE_NULL || sqlite().column_type(row, 1) == SQLITE_NULL)
            continue;
        TCCEntry entry;
        entry.service = tccReaderColumnText(row, 0);
        entry.client = tccReaderColumnText(row, 1);
        entry.clientType = sqlite().column_int(row, 2);
        entry.auth = TCCAuthInfo::fromRaw(sqlite().column_int(row, 3)).value_or(TCCAuth::unknown);
        if (sqlite().column_type(row, 4) != SQLITE_NULL)
            entry.lastModified = QDateTime::fromSecsSinceEpoch(sqlite().column_int64(row, 4), Qt::UTC);
        if (sqlite().column_type(row, 5) != SQLITE_NULL) {
            const QString indirect = tccReaderColumnText(row, 5);
            if (!indirect.isEmpty() && indirect != QLatin1String("UNUSED"))
                entry.indirectObject = indirect;
        }
        entry.source = source;
        result.entries.append(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        // A database that stops half-way is unreadable, not shorter.
        result.entries.clear();
        result.error = TCCReadError::readFailed(tccReaderErrorText(connection.db));
        return result;
    }
    select.finalize();
    return result;
}

} // namespace TCCReader
