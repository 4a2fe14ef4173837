#include "platform/Volumes.h"

#include "platform/Process.h"
#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>

#include <blkid/blkid.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// mountinfo writes space, tab, newline and backslash as three octal digits.
QString volDecode(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool volIsPseudo(const QString &type)
{
    static const QSet<QString> pseudo = {
        "proc",     "sysfs",   "devtmpfs", "devpts",     "cgroup",   "cgroup2",  "securityfs", "pstore",
        "bpf",      "debugfs", "tracefs",  "mqueue",     "hugetlbfs", "configfs", "fusectl",   "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "ramfs",    "selinuxfs", "tmpfs",    "squashfs"};
    return pseudo.contains(type);
}

bool volIsNetwork(const QString &type)
{
    static const QSet<QString> network = {"nfs",  "nfs4",      "cifs", "smb3",  "smbfs",      "sshfs",
                                          "fuse.sshfs", "9p", "afs",  "ceph",  "glusterfs", "davfs",
                                          "fuse.davfs2", "fuse.rclone", "ncpfs", "coda"};
    return network.contains(type);
}

QString volSysfsDevice(const Volumes::Sources &sources, const Volumes::Mount &m)
{
    return QFileInfo(sources.sysfsRoot + QStringLiteral("/dev/block/%1:%2").arg(m.major).arg(m.minor))
        .canonicalFilePath();
}

std::optional<bool> volRemovable(const QString &device)
{
    if (device.isEmpty())
        return std::nullopt;
    // A partition's own folder has no "removable"; its disk (the parent) has.
    for (const QString &folder : {device, QFileInfo(device).path()}) {
        QFile file(folder + QStringLiteral("/removable"));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return std::nullopt;
}

// A card in an SD slot: the kernel calls its medium fixed, but udisks and the desktops treat it
// as removable media. An eMMC chip sits on the same bus as type "MMC" and is built in.
bool volIsSdCard(const QString &device)
{
    if (!device.contains(QLatin1String("/mmc")))
        return false;
    for (const QString &folder : {device, QFileInfo(device).path()}) {
        QFile file(folder + QStringLiteral("/device/type"));
        if (file.open(QIODevice::ReadOnly))
            return file.read(16).trimmed() == "SD";
    }
    return false;
}

QString volLinkedLabel(const Volumes::Sources &sources, const QString &source)
{
    const QDir labels(sources.labelFolder);
    const QString target = QFileInfo(source).canonicalFilePath();
    if (target.isEmpty())
        return {};
    for (const QFileInfo &entry : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.canonicalFilePath() == target) {
            // Names are escaped as udev writes them ("\x20" for a space).
            QString name = entry.fileName();
            QString out;
            for (qsizetype i = 0; i < name.size(); ++i) {
                if (name[i] == QLatin1Char('\\') && i + 3 < name.size() && name[i + 1] == QLatin1Char('x')) {
                    bool ok = false;
                    const int v = name.mid(i + 2, 2).toInt(&ok, 16);
                    if (ok) {
                        out += QChar(v);
                        i += 3;
                        continue;
                    }
                }
                out += name[i];
            }
            return out;
        }
    }
    return {};
}

// One value ("LABEL", "TYPE") of the superblock of a block device or an image file, read with
// libblkid; nullopt when there is none or it cannot be opened. Opened here, non-blocking, and
// checked on the descriptor: a FIFO or a character device under the name must not make the probe
// wait or read forever.
std::optional<QString> volSuperblockValue(const QString &device, const char *tag)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QString> value;
    if (::fstat(fd, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) {
        if (blkid_probe probe = blkid_new_probe()) {
            if (blkid_probe_set_device(probe, fd, 0, 0) == 0 && blkid_probe_enable_superblocks(probe, 1) == 0
                && blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE) == 0
                && blkid_do_safeprobe(probe) == 0) {
                const char *found = nullptr;
                size_t length = 0;
                if (blkid_probe_lookup_value(probe, tag, &found, &length) == 0 && found && *found)
                    value = QString::fromUtf8(found);
            }
            blkid_free_probe(probe);
        }
    }
    ::close(fd);
    return value;
}

// The value libblkid's cache file holds for the device, without probing it.
std::optional<QString> volCachedValue(const QString &device, const char *tag, const QString &cacheFile)
{
    // libblkid reads the file itself; only a regular file of a sane size is handed to it.
    struct stat st {};
    if (cacheFile.isEmpty() || ::stat(QFile::encodeName(cacheFile).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > 4 * 1024 * 1024)
        return std::nullopt;
    blkid_cache cache = nullptr;
    if (blkid_get_cache(&cache, QFile::encodeName(cacheFile).constData()) != 0)
        return std::nullopt;
    std::optional<QString> value;
    // BLKID_DEV_FIND looks the entry up without verifying it, which would probe the device and,
    // as root, rewrite the cache file.
    if (blkid_dev dev = blkid_get_dev(cache, QFile::encodeName(device).constData(), BLKID_DEV_FIND)) {
        blkid_tag_iterate tags = blkid_tag_iterate_begin(dev);
        const char *type = nullptr;
        const char *found = nullptr;
        while (tags && blkid_tag_next(tags, &type, &found) == 0)
            if (type && found && *found && qstrcmp(type, tag) == 0)
                value = QString::fromUtf8(found);
        blkid_tag_iterate_end(tags);
    }
    blkid_put_cache(cache);
    return value;
}

} // namespace

namespace Volumes {

QList<Mount> parseMountInfo(const QByteArray &text)
{
    QList<Mount> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 10 || dash < 6 || dash + 2 >= fields.size())
            continue;
        Mount m;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() == 2) {
            m.major = numbers[0].toUInt();
            m.minor = numbers[1].toUInt();
        }
        m.mountPoint = volDecode(fields[4]);
        m.fsType = volDecode(fields[dash + 1]);
        m.source = volDecode(fields[dash + 2]);
        if (dash + 3 < fields.size())
            m.superOptions = volDecode(fields[dash + 3]);
        mounts.append(m);
    }
    return mounts;
}

