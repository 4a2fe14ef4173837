#include "programs/ProgramScan.h"

#include "ProgramsFixture.h"
#include "TempHome.h"
#include "DeepTree.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramsFixture;

namespace {

class ProgramScanTest : public TempHomeTest
{
};

const ProgramInfo *findApp(const QList<ProgramInfo> &apps, const QString &name)
{
    for (const ProgramInfo &info : apps) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

} // namespace

TEST(ProgramsRootsTest, StandardAndTestLayouts)
{
    FileSystem::setSystemRoot(QStringLiteral("/sys-root"));
    const ProgramsRoots standard = ProgramsRoots::standard(QStringLiteral("/Users/kullanici"));
    EXPECT_FALSE(standard.isTestRoot());
    EXPECT_EQ(standard.applicationDirs,
              (QStringList{"/sys-root/Applications", "/sys-root/Applications/Utilities",
                           "/Users/kullanici/Applications"}));
    EXPECT_EQ(standard.systemDirs.size(), 2);
    EXPECT_EQ(standard.systemLibrary, "/sys-root/Library");
    EXPECT_EQ(standard.dpkgDir, "/sys-root/var/lib/dpkg");
    EXPECT_EQ(standard.flatpakSystemDir, "/sys-root/var/lib/flatpak");
    EXPECT_EQ(standard.systemRoot, "/sys-root");
    FileSystem::setSystemRoot({});

    const ProgramsRoots test = ProgramsRoots::testRoots(QStringLiteral("/tmp/R"));
    EXPECT_TRUE(test.isTestRoot());
    EXPECT_EQ(test.home, "/tmp/R/home");
    EXPECT_EQ(test.applicationDirs, (QStringList{"/tmp/R/Applications", "/tmp/R/Applications/Utilities",
                                                 "/tmp/R/home/Applications"}));
    EXPECT_EQ(test.systemDirs, QStringList{"/tmp/R/System/Applications"});
    EXPECT_EQ(test.fakeTrash, "/tmp/R/Trash");
    // This desktop's folders under the same root.
    EXPECT_EQ(test.systemRoot, "/tmp/R");
    EXPECT_EQ(test.dataHome, "/tmp/R/home/.local/share");
    EXPECT_EQ(test.dataDirs, (QStringList{"/tmp/R/usr/local/share", "/tmp/R/usr/share"}));
    EXPECT_EQ(test.dpkgDir, "/tmp/R/var/lib/dpkg");
    EXPECT_EQ(test.flatpakUserDir, "/tmp/R/home/.local/share/flatpak");
    EXPECT_EQ(test.flatpakSystemDir, "/tmp/R/var/lib/flatpak");
}

TEST(ProgramInfoTest, SourceAndNames)
{
    ProgramInfo info;
    info.name = "Foo";
    info.isProtected = true;
    info.appStore = true;
    info.caskToken = "foo";
    EXPECT_EQ(info.source(), ProgramSource::system);
    info.isProtected = false;
    EXPECT_EQ(info.source(), ProgramSource::appStore);
    info.appStore = false;
    EXPECT_EQ(info.source(), ProgramSource::homebrew);
    ProgramInfo other = info;
    other.caskToken.reset();
    EXPECT_NE(info, other);
    EXPECT_EQ(other.source(), ProgramSource::downloaded);

    info.bundleNames = {"foo", ""};
    EXPECT_EQ(info.allNames(), QStringList{"Foo"});
    info.bundleNames = {"Foo Pro", "FOO PRO"};
    EXPECT_EQ(info.allNames(), (QStringList{"Foo", "Foo Pro"}));

    EXPECT_EQ(ProgramSources::fromTitle("Sistem"), ProgramSource::system);
    EXPECT_EQ(ProgramSources::fromTitle("system"), std::nullopt);
    // Filters stored under the old store title still name the store.
    EXPECT_EQ(ProgramSources::fromTitle("App Store"), ProgramSource::appStore);
    EXPECT_EQ(ProgramSources::fromTitle("Flatpak"), ProgramSource::appStore);
    QList<ProgramSource> sorted = {ProgramSource::system, ProgramSource::package, ProgramSource::downloaded,
                                   ProgramSource::homebrew, ProgramSource::appStore};
    std::sort(sorted.begin(), sorted.end(), ProgramSources::lessThan);
    EXPECT_EQ(sorted, ProgramSources::all());
}

TEST_F(ProgramScanTest, FixtureScan)
{
    const QString R = scratch() + "/R";
    const QString apps = R + "/Applications";
    app(apps, "Zeta", "com.ornek.zeta");
    app(apps + "/Araclar", "Alt", "com.ornek.alt");           // one level down: found
    app(apps + "/Araclar/Derin", "Derin", "com.ornek.derin"); // two levels: not found
    app(apps, ".Hidden", "com.ornek.hidden");
    file(apps + "/Fake.app", "not a bundle");
    bundle(apps, "Trimmed.app",
           {{"CFBundleIdentifier", "com.ornek.trim"}, {"CFBundleShortVersionString", " 1.2 \t"}});
    bundle(apps, "Numeric.app",
           {{"CFBundleShortVersionString", 3}, {"CFBundleVersion", "42"}, {"CFBundleIdentifier", ""}});
    bundle(apps, "Bozuk.app", {}, false);
    file(apps + "/Bozuk.app/Contents/Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>x");
    bundle(apps, "Binary.app", {}, false);
    file(apps + "/Binary.app/Contents/Info.plist", QByteArray("bplist00\x01\x02\x03", 11));
    bundle(apps, "Fifo.app", {}, false);
    ASSERT_EQ(::mkfifo(QFile::encodeName(apps + "/Fifo.app/Contents/Info.plist").constData(), 0644), 0);
    const QString receipt = app(apps, "Magaza", "com.ornek.magaza");
    file(receipt + "/Contents/_MASReceipt/receipt");
    // A wrapped iOS application: its Info.plist lies in the first ".app" inside Wrapper.
    folder(apps + "/Telefon.app/Wrapper");
    plist(apps + "/Telefon.app/Wrapper/Telefon.app/Info.plist", {{"CFBundleIdentifier", "com.ornek.telefon"},
                                                                 {"CFBundleDisplayName", "Telefon+"},
                                                                 {"CFBundleVersion", "7"}});
    folder(apps + "/Telefon.app/WrappedBundle");
    app(R + "/System/Applications", "Korunan", "com.ornek.korunan");

    const QList<ProgramInfo> found = ProgramScan::scan(ProgramsRoots::testRoots(R));
    QStringList names;
    for (const ProgramInfo &info : found)
        names << info.name;
    EXPECT_EQ(names, (QStringList{"Alt", "Binary", "Bozuk", "Fake", "Fifo", "Korunan", "Magaza", "Numeric",
                                  "Telefon", "Trimmed", "Zeta"}));

    EXPECT_EQ(findApp(found, "Trimmed")->version, "1.2");
    EXPECT_EQ(findApp(found, "Numeric")->version, "42");
    EXPECT_EQ(findApp(found, "Numeric")->bundleID, std::nullopt);
    for (const char *empty : {"Fake", "Bozuk", "Binary", "Fifo"}) {
        const ProgramInfo *info = findApp(found, empty);
        EXPECT_EQ(info->bundleID, std::nullopt) << empty;
        EXPECT_EQ(info->version, std::nullopt) << empty;
        EXPECT_TRUE(info->bundleNames.isEmpty()) << empty;
    }
    EXPECT_TRUE(findApp(found, "Magaza")->appStore);
    EXPECT_EQ(findApp(found, "Magaza")->source(), ProgramSource::appStore);
    const ProgramInfo *phone = findApp(found, "Telefon");
    EXPECT_EQ(phone->bundleID, "com.ornek.telefon");
    EXPECT_EQ(phone->bundleNames, QStringList{"Telefon+"});
    EXPECT_TRUE(phone->appStore);
    EXPECT_TRUE(findApp(found, "Korunan")->isProtected);
    EXPECT_EQ(findApp(found, "Korunan")->source(), ProgramSource::system);
    EXPECT_EQ(findApp(found, "Alt")->path, apps + "/Araclar/Alt.app");
}

TEST_F(ProgramScanTest, StandardRootsListAnApplicationOnce)
{
    // The home "<root>/x/.." makes home/Applications the same folder as "/Applications".
    app(root() + "/Applications", "Ortak", "com.ornek.ortak");
    app(root() + "/Applications/Utilities", "Arac", "com.ornek.arac");
    QDir().mkpath(root() + "/x");
    const QList<ProgramInfo> found = ProgramScan::scan(ProgramsRoots::standard(root() + "/x/.."));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, "Arac");
    EXPECT_EQ(found[1].path, root() + "/Applications/Ortak.app");
}

