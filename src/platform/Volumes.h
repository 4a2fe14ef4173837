#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Mounted volumes, from /proc/self/mountinfo and statvfs. The folder where removable media
// appear (the "/Volumes" of the file manager) is /media and /run/media here.
namespace Volumes {

struct Mount
{
    QString mountPoint; // escapes decoded
    QString source;     // e.g. /dev/sdb1
    QString fsType;
    QString superOptions; // the file system's own options, comma-separated
    quint32 major = 0;
    quint32 minor = 0;
};

struct Capacity
{
    qint64 total = 0;
    qint64 available = 0;
};

// Resource values of one volume; nullopt when the system gives none.
struct Values
{
    QString path;
    std::optional<QString> name;
    std::optional<QString> localizedName;
    std::optional<qint64> totalCapacity;
    std::optional<qint64> availableCapacityForImportantUsage;
    std::optional<qint64> availableCapacity;
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    std::optional<bool> isInternal;
    std::optional<bool> isLocal;
    std::optional<bool> isRootFileSystem;
    std::optional<bool> isBrowsable;
};

// Where the system is read from; tests point these at fixtures.
struct Sources
{
    QString mountInfoPath = QStringLiteral("/proc/self/mountinfo");
    QString sysfsRoot = QStringLiteral("/sys");
    QString labelFolder = QStringLiteral("/dev/disk/by-label");
    // What libblkid last recorded while probing as root; readable by everyone.
    QString blkidCacheFile = QStringLiteral("/run/blkid/blkid.tab");
    // udev's record of each block device ("b8:17", with "E:ID_FS_TYPE=exfat"); readable by everyone.
    QString udevDataFolder = QStringLiteral("/run/udev/data");
    std::function<std::optional<QString>(const QString &device)> superblockLabel; // empty: libblkid
    std::function<std::optional<QString>(const QString &device)> superblockType;  // empty: libblkid
    std::function<std::optional<Capacity>(const QString &path)> statvfs; // empty: the real call
};

// Posted on the default notification centre, on the main thread, with {"NSDevicePath": mount point}
// as the object, before a volume is ejected here and when a rescan finds a mount gone (this system
// announces no unmount in advance, so windows showing the volume learn it as early as we can).
inline const QString willUnmountNotification = QStringLiteral("NSWorkspaceWillUnmountNotification");

QList<Mount> parseMountInfo(const QByteArray &text);

// The label in the file system's own superblock, read with libblkid from a block device or an
// image file; nullopt when it has none or cannot be opened (disk nodes are usually root's only).
// Reads the device: call it off the main thread.
std::optional<QString> superblockLabel(const QString &device);
// The label libblkid's cache file holds for the device, without probing it.
std::optional<QString> cachedLabel(const QString &device, const QString &cacheFile);
// The file-system type ("exfat", "ntfs", "vfat"…) in the superblock of a block device or an image
// file, read as superblockLabel reads; and as libblkid's cache file records it.
std::optional<QString> superblockType(const QString &device);
std::optional<QString> cachedType(const QString &device, const QString &cacheFile);
// The file-system type a mount's source holds: udev's record of the device, else the superblock
// (a device this user may read, or an image file), else libblkid's cache; nullopt when none tells.
// May read the device.
std::optional<QString> sourceType(const Sources &sources, const QString &source);
// A device's label: the superblock when `probe` is set and it can be read, else udev's by-label
// links (absent without udev), else libblkid's cache.
QString volumeLabel(const Sources &sources, const QString &device, bool probe);

// Every mount, in mountinfo order; the last mount on a mount point hides earlier ones.
QList<Values> mountedVolumes(const Sources &sources = {});
// Whether the volume that holds `path` gives every file the same mode instead of keeping modes
// of its own. There every file carries the x bit, which then records no one's choice.
bool modesAreUniform(const QString &path, const Sources &sources = {});
// The same for a mount as the table gives it. FAT and exFAT keep no modes, whatever the driver;
// NTFS keeps them only through ntfs-3g with its permissions on. A FUSE mount that does not name
// its driver ("fuseblk", or "fuse" on an image file) is judged by what its source holds, which
// `sourceType` is asked for.
bool modesAreUniform(const Mount &mount, const std::function<std::optional<QString>()> &sourceType);
// Whether a path lies in the folders where removable media are mounted.
bool isInVolumesFolder(const QString &path);
// The folder that holds this user's mounted media, where "this computer" opens: udisks2's
// /run/media/<user> or /media/<user>, whichever is a folder, else /media.
QString mediaFolder(const QString &user, const std::function<bool(const QString &)> &isDirectory);
QString mediaFolder();

// Unmounts (and powers off) the volume at `mountPoint` with udisksctl; the tool's error text
// on failure. Blocking.
std::optional<QString> eject(const QString &mountPoint, const Sources &sources = {});

// Calls back (on the creating thread) whenever the mount table changes.
class MountMonitor
{
public:
    explicit MountMonitor(std::function<void()> onChange, const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));
    ~MountMonitor();
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Volumes