std::optional<QString> superblockLabel(const QString &device)
{
    return volSuperblockValue(device, "LABEL");
}

std::optional<QString> superblockType(const QString &device)
{
    return volSuperblockValue(device, "TYPE");
}

std::optional<QString> cachedLabel(const QString &device, const QString &cacheFile)
{
    return volCachedValue(device, "LABEL", cacheFile);
}

std::optional<QString> cachedType(const QString &device, const QString &cacheFile)
{
    return volCachedValue(device, "TYPE", cacheFile);
}

std::optional<QString> sourceType(const Sources &sources, const QString &source)
{
    const QByteArray name = QFile::encodeName(source);
    struct stat st {};
    if (source.isEmpty() || ::stat(name.constData(), &st) != 0)
        return std::nullopt;
    if (S_ISBLK(st.st_mode)) {
        const QString record = sources.udevDataFolder + QStringLiteral("/b%1:%2").arg(::major(st.st_rdev)).arg(::minor(st.st_rdev));
        const SettingsFile::ReadResult read = SettingsFile::readBounded(record, 256 * 1024, SettingsFile::Links::follow);
        if (read.state == SettingsFile::State::read)
            for (const QByteArray &line : read.bytes.split('\n'))
                if (line.startsWith("E:ID_FS_TYPE=") && line.size() > 13)
                    return QString::fromUtf8(line.mid(13));
    } else if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    const std::optional<QString> probed = sources.superblockType ? sources.superblockType(source) : superblockType(source);
    if (probed && !probed->isEmpty())
        return probed;
    return cachedType(source, sources.blkidCacheFile);
}

