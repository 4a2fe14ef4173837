#pragma once

#include "programs/ProgramInfo.h"
#include "programs/ProgramsRoots.h"

#include <QByteArray>
#include <QDateTime>
#include <functional>
#include <optional>

// Installed applications of a set of roots, and the space items take on disk. Synchronous;
// never throws: what cannot be read contributes nothing.
namespace ProgramScan {

// Every application of the roots, each standardized path once (the first folder wins): bundles,
// then the visible desktop entries with their packages; sorted by name in the standard order.
QList<ProgramInfo> scan(const ProgramsRoots &roots);
// The applications of one folder and its subfolders one level down, in listing order.
QList<ProgramInfo> apps(const QString &folder, bool isProtected);
// One bundle; always yields a record.
ProgramInfo read(const QString &bundle, bool isProtected);

// Allocated bytes of the item: lstat blocks x 512 of every entry that is not a folder (links as
// links, each name of a hard-linked file); folders add nothing. `isCancelled` is asked after
// every 512th entry. Absent when the item cannot be measured or the test asked to stop.
std::optional<qint64> folderSize(const QString &path, const std::function<bool()> &isCancelled = {});

// "path|seconds since 1970" (truncated toward zero; "0" without a date).
QString sizeKey(const QString &path, const std::optional<QDateTime> &modified);

// The entry names of a folder ("." and ".." left out); absent when it cannot be listed.
std::optional<QStringList> list(const QString &folder);

// The bytes of a small regular file, read without blocking: a FIFO, a device, a folder or a
// file above `maxBytes` is unreadable.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 maxBytes = 8 * 1024 * 1024);

// The last component of a path, trailing slashes ignored.
QString fileName(const QString &path);

// A file or folder exists at the path (links followed, as a file manager's existence test).
bool exists(const QString &path);

} // namespace ProgramScan
