#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"
#include "platform/CopyFile.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Process.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

class TransferTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        FilesUndo::reset();
        FileOps::errorCapture = QStringList();
        TransferJob::presetConflictChoice.reset();
        dir = scratch() + "/t";
        QDir().mkpath(dir);
    }
    void TearDown() override
    {
        TransferJob::presetConflictChoice.reset();
        FileOps::errorCapture.reset();
        Dialogs::setShared(nullptr);
        TempHomeTest::TearDown();
    }
    // Waits until the center has ended every job (the end runs on the main queue).
    static void waitForJobs()
    {
        QElapsedTimer timer;
        timer.start();
        while (!TransferCenter::shared().jobs().isEmpty() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
    }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(dir + "/" + name); }
    bool has(const QString &name) const { return QFileInfo::exists(dir + "/" + name) || QFileInfo(dir + "/" + name).isSymLink(); }

    ScriptedDialogs dialogs;
    QString dir;
};

TEST_F(TransferTest, CopiesIntoTheirOwnFolderAndKeepBoth)
{
    writeFile(dir + "/Rapor.pdf", "pdf");
    FileOps::shared().transfer({url("Rapor.pdf")}, QUrl::fromLocalFile(dir), TransferKind::copy);
    waitForJobs();
    FileOps::shared().transfer({url("Rapor.pdf")}, QUrl::fromLocalFile(dir), TransferKind::copy);
    waitForJobs();
    EXPECT_TRUE(has("Rapor - Kopya.pdf"));
    EXPECT_TRUE(has("Rapor - Kopya (2).pdf"));

    writeFile(dir + "/in/Rapor.pdf", "other");
    TransferJob::presetConflictChoice = ConflictChoice::keepBoth;
    FileOps::shared().transfer({url("Rapor.pdf")}, url("in"), TransferKind::copy);
    waitForJobs();
    EXPECT_TRUE(has("in/Rapor (2).pdf"));
    EXPECT_EQ(QFile(dir + "/in/Rapor.pdf").size(), 5);

    TransferJob::presetConflictChoice = ConflictChoice::skip;
    FileOps::shared().transfer({url("Rapor.pdf")}, url("in"), TransferKind::copy);
    waitForJobs();
    EXPECT_FALSE(has("in/Rapor (3).pdf"));
    EXPECT_TRUE(FileOps::errorCapture->isEmpty());

    // Moving into the folder that holds it does nothing.
    FileOps::shared().transfer({url("Rapor.pdf")}, QUrl::fromLocalFile(dir), TransferKind::move);
    waitForJobs();
    EXPECT_TRUE(has("Rapor.pdf"));
}

TEST_F(TransferTest, MergesFoldersAndRefusesIntoItselfAlsoThroughALink)
{
    writeFile(dir + "/src/A/x.txt", "new x");
    writeFile(dir + "/src/A/deep/y.txt", "y");
    writeFile(dir + "/dst/A/x.txt", "old");
    writeFile(dir + "/dst/A/keep.txt", "k");
    TransferJob::presetConflictChoice = ConflictChoice::replace;
    FileOps::shared().transfer({url("src/A")}, url("dst"), TransferKind::copy);
    waitForJobs();
    EXPECT_EQ(QFile(dir + "/dst/A/x.txt").size(), 5); // the old one went to the Trash
    EXPECT_TRUE(has("dst/A/keep.txt"));
    EXPECT_TRUE(has("dst/A/deep/y.txt"));

    // A destination that a link leads back into the source.
    ASSERT_EQ(::symlink(QFile::encodeName(dir + "/src").constData(), QFile::encodeName(dir + "/back").constData()), 0);
    FileOps::shared().transfer({url("src")}, url("back/A"), TransferKind::copy);
    waitForJobs();
    ASSERT_EQ(FileOps::errorCapture->size(), 1);
    EXPECT_TRUE(FileOps::errorCapture->first().contains("kendi içine"));
    EXPECT_FALSE(has("src/A/src"));
}