QString volumeLabel(const Sources &sources, const QString &device, bool probe)
{
    if (probe) {
        const std::optional<QString> label =
            sources.superblockLabel ? sources.superblockLabel(device) : superblockLabel(device);
        if (label && !label->isEmpty())
            return *label;
    }
    const QString linked = volLinkedLabel(sources, device);
    if (!linked.isEmpty())
        return linked;
    return cachedLabel(device, sources.blkidCacheFile).value_or(QString());
}

bool isInVolumesFolder(const QString &path)
{
    return path.startsWith(QLatin1String("/media/")) || path.startsWith(QLatin1String("/run/media/"));
}

QString mediaFolder(const QString &user, const std::function<bool(const QString &)> &isDirectory)
{
    if (!user.isEmpty() && !user.contains(QLatin1Char('/'))) {
        for (const QString &base : {QStringLiteral("/run/media/"), QStringLiteral("/media/")}) {
            if (isDirectory(base + user))
                return base + user;
        }
    }
    return QStringLiteral("/media");
}

QString mediaFolder()
{
    const struct passwd *entry = getpwuid(getuid());
    const QString user = entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
    return mediaFolder(user, [](const QString &path) { return QFileInfo(path).isDir(); });
}

QList<Values> mountedVolumes(const Sources &sources)
{
    QFile file(sources.mountInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<Mount> mounts = parseMountInfo(file.readAll());
    // The last mount on a point is the one that shows.
    QList<Mount> visible;
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        bool hidden = false;
        for (qsizetype j = i + 1; j < mounts.size() && !hidden; ++j)
            hidden = mounts[j].mountPoint == mounts[i].mountPoint;
        if (!hidden)
            visible.append(mounts[i]);
    }
    QList<Values> out;
    for (const Mount &m : visible) {
        Values v;
        v.path = m.mountPoint;
        v.isRootFileSystem = m.mountPoint == QLatin1String("/");
        v.isBrowsable = !volIsPseudo(m.fsType);
        v.isLocal = !volIsNetwork(m.fsType);
        std::optional<Capacity> capacity;
        if (sources.statvfs) {
            capacity = sources.statvfs(m.mountPoint);
        } else {
            struct statvfs st {};
            if (::statvfs(QFile::encodeName(m.mountPoint).constData(), &st) == 0)
                capacity = Capacity{qint64(st.f_blocks) * qint64(st.f_frsize), qint64(st.f_bavail) * qint64(st.f_frsize)};
        }
        if (capacity) {
            v.totalCapacity = capacity->total;
            v.availableCapacity = capacity->available;
        }
        const QString device = m.source.startsWith(QLatin1String("/dev/")) ? volSysfsDevice(sources, m) : QString();
        v.isRemovable = volRemovable(device);
        const bool usb = device.contains(QLatin1String("/usb"));
        v.isEjectable = usb || v.isRemovable.value_or(false) || volIsSdCard(device);
        if (!device.isEmpty())
            v.isInternal = !*v.isEjectable;
        // Only the volumes the file manager shows are probed: a slow disk mounted elsewhere never
        // holds up a scan.
        const bool shown = m.mountPoint == QLatin1String("/") || isInVolumesFolder(m.mountPoint);
        const QString label =
            m.source.startsWith(QLatin1String("/dev/")) ? volumeLabel(sources, m.source, shown) : QString();
        if (!label.isEmpty())
            v.name = label;
        out.append(v);
    }
    return out;
}

