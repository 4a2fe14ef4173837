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

// Several files written as atomicWrite writes one, durable at the cost of about one flush for all
// of them: add() writes each to a temporary beside its path and lets the kernel start writing it
// out; commit() flushes each volume that holds one once (syncfs: every temporary's contents are
// on disk before any name points at them), then renames each over its path and flushes each
// folder once. Until commit() nothing is in place; what is not committed is dropped with the batch.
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

    // The flush of one volume (syncfs on a descriptor of it); tests put a failing one in its place.
    using VolumeSync = int (*)(int fd);
    // Sets the flush; gives the one before.
    static VolumeSync setVolumeSync(VolumeSync sync);

private:
    struct Pending
    {
        QString path;
        QByteArray temporary;
        quint64 device = 0;
    };
    // A folder of each volume written to, opened before the first write there: a flush reports
    // the write-out errors since its descriptor was opened.
    struct Volume
    {
        quint64 device = 0;
        int fd = -1;
    };
    std::vector<Pending> m_pending;
    QStringList m_kept;
    std::vector<Volume> m_volumes;
};

// A temporary beside `path` (created exclusively, no links followed) holding `bytes`: its name,
// or the error (nothing left behind then). fsynced and closed, unless `keepOpen` takes its
// descriptor unsynced.
std::variant<QByteArray, Error> writeTemporary(const QString &path, const QByteArray &bytes, int mode, int *keepOpen);

} // namespace FileSystem
