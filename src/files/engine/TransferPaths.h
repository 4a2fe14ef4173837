#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The file-system steps of a transfer on raw paths (a name need not be valid UTF-8): names,
// listings, where an item really is, and the staging folder a replacement is built in.
namespace TransferPaths {

using Path = QByteArray;

Path tjJoin(const Path &folder, const Path &name);

Path tjNameBytes(const Path &path);

// The last component as shown: a byte that is no UTF-8 shows as U+FFFD.
QString tjName(const Path &path);

// The last component, in place (no copy): for calls relative to the opened parent folder.
const char *tjLastName(const Path &path);

// Folders of a copy held open, each with its source, for the calls of their entries.
inline constexpr int tjFolderDepthKeptOpen = 64;

Path tjParent(const Path &path);

QString tjDisplay(const Path &path);

// "/a/./b/../c/" as "/a/c", lexically, each name's bytes kept.
bool tjSameOrInside(const Path &path, const Path &ancestor);

// Entries of a folder, hidden ones included, in the order the system gives; nullopt when it
// cannot be listed. Our own temporaries are no entries.
std::optional<QList<Path>> tjList(const Path &folder);

bool tjExists(const Path &path);

// The item that holds the name `path` when its own name differs only in letter case (a volume
// that does not tell them apart, as FAT); none when the name is its own. The folder is listed only
// where the name with its letters turned over is taken too.
std::optional<Path> tjCaseTwin(const Path &path);

// The real device and inode of a path and of each real ancestor, to refuse a destination that a
// link leads back into the source.
bool tjReallyInside(const Path &destination, const Path &source);

// Whether replacing `existing` would take `source` with it: the same item (reached through a
// link, say), or a folder that holds the source somewhere above it.
bool tjReplacesItself(const Path &source, const Path &existing);

// Swaps two names in one step, so both stay taken throughout: 0 or the errno.
int tjExchange(const Path &a, const Path &b);

// Whether the folders of `source` and `target` lie on two mounts of one file system (a bind
// mount): one device, yet the kernel lets no rename or swap cross between them.
bool tjAcrossMounts(const Path &source, const Path &target);

// The volume has no such swap (FAT through FUSE, some network file systems).
bool tjNoExchangeHere(int code);

// The volume or the item allows no second hard link.
bool tjNoLinkHere(int code);

bool tjSameItem(const Path &path, const struct stat &known);

// A replacement is built in a hidden folder beside the item it replaces, named as a copy's
// temporary and locked (flock) while its job lives. In it, "item" is the arriving item, and
// "swap", written just before the swap, names the old item (device, inode, name): what a job that
// died left there is then known as the old item swapped out (it goes to the Trash) or the new one
// that never took its place (removed).
struct TjStaging
{
    Path folder;
    int fd = -1;
    explicit operator bool() const { return fd >= 0; }
};

inline constexpr char tjStagingItem[] = "/item";
inline constexpr char tjStagingSwap[] = "/swap";

TjStaging tjStagingMake(const Path &target, int &error);

void tjStagingDone(TjStaging &staging);

// A folder built under a hidden name into its final one, never over an item that took the name
// meanwhile: 0 or the errno. Without a no-replace rename on the volume, an empty folder of ours
// takes the name first and the built one replaces it, which fails if anything entered it.
int tjPlaceFolder(const Path &built, const Path &target);

// What dead jobs' replacements left in `folder`: unlocked staging folders.
void tjRemoveStaleStaging(const Path &folder);

// A free path beside `taken`, whose name is taken: "ad (2)", "ad (3)"… (an answer that keeps
// both). None when no name is free.
std::optional<Path> tjNumberedName(const Path &taken, bool isFolder);

// A free path for a copy of `path` in its own folder: "ad - Kopya", "ad - Kopya (2)"…
std::optional<Path> tjCopyName(const Path &path, bool isFolder);

} // namespace TransferPaths
