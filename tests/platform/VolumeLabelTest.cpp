// Volume labels: libblkid on real file-system images made with mkfs, libblkid's cache file, udev's
// by-label links, and which mounts are probed at all.
#include "TempHome.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// mkfs lives in the administrator's folders, which a user's PATH may leave out.
QString vlTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : found;
}

bool vlRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool vlSized(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

TEST_F(TempHomeTest, SuperblockLabelsOfRealImages)
{
    const QString mkfsFat = vlTool("mkfs.vfat");
    const QString mkfsExt4 = vlTool("mkfs.ext4");
    if (mkfsFat.isEmpty() || mkfsExt4.isEmpty())
        GTEST_SKIP() << "mkfs.vfat and mkfs.ext4 (dosfstools, e2fsprogs) are not installed";
    const QString fat = scratch() + "/fat.img";
    const QString ext4 = scratch() + "/ext4.img";
    const QString bare = scratch() + "/bare.img";
    const QString blank = scratch() + "/nolabel.img";
    ASSERT_TRUE(vlSized(fat, 2 * 1024 * 1024) && vlSized(ext4, 4 * 1024 * 1024) && vlSized(bare, 1024 * 1024)
                && vlSized(blank, 4 * 1024 * 1024));
    ASSERT_TRUE(vlRun(mkfsFat, {"-n", "VERI", fat}));
    ASSERT_TRUE(vlRun(mkfsExt4, {"-q", "-F", "-L", "Yedek Diskİ", ext4}));
    ASSERT_TRUE(vlRun(mkfsExt4, {"-q", "-F", blank}));

    EXPECT_EQ(Volumes::superblockLabel(fat), std::optional<QString>("VERI"));
    EXPECT_EQ(Volumes::superblockLabel(ext4), std::optional<QString>("Yedek Diskİ")); // UTF-8 kept
    EXPECT_EQ(Volumes::superblockLabel(blank), std::nullopt); // a file system without a label
    EXPECT_EQ(Volumes::superblockLabel(bare), std::nullopt);  // no file system at all
    EXPECT_EQ(Volumes::superblockLabel(scratch() + "/yok.img"), std::nullopt);
    // Neither a FIFO nor a character device is read: nothing waits for a writer.
    const QString fifo = scratch() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Volumes::superblockLabel(fifo), std::nullopt);
    EXPECT_EQ(Volumes::superblockLabel("/dev/zero"), std::nullopt);
    // A device this user may not open simply has no label (root opens anything).
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(ext4).constData(), 0);
        EXPECT_EQ(Volumes::superblockLabel(ext4), std::nullopt);
    }

    // The chain takes the superblock first, when probing is asked for.
    Volumes::Sources sources;
    sources.labelFolder = scratch() + "/nolabels";
    sources.blkidCacheFile = scratch() + "/noblkid.tab";
    EXPECT_EQ(Volumes::volumeLabel(sources, fat, true), "VERI");
    EXPECT_EQ(Volumes::volumeLabel(sources, fat, false), "");
}

// Without the right to open the disk, and without udev, libblkid's cache file (written whenever
// root ran blkid) still names it. Entries of devices that are gone are dropped by libblkid.
TEST_F(TempHomeTest, LabelsFromLinksAndFromTheBlkidCache)
{
    const QString tab = writeFile(scratch() + "/blkid.tab",
                                  "<device DEVNO=\"0x0103\" TIME=\"1700000000.1\" LABEL=\"Arşiv Diski\" "
                                  "TYPE=\"ext4\">/dev/null</device>\n"
                                  "<device DEVNO=\"0x0811\" TIME=\"1700000000.1\" LABEL=\"Eski\" "
                                  "TYPE=\"vfat\">/dev/tessaran-yok</device>\n");
    EXPECT_EQ(Volumes::cachedLabel("/dev/null", tab), std::optional<QString>("Arşiv Diski"));
    EXPECT_EQ(Volumes::cachedLabel("/dev/tessaran-yok", tab), std::nullopt);
    EXPECT_EQ(Volumes::cachedLabel("/dev/null", scratch() + "/yok.tab"), std::nullopt);
    const QString fifo = scratch() + "/fifo.tab";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Volumes::cachedLabel("/dev/null", fifo), std::nullopt);

    // Order: the superblock, then udev's links, then the cache.
    const QString links = scratch() + "/by-label";
    QDir().mkpath(links);
    struct Case
    {
        const char *what;
        std::optional<QString> superblock;
        bool link;
        bool cache;
        QString expected;
    };
    const QList<Case> cases = {
        {"superblock wins", QString("Sistem"), true, true, "Sistem"},
        {"a link when the disk cannot be read", std::nullopt, true, true, "Yedek Disk"},
        {"the cache without udev", std::nullopt, false, true, "Arşiv Diski"},
        {"nothing known", std::nullopt, false, false, ""},
    };
    for (const Case &c : cases) {
        QFile::remove(links + "/Yedek\\x20Disk");
        if (c.link) {
            ASSERT_TRUE(QFile::link("/dev/null", links + "/Yedek\\x20Disk"));
        }
        Volumes::Sources sources;
        sources.labelFolder = links;
        sources.blkidCacheFile = c.cache ? tab : scratch() + "/yok.tab";
        sources.superblockLabel = [&c](const QString &) { return c.superblock; };
        EXPECT_EQ(Volumes::volumeLabel(sources, "/dev/null", true), c.expected) << c.what;
    }
}