TEST_F(ProgramScanTest, FolderSizeMatchesDu)
{
    const QString tree = scratch() + "/tree";
    file(tree + "/a.bin", QByteArray(10000, 'a'));
    file(tree + "/sub/b.bin", QByteArray(70000, 'b'));
    file(tree + "/sub/deeper/.hidden", QByteArray(5, 'h'));
    folder(tree + "/empty");
    // A sparse file: a large length, few blocks.
    {
        QFile sparse(tree + "/sparse");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        sparse.seek(50 * 1024 * 1024);
        sparse.write("z");
    }
    ASSERT_EQ(::link(QFile::encodeName(tree + "/a.bin").constData(),
                     QFile::encodeName(tree + "/sub/a-link").constData()),
              0);
    const QString outside = file(scratch() + "/outside.bin", QByteArray(400000, 'o'));
    ASSERT_TRUE(QFile::link(outside, tree + "/to-outside"));
    ASSERT_TRUE(QFile::link(scratch(), tree + "/to-folder"));

    const auto size = ProgramScan::folderSize(tree);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, duNonFolders(tree));
    EXPECT_LT(*size, 400000); // the link's target is not counted
    EXPECT_LT(*size, 50 * 1024 * 1024);

    EXPECT_EQ(ProgramScan::folderSize(tree + "/empty"), 0);
    EXPECT_EQ(ProgramScan::folderSize(scratch() + "/missing"), std::nullopt);
    struct stat st;
    ::stat(QFile::encodeName(tree + "/sub/b.bin").constData(), &st);
    EXPECT_EQ(ProgramScan::folderSize(tree + "/sub/b.bin"), qint64(st.st_blocks) * 512);

    if (::geteuid() != 0) {
        const QString locked = folder(tree + "/locked");
        file(locked + "/secret", QByteArray(8000, 's'));
        const qint64 before = *ProgramScan::folderSize(tree);
        ::chmod(QFile::encodeName(locked).constData(), 0);
        const auto withLocked = ProgramScan::folderSize(tree);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        ASSERT_TRUE(withLocked);
        EXPECT_LT(*withLocked, before);
        EXPECT_GT(*withLocked, 0);
    }
}

