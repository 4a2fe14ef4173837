#include "platform/FileSystem.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileSystemTest = TempHomeTest;

TEST_F(FileSystemTest, RootsAreInjectable)
{
    EXPECT_EQ(FileSystem::homePath(QStringLiteral("Library/X")), home() + QStringLiteral("/Library/X"));
    EXPECT_EQ(FileSystem::systemPath(QStringLiteral("/Applications")), root() + QStringLiteral("/Applications"));
    FileSystem::setSystemRoot(QStringLiteral("/"));
    EXPECT_EQ(FileSystem::systemPath(QStringLiteral("/Applications")), QStringLiteral("/Applications"));
}

TEST(FileSystemHome, ExpandsTildeForms)
{
    const QString ada = QStringLiteral("/Users/ada");
    const struct
    {
        QString path, home, expanded;
    } cases[] = {
        {QStringLiteral("~"), ada, ada},
        {QStringLiteral("~/"), ada, QStringLiteral("/Users/ada/")},
        {QStringLiteral("~/x/"), ada, QStringLiteral("/Users/ada/x/")},
        {QStringLiteral("~/../x"), ada, QStringLiteral("/Users/ada/../x")},
        // Another user's home, a "~" not at the start and one inside a name are not ours to expand.
        {QStringLiteral("~alice/bin"), ada, QStringLiteral("~alice/bin")},
        {QStringLiteral("~~"), ada, QStringLiteral("~~")},
        {QStringLiteral(" ~/x"), ada, QStringLiteral(" ~/x")},
        {QStringLiteral("/a/~/b"), ada, QStringLiteral("/a/~/b")},
        {QStringLiteral("x~"), ada, QStringLiteral("x~")},
        {QString(), ada, QString()},
        // The home is used as given: callers clean the joined path themselves.
        {QStringLiteral("~/x"), QStringLiteral("/Users/ada/"), QStringLiteral("/Users/ada//x")},
        {QStringLiteral("~"), QStringLiteral("/Users/ada/"), QStringLiteral("/Users/ada/")},
        {QStringLiteral("~/x"), QString(), QStringLiteral("/x")},
        {QStringLiteral("~"), QString(), QString()},
        {QStringLiteral("~/x"), QStringLiteral("/"), QStringLiteral("//x")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileSystem::expandHome(c.path, c.home), c.expanded)
            << qPrintable(c.path) << " @ " << qPrintable(c.home);
        // What the display side shortens, expanding gives back.
        if (!c.home.isEmpty() && c.expanded.startsWith(c.home + QLatin1Char('/')) && !c.home.endsWith('/')) {
            EXPECT_EQ(FileSystem::expandHome(FileSystem::abbreviateHome(c.expanded, c.home), c.home), c.expanded);
        }
    }
}

// By the text alone, byte for byte: a name that is not UTF-8 passes through unchanged.
TEST(FileSystemPaths, CleanNativePathResolvesDotsByText)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"/a/./b/../c", "/a/c"},     {"//a///b/", "/a/b"},    {"/..", "/"},
        {"/a/../../b", "/b"},        {"", "/"},               {"a/b", "/a/b"},
        {"/x/\xff\xfe/./y", "/x/\xff\xfe/y"}, {"/a/b/..", "/a"}, {"/.../a", "/.../a"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(FileSystem::cleanNativePath(in), out) << in.toStdString();
}

// The synced write and the one that does not wait for the disk replace a file alike.
TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndKeepsMode)
{
    using Write = std::optional<FileSystem::Error> (*)(const QString &, const QByteArray &, int);
    const std::pair<const char *, Write> writers[] = {
        {"synced",
         [](const QString &p, const QByteArray &b, int m) { return FileSystem::atomicWrite(p, b, m); }},
        {"unsynced", &FileSystem::atomicWriteUnsynced},
    };
    for (const auto &[name, write] : writers) {
        const QString dir = scratch() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/file");
        ASSERT_FALSE(write(path, "first", 0600)) << name;
        ASSERT_FALSE(write(path, "second", 0600)) << name;
        EXPECT_EQ(FileSystem::readAll(path), std::optional<QByteArray>("second")) << name;
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        // No temporary files are left behind, also when the folder is not there.
        EXPECT_TRUE(write(dir + QStringLiteral("/no/such/file"), "x", 0644).has_value()) << name;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")})
            << name;
    }
}

