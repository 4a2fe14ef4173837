#include "FilesFacilities.h"
#include "TempHome.h"
#include "TestWait.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/FilesSettings.h"
#include "files/engine/FolderWatcher.h"
#include "files/engine/PathResolver.h"
#include "files/engine/Places.h"
#include "files/engine/VolumeStore.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/ForeignFile.h"
#include "platform/GtkBookmarks.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/ToolPaths.h"
#include "platform/UserDirs.h"
#include "platform/UndoManager.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>

namespace {

// Counts posts of one notification while alive.
class PostCounter
{
public:
    PostCounter(NotificationCenter &center, const QString &name)
        : m_center(center), m_token(center.addObserver(name, nullptr, [this](const QVariant &o) {
              ++count;
              last = o;
          }))
    {
    }
    ~PostCounter() { m_center.removeObserver(m_token); }
    int count = 0;
    QVariant last;

private:
    NotificationCenter &m_center;
    NotificationCenter::Token m_token;
};

// Pumps events until `done` or thirty seconds have passed (a sanitizer on a busy machine); scans
// end on worker threads.
template <typename Done>
bool svPumpUntil(Done done)
{
    return TestWait::until(done, 30000);
}

// Until the folder's events reach the watcher on the main thread: it then has one more wait posted
// than `before`. The kernel queues them as the files are written, and one read takes them all.
bool svHeard(const Dispatch::ManualScheduler &scheduler, size_t before)
{
    return svPumpUntil([&] { return scheduler.pendingCount() > before; });
}

// Until every scan handed to the pool has ended and what each posted to the main thread has run:
// a marker posted after them runs after them.
bool svScansDelivered()
{
    if (!QThreadPool::globalInstance()->waitForDone(30000))
        return false;
    bool marker = false;
    Dispatch::mainAsync([&] { marker = true; });
    return svPumpUntil([&] { return marker; });
}

} // namespace

class ServicesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&scheduler);
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }
    Dispatch::ManualScheduler scheduler;
    FilesFacilities facilities;
    NotificationCenter &notifications = facilities.notifications;
    FilesSettings settings{facilities.defaults, facilities.notifications};
};