// However deep the tree and however few descriptors the process may still open, nothing below
// is left out of the total.
TEST_F(ProgramScanTest, FolderSizeOfADeepTreeWithFewDescriptors)
{
    const QString tree = folder(scratch() + "/derin");
    qint64 expected = 0;
    ASSERT_TRUE(makeDeepChain(tree, 300, "k", [&](int fd, int level) {
        if (level % 10 != 0)
            return;
        writeFileAt(fd, "dosya.bin", QByteArray(5000 + level, 'd'));
        struct stat st;
        if (::fstatat(fd, "dosya.bin", &st, AT_SYMLINK_NOFOLLOW) == 0)
            expected += qint64(st.st_blocks) * 512;
    }));
    ASSERT_GT(expected, 0);
    std::optional<qint64> size;
    {
        FewDescriptors few(8);
        size = ProgramScan::folderSize(tree);
    }
    EXPECT_EQ(size, expected);
    EXPECT_EQ(expected, duNonFolders(tree));
}

TEST_F(ProgramScanTest, FolderSizeStopsAtThe512thCheck)
{
    const QString tree = scratch() + "/many";
    for (int i = 0; i < 1500; ++i)
        file(tree + QStringLiteral("/f%1").arg(i), "1");
    int calls = 0;
    EXPECT_EQ(ProgramScan::folderSize(tree, [&] { return ++calls == 1; }), std::nullopt);
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_TRUE(ProgramScan::folderSize(tree, [&] {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 2); // after items 512 and 1024
}

TEST(ProgramScanKeys, SizeKey)
{
    EXPECT_EQ(ProgramScan::sizeKey("/A/B.app", std::nullopt), "/A/B.app|0");
    EXPECT_EQ(ProgramScan::sizeKey("/A/B.app", QDateTime::fromMSecsSinceEpoch(1700000000999)),
              "/A/B.app|1700000000");
    EXPECT_EQ(ProgramScan::sizeKey("/A", QDateTime::fromMSecsSinceEpoch(-1500)), "/A|-1");
}

TEST_F(ProgramScanTest, SmallFileReader)
{
    EXPECT_EQ(ProgramScan::readSmallFile(file(scratch() + "/ok", "abc")), QByteArray("abc"));
    EXPECT_EQ(ProgramScan::readSmallFile(file(scratch() + "/big", QByteArray(101, 'x')), 100), std::nullopt);
    EXPECT_EQ(ProgramScan::readSmallFile("/dev/zero"), std::nullopt);
    EXPECT_EQ(ProgramScan::readSmallFile(scratch()), std::nullopt);
    ASSERT_TRUE(QFile::link("/dev/zero", scratch() + "/dev-link"));
    EXPECT_EQ(ProgramScan::readSmallFile(scratch() + "/dev-link"), std::nullopt);
}