// The root is named by its label; only the volumes the file manager shows are probed, so a slow
// disk mounted elsewhere never holds up a scan.
TEST_F(TempHomeTest, MountedVolumesProbeOnlyShownVolumes)
{
    const QString info = writeFile(scratch() + "/mountinfo",
                                   "22 1 8:1 / / rw - ext4 /dev/null rw\n"
                                   "24 22 8:2 / /srv/yavas rw - ext4 /dev/zero rw\n"
                                   "25 22 8:17 / /media/u/usb rw - vfat /dev/full rw\n");
    QStringList probed;
    Volumes::Sources sources;
    sources.mountInfoPath = info;
    sources.sysfsRoot = scratch() + "/nosys";
    sources.labelFolder = scratch() + "/nolabels";
    sources.blkidCacheFile = scratch() + "/yok.tab";
    sources.statvfs = [](const QString &) { return std::optional<Volumes::Capacity>(); };
    sources.superblockLabel = [&probed](const QString &device) -> std::optional<QString> {
        probed.append(device);
        return device == "/dev/null" ? std::optional<QString>("Sistem") : std::nullopt;
    };
    const QList<Volumes::Values> values = Volumes::mountedVolumes(sources);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].name, std::optional<QString>("Sistem"));
    EXPECT_EQ(values[2].name, std::nullopt);
    EXPECT_EQ(probed, (QStringList{"/dev/null", "/dev/full"}));

    // Without a label the root gets no name here; the volume store names it.
    sources.superblockLabel = [](const QString &) { return std::optional<QString>(); };
    EXPECT_EQ(Volumes::mountedVolumes(sources).value(0).name, std::nullopt);
}

// Whether a volume keeps a mode per file, by what it is, with the mount lines as the drivers really
// write them: exfat-fuse passes default_permissions and still shows every file rwxrwxrwx; ntfs-3g
// passes it only when it keeps modes; on an image file ntfs-3g mounts as plain "fuse".
TEST(VolumeModesTest, ModesAreJudgedByTheFileSystemNotByTheDriversOptions)
{
    struct Case
    {
        const char *what;
        const char *line;
        std::optional<QString> sourceType; // what the source holds, when asked
        bool uniform;
    };
    const Case cases[] = {
        {"exfat-fuse on a stick", "46 27 8:17 / /media/u/STICK rw,nosuid,nodev,relatime - fuseblk /dev/sdb1 "
                                  "rw,user_id=0,group_id=0,default_permissions,allow_other,blksize=4096",
         QString("exfat"), true},
        {"ntfs-3g on a disk", "45 27 8:18 / /media/u/WIN rw,relatime - fuseblk /dev/sdb2 "
                              "rw,user_id=0,group_id=0,allow_other,blksize=4096",
         QString("ntfs"), true},
        {"ntfs-3g on an image file", "45 27 0:40 / /mnt/win rw,relatime - fuse /home/u/win.img "
                                     "rw,user_id=0,group_id=0,allow_other",
         QString("ntfs"), true},
        {"ntfs-3g keeping modes", "45 27 8:18 / /media/u/WIN rw,relatime - fuseblk /dev/sdb2 "
                                  "rw,user_id=0,group_id=0,default_permissions,allow_other,blksize=4096",
         QString("ntfs"), false},
        {"fusefat", "45 27 0:40 / /media/u/FAT rw,nosuid,nodev,relatime - fuse.fusefat fusefat rw,user_id=0,group_id=0",
         std::nullopt, true},
        {"a driver that names exFAT", "45 27 0:41 / /media/u/X rw - fuse.exfat /dev/sdc1 rw,default_permissions",
         std::nullopt, true},
        {"kernel vfat", "25 22 8:17 / /media/u/usb rw - vfat /dev/sdb1 rw,fmask=0022", std::nullopt, true},
        {"kernel exfat", "25 22 8:17 / /media/u/usb rw - exfat /dev/sdb1 rw", std::nullopt, true},
        {"kernel ntfs3", "25 22 8:17 / /media/u/win rw - ntfs3 /dev/sdb1 rw", std::nullopt, true},
        {"a block driver nothing can name", "46 27 8:17 / /media/u/S rw - fuseblk /dev/sdb1 rw,default_permissions",
         std::nullopt, true},
        {"ext4", "22 1 8:1 / / rw - ext4 /dev/sda1 rw", std::nullopt, false},
        {"sshfs", "50 27 0:50 / /mnt/uzak rw - fuse.sshfs u@host:/ rw,user_id=1000,group_id=1000", std::nullopt, false},
        {"a FUSE file system of an image nothing can name", "45 27 0:40 / /mnt/x rw - fuse /home/u/x.img rw",
         std::nullopt, false},
        {"ext4 through a block driver", "46 27 8:17 / /mnt/e rw - fuseblk /dev/sdb1 rw,default_permissions",
         QString("ext4"), false},
    };
    for (const Case &c : cases) {
        const QList<Volumes::Mount> mounts = Volumes::parseMountInfo(c.line);
        ASSERT_EQ(mounts.size(), 1) << c.what;
        bool asked = false;
        const bool uniform = Volumes::modesAreUniform(mounts.first(), [&] {
            asked = true;
            return c.sourceType;
        });
        EXPECT_EQ(uniform, c.uniform) << c.what;
        // Only a driver that does not name itself sends us to its source.
        const QString type = mounts.first().fsType;
        EXPECT_EQ(asked, type == "fuse" || type == "fuseblk") << c.what;
    }
}