TEST_F(ServicesTest, WatcherCallsOnceAfterABurst)
{
    const QString dir = scratch() + "/watched";
    QDir().mkpath(dir);
    int calls = 0;
    FolderWatcher watcher([&] { ++calls; });
    watcher.watch(QUrl::fromLocalFile(dir));
    ASSERT_TRUE(watcher.isWatching());
    for (int i = 0; i < 10; ++i)
        writeFile(dir + QStringLiteral("/f%1").arg(i), "x");
    ASSERT_TRUE(svHeard(scheduler, 0));
    scheduler.advance(0.24);
    EXPECT_EQ(calls, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(calls, 1);
    scheduler.advance(5);
    EXPECT_EQ(calls, 1);

    // A later event restarts the wait.
    writeFile(dir + "/late", "x");
    ASSERT_TRUE(svHeard(scheduler, scheduler.pendingCount()));
    scheduler.advance(0.2);
    const size_t waiting = scheduler.pendingCount();
    writeFile(dir + "/later", "x");
    ASSERT_TRUE(svHeard(scheduler, waiting));
    scheduler.advance(0.2);
    EXPECT_EQ(calls, 1);
    scheduler.advance(0.06);
    EXPECT_EQ(calls, 2);

    // watch(nullopt) cancels what is pending; stop and a released watcher call nothing.
    const size_t beforeG = scheduler.pendingCount();
    writeFile(dir + "/g", "x");
    ASSERT_TRUE(svHeard(scheduler, beforeG));
    watcher.watch(std::nullopt);
    EXPECT_FALSE(watcher.isWatching());
    scheduler.advance(1);
    EXPECT_EQ(calls, 2);

    watcher.watch(QUrl::fromLocalFile(dir + "/missing"));
    EXPECT_FALSE(watcher.isWatching());

    {
        FolderWatcher released([&] { ++calls; });
        released.watch(QUrl::fromLocalFile(dir));
        const size_t beforeH = scheduler.pendingCount();
        writeFile(dir + "/h", "x");
        ASSERT_TRUE(svHeard(scheduler, beforeH));
    }
    scheduler.advance(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(ServicesTest, VolumesFromMountInfo)
{
    const QByteArray mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:5 / /proc rw - proc proc rw\n"
        "24 22 8:2 / /boot rw - ext4 /dev/sda2 rw\n"
        "25 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
        "26 22 8:33 / /run/media/u/X rw - exfat /dev/sdc1 rw\n"
        "27 22 0:40 / /media/My\\040Disk rw - nfs4 srv:/x rw\n"
        "28 22 8:49 / /media/alpha rw - ext4 /dev/sdd1 rw\n";
    const QString infoPath = writeFile(scratch() + "/mountinfo", mountinfo);
    Volumes::Sources sources;
    sources.mountInfoPath = infoPath;
    sources.sysfsRoot = scratch() + "/nosys";
    sources.labelFolder = scratch() + "/nolabels";
    sources.blkidCacheFile = scratch() + "/noblkid.tab";
    sources.superblockLabel = [](const QString &) { return std::optional<QString>(); };
    sources.statvfs = [](const QString &path) -> std::optional<Volumes::Capacity> {
        if (path == "/media/usb")
            return Volumes::Capacity{2000000, 500000};
        return Volumes::Capacity{1000, 0};
    };
    const QList<Volumes::Values> values = Volumes::mountedVolumes(sources);
    ASSERT_EQ(values.size(), 7);
    EXPECT_EQ(values[5].path, "/media/My Disk");

    const QList<VolumeInfo> volumes = VolumeStore::volumesFrom(values);
    QStringList names;
    for (const VolumeInfo &v : volumes)
        names.append(v.name);
    // Root first, then code-point order (upper case before lower case); /boot and /proc left out.
    EXPECT_EQ(names, (QStringList{"Dosya Sistemi", "My Disk", "X", "alpha", "usb"}));
    EXPECT_TRUE(volumes[0].isRoot);
    EXPECT_TRUE(volumes[1].isNetwork);
    EXPECT_EQ(volumes[1].symbol(), "network");
    EXPECT_EQ(volumes[4].detailText(), "500 KB boş / 2,0 MB");
    EXPECT_DOUBLE_EQ(volumes[4].usedFraction(), 0.75);

    Volumes::Values ejectable;
    ejectable.path = "/media/e";
    ejectable.isRemovable = false;
    ejectable.isEjectable = true;
    const auto e = VolumeStore::volumesFrom({ejectable});
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].symbol(), "externaldrive.fill");
    EXPECT_EQ(e[0].name, "e");
    EXPECT_EQ(e[0].detailText(), "");
}

// The kind of each disk as the kernel's device tree tells it: a stick on USB and a card in an SD
// slot are ejectable media (udisks says so although the slot calls its medium fixed), an eMMC
// chip on the same bus and a SATA disk are internal.
TEST_F(ServicesTest, VolumesTellRemovableMediaByTheirBus)
{
    const QString sys = scratch() + "/sys";
    struct Disk
    {
        const char *numbers;
        const char *mountPoint;
        const char *partition; // under sys/devices
        const char *type;      // the card's own type file, beside its block folder
    };
    const Disk disks[] = {
        {"179:1", "/media/u/KART", "platform/sdhci/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0/mmcblk0p1", "SD"},
        {"179:9", "/media/u/emmc", "platform/sdhci/mmc_host/mmc1/mmc1:0001/block/mmcblk1/mmcblk1p1", "MMC"},
        {"8:17", "/media/u/USB", "pci0000:00/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1", nullptr},
        {"8:1", "/media/u/disk", "pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1", nullptr},
    };
    QByteArray mountinfo;
    int id = 30;
    for (const Disk &d : disks) {
        const QString partition = sys + "/devices/" + d.partition;
        const QString disk = QFileInfo(partition).path();
        ASSERT_TRUE(QDir().mkpath(partition));
        writeFile(disk + "/removable", "0\n");
        if (d.type) {
            const QString card = QFileInfo(QFileInfo(disk).path()).path(); // mmcN:xxxx
            writeFile(card + "/type", QByteArray(d.type) + "\n");
            ASSERT_TRUE(QFile::link(card, disk + "/device"));
        }
        QDir().mkpath(sys + "/dev/block");
        ASSERT_TRUE(QFile::link(partition, sys + "/dev/block/" + d.numbers));
        mountinfo += QByteArray::number(id++) + " 22 " + d.numbers + " / " + d.mountPoint + " rw - ext4 /dev/x"
                     + QByteArray(d.numbers).replace(':', '_') + " rw\n";
    }
    Volumes::Sources sources;
    sources.mountInfoPath = writeFile(scratch() + "/mountinfo", mountinfo);
    sources.sysfsRoot = sys;
    sources.labelFolder = scratch() + "/nolabels";
    sources.blkidCacheFile = scratch() + "/noblkid.tab";
    sources.superblockLabel = [](const QString &) { return std::optional<QString>(); };
    sources.statvfs = [](const QString &) { return std::optional<Volumes::Capacity>(); };
    QMap<QString, QString> symbols;
    for (const VolumeInfo &v : VolumeStore::volumesFrom(Volumes::mountedVolumes(sources)))
        symbols.insert(v.url.toLocalFile(), v.symbol());
    EXPECT_EQ(symbols, (QMap<QString, QString>{{"/media/u/KART", "externaldrive.fill"},
                                               {"/media/u/emmc", "internaldrive"},
                                               {"/media/u/USB", "externaldrive.fill"},
                                               {"/media/u/disk", "internaldrive"}}));
}

TEST_F(ServicesTest, VolumeStorePostsOnlyOnChangeAndDropsStaleScans)
{
    Dispatch::setMain(nullptr); // scans post from worker threads
    VolumeStore store(notifications);
    Volumes::Values root;
    root.path = "/";
    root.name = "Kök";
    root.totalCapacity = 100;
    root.availableCapacity = 50;
    QList<Volumes::Values> current = {root};
    std::mutex mutex;
    std::atomic<int> scans{0};
    store.setScanner([&] {
        std::lock_guard lock(mutex);
        ++scans;
        return current;
    });
    PostCounter posts(notifications, VolumeStore::didChangeNotification);
    store.rescan();
    EXPECT_TRUE(svPumpUntil([&] { return posts.count == 1; }));
    EXPECT_EQ(store.rootVolumeName(), "Kök");
    store.rescan();
    ASSERT_TRUE(svPumpUntil([&] { return scans == 2; }));
    ASSERT_TRUE(svScansDelivered());
    EXPECT_EQ(posts.count, 1); // same volumes, no notice
    {
        std::lock_guard lock(mutex);
        current[0].availableCapacity = 40;
    }
    store.rescan();
    EXPECT_TRUE(svPumpUntil([&] { return posts.count == 2; })); // free space alone is a change

    // Two scans overlap and the older one ends last: its result is dropped.
    std::atomic<int> started{0};
    std::atomic<bool> releaseFirst{false};
    // Both scans must run at once, also on a one-processor machine; a failed check must not
    // leave the first scan blocked and the pool waiting for it at exit.
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int poolSize = pool.maxThreadCount();
    pool.setMaxThreadCount(std::max(2, poolSize));
    const auto restore = qScopeGuard([&] {
        releaseFirst = true;
        pool.waitForDone();
        pool.setMaxThreadCount(poolSize);
    });
    Volumes::Values usb;
    usb.path = "/media/usb";
    store.setScanner([&]() -> QList<Volumes::Values> {
        if (started++ == 0) {
            TestWait::untilPaused([&] { return releaseFirst.load(); }, 60000);
            return {root, usb}; // the stale view, from before the eject
        }
        return {root};
    });
    store.rescan();
    // The second scan starts only once the first is inside the scanner, so the first is the stale one.
    ASSERT_TRUE(svPumpUntil([&] { return started == 1; }));
    store.rescan();
    ASSERT_TRUE(svPumpUntil([&] { return started == 2; }));
    ASSERT_TRUE(svPumpUntil([&] { return store.volumes().size() == 1; }));
    releaseFirst = true;
    ASSERT_TRUE(svScansDelivered());
    EXPECT_EQ(store.volumes().size(), 1);
    EXPECT_EQ(VolumeStore(notifications).rootVolumeName(), "Dosya Sistemi");
}

// Windows showing a volume must leave it before it goes: on an eject before the ejector runs,
// and when a rescan finds a mount gone, before the list drops it.
TEST_F(ServicesTest, VolumeStoreAnnouncesAVolumeThatLeaves)
{
    Dispatch::setMain(nullptr); // scans post from worker threads
    VolumeStore store(notifications);
    Volumes::Values root;
    root.path = "/";
    Volumes::Values usb;
    usb.path = "/media/usb";
    usb.isEjectable = true;
    QList<Volumes::Values> current = {root, usb};
    std::mutex mutex;
    store.setScanner([&] {
        std::lock_guard lock(mutex);
        return current;
    });
    QStringList announced;
    int listedWhenAnnounced = -1;
    const auto token =
        notifications.addObserver(Volumes::willUnmountNotification, nullptr, [&](const QVariant &object) {
            announced.append(object.toMap().value("NSDevicePath").toString());
            listedWhenAnnounced = int(store.volumes().size());
        });
    store.rescan();
    ASSERT_TRUE(svPumpUntil([&] { return store.volumes().size() == 2; }));
    EXPECT_TRUE(announced.isEmpty());

    std::atomic<bool> ejectorRan{false};
    QStringList announcedBeforeEject;
    store.setEjector([&](const QString &) -> std::optional<QString> {
        ejectorRan = true;
        return std::nullopt;
    });
    bool done = false;
    store.eject(store.volumes()[1], [&](const std::optional<QString> &) { done = true; });
    announcedBeforeEject = announced;
    ASSERT_TRUE(svPumpUntil([&] { return done; }));
    EXPECT_EQ(announcedBeforeEject, QStringList{"/media/usb"});
    EXPECT_TRUE(ejectorRan);

    announced.clear();
    {
        std::lock_guard lock(mutex);
        current = {root};
    }
    store.rescan();
    ASSERT_TRUE(svPumpUntil([&] { return store.volumes().size() == 1; }));
    EXPECT_EQ(announced, QStringList{"/media/usb"});
    EXPECT_EQ(listedWhenAnnounced, 2);
    EXPECT_EQ(store.volumes().size(), 1);
    notifications.removeObserver(token);
}

TEST_F(ServicesTest, EjectReportsBusyVolumes)
{
    const QString tool = writeScript(scratch() + "/udisksctl",
                                     "echo \"Error unmounting: target is busy\" >&2\nexit 1\n");
    ToolPaths::set("udisksctl", tool);
    const QString infoPath =
        writeFile(scratch() + "/mountinfo", "25 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
    Dispatch::setMain(nullptr);
    VolumeStore store(notifications);
    Volumes::Sources sources;
    sources.mountInfoPath = infoPath;
    store.setEjector([sources](const QString &p) { return Volumes::eject(p, sources); });
    VolumeInfo usb;
    usb.url = QUrl::fromLocalFile("/media/usb");
    usb.name = "USB";
    std::optional<std::optional<QString>> answer;
    store.eject(usb, [&](const std::optional<QString> &message) { answer = message; });
    svPumpUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral("“USB” çıkarılamadı: kullanımda olabilir."));
}

TEST_F(ServicesTest, PreferencesAndQuickAccess)
{
    Defaults &d = facilities.defaults;
    EXPECT_TRUE(settings.showExtensions());
    EXPECT_TRUE(settings.sortAscending());
    EXPECT_FALSE(settings.showHidden());
    EXPECT_FALSE(settings.previewPane());
    EXPECT_EQ(settings.viewMode(), FilesViewMode::details);
    EXPECT_EQ(settings.sortKey(), FileSortKey::name);
    EXPECT_EQ(settings.startURL(), QUrl::fromLocalFile(FileSystem::homeFolder()));

    struct Case
    {
        QString key;
        QVariant stored;
        std::function<QVariant()> read;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {FilesPrefs::viewModeKey, "Icons", [this] { return int(settings.viewMode()); },
         int(FilesViewMode::details)},
        {FilesPrefs::viewModeKey, "icons", [this] { return int(settings.viewMode()); },
         int(FilesViewMode::icons)},
        {FilesPrefs::showHiddenKey, "YES", [this] { return settings.showHidden(); }, true},
        {FilesPrefs::showHiddenKey, "true", [this] { return settings.showHidden(); }, true},
        {FilesPrefs::showHiddenKey, 1, [this] { return settings.showHidden(); }, true},
        {FilesPrefs::showHiddenKey, 0, [this] { return settings.showHidden(); }, false},
        {FilesPrefs::showHiddenKey, "no", [this] { return settings.showHidden(); }, false},
        {FilesPrefs::showExtensionsKey, 0, [this] { return settings.showExtensions(); }, true},
        {FilesPrefs::showExtensionsKey, false, [this] { return settings.showExtensions(); }, false},
        {FilesPrefs::sortKeyKey, "Size", [this] { return int(settings.sortKey()); }, int(FileSortKey::name)},
        {FilesPrefs::sortKeyKey, "size", [this] { return int(settings.sortKey()); }, int(FileSortKey::size)},
        // No folder settings: the downloads folder is the home folder, as xdg-user-dir answers.
        {FilesPrefs::startFolderKey, "downloads", [this] { return settings.startURL(); },
         QUrl::fromLocalFile(FileSystem::homeFolder())},
        {FilesPrefs::startFolderKey, "/srv/x", [this] { return settings.startURL(); },
         QUrl::fromLocalFile("/srv/x")},
    };
    for (const Case &c : cases) {
        d.setValue(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key.toStdString() << " = " << c.stored.toString().toStdString();
    }

    PostCounter prefs(notifications, FilesPrefs::didChangeNotification);
    settings.setShowHidden(true);
    settings.setShowHidden(true);
    settings.setSortKey(FileSortKey::date);
    EXPECT_EQ(prefs.count, 2);
    EXPECT_EQ(d.value(FilesPrefs::sortKeyKey), QVariant("date"));

    // Quick access: a non-list value starts empty; equal lists write and post nothing.
    d.setValue(FilesPrefs::Settings::quickAccess.name(), "nope");
    QuickAccessStore qa(settings);
    EXPECT_TRUE(qa.paths().isEmpty());
    PostCounter posts(notifications, QuickAccessStore::didChangeNotification);
    qa.pin({QUrl::fromLocalFile("/a"), QUrl::fromLocalFile("/b"), QUrl::fromLocalFile("/a")});
    EXPECT_EQ(qa.paths(), (QStringList{"/a", "/b"}));
    EXPECT_EQ(posts.count, 1);
    qa.pin({QUrl::fromLocalFile("/b")}, 0);
    EXPECT_EQ(qa.paths(), (QStringList{"/b", "/a"}));
    qa.unpin("/zzz");
    qa.pin({QUrl::fromLocalFile("/a")});
    EXPECT_EQ(posts.count, 2);
    EXPECT_TRUE(qa.isPinned(QUrl::fromLocalFile("/a")));
    // Read again from the file, as the next launch reads it.
    Defaults again(d.domain(), d.folder());
    FilesSettings reread(again, notifications);
    EXPECT_EQ(QuickAccessStore(reread).paths(), (QStringList{"/b", "/a"}));
}

namespace {

QByteArray svRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Pinned folders are GTK bookmarks as well, so every file dialog lists them: a pin adds its line
// once, an unpin takes out only the line the pin added. A folder the user bookmarked themselves
// keeps its line (and its label) through a pin and an unpin, and the user's other lines stay as
// they were.
TEST_F(ServicesTest, PinnedFoldersAreGtkBookmarks)
{
    const QString bookmarks = home() + QStringLiteral("/.config/gtk-3.0/bookmarks");
    const QByteArray mine = "sftp://sunucu/srv Sunucu\nfile:///veri/Proje%20X Proje\n";
    writeFile(bookmarks, mine);
    QuickAccessStore qa(settings);
    EXPECT_TRUE(qa.paths().isEmpty()); // nothing is pinned by default
    qa.pin({QUrl::fromLocalFile("/veri/a b;ğ[1]"), QUrl::fromLocalFile("/veri/Proje X")});
    EXPECT_EQ(svRead(bookmarks), mine + "file:///veri/a%20b%3B%C4%9F%5B1%5D\n");
    EXPECT_EQ(GtkBookmarks::folders(), (QList<QByteArray>{"/veri/Proje X", "/veri/a b;\xc4\x9f[1]"}));
    qa.unpin("/veri/Proje X");
    qa.pin({QUrl::fromLocalFile("/veri/a b;ğ[1]")}, 0); // moved only: the file is left alone
    EXPECT_EQ(svRead(bookmarks), mine + "file:///veri/a%20b%3B%C4%9F%5B1%5D\n");

    // After a restart the pin still knows which line it added.
    QuickAccessStore again(settings);
    again.unpin("/veri/a b;ğ[1]");
    EXPECT_EQ(svRead(bookmarks), mine);
    // Also a line of theirs written just as a pin writes it.
    writeFile(bookmarks, mine + "file:///veri/Benim\n");
    again.pin({QUrl::fromLocalFile("/veri/Proje X"), QUrl::fromLocalFile("/veri/Benim")});
    again.unpin("/veri/Proje X");
    again.unpin("/veri/Benim");
    EXPECT_EQ(svRead(bookmarks), mine + "file:///veri/Benim\n");

    // A bookmarks file that is no regular file is neither waited on nor replaced.
    ASSERT_TRUE(QFile::remove(bookmarks));
    ASSERT_EQ(::mkfifo(QFile::encodeName(bookmarks).constData(), 0644), 0);
    again.pin({QUrl::fromLocalFile("/veri/c")});
    EXPECT_EQ(again.paths(), QStringList{"/veri/c"});
    EXPECT_FALSE(QFileInfo(bookmarks).isFile());
}

// The bookmarks file is the user's: kept as a link into their dotfiles, private, without a last
// line break, with CRLF lines, or changed by another program while ours is written, it keeps all
// of that, and an unpin gives back its lines.
TEST_F(ServicesTest, PinningKeepsTheBookmarksFileAsTheUserKeepsIt)
{
    const QString bookmarks = home() + QStringLiteral("/.config/gtk-3.0/bookmarks");
    const QString dotfiles = home() + QStringLiteral("/dotfiles/gtk-bookmarks");
    const struct
    {
        const char *name;
        QByteArray mine;
        QByteArray pinned;
        QByteArray unpinned;
    } cases[] = {
        // Its line keeps the break it needed while ours stood below it.
        {"no last line break", "file:///veri/a A", "file:///veri/a A\nfile:///veri/b\n", "file:///veri/a A\n"},
        {"CRLF", "file:///veri/a A\r\n", "file:///veri/a A\r\nfile:///veri/b\r\n", "file:///veri/a A\r\n"},
        {"empty", "", "file:///veri/b\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bookmarks);
        QDir().mkpath(QFileInfo(bookmarks).path());
        writeFile(dotfiles, c.mine, 0600);
        ASSERT_TRUE(QFile::link(dotfiles, bookmarks));
        QuickAccessStore qa(settings);
        qa.pin({QUrl::fromLocalFile("/veri/b")});
        EXPECT_EQ(svRead(dotfiles), c.pinned);
        EXPECT_TRUE(QFileInfo(bookmarks).isSymLink());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(dotfiles).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        qa.unpin("/veri/b");
        EXPECT_EQ(svRead(dotfiles), c.unpinned);
        EXPECT_TRUE(QFileInfo(bookmarks).isSymLink());
    }

    // A bookmark another file manager adds while ours is written stays.
    writeFile(dotfiles, "file:///veri/a A\n", 0600);
    int calls = 0;
    ForeignFile::setReplaceHook([&](const QString &target) {
        if (calls++ == 0) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("file:///veri/theirs\n");
        }
    });
    const auto unhook = qScopeGuard([] { ForeignFile::setReplaceHook({}); });
    QuickAccessStore qa(settings);
    qa.pin({QUrl::fromLocalFile("/veri/b")});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(svRead(dotfiles), "file:///veri/a A\nfile:///veri/theirs\nfile:///veri/b\n");
    calls = 0;
    qa.unpin("/veri/b");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(svRead(dotfiles), "file:///veri/a A\nfile:///veri/theirs\nfile:///veri/theirs\n");
}

namespace {

// Names every other folder in guillemets, so a test sees which workspace named it.
class NamingWorkspace final : public Workspace
{
public:
    QString displayName(const QString &path) const override { return "«" + path.section('/', -1) + "»"; }
};

} // namespace

TEST_F(ServicesTest, PlacesNamesAndSymbols)
{
    const QString home = FileSystem::homeFolder();
    VolumeStore volumes(notifications);
    NamingWorkspace workspace;
    const auto displayName = [&](const QString &path) {
        return Places::displayName(QUrl::fromLocalFile(path), volumes, workspace);
    };
    const auto titles = [] {
        QStringList out;
        for (const PlaceInfo &p : Places::all())
            out.append(p.title);
        return out;
    };
    // A standard folder is listed only while it is there (a row would lead to a folder "not
    // found"); the applications are this system's desktop entries unless an application folder
    // exists. Without folder settings only the desktop has a folder of its own (xdg-user-dir's rule).
    EXPECT_EQ(titles(), (QStringList{"Ev", "Uygulamalar"}));
    QDir().mkpath(home + "/Desktop");
    EXPECT_EQ(titles(), (QStringList{"Ev", "Masaüstü", "Uygulamalar"}));
    EXPECT_EQ(Places::all().last().url, QUrl::fromLocalFile(root() + "/usr/share/applications"));
    // The applications folder is called as its row is, in the window's title too.
    EXPECT_EQ(displayName(root() + "/usr/share/applications/"), "Uygulamalar");
    QDir().mkpath(root() + "/Applications");
    EXPECT_EQ(titles().last(), "Uygulamalar");
    EXPECT_EQ(Places::all().last().url, QUrl::fromLocalFile(root() + "/Applications"));
    EXPECT_EQ(displayName(home), "Ev");
    EXPECT_EQ(displayName(home + "/Desktop/"), "Masaüstü");
    EXPECT_EQ(displayName(home + "/Downloads/"), "Downloads"); // no standard folder: its own name
    EXPECT_EQ(displayName(home + "/Kendi"), "Kendi");
    EXPECT_EQ(displayName("/"), "Dosya Sistemi");
    EXPECT_EQ(displayName("/media/Bellek"), "«Bellek»");
    // The root and the mounted volumes go by the names of the store given, once it has scanned.
    Dispatch::setMain(nullptr); // scans post from worker threads
    Volumes::Values root;
    root.path = "/";
    root.name = "Sistem";
    root.isRootFileSystem = true;
    Volumes::Values stick;
    stick.path = "/media/Bellek";
    stick.name = "Bellek";
    stick.isRemovable = true;
    stick.isEjectable = true;
    volumes.setScanner([&] { return QList<Volumes::Values>{root, stick}; });
    volumes.rescan();
    ASSERT_TRUE(svPumpUntil([&] { return !volumes.volumes().isEmpty(); }));
    EXPECT_EQ(displayName("/"), "Sistem");
    EXPECT_EQ(displayName("/media/Bellek"), "Bellek");
    EXPECT_EQ(Places::symbol(QUrl::fromLocalFile(home)), "house");
    EXPECT_EQ(Places::symbol(QUrl::fromLocalFile(home + "/Kendi")), "folder");
}

// A Turkish system: the places lead to the folders the user's folder settings name, under the
// places' own names; a missing or unusable entry, like a switched-off one, leaves no place.
TEST_F(ServicesTest, PlacesFollowTheUsersFolderSettings)
{
    const QString home = FileSystem::homeFolder();
    writeFile(home + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\n"
                                                "XDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n"
                                                "XDG_MUSIC_DIR=\"$HOME/\"\n"
                                                "XDG_PICTURES_DIR=\"Resimler\"\n"
                                                "XDG_VIDEOS_DIR=\"$HOME/Videolar\"\n");
    for (const char *folder : {"Masaüstü", "Belgeler", "İndirilenler", "Videolar"})
        QDir().mkpath(home + "/" + QString::fromUtf8(folder));
    QList<QPair<QString, QString>> places;
    for (const PlaceInfo &p : Places::all())
        places.append({p.title, p.url.toLocalFile()});
    EXPECT_EQ(places, (QList<QPair<QString, QString>>{{"Ev", home},
                                                      {"Masaüstü", home + "/Masaüstü"},
                                                      {"Belgeler", home + "/Belgeler"},
                                                      {"İndirilenler", home + "/İndirilenler"},
                                                      {"Videolar", home + "/Videolar"},
                                                      {"Uygulamalar", FileSystem::systemPath("/usr/share/applications")}}));
    const VolumeStore volumes(notifications);
    const NamingWorkspace workspace;
    EXPECT_EQ(Places::displayName(QUrl::fromLocalFile(home + "/Videolar"), volumes, workspace), "Videolar");
    EXPECT_EQ(Places::displayName(QUrl::fromLocalFile(home + "/Videos"), volumes, workspace), "Videos");
    EXPECT_EQ(Places::symbol(QUrl::fromLocalFile(home + "/Belgeler")), "doc");
    settings.setStartFolder(QStringLiteral("downloads"));
    EXPECT_EQ(settings.startURL(), QUrl::fromLocalFile(home + "/İndirilenler"));
}

// Where a standard folder is, the user's folder settings as xdg-user-dirs' own reader answers
// for each: also for the entries the file leaves out, and without the file.
TEST_F(ServicesTest, StandardFoldersAreWhereXdgUserDirSaysTheyAre)
{
    const QString tool = TestSupport::hostProgram(QStringLiteral("xdg-user-dir"));
    if (tool.isEmpty())
        GTEST_SKIP() << "xdg-user-dir is not installed";
    const QString home = QDir::cleanPath(FileSystem::homeFolder());
    const QString config = scratch() + QStringLiteral("/ayarlar");
    QDir().mkpath(config);
    const std::vector<std::pair<const char *, QByteArray>> files = {
        {"no settings file", {}},
        {"some entries", "XDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\nXDG_VIDEOS_DIR=\"/veri/Videolar\"\n"},
        {"desktop switched off", "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"$HOME/Müzik\"\n"},
    };
    for (const auto &[what, text] : files) {
        QFile::remove(config + QStringLiteral("/user-dirs.dirs"));
        if (!text.isEmpty())
            writeFile(config + QStringLiteral("/user-dirs.dirs"), text);
        const QMap<QString, QString> userDirs = UserDirs::read(config, home);
        for (const HomeFolderName &row : homeFolderNames()) {
            QProcess run;
            QProcessEnvironment env;
            env.insert(QStringLiteral("HOME"), home);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            env.insert(QStringLiteral("PATH"), QString::fromLocal8Bit(TestSupport::sealedPath()));
            run.setProcessEnvironment(env);
            run.start(tool, {row.key});
            ASSERT_TRUE(run.waitForFinished(10000));
            const QString answer = QDir::cleanPath(QString::fromUtf8(run.readAllStandardOutput()).trimmed());
            EXPECT_EQ(QDir::cleanPath(homeFolderPath(row, home, userDirs)), answer)
                << what << ": " << row.key.toStdString();
        }
    }
}

// The root file system goes by its label, else by "Dosya Sistemi", also before the first scan.
TEST_F(ServicesTest, RootVolumeName)
{
    Volumes::Values root;
    root.path = "/";
    root.isRootFileSystem = true;
    EXPECT_EQ(VolumeStore::volumesFrom({root}).value(0).name, "Dosya Sistemi");
    root.name = "Sistem";
    EXPECT_EQ(VolumeStore::volumesFrom({root}).value(0).name, "Sistem");
    EXPECT_EQ(VolumeStore(notifications).rootVolumeName(), "Dosya Sistemi");
}

// GNOME's Files (3.30 to 43) offers its files as text alone: its cut pastes here as a move, its
// copy as a copy, and other text is no files.
TEST_F(ServicesTest, ClipboardReadsTheFilesOfGnomeFilesText)
{
    Pasteboard &board = facilities.pasteboard;
    FilesClipboard clipboard(board, notifications);
    const QUrl a = QUrl::fromLocalFile("/x/a b.txt");
    const QUrl b = QUrl::fromLocalFile("/x/ğ.txt");
    board.clearContents();
    board.setData("x-special/nautilus-clipboard\ncut\n" + a.toEncoded() + "\n" + b.toEncoded() + "\n", Pasteboard::typeString);
    FilesClipboard::Contents contents = clipboard.read();
    EXPECT_EQ(contents.urls, (QList<QUrl>{a, b}));
    EXPECT_TRUE(contents.isCut);
    EXPECT_TRUE(contents.isForeign);

    board.clearContents();
    board.setData("x-special/nautilus-clipboard\ncopy\n" + a.toEncoded() + "\n", Pasteboard::typeString);
    contents = clipboard.read();
    EXPECT_EQ(contents.urls, QList<QUrl>{a});
    EXPECT_FALSE(contents.isCut);

    board.clearContents();
    board.setData("cut\n" + a.toEncoded(), Pasteboard::typeString);
    EXPECT_FALSE(clipboard.canPaste());
}

TEST_F(ServicesTest, ClipboardCutsAndOutsideChanges)
{
    Pasteboard &board = facilities.pasteboard;
    FilesClipboard clipboard(board, notifications);
    PostCounter posts(notifications, FilesClipboard::didChangeNotification);
    const QUrl a = QUrl::fromLocalFile("/x/a.txt");
    const QUrl b = QUrl::fromLocalFile("/x/b.txt");
    clipboard.write({a, b}, true);
    auto contents = clipboard.read();
    EXPECT_TRUE(contents.isCut);
    EXPECT_EQ(contents.urls, (QList<QUrl>{a, b}));
    EXPECT_TRUE(clipboard.isCut(a));
    EXPECT_EQ(board.string(), QStringLiteral("/x/a.txt\n/x/b.txt"));
    EXPECT_TRUE(clipboard.canPaste());

    // Another application writes: the cut turns into a copy.
    board.simulateOutsideWrite("text");
    EXPECT_FALSE(clipboard.read().isCut);
    EXPECT_FALSE(clipboard.isCut(a));
    EXPECT_FALSE(clipboard.canPaste());

    clipboard.write({a}, true);
    clipboard.write({b}, false);
    EXPECT_FALSE(clipboard.read().isCut);
    EXPECT_FALSE(clipboard.isCut(a));

    clipboard.write({a}, true);
    clipboard.clearCut();
    contents = clipboard.read();
    EXPECT_FALSE(contents.isCut);
    EXPECT_EQ(contents.urls, QList<QUrl>{a});
    EXPECT_EQ(posts.count, 5);
}

TEST_F(ServicesTest, UndoManagerGroupsAndBounds)
{
    UndoManager undo(30);
    QStringList log;
    // Two actions in one loop turn are one step, reverted newest first.
    undo.registerUndo([&] { log.append("a"); });
    undo.registerUndo([&] { log.append("b"); });
    undo.setActionName("İki");
    scheduler.runPending();
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), "İki");
    undo.undo();
    EXPECT_EQ(log, (QStringList{"b", "a"}));
    EXPECT_FALSE(undo.canRedo()); // nothing registered its inverse

    std::function<void()> ping;
    ping = [&] {
        log.append("ping");
        undo.registerUndo(ping);
        undo.setActionName("Ping");
    };
    undo.registerUndo(ping);
    scheduler.runPending();
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), "Ping");
    undo.redo();
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    undo.registerUndo([] {}); // a new action drops the redo history
    EXPECT_FALSE(undo.canRedo());

    UndoManager bounded(30);
    for (int i = 0; i < 31; ++i) {
        bounded.registerUndo([&log, i] { log.append(QString::number(i)); });
        scheduler.runPending();
    }
    EXPECT_EQ(bounded.undoCount(), 30);
    log.clear();
    while (bounded.canUndo())
        bounded.undo();
    EXPECT_EQ(log.first(), "30");
    EXPECT_EQ(log.last(), "1"); // the first action fell off
}

