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
