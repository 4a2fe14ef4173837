#pragma once

#include "permissions/TCCEntry.h"

#include <QList>
#include <QString>
#include <optional>

// Why a privacy database could not be read.
struct TCCReadError
{
    enum class Kind
    {
        badSchema,  // readable, but the access table is not what the reader needs (message says why)
        missing,    // no file at the path
        noAccess,   // the file exists but may not be read (no Full Disk Access)
        readFailed, // SQLite stopped with an error while reading (busy, locked, corrupt, I/O); message is
                    // SQLite's
    };
    Kind kind = Kind::missing;
    QString message;

    static TCCReadError badSchema(const QString &message) { return {Kind::badSchema, message}; }
    static TCCReadError missing() { return {Kind::missing, {}}; }
    static TCCReadError noAccess() { return {Kind::noAccess, {}}; }
    static TCCReadError readFailed(const QString &message) { return {Kind::readFailed, message}; }

    bool operator==(const TCCReadError &) const = default;
};

struct TCCReadResult
{
    QList<TCCEntry> entries; // empty when error is set
    std::optional<TCCReadError> error;

    bool ok() const { return !error.has_value(); }
};

// Reads the access table of one privacy database, strictly read-only. Tolerates the column
// differences between system versions. Blocking: call it off the main thread. Keeps no state;
// calls may run at the same time.
namespace TCCReader {

// A read that takes longer, or returns more rows, fails as readFailed.
inline constexpr double deadlineSeconds = 5.0;
inline constexpr qsizetype maxRows = 100000;

TCCReadResult read(const QString &path, TCCSource source);

} // namespace TCCReader