// What a mount's source holds: udev's record of a block device, the superblock of an image file
// (real exFAT and NTFS images), libblkid's cache; a FIFO is never opened.
TEST_F(TempHomeTest, SourceTypesFromUdevTheSuperblockAndTheCache)
{
    Volumes::Sources sources;
    sources.udevDataFolder = scratch() + "/udev";
    sources.blkidCacheFile = scratch() + "/yok.tab";
    struct stat device {};
    if (::stat("/dev/loop0", &device) == 0 && S_ISBLK(device.st_mode)) {
        writeFile(sources.udevDataFolder + QStringLiteral("/b%1:%2").arg(major(device.st_rdev)).arg(minor(device.st_rdev)),
                  "S:disk/by-uuid/1234-ABCD\nE:ID_FS_USAGE=filesystem\nE:ID_FS_TYPE=exfat\nE:ID_FS_VERSION=1.0\n");
        sources.superblockType = [](const QString &) -> std::optional<QString> { return QString("ext4"); };
        EXPECT_EQ(Volumes::sourceType(sources, "/dev/loop0"), std::optional<QString>("exfat"));
        sources.superblockType = {};
    }
    const QString fifo = scratch() + "/fifo.img";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Volumes::sourceType(sources, fifo), std::nullopt);
    EXPECT_EQ(Volumes::sourceType(sources, scratch() + "/yok.img"), std::nullopt);

    const QString tab = writeFile(scratch() + "/blkid.tab",
                                  "<device DEVNO=\"0x0103\" TIME=\"1700000000.1\" TYPE=\"ntfs\">/dev/null</device>\n");
    EXPECT_EQ(Volumes::cachedType("/dev/null", tab), std::optional<QString>("ntfs"));

    const std::pair<const char *, QStringList> makers[] = {
        {"exfat", {vlTool("mkfs.exfat")}},
        {"ntfs", {vlTool("mkntfs").isEmpty() ? QStandardPaths::findExecutable("mkntfs", {"/usr/local/libexec/tessaran-tests"})
                                             : vlTool("mkntfs"),
                  "-F", "-Q", "-q"}},
    };
    QStringList missing;
    for (const auto &[type, maker] : makers) {
        if (maker.first().isEmpty()) {
            missing.append(QString::fromLatin1(type));
            continue;
        }
        const QString image = scratch() + "/" + type + ".img";
        ASSERT_TRUE(vlSized(image, 8 * 1024 * 1024));
        ASSERT_TRUE(vlRun(maker.first(), maker.mid(1) + QStringList{image})) << type;
        EXPECT_EQ(Volumes::sourceType(sources, image), std::optional<QString>(type));
    }
    if (!missing.isEmpty())
        GTEST_SKIP() << "no mkfs for " << missing.join(", ").toStdString() << " (scripts/setup-deps.sh installs them)";
}