bool modesAreUniform(const Mount &mount, const std::function<std::optional<QString>()> &sourceType)
{
    // The driver names itself ("fuse.fusefat"); "fuseblk" (a driver on a block device) and plain
    // "fuse" (one on an image file) do not: then the source says what is on it.
    QString type = mount.fsType;
    const bool named = type.startsWith(QLatin1String("fuse."));
    const bool unnamed = type == QLatin1String("fuse") || type == QLatin1String("fuseblk");
    if (named)
        type = type.mid(5);
    else if (unnamed)
        type = sourceType ? sourceType().value_or(QString()) : QString();
    type = type.toLower();
    if (type == QLatin1String("vfat") || type == QLatin1String("msdos") || type == QLatin1String("fat")
        || type == QLatin1String("fusefat") || type.contains(QLatin1String("exfat")))
        return true;
    if (type.contains(QLatin1String("ntfs"))) {
        // ntfs-3g keeps modes only with its permissions on (an option, or a user mapping), and
        // then hands their checking to the kernel; the kernel's drivers show one mode for all.
        const bool checked = mount.superOptions.split(QLatin1Char(',')).contains(QLatin1String("default_permissions"));
        return !(named || unnamed) || !checked;
    }
    // A driver on a block device whose file system nothing could tell is one of the disks of
    // another system (Linux's own are the kernel's): the bit is not trusted there.
    return type.isEmpty() && mount.fsType == QLatin1String("fuseblk");
}

bool modesAreUniform(const QString &path, const Sources &sources)
{
    const QByteArray name = QFile::encodeName(path);
    struct statfs volume {};
    struct stat st {};
    if (::statfs(name.constData(), &volume) != 0 || ::stat(name.constData(), &st) != 0)
        return false;
    switch (static_cast<unsigned long>(volume.f_type)) {
    case 0x4d44UL:     // FAT
    case 0x2011BAB0UL: // exFAT
    case 0x5346544eUL: // NTFS
    case 0x7366746eUL: // NTFS (ntfs3)
        return true;
    case 0x65735546UL: // FUSE: by its driver, or what its source holds
        break;
    default:
        return false;
    }
    const SettingsFile::ReadResult table =
        SettingsFile::readBounded(sources.mountInfoPath, 16 * 1024 * 1024, SettingsFile::Links::follow);
    if (table.state != SettingsFile::State::read)
        return false;
    std::optional<Mount> found;
    for (const Mount &m : parseMountInfo(table.bytes))
        if (m.major == ::major(st.st_dev) && m.minor == ::minor(st.st_dev))
            found = m;
    if (!found)
        return false;
    return modesAreUniform(*found, [&] { return sourceType(sources, found->source); });
}

std::optional<QString> eject(const QString &mountPoint, const Sources &sources)
{
    QFile file(sources.mountInfoPath);
    QString source;
    if (file.open(QIODevice::ReadOnly))
        for (const Mount &m : parseMountInfo(file.readAll()))
            if (m.mountPoint == mountPoint)
                source = m.source;
    const QString tool = ToolPaths::path(QStringLiteral("udisksctl"));
    const auto run = [&](const QStringList &arguments) -> std::optional<QString> {
        QString error;
        auto process = Process::spawn({tool, arguments, std::nullopt, {}, true}, &error);
        if (!process)
            return error;
        QByteArray out;
        QByteArray err;
        if (process->waitCollecting(30, process->cappedReader(out), process->cappedReader(err), 2, 1))
            return QStringLiteral("timed out");
        if (process->terminationStatus() != 0 || process->endedBySignal())
            return QString::fromUtf8(out + err).trimmed();
        return std::nullopt;
    };
    if (source.startsWith(QLatin1String("/dev/"))) {
        if (auto error = run({QStringLiteral("unmount"), QStringLiteral("-b"), source}))
            return error;
        run({QStringLiteral("power-off"), QStringLiteral("-b"), source}); // not every medium powers off
        return std::nullopt;
    }
    return run({QStringLiteral("unmount"), QStringLiteral("-p"), mountPoint});
}

MountMonitor::MountMonitor(std::function<void()> onChange, const QString &mountInfoPath)
{
    m_fd = ::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // The kernel flags a change of the mount table as an exceptional condition (POLLPRI).
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    const int fd = m_fd;
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [fd, onChange] {
        char buffer[4096];
        ::lseek(fd, 0, SEEK_SET);
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        if (onChange)
            onChange();
    });
}

MountMonitor::~MountMonitor()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Volumes
