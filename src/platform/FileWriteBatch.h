#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace FileSystem {

// Several files written as atomicWrite writes one, durable at the cost of the files themselves:
// add() writes each to a temporary beside its path and lets the kernel start writing it out;
// commit() flushes each temporary (fsync: its contents are on disk before any name points at it),
// then renames each over its path and flushes each folder once. Only what was written is waited
// for, not the whole volume with every other writer's data. Until commit() nothing is in place;
// what is not committed is dropped with the batch.
class WriteBatch
{
public:
    WriteBatch() = default;
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    std::optional<Error> add(const QString &path, const QByteArray &bytes, int mode = 0644);
    // A file already in place with the bytes it would get: not written again (its watchers see no
    // change), only its folder is flushed with the others, as a name an earlier batch put there
    // may not be on disk yet.
    void keep(const QString &path);
    // The paths that were not put in place, each with why; every other one is.
    QList<std::pair<QString, Error>> commit();

    // The flush of one file (fsync on its descriptor); tests put a failing one in its place.
    using FileSync = int (*)(int fd);
    // Sets the flush; gives the one before.
    static FileSync setFileSync(FileSync sync);

private:
    struct Pending
    {
        QString path;
        QByteArray temporary;
        int fd = -1; // open until its flush, when there were few enough to keep open
    };
    std::vector<Pending> m_pending;
    QStringList m_kept;
};

// A temporary beside `path` (created exclusively, no links followed) holding `bytes`: its name,
// or the error (nothing left behind then). fsynced and closed, unless `keepOpen` takes its
// descriptor unsynced.
std::variant<QByteArray, Error> writeTemporary(const QString &path, const QByteArray &bytes, int mode, int *keepOpen);

} // namespace FileSystem