TEST_F(FileSystemTest, AtomicWriteFailureLeavesOldFile)
{
    const QString dir = scratch() + QStringLiteral("/ro");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/file");
    ASSERT_FALSE(FileSystem::atomicWrite(path, "keep"));
    ::chmod(QFile::encodeName(dir).constData(), 0500);
    if (::geteuid() != 0) { // root ignores folder permissions
        EXPECT_TRUE(FileSystem::atomicWrite(path, "lost").has_value());
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    EXPECT_EQ(FileSystem::readAll(path), std::optional<QByteArray>("keep"));
    EXPECT_TRUE(FileSystem::atomicWrite(scratch() + QStringLiteral("/no/such/dir/file"), "x").has_value());
    // A caller that declines at the last moment: the old file stays and no temporary is left.
    const auto declined = FileSystem::atomicWrite(path, "late", 0644, [] { return false; });
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->code, ECANCELED);
    EXPECT_EQ(FileSystem::readAll(path), std::optional<QByteArray>("keep"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
}

TEST_F(FileSystemTest, CreateExclusiveAndRenameNoReplaceNeverOverwrite)
{
    const QString a = scratch() + QStringLiteral("/a");
    const QString b = scratch() + QStringLiteral("/b");
    ASSERT_FALSE(FileSystem::createExclusive(a, "A"));
    const auto again = FileSystem::createExclusive(a, "other");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->code, EEXIST);
    ASSERT_FALSE(FileSystem::createExclusive(b, "B"));
    const auto clash = FileSystem::renameNoReplace(a, b);
    ASSERT_TRUE(clash.has_value());
    EXPECT_EQ(clash->code, EEXIST);
    EXPECT_EQ(FileSystem::readAll(b), std::optional<QByteArray>("B"));
    ASSERT_FALSE(FileSystem::renameNoReplace(a, scratch() + QStringLiteral("/c")));
    EXPECT_FALSE(FileSystem::exists(a));
}

// A volume without RENAME_NOREPLACE and without hard links (FAT through FUSE): items still get
// their names, and an item that holds the name, or takes it while the rename runs, stays.
TEST_F(FileSystemTest, RenameNoReplaceOnAVolumeWithoutLinks)
{
    struct Restore
    {
        ~Restore() { FileSystem::setLinklessVolume({}); }
    } restore;
    FileSystem::setLinklessVolume({true, {}});
    const QString a = writeFile(scratch() + QStringLiteral("/a"), "A");
    const QString b = writeFile(scratch() + QStringLiteral("/b"), "B");
    const QString c = scratch() + QStringLiteral("/c");
    const auto renamed = FileSystem::renameNoReplace(a, c);
    ASSERT_FALSE(renamed) << renamed->code;
    EXPECT_EQ(FileSystem::readAll(c), std::optional<QByteArray>("A"));
    EXPECT_FALSE(FileSystem::exists(a));

    const auto clash = FileSystem::renameNoReplace(c, b);
    ASSERT_TRUE(clash.has_value());
    EXPECT_EQ(clash->code, EEXIST);
    EXPECT_EQ(FileSystem::readAll(b), std::optional<QByteArray>("B"));
    EXPECT_EQ(FileSystem::readAll(c), std::optional<QByteArray>("A"));

    // Another program's item in place of the name we took, or its bytes written into it.
    const std::function<void(const QByteArray &)> intruders[] = {
        [](const QByteArray &to) {
            ::unlink(to.constData());
            const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_EQ(::write(fd, "theirs", 6), 6);
            ::close(fd);
        },
        [](const QByteArray &to) {
            const int fd = ::open(to.constData(), O_WRONLY);
            ASSERT_EQ(::write(fd, "theirs", 6), 6);
            ::close(fd);
        },
    };
    const QString d = scratch() + QStringLiteral("/d");
    for (const auto &intruder : intruders) {
        FileSystem::setLinklessVolume({true, intruder});
        const auto raced = FileSystem::renameNoReplace(c, d);
        ASSERT_TRUE(raced.has_value());
        EXPECT_EQ(raced->code, EEXIST);
        EXPECT_EQ(FileSystem::readAll(d), std::optional<QByteArray>("theirs"));
        EXPECT_EQ(FileSystem::readAll(c), std::optional<QByteArray>("A"));
        ::unlink(QFile::encodeName(d).constData());
    }

    // Folders have no link to fall back on; a free name still takes them, a taken one does not.
    FileSystem::setLinklessVolume({true, {}});
    ASSERT_FALSE(FileSystem::makePath(scratch() + QStringLiteral("/f/inner")));
    EXPECT_FALSE(FileSystem::renameNoReplace(scratch() + QStringLiteral("/f"), scratch() + QStringLiteral("/g")));
    EXPECT_TRUE(FileSystem::isDirectory(scratch() + QStringLiteral("/g/inner")));
    const auto folderClash = FileSystem::renameNoReplace(scratch() + QStringLiteral("/g"), b);
    ASSERT_TRUE(folderClash.has_value());
    EXPECT_EQ(folderClash->code, EEXIST);
    EXPECT_EQ(FileSystem::readAll(b), std::optional<QByteArray>("B"));
}

// A refusal is the name's only where a plain name beside it can be made; nothing is left behind.
TEST_F(FileSystemTest, NameRefusalOnlyWhereAPlainNameIsTaken)
{
    const QString folder = scratch() + QStringLiteral("/names");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray here = QFile::encodeName(folder) + "/a:b";
    const QByteArray nowhere = QFile::encodeName(folder) + "/missing/a:b";
    const struct
    {
        QByteArray path;
        int code, expected;
    } cases[] = {
        {here, EPERM, EILSEQ}, {here, EINVAL, EILSEQ}, {here, ENOSPC, ENOSPC}, {here, EACCES, EACCES},
        {nowhere, EPERM, EPERM}, {nowhere, EINVAL, EINVAL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSystem::nameRefusal(c.path, c.code), c.expected) << c.path.constData() << " " << c.code;
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(FileSystemTest, CreateExclusiveDoesNotFollowLinks)
{
    const QString target = scratch() + QStringLiteral("/target");
    const QString link = scratch() + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(FileSystem::createExclusive(link, "x").has_value());
    EXPECT_FALSE(FileSystem::exists(target));
}

TEST_F(FileSystemTest, MakePath)
{
    const QString deep = scratch() + QStringLiteral("/x/y/z");
    ASSERT_FALSE(FileSystem::makePath(deep, 0700));
    EXPECT_TRUE(FileSystem::isDirectory(deep));
    EXPECT_FALSE(FileSystem::makePath(deep)); // already there is fine
    writeFile(scratch() + QStringLiteral("/file"), "x");
    EXPECT_TRUE(FileSystem::makePath(scratch() + QStringLiteral("/file/sub")).has_value());
}

} // namespace
