#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace FileSystem {

// Several files written as atomicWrite writes one, durable at the cost of about one flush for all
// of them: add() writes each to a temporary beside its path and lets the kernel start writing it
// out; commit() waits for each temporary's data (by then mostly written, and one journal commit
// takes them all), renames each over its path and flushes each folder once. Until commit()
// nothing is in place; what is not committed is dropped with the batch.
class WriteBatch
{
public:
    WriteBatch() = default;
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    std::optional<Error> add(const QString &path, const QByteArray &bytes, int mode = 0644);
    // The paths that were not put in place, each with why; every other one is.
    QList<std::pair<QString, Error>> commit();

private:
    struct Pending
    {
        QString path;
        QByteArray temporary;
        int fd = -1;
    };
    std::vector<Pending> m_pending;
    static constexpr size_t maxOpen = 256;
};

// A temporary beside `path` (created exclusively, no links followed) holding `bytes`: its name,
// or the error (nothing left behind then). fsynced and closed, unless `keepOpen` takes its
// descriptor unsynced.
std::variant<QByteArray, Error> writeTemporary(const QString &path, const QByteArray &bytes, int mode, int *keepOpen);

} // namespace FileSystem