TEST_F(TransferTest, MoveAcrossVolumesAndUndo)
{
    writeFile(dir + "/a/one.txt", "1");
    writeFile(dir + "/a/sub/two.txt", "2");
    QDir().mkpath(dir + "/to");
    auto job = std::make_shared<TransferJob>(QList<QUrl>{url("a")}, url("to"), TransferKind::move);
    int calls = 0;
    job->volumeIdFunction = [&](const QString &path) -> std::optional<quint64> {
        ++calls;
        return path.endsWith("/to") ? 1 : 2; // the destination is another volume
    };
    TransferCenter::shared().add(job);
    waitForJobs();
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(has("to/a/sub/two.txt"));
    EXPECT_FALSE(has("a"));
    EXPECT_EQ(job->undoPairs.size(), 1);
    FilesUndo::manager().closeGroup();
    FilesUndo::manager().undo();
    EXPECT_TRUE(has("a/sub/two.txt"));
}

TEST_F(TransferTest, CancelDuringCountingAndTitles)
{
    writeFile(dir + "/f", "x");
    TransferJob job({url("f")}, url("x"), TransferKind::copy);
    job.cancel();
    job.run();
    EXPECT_EQ(job.snapshot().phase, "Hesaplanıyor…");
    EXPECT_EQ(job.snapshot().totalFiles, 0);
    EXPECT_EQ(job.title(), "“f” kopyalanıyor");
    TransferJob three({url("a"), url("b"), url("c")}, url("x"), TransferKind::move);
    EXPECT_EQ(three.title(), "3 öğe taşınıyor");

    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.append(QString::number(i));
    EXPECT_EQ(TransferCenter::errorMessage(eleven), "1\n2\n3\n4\n5\n6\n7\n8\n… ve 3 hata daha");
    EXPECT_EQ(TransferCenter::errorMessage(eleven.mid(0, 8)), "1\n2\n3\n4\n5\n6\n7\n8");
    EXPECT_TRUE(std::isinf(TransferCenter::shared().remaining(job)));
    EXPECT_EQ(TransferCenter::shared().speed(job), 0.0);
}

TEST_F(TransferTest, CopyFileFaultsLeaveNoPartialAndSpareForeignFiles)
{
    const QString src = writeFile(dir + "/big", QByteArray(3 << 20, 'b'));
    CopyFile::Options options;
    options.blockSize = 1 << 20;
    options.fault = [](qint64 copied) { return copied >= (1 << 20) ? ENOSPC : 0; };
    EXPECT_EQ(CopyFile::copy(src, dir + "/out", options), ENOSPC);
    EXPECT_FALSE(has("out"));

    writeFile(dir + "/theirs", "foreign");
    EXPECT_EQ(CopyFile::copy(src, dir + "/theirs"), EEXIST);
    EXPECT_EQ(QFile(dir + "/theirs").size(), 7);

    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0640), 0);
    EXPECT_EQ(CopyFile::copy(dir + "/pipe", dir + "/pipe2"), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir + "/pipe2").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(TransferTest, MetadataMatchesCpA)
{
    const QString src = writeFile(dir + "/m/file", "data", 04751);
    ::chmod(QFile::encodeName(src).constData(), 04751);
    ::lsetxattr(QFile::encodeName(src).constData(), "user.note", "hi", 2, 0);
    const timespec times[2] = {{1000, 123456789}, {2000, 987654321}};
    ::utimensat(AT_FDCWD, QFile::encodeName(src).constData(), times, 0);
    ASSERT_EQ(::symlink("file", QFile::encodeName(dir + "/m/link").constData()), 0);

    ASSERT_EQ(CopyFile::copy(src, dir + "/ours"), 0);
    ASSERT_EQ(CopyFile::copy(dir + "/m/link", dir + "/ourlink"), 0);
    QString error;
    auto cp = Process::spawn({"/bin/cp", {"-a", src, dir + "/theirs"}, std::nullopt, {}, false}, &error);
    ASSERT_TRUE(cp) << error.toStdString();
    cp->wait();
    struct stat ours {};
    struct stat theirs {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir + "/ours").constData(), &ours), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(dir + "/theirs").constData(), &theirs), 0);
    EXPECT_EQ(ours.st_mode, theirs.st_mode);
    EXPECT_EQ(ours.st_mtim.tv_sec, theirs.st_mtim.tv_sec);
    EXPECT_EQ(ours.st_mtim.tv_nsec, theirs.st_mtim.tv_nsec);
    char value[8] = {};
    EXPECT_EQ(::lgetxattr(QFile::encodeName(dir + "/ours").constData(), "user.note", value, sizeof value), 2);
    EXPECT_TRUE(QFileInfo(dir + "/ourlink").isSymLink());
    EXPECT_EQ(QFileInfo(dir + "/ourlink").symLinkTarget(), dir + "/file"); // the relative target, kept as written
}
