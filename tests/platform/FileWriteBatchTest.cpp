#include "platform/FileWriteBatch.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using FileWriteBatchTest = TempHomeTest;

QStringList leftOver(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

int failingSync(int)
{
    errno = EIO;
    return -1;
}

// Puts a flush in place for one test and the real one back after it.
struct SyncSwap
{
    explicit SyncSwap(FileSystem::WriteBatch::FileSync sync)
        : before(FileSystem::WriteBatch::setFileSync(sync))
    {
    }
    ~SyncSwap() { FileSystem::WriteBatch::setFileSync(before); }
    FileSystem::WriteBatch::FileSync before;
};

TEST_F(FileWriteBatchTest, CommitPutsEveryFileInPlaceAndLeavesNoTemporary)
{
    const QString a = home() + QStringLiteral("/a");
    const QString b = home() + QStringLiteral("/b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    writeFile(a + QStringLiteral("/old"), "before");
    {
        FileSystem::WriteBatch batch;
        ASSERT_FALSE(batch.add(a + QStringLiteral("/old"), "after"));
        ASSERT_FALSE(batch.add(a + QStringLiteral("/new"), "one", 0755));
        ASSERT_FALSE(batch.add(b + QStringLiteral("/x"), "two"));
        // Nothing is in place before the commit.
        EXPECT_EQ(contents(a + QStringLiteral("/old")), "before");
        EXPECT_FALSE(QFile::exists(a + QStringLiteral("/new")));
        EXPECT_TRUE(batch.commit().isEmpty());
    }
    EXPECT_EQ(contents(a + QStringLiteral("/old")), "after");
    EXPECT_EQ(contents(a + QStringLiteral("/new")), "one");
    EXPECT_TRUE(QFileInfo(a + QStringLiteral("/new")).isExecutable());
    EXPECT_EQ(contents(b + QStringLiteral("/x")), "two");
    EXPECT_EQ(leftOver(a), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    EXPECT_EQ(leftOver(b), QStringList{QStringLiteral("x")});
}

TEST_F(FileWriteBatchTest, FailingFlushPutsNothingInPlaceAndSaysWhy)
{
    const SyncSwap swap(&failingSync);
    const QString folder = home() + QStringLiteral("/f");
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/kept"), "before");
    FileSystem::WriteBatch batch;
    ASSERT_FALSE(batch.add(folder + QStringLiteral("/kept"), "after"));
    ASSERT_FALSE(batch.add(folder + QStringLiteral("/new"), "one"));
    const QList<std::pair<QString, FileSystem::Error>> failed = batch.commit();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.at(0).first, folder + QStringLiteral("/kept"));
    EXPECT_EQ(failed.at(1).first, folder + QStringLiteral("/new"));
    for (const auto &[path, error] : failed)
        EXPECT_EQ(error.code, EIO) << qPrintable(path);
    // The names still point at what was there, and no temporary stays behind.
    EXPECT_EQ(contents(folder + QStringLiteral("/kept")), "before");
    EXPECT_EQ(leftOver(folder), QStringList{QStringLiteral("kept")});
}

TEST_F(FileWriteBatchTest, OneFileThatCannotTakeItsNameLeavesTheOthers)
{
    const QString folder = home() + QStringLiteral("/g");
    QDir().mkpath(folder + QStringLiteral("/taken/inside"));
    FileSystem::WriteBatch batch;
    ASSERT_FALSE(batch.add(folder + QStringLiteral("/taken"), "file over a full folder"));
    ASSERT_FALSE(batch.add(folder + QStringLiteral("/fine"), "ok"));
    const QList<std::pair<QString, FileSystem::Error>> failed = batch.commit();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).first, folder + QStringLiteral("/taken"));
    EXPECT_EQ(contents(folder + QStringLiteral("/fine")), "ok");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/taken")).isDir());
    EXPECT_EQ(leftOver(folder), QStringList{QStringLiteral("fine")});
}

TEST_F(FileWriteBatchTest, UncommittedBatchLeavesNothing)
{
    const QString folder = home() + QStringLiteral("/u");
    QDir().mkpath(folder);
    {
        FileSystem::WriteBatch batch;
        ASSERT_FALSE(batch.add(folder + QStringLiteral("/x"), "x"));
    }
    EXPECT_TRUE(leftOver(folder).isEmpty());
    FileSystem::WriteBatch batch;
    EXPECT_TRUE(batch.add(home() + QStringLiteral("/missing/x"), "x"));
    EXPECT_TRUE(batch.commit().isEmpty());
}

// More files than are kept open between write and flush: each is flushed all the same (opened
// again by its name) and every one is put in place.
TEST_F(FileWriteBatchTest, ManyFilesAreEachFlushed)
{
    static std::atomic<int> flushes{0};
    const SyncSwap swap([](int fd) {
        ++flushes;
        return ::fsync(fd);
    });
    flushes = 0;
    const QString folder = home() + QStringLiteral("/m");
    QDir().mkpath(folder);
    FileSystem::WriteBatch batch;
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(batch.add(folder + QStringLiteral("/f%1").arg(i), QByteArray::number(i)));
    EXPECT_TRUE(batch.commit().isEmpty());
    EXPECT_EQ(flushes.load(), 100);
    EXPECT_EQ(leftOver(folder).size(), 100);
    EXPECT_EQ(contents(folder + QStringLiteral("/f99")), "99");
}

} // namespace
