#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

struct stat;

// File-system basics over POSIX, plus the two roots every path of the program hangs from:
// the home folder and the system root (so absolute system paths can be redirected in tests
// and by root-substituting launch flags).
namespace FileSystem {

// Which file a path held and how it stood. Every write and every change of times moves the change
// time, so the same device, inode, size and change time (in ns) mean the same file, unchanged.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 changed = 0; // ns
    static Stamp of(const struct ::stat &st);
    bool operator==(const Stamp &) const = default;
};

// The user's home folder. Defaults to $HOME, else the password database entry.
QString homeFolder();
void setHomeFolder(const QString &path); // empty restores the default

// The user's real home from the password database, ignoring $HOME and overrides.
QString passwordHomeFolder();

// Prefix for absolute system paths such as "/Applications"; "" means the real root.
QString systemRoot();
void setSystemRoot(const QString &path);
// systemPath("/Library/X") -> systemRoot() + "/Library/X"
QString systemPath(const QString &absolutePath);
// homePath("Library/X") -> homeFolder() + "/Library/X"
QString homePath(const QString &relativePath);
// A path as shown to the user: "~" for the home itself and "~/…" under it. A path that merely
// begins with the home's text ("/Users/ada2") or holds it further in stays as it is, and so does
// every path when the home is empty.
QString abbreviateHome(const QString &path, const QString &home);
// The reverse, for a path the user typed or stored: "~" is the home and "~/x" is `home` + "/x".
// "~user" forms and text with anything before the "~" stay as they are; the home is taken as
// given (no trailing "/" removed, an empty home makes "~/x" the absolute "/x").
QString expandHome(const QString &path, const QString &home);
// The path with every link and "." or ".." resolved; "" when some part of it does not exist.
QString resolvedPath(const QString &path);

struct Error
{
    int code = 0; // errno
    QString message;
};

// Writes through a temporary file in the same folder (created exclusively, no links followed),
// fsyncs it and renames it over `path`. On failure the old file is untouched. `beforeRename`,
// when given, runs once the temporary is complete; false from it drops the temporary and the
// write ends with ECANCELED, so a caller can look at `path` again as late as possible.
std::optional<Error> atomicWrite(const QString &path, const QByteArray &bytes, int mode = 0644,
                                 const std::function<bool()> &beforeRename = {});
// The same without waiting for the disk (no fsync): only for a file that is worth nothing after the
// system went down (the runtime folder's) or that the next start writes again when it is missing
// or unreadable. After such a crash the file may be there but empty.
std::optional<Error> atomicWriteUnsynced(const QString &path, const QByteArray &bytes, int mode = 0644);

// Creates `path` only if nothing is there (O_EXCL); EEXIST when taken.
std::optional<Error> createExclusive(const QString &path, const QByteArray &bytes, int mode = 0644);
std::optional<Error> createExclusiveNative(const QByteArray &path, const QByteArray &bytes, int mode = 0644);

// rename that never replaces an existing item (renameat2 RENAME_NOREPLACE). Where the volume
// lacks it, a file is linked and unlinked, and where it lacks hard links too (FAT through FUSE,
// some network file systems), renamed over an empty placeholder it first created under the final
// name with O_EXCL. A name the volume refuses gives EILSEQ (see nameRefusal).
std::optional<Error> renameNoReplace(const QString &from, const QString &to);
std::optional<Error> renameNoReplace(const QByteArray &from, const QByteArray &to);

// Whether renaming a folder on the volume of `path` loses what it holds (FAT through fusefat):
// there renameNoReplace refuses a folder with EOPNOTSUPP, and a folder is built where it stays.
bool folderRenameLoses(const QByteArray &path);

// Some volumes (FAT, exFAT, network shares) answer a name they cannot store with EINVAL or EPERM,
// the answers of a folder one may not write to as well. For a create at `path` that failed with
// `code`: EILSEQ when a plain name in the same folder can be created (the name was the cause),
// else `code` unchanged.
int nameRefusal(const QByteArray &path, int code);

// Test seam: from now on renameNoReplace and CopyFile meet a volume without RENAME_NOREPLACE
// (EINVAL) and without hard links (EPERM), as FAT through FUSE answers them. `nameTaken`, when
// set, runs right after a fallback has taken the final name for its item.
struct LinklessVolume
{
    bool on = false;
    std::function<void(const QByteArray &to)> nameTaken;
};
void setLinklessVolume(const LinklessVolume &volume);
bool linklessVolume();

// Names are bytes: a name that is not valid UTF-8 has no QString that leads back to it. A file
// URL carries the bytes percent-encoded; these two keep them exact both ways, while toLocalFile()
// of such a URL is only for display (its invalid bytes become U+FFFD).
QByteArray nativePath(const QUrl &url);
QUrl urlFromNative(const QByteArray &path);
// "file://" and the path escaped as GLib escapes it (g_filename_to_uri): the form the desktop's
// shared files (the thumbnail cache's names, GTK's bookmarks) hold and compare.
QByteArray glibFileUri(const QByteArray &path);
// A path's bytes with ".", ".." and repeated slashes resolved by their text alone (no link is
// followed), always absolute: "/a/./b/../c" gives "/a/c"; ".." past the root stays at "/".
QByteArray cleanNativePath(const QByteArray &path);
// Whether the bytes are what QFile::encodeName gives for their decoded text.
bool isPlainName(const QByteArray &bytes);

// mkdir -p with a mode for the folders it creates.
std::optional<Error> makePath(const QString &path, int mode = 0755);
std::optional<Error> makePath(const QByteArray &path, int mode = 0755);

bool exists(const QString &path);         // lstat: a dangling link exists
bool isDirectory(const QString &path);    // follows links
bool isExecutableFile(const QString &path);

// A regular file (links followed) of at most 16 MiB, never blocking on a FIFO or a device.
std::optional<QByteArray> readAll(const QString &path);
// Whether a regular file (links followed) begins with these bytes; only that many are read, and a
// FIFO or a device is never waited on.
bool beginsWith(const QString &path, const QByteArray &prefix);
// The first `limit` bytes (fewer for a shorter file) of a regular file, links followed, read
// without waiting on a FIFO or a device; nullopt for anything that is not a readable regular file.
std::optional<QByteArray> head(const QString &path, qsizetype limit);

QString errorText(int code);

} // namespace FileSystem