// An inverse known only after the undo returned (work on another thread): the redo waits for it
// in its place; with nothing to redo it leaves; a new action meanwhile drops it.
TEST_F(ServicesTest, UndoManagerInverseThatComesLater)
{
    UndoManager undo(30);
    QStringList log;
    quint64 ticket = 0;
    undo.registerUndo([&] {
        log.append("undo a");
        ticket = undo.deferInverse();
    });
    undo.setActionName("A");
    scheduler.runPending();
    undo.registerUndo([&] {
        log.append("undo b");
        undo.registerUndo([&] { log.append("redo b"); });
        undo.setActionName("B");
    });
    scheduler.runPending();
    undo.undo();
    undo.undo();
    ASSERT_NE(ticket, 0u);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo()); // a's redo is not known yet, and b's lies under it
    undo.redo();
    EXPECT_EQ(log, (QStringList{"undo b", "undo a"}));
    undo.completeInverse(ticket, [&] { log.append("redo a"); }, "A");
    EXPECT_EQ(undo.redoActionName(), "A");
    undo.redo();
    undo.redo();
    EXPECT_EQ(log, (QStringList{"undo b", "undo a", "redo a", "redo b"}));
    EXPECT_FALSE(undo.canRedo());

    // Nothing succeeded: the step leaves the history.
    undo.registerUndo([&] { ticket = undo.deferInverse(); });
    scheduler.runPending();
    undo.undo();
    undo.completeInverse(ticket, {}, {});
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());

    // A new action drops the redo history, the late inverse with it.
    undo.registerUndo([&] { ticket = undo.deferInverse(); });
    scheduler.runPending();
    undo.undo();
    undo.registerUndo([] {});
    scheduler.runPending();
    undo.completeInverse(ticket, [&] { log.append("late"); }, "Late");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoCount(), 1);
}
