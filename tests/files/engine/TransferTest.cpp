#include "files/engine/FileOps.h"
#include "TestWait.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/FilesFlags.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"
#include "platform/CopyFile.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/Process.h"

#include "EngineTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <future>
#include <fcntl.h>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

// `real` mounted a second time at `at` (a bind mount) for the life of this; `error` is the
// reason when this machine allows no mount.
struct TransferBindMount
{
    TransferBindMount(const QString &real, const QString &at)
        : point(QFile::encodeName(at))
    {
        QDir().mkpath(real);
        QDir().mkpath(at);
        if (::mount(QFile::encodeName(real).constData(), point.constData(), nullptr, MS_BIND, nullptr) != 0)
            error = std::strerror(errno);
    }
    ~TransferBindMount()
    {
        if (error.empty())
            ::umount2(point.constData(), MNT_DETACH);
    }
    TransferBindMount(const TransferBindMount &) = delete;
    TransferBindMount &operator=(const TransferBindMount &) = delete;

    QByteArray point;
    std::string error;
};

class TransferTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir = scratch() + "/t";
        QDir().mkpath(dir);
    }
    void TearDown() override
    {
        EngineTest::TearDown();
    }
    // Waits until the center has ended every job (the end runs on the main queue).
    void waitForJobs()
    {
        TestWait::until([this] { return center().jobs().isEmpty(); });
    }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(dir + "/" + name); }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    bool has(const QString &name) const { return QFileInfo::exists(dir + "/" + name) || QFileInfo(dir + "/" + name).isSymLink(); }

    QString dir;
};

TEST_F(TransferTest, CopiesIntoTheirOwnFolderAndKeepBoth)
{
    writeFile(dir + "/Rapor.pdf", "pdf");
    ops().transfer({url("Rapor.pdf")}, QUrl::fromLocalFile(dir), TransferKind::copy);
    waitForJobs();
    ops().transfer({url("Rapor.pdf")}, QUrl::fromLocalFile(dir), TransferKind::copy);
    waitForJobs();
    EXPECT_TRUE(has("Rapor - Kopya.pdf"));
    EXPECT_TRUE(has("Rapor - Kopya (2).pdf"));

    writeFile(dir + "/in/Rapor.pdf", "other");
    presetAnswer(ConflictChoice::keepBoth);
    ops().transfer({url("Rapor.pdf")}, url("in"), TransferKind::copy);
    waitForJobs();
    EXPECT_TRUE(has("in/Rapor (2).pdf"));
    EXPECT_EQ(QFile(dir + "/in/Rapor.pdf").size(), 5);

    presetAnswer(ConflictChoice::skip);
    ops().transfer({url("Rapor.pdf")}, url("in"), TransferKind::copy);
    waitForJobs();
    EXPECT_FALSE(has("in/Rapor (3).pdf"));
    EXPECT_TRUE(ops().errorCapture->isEmpty());

    // Moving into the folder that holds it does nothing.
    ops().transfer({url("Rapor.pdf")}, QUrl::fromLocalFile(dir), TransferKind::move);
    waitForJobs();
    EXPECT_TRUE(has("Rapor.pdf"));
}

TEST_F(TransferTest, MergesFoldersAndRefusesIntoItselfAlsoThroughALink)
{
    writeFile(dir + "/src/A/x.txt", "new x");
    writeFile(dir + "/src/A/deep/y.txt", "y");
    writeFile(dir + "/dst/A/x.txt", "old");
    writeFile(dir + "/dst/A/keep.txt", "k");
    presetAnswer(ConflictChoice::replace);
    ops().transfer({url("src/A")}, url("dst"), TransferKind::copy);
    waitForJobs();
    EXPECT_EQ(QFile(dir + "/dst/A/x.txt").size(), 5); // the old one went to the Trash
    EXPECT_TRUE(has("dst/A/keep.txt"));
    EXPECT_TRUE(has("dst/A/deep/y.txt"));

    // A destination that a link leads back into the source.
    ASSERT_EQ(::symlink(QFile::encodeName(dir + "/src").constData(), QFile::encodeName(dir + "/back").constData()), 0);
    ops().transfer({url("src")}, url("back/A"), TransferKind::copy);
    waitForJobs();
    ASSERT_EQ(ops().errorCapture->size(), 1);
    EXPECT_TRUE(ops().errorCapture->first().contains("kendi içine"));
    EXPECT_FALSE(has("src/A/src"));
}

TEST_F(TransferTest, MoveAcrossVolumesAndUndo)
{
    writeFile(dir + "/a/one.txt", "1");
    writeFile(dir + "/a/sub/two.txt", "2");
    QDir().mkpath(dir + "/to");
    auto job = std::make_shared<TransferJob>(QList<QUrl>{url("a")}, url("to"), TransferKind::move);
    int calls = 0;
    job->setVolumeIdFunction([&](const QString &path) -> std::optional<quint64> {
        ++calls;
        return path.endsWith("/to") ? 1 : 2; // the destination is another volume
    });
    center().add(job);
    waitForJobs();
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(has("to/a/sub/two.txt"));
    EXPECT_FALSE(has("a"));
    EXPECT_EQ(job->undoPairs().size(), 1);
    undo().closeGroup();
    undo().undo();
    EXPECT_TRUE(has("a/sub/two.txt"));
}

// One file system mounted a second time elsewhere (a bind mount) is one device, but no rename
// crosses between the two mounts: a move there arrives as mv makes it, copied and the source
// removed, and can be undone.
TEST_F(TransferTest, AMoveIntoABindMountOfTheSameFileSystemArrives)
{
    writeFile(dir + "/a/one.txt", "1");
    writeFile(dir + "/a/sub/two.txt", "22");
    const TransferBindMount bound(dir + "/real", dir + "/bound");
    if (!bound.error.empty())
        GTEST_SKIP() << "no bind mount here: " << bound.error;
    struct stat from {};
    struct stat to {};
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/a").constData(), &from), 0);
    ASSERT_EQ(::stat(bound.point.constData(), &to), 0);
    ASSERT_EQ(from.st_dev, to.st_dev); // one device: the job takes both for one volume

    TransferJob job({url("a")}, url("bound"), TransferKind::move);
    job.run();
    EXPECT_TRUE(job.errors().isEmpty()) << job.errors().join('\n').toStdString();
    EXPECT_FALSE(has("a"));
    EXPECT_TRUE(has("real/a/sub/two.txt"));
    EXPECT_EQ(QFile(dir + "/bound/a/sub/two.txt").size(), 2);
    EXPECT_EQ(job.undoPairs().size(), 1);
}

// The same where the move replaces what is there: a file that takes an older one's place, and a
// folder merged into one of its name, arrive as the plain move's do, and no source is left
// behind. The old files go to the Trash of the mount they were on, where a rename takes them.
TEST_F(TransferTest, AReplacingMoveIntoABindMountOfTheSameFileSystemArrives)
{
    const TransferBindMount bound(dir + "/real", dir + "/bound");
    if (!bound.error.empty())
        GTEST_SKIP() << "no bind mount here: " << bound.error;
    struct Case
    {
        const char *name;
        QString source;               // what is moved, under dir + "/from"
        QString arrived;              // a file that must be in the bound folder afterwards
        QByteArray content;           // and its content
    };
    const std::vector<Case> cases = {
        {"a file over a file", "rapor.txt", "rapor.txt", "yeni"},
        {"a folder into its namesake", "proje", "proje/alt/iç.txt", "yeni iç"},
    };
    writeFile(dir + "/real/rapor.txt", "eski");
    writeFile(dir + "/from/rapor.txt", "yeni");
    writeFile(dir + "/real/proje/alt/iç.txt", "eski iç");
    writeFile(dir + "/real/proje/kalan.txt", "k");
    writeFile(dir + "/from/proje/alt/iç.txt", "yeni iç");
    writeFile(dir + "/from/proje/yeni.txt", "y");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferJob job({url("from/" + c.source)}, url("bound"), TransferKind::move);
        job.setPolicy(ConflictChoice::replace);
        job.run();
        EXPECT_TRUE(job.errors().isEmpty()) << job.errors().join('\n').toStdString();
        EXPECT_FALSE(has("from/" + c.source));
        EXPECT_EQ(readFile(dir + "/bound/" + c.arrived), c.content);
    }
    EXPECT_TRUE(has("real/proje/kalan.txt"));
    EXPECT_TRUE(has("real/proje/yeni.txt"));
    const QStringList trashed =
        QDir(dir + "/bound/.Trash-" + QString::number(::getuid()) + "/files").entryList(QDir::Files);
    EXPECT_TRUE(trashed.contains("rapor.txt")) << trashed.join(' ').toStdString();
    EXPECT_TRUE(trashed.contains("iç.txt")) << trashed.join(' ').toStdString();
}

// The totals are counted while the copy runs; a move across volumes removes no source before
// they are known (its first batch of removals included), so however late the count, it counts
// what there was.
TEST_F(TransferTest, AMoveRemovesItsSourcesOnlyOnceCounted)
{
    const int batch = 4096; // entries after which a move removes what it has copied so far
    for (int i = 0; i < batch; ++i)
        writeFile(dir + QStringLiteral("/a/f%1").arg(i), "1");
    writeFile(dir + "/b.txt", "22");
    QDir().mkpath(dir + "/to");
    TransferJob job({url("a"), url("b.txt")}, url("to"), TransferKind::move);
    job.setVolumeIdFunction(
        [](const QString &path) -> std::optional<quint64> { return path.endsWith("/to") ? 1 : 2; });
    // The count starts only once the second item has arrived.
    job.setCountingStarted([&] { EXPECT_TRUE(TestWait::untilPaused([&] { return has("to/b.txt"); })); });
    std::optional<TransferJob::Snapshot> atRemoval;
    job.setBeforeRemovals([&] {
        if (!atRemoval)
            atRemoval = job.snapshot();
    });
    job.run();
    ASSERT_TRUE(atRemoval);
    EXPECT_EQ(atRemoval->totalFiles, batch + 2);
    EXPECT_EQ(atRemoval->totalBytes, batch + 2);
    EXPECT_TRUE(job.errors().isEmpty()) << job.errors().join('\n').toStdString();
    EXPECT_FALSE(has("a"));
    EXPECT_EQ(job.snapshot().doneFiles, batch + 2);
}

// A move of each item to a path of its own, as an undo asks: the name may differ from the
// source's, and a path that is taken is reported and never replaced, whatever the preset answer.
TEST_F(TransferTest, PlacementsGoToTheirOwnPathsAndNeverReplace)
{
    writeFile(dir + "/far/a.txt", "a");
    writeFile(dir + "/far/b.txt", "b");
    writeFile(dir + "/one/taken.txt", "old");
    QDir().mkpath(dir + "/two");
    const auto bytes = [&](const QString &name) { return QFile::encodeName(dir + "/" + name); };
    const auto read = [&](const QString &name) {
        QFile file(dir + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    TransferJob job(QList<FileUndoRecord::Pair>{{bytes("far/a.txt"), bytes("two/eski.txt")},
                                                {bytes("far/b.txt"), bytes("one/taken.txt")}});
    job.setConflicts(std::make_shared<PresetConflictAnswer>(ConflictChoice::replace));
    job.setVolumeIdFunction(
        [](const QString &path) -> std::optional<quint64> { return path.contains("/far") ? 2 : 1; });
    EXPECT_EQ(job.kind, TransferKind::move);
    EXPECT_EQ(job.title(), "2 öğe taşınıyor");
    job.run();
    EXPECT_EQ(job.errors(), QStringList{"Aynı adla bir öğe zaten var."});
    EXPECT_EQ(read("two/eski.txt"), "a");
    EXPECT_FALSE(has("far/a.txt"));
    EXPECT_EQ(read("one/taken.txt"), "old");
    EXPECT_EQ(read("far/b.txt"), "b");
    EXPECT_EQ(job.undoPairs(), (QList<FileUndoRecord::Pair>{{bytes("far/a.txt"), bytes("two/eski.txt")}}));
    EXPECT_TRUE(QDir(FileSystem::homeTrashFolder() + "/files").isEmpty());
}

// The count before copying: every entry of the tree and the root, the bytes of its files and of
// a link itself (never of what it points to), however the tree nests.
TEST_F(TransferTest, CountsEveryEntryAndItsBytes)
{
    writeFile(dir + "/t/a.txt", "12345");
    writeFile(dir + "/t/b/c.txt", "123");
    writeFile(dir + "/t/b/d/e/f.txt", "1");
    QDir().mkpath(dir + "/t/empty");
    ASSERT_EQ(::symlink("b", QFile::encodeName(dir + "/t/link").constData()), 0);
    QDir().mkpath(dir + "/to");
    TransferJob job({url("t")}, url("to"), TransferKind::copy);
    job.run();
    // t, a.txt, b, c.txt, d, e, f.txt, empty, link
    EXPECT_EQ(job.snapshot().totalFiles, 9);
    EXPECT_EQ(job.snapshot().totalBytes, 5 + 3 + 1 + 1);
    EXPECT_TRUE(has("to/t/b/d/e/f.txt"));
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
    EXPECT_TRUE(std::isinf(center().remaining(job)));
    EXPECT_EQ(center().speed(job), 0.0);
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

// A small file is written without a name and linked in only when whole: a taken name, a failure
// half-way and a cancel leave the folder exactly as it was.
TEST_F(TransferTest, ASmallFileLeavesNothingBehindWhenItFails)
{
    const QString src = writeFile(dir + "/in/small", QByteArray(4096, 's'));
    QDir().mkpath(dir + "/out");
    const auto outNames = [&] { return QDir(dir + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); };

    writeFile(dir + "/out/small", "foreign");
    EXPECT_EQ(CopyFile::copy(src, dir + "/out/small"), EEXIST);
    EXPECT_EQ(QFile(dir + "/out/small").size(), 7);
    EXPECT_EQ(outNames(), QStringList{"small"});
    ASSERT_TRUE(QFile::remove(dir + "/out/small"));

    CopyFile::Options faulty;
    faulty.blockSize = 1024;
    faulty.fault = [](qint64 copied) { return copied >= 1024 ? ENOSPC : 0; };
    EXPECT_EQ(CopyFile::copy(src, dir + "/out/small", faulty), ENOSPC);
    CopyFile::Options cancelled;
    cancelled.blockSize = 1024;
    cancelled.status = [](qint64 copied) { return copied < 2048; };
    EXPECT_EQ(CopyFile::copy(src, dir + "/out/small", cancelled), ECANCELED);
    EXPECT_TRUE(outNames().isEmpty()) << outNames().join(' ').toStdString();

    ASSERT_EQ(CopyFile::copy(src, dir + "/out/small"), 0);
    QFile copied(dir + "/out/small");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray(4096, 's'));
}

// A copied folder takes its name only once everything in it is there: while its files are copied
// the name is free, a file that fails half-way is missing from it (and named), a name another
// program takes meanwhile keeps that program's item, and a cancel leaves nothing; no hidden rest
// stays in the destination after any of them.
TEST_F(TransferTest, AFolderTakesItsNameOnlyWholeAndNeverOverAnotherItem)
{
    writeFile(dir + "/tree/a.txt", "a");
    writeFile(dir + "/tree/sub/b.bin", QByteArray(8192, 'b'));
    writeFile(dir + "/tree/sub/c.txt", "c");
    const auto everything = [&] {
        return QDir(dir + "/to").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    struct Case
    {
        const char *what;
        // Runs before each file's copy, with the job and the file's source path.
        std::function<void(TransferJob &, const QByteArray &, CopyFile::Options &)> during;
        QStringList arrived; // under to/tree
        QString foreign;     // to/tree as another program left it; empty: none
        int errors;
    };
    const Case cases[] = {
        {"whole", {}, {"a.txt", "sub/b.bin", "sub/c.txt"}, {}, 0},
        {"a file fails half-way",
         [](TransferJob &, const QByteArray &source, CopyFile::Options &options) {
             if (source.endsWith("b.bin")) {
                 options.blockSize = 1024;
                 options.fault = [](qint64 copied) { return copied >= 4096 ? EIO : 0; };
             }
         },
         {"a.txt", "sub/c.txt"}, {}, 1},
        {"the name is taken meanwhile",
         [&](TransferJob &, const QByteArray &source, CopyFile::Options &) {
             if (source.endsWith("c.txt"))
                 writeFile(dir + "/to/tree", "theirs");
         },
         {}, "theirs", 1},
        {"cancelled", [](TransferJob &job, const QByteArray &source, CopyFile::Options &) {
             if (source.endsWith("c.txt"))
                 job.cancel();
         },
         {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir + "/to").removeRecursively();
        QDir().mkpath(dir + "/to");
        TransferJob job({url("tree")}, url("to"), TransferKind::copy);
        bool seenEarly = false;
        job.setCopyOptionsHook([&](const QByteArray &source, CopyFile::Options &options) {
            seenEarly = seenEarly || (c.foreign.isEmpty() && has("to/tree"));
            if (c.during)
                c.during(job, source, options);
        });
        job.run();
        EXPECT_FALSE(seenEarly) << "the name was there before the folder was whole";
        EXPECT_EQ(job.errors().size(), c.errors) << job.errors().join('\n').toStdString();
        if (!c.foreign.isEmpty()) {
            EXPECT_EQ(readFile(dir + "/to/tree"), c.foreign.toUtf8());
            EXPECT_EQ(everything(), QStringList{"tree"});
            EXPECT_TRUE(job.created().isEmpty());
            continue;
        }
        QStringList arrived;
        for (const QString name : {"a.txt", "sub/b.bin", "sub/c.txt"}) {
            if (has("to/tree/" + name)) {
                arrived.append(name);
                EXPECT_EQ(readFile(dir + "/to/tree/" + name), readFile(dir + "/tree/" + name)) << name.toStdString();
            }
        }
        EXPECT_EQ(arrived, c.arrived);
        EXPECT_EQ(everything(), c.arrived.isEmpty() ? QStringList() : QStringList{"tree"});
        if (!c.arrived.isEmpty()) {
            EXPECT_EQ(QDir(dir + "/to/tree/sub").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                      c.arrived.size() - 1);
        }
    }
}

// The new file's owner and mode come from the source also where the folder or the umask would
// give others: a set-group-ID folder, bits the umask takes away, a file nobody may write.
TEST_F(TransferTest, ASmallFileKeepsOwnerAndModeAgainstFolderAndUmask)
{
    struct Case
    {
        const char *name;
        int mode;
    };
    const Case cases[] = {{"open", 0777}, {"readonly", 0400}, {"none", 0}, {"setuid", 04755}, {"sticky", 01644}};
    const bool root = ::geteuid() == 0;
    QDir().mkpath(dir + "/out");
    const QByteArray out = QFile::encodeName(dir + "/out");
    if (root) {
        ASSERT_EQ(::chown(out.constData(), 0, 54321), 0);
        ASSERT_EQ(::chmod(out.constData(), 02775), 0); // new files would take group 54321
    }
    const mode_t oldMask = ::umask(022);
    for (const Case &c : cases) {
        const QByteArray src = QFile::encodeName(writeFile(dir + "/in/" + c.name, "data"));
        if (root) {
            ASSERT_EQ(::chown(src.constData(), 12345, 23456), 0);
        }
        ASSERT_EQ(::chmod(src.constData(), mode_t(c.mode)), 0);
        const QByteArray to = out + '/' + c.name;
        EXPECT_EQ(CopyFile::copyFile(src, to).error, 0) << c.name;
        struct stat from {};
        struct stat made {};
        ASSERT_EQ(::lstat(src.constData(), &from), 0);
        ASSERT_EQ(::lstat(to.constData(), &made), 0) << c.name;
        EXPECT_EQ(made.st_mode, from.st_mode) << c.name;
        EXPECT_EQ(made.st_uid, from.st_uid) << c.name;
        EXPECT_EQ(made.st_gid, from.st_gid) << c.name;
    }
    ::umask(oldMask);
    if (!root)
        GTEST_SKIP() << "owners other than our own need root";
}

// Without the privilege to link a descriptor by itself (an ordinary user), the unnamed file is
// linked through its /proc name; judged in a child that gave up root.
TEST_F(TransferTest, ASmallFileIsLinkedInWithoutPrivilege)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as an ordinary user only when it can become one";
    // Outside the private scratch folder, which other users cannot enter.
    QTemporaryDir open(QStringLiteral("/tmp/tessaran-unprivileged-XXXXXX"));
    ASSERT_TRUE(open.isValid());
    const QByteArray shared = QFile::encodeName(open.path());
    ASSERT_EQ(::chmod(shared.constData(), 0777), 0);
    const QByteArray src = shared + "/src";
    ASSERT_TRUE(writeFile(open.path() + "/src", "payload", 0640).size() > 0);
    ASSERT_EQ(::chown(src.constData(), 65534, 65534), 0);
    // By the descriptor itself (kernels that allow it), then by the /proc name (older ones).
    for (const bool throughProc : {false, true}) {
        CopyFile::setLinkThroughProc(throughProc);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(10);
            const QByteArray to = shared + (throughProc ? "/proc" : "/direct");
            if (CopyFile::copyFile(shared + "/src", to).error)
                ::_exit(12);
            if (CopyFile::copyFile(shared + "/src", to).error != EEXIST)
                ::_exit(13);
            ::_exit(0);
        }
        CopyFile::setLinkThroughProc(false);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << throughProc;
    }
    for (const char *name : {"direct", "proc"}) {
        QFile copied(open.path() + '/' + name);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(copied.readAll(), "payload");
        EXPECT_EQ(QFileInfo(copied).ownerId(), 65534u);
    }
    EXPECT_EQ(QDir(open.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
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

namespace {

// Answers through a function, on the main thread, and counts what it was asked.
struct FunctionConflictDelegate : ConflictDelegate
{
    explicit FunctionConflictDelegate(std::function<ConflictAnswer(const ConflictQuestion &)> fn)
        : answerFn(std::move(fn))
    {
    }
    ConflictAnswer answer(const ConflictQuestion &question) override
    {
        asked.append(question);
        return answerFn(question);
    }
    std::function<ConflictAnswer(const ConflictQuestion &)> answerFn;
    QList<ConflictQuestion> asked;
};

} // namespace

// The question is asked on the main thread through the job's delegate; an answer "for the rest"
// becomes the job's policy, and no later conflict of the job is asked. Without the box, every
// conflict asks again.
TEST_F(TransferTest, QuestionFromTheJobThreadGoesToTheDelegateAndBecomesThePolicy)
{
    writeFile(dir + "/src/A/x.txt", "new x");
    writeFile(dir + "/src/A/y.txt", "new y");
    writeFile(dir + "/dst/A/x.txt", "old");
    writeFile(dir + "/dst/A/y.txt", "old");
    bool onMain = false;
    auto delegate = std::make_shared<FunctionConflictDelegate>([&](const ConflictQuestion &) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        return ConflictAnswer{ConflictChoice::replace, true}; // "Birleştir", box on
    });
    auto job = std::make_shared<TransferJob>(QList<QUrl>{url("src/A")}, url("dst"), TransferKind::copy);
    job->setConflicts(delegate);
    center().add(job);
    waitForJobs();
    ASSERT_EQ(delegate->asked.size(), 1);
    EXPECT_EQ(delegate->asked.first().source, QFile::encodeName(dir + "/src/A"));
    EXPECT_EQ(delegate->asked.first().destination, QFile::encodeName(dir + "/dst/A"));
    EXPECT_TRUE(delegate->asked.first().bothFolders);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(job->policy(), ConflictChoice::replace);
    EXPECT_EQ(readFile(dir + "/dst/A/x.txt"), "new x"); // replaced by the policy, not asked again
    EXPECT_EQ(readFile(dir + "/dst/A/y.txt"), "new y");

    // The windowed run's dialog, box off: the file inside is asked again.
    writeFile(dir + "/src/B/x.txt", "new x");
    writeFile(dir + "/dst/B/x.txt", "old");
    dialogs.queueAlertAnswer(ConflictChoice::replace); // "Birleştir", box off
    dialogs.queueAlertAnswer(ConflictChoice::skip); // "Atla" for the file inside
    auto again = std::make_shared<TransferJob>(QList<QUrl>{url("src/B")}, url("dst"), TransferKind::copy);
    center().add(again);
    waitForJobs();
    ASSERT_EQ(dialogs.alerts().size(), 2);
    const Dialogs::Alert &folders = dialogs.alerts().first();
    EXPECT_EQ(folders.messageText, "Hedefte “B” adlı bir klasör zaten var");
    EXPECT_EQ(folders.buttons, (QStringList{"Birleştir", "Atla", "İkisini de Tut"}));
    EXPECT_EQ(folders.checkBoxTitle, "Kalan çakışmalara da uygula");
    EXPECT_EQ(dialogs.alerts().at(1).messageText, "Hedefte “x.txt” adlı bir öğe zaten var");
    EXPECT_EQ(dialogs.alerts().at(1).buttons.first(), "Değiştir");
    EXPECT_FALSE(again->policy().has_value());
    EXPECT_EQ(readFile(dir + "/dst/B/x.txt"), "old");
    EXPECT_EQ(again->snapshot().doneBytes, 5); // a skipped file counts as done
}

// A job's own answer for the rest wins over its delegate's preset; without a delegate a conflict
// is skipped, never replaced.
TEST_F(TransferTest, PolicyBeforePresetAndNoDelegateSkips)
{
    writeFile(dir + "/a.txt", "new");
    writeFile(dir + "/to/a.txt", "old");
    TransferJob kept({url("a.txt")}, url("to"), TransferKind::copy);
    kept.setPolicy(ConflictChoice::keepBoth);
    kept.setConflicts(std::make_shared<PresetConflictAnswer>(ConflictChoice::replace));
    kept.run();
    EXPECT_EQ(readFile(dir + "/to/a.txt"), "old");
    EXPECT_EQ(readFile(dir + "/to/a (2).txt"), "new");

    TransferJob alone({url("a.txt")}, url("to"), TransferKind::copy);
    alone.run();
    EXPECT_EQ(readFile(dir + "/to/a.txt"), "old");
    EXPECT_TRUE(alone.errors().isEmpty());
}

// The dialog of a windowed run: its buttons in their order, and an alert closed without a button
// (Escape, the window's close, the quit) or by a response it does not know never replaces.
TEST_F(TransferTest, ConflictDialogButtonsAndItsCloseNeverReplaces)
{
    writeFile(dir + "/a.txt", "new");
    writeFile(dir + "/to/a.txt", "old");
    const ConflictQuestion files{QFile::encodeName(dir + "/a.txt"), QFile::encodeName(dir + "/to/a.txt"), false};
    const Dialogs::Alert alert = ConflictPrompt::alert(files);
    EXPECT_EQ(alert.buttons, (QStringList{"Değiştir", "Atla", "İkisini de Tut"}));
    ASSERT_GE(alert.closeButton, 0);
    EXPECT_EQ(alert.buttons.value(alert.closeButton), "Atla");
    const struct
    {
        int button;
        ConflictChoice choice;
    } cases[] = {{0, ConflictChoice::replace}, {1, ConflictChoice::skip}, {2, ConflictChoice::keepBoth},
                 {alert.closeButton, ConflictChoice::skip}, {-1, ConflictChoice::skip},
                 {ConflictChoices::count, ConflictChoice::skip}};
    for (const auto &c : cases) {
        for (const bool box : {false, true}) {
            const ConflictAnswer answer = ConflictPrompt::answerFor({c.button, box});
            EXPECT_EQ(answer.choice, c.choice) << c.button;
            EXPECT_EQ(answer.applyToRest, box) << c.button;
        }
    }
    EXPECT_EQ(ConflictPrompt::detailLine(QFile::encodeName(dir + "/yok"), "Kaynak"), "Kaynak: 0 bayt, değiştirilme — — " + dir);
    // Shown, the lines wrap only before their folders: the size, the date and the time stay together.
    const QStringList lines = alert.informativeText.split('\n');
    ASSERT_EQ(lines.size(), 4);
    const struct
    {
        QString label, path;
    } shown[] = {{"Kaynak", dir + "/a.txt"}, {"Hedef", dir + "/to/a.txt"}};
    for (int i = 0; i < 2; ++i) {
        const QString folder = QFileInfo(shown[i].path).path();
        const QString line = lines.at(2 + i);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(QString(line).replace(QChar(0x00A0), ' '),
                  ConflictPrompt::detailLine(QFile::encodeName(shown[i].path), shown[i].label));
        ASSERT_TRUE(line.endsWith("— " + folder));
        EXPECT_FALSE(line.left(line.size() - folder.size() - 2).contains(' '));
    }

    // Closed with the box on: this and every later conflict of the job are skipped.
    writeFile(dir + "/b.txt", "new");
    writeFile(dir + "/to/b.txt", "old");
    dialogs.queueAlertAnswer(Dialogs::closedAnswer);
    dialogs.queueCheckBoxAnswer(true);
    ops().transfer({url("a.txt"), url("b.txt")}, url("to"), TransferKind::copy);
    waitForJobs();
    EXPECT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(readFile(dir + "/to/a.txt"), "old");
    EXPECT_EQ(readFile(dir + "/to/b.txt"), "old");
    EXPECT_TRUE(QDir(FileSystem::homeTrashFolder() + "/files").isEmpty());
}

// One text form of the answers serves the command line, the self-test and the tests.
TEST_F(TransferTest, ConflictChoiceTexts)
{
    EXPECT_EQ(ConflictChoices::rawValues(), (QStringList{"replace", "skip", "keepBoth"}));
    // The command line's own help names exactly these.
    EXPECT_EQ(QString::fromUtf8(FilesFlags::conflict.valueText), ConflictChoices::rawValues().join(QLatin1Char('|')));
    EXPECT_EQ(QString::fromUtf8(FilesFlags::conflict.choices), ConflictChoices::rawValues().join(QLatin1Char('|')));
    for (const ConflictChoice choice : {ConflictChoice::replace, ConflictChoice::skip, ConflictChoice::keepBoth})
        EXPECT_EQ(ConflictChoices::fromRawValue(ConflictChoices::rawValue(choice)), choice);
    for (const char *wrong : {"", "Replace", "keep-both", "ask"})
        EXPECT_EQ(ConflictChoices::fromRawValue(QString::fromLatin1(wrong)), std::nullopt) << wrong;

    // The README gives the flag the row list's words, wherever it lists them.
    QFile readme(QStringLiteral(TESSARAN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QRegularExpression listed(QStringLiteral("--files-conflict ([A-Za-z]+(?:\\|[A-Za-z]+)+)"));
    int lists = 0;
    for (auto found = listed.globalMatch(text); found.hasNext(); ++lists)
        EXPECT_EQ(found.next().captured(1), ConflictChoices::rawValues().join(QLatin1Char('|')));
    EXPECT_GT(lists, 0) << "the README lists the flag's words";
}

// Each row's own step, as a job takes it, for a file and for a folder met by one of the same name.
TEST_F(TransferTest, EveryConflictRowsStepRuns)
{
    struct Case
    {
        ConflictChoice choice;
        QMap<QString, QByteArray> file;   // what "to" holds after a.txt arrived
        QMap<QString, QByteArray> folder; // after F arrived
    };
    const Case cases[] = {
        {ConflictChoice::replace, {{"a.txt", "new"}}, {{"F/x.txt", "new"}, {"F/y.txt", "kept"}}},
        {ConflictChoice::skip, {{"a.txt", "old"}}, {{"F/x.txt", "old"}, {"F/y.txt", "kept"}}},
        {ConflictChoice::keepBoth, {{"a.txt", "old"}, {"a (2).txt", "new"}},
         {{"F/x.txt", "old"}, {"F/y.txt", "kept"}, {"F (2)/x.txt", "new"}}},
    };
    const auto held = [](const QString &root) {
        QMap<QString, QByteArray> files;
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            files.insert(QDir(root).relativeFilePath(path), readFile(path));
        }
        return files;
    };
    for (const ConflictChoiceRow &row : conflictChoiceRows) {
        SCOPED_TRACE(row.word);
        const Case *c = std::find_if(std::begin(cases), std::end(cases), [&](const Case &k) { return k.choice == row.choice; });
        ASSERT_NE(c, std::end(cases)) << "a row without its case here";
        const QString at = dir + "/" + row.word;
        writeFile(at + "/a.txt", "new");
        writeFile(at + "/to/a.txt", "old");
        writeFile(at + "/F/x.txt", "new");
        writeFile(at + "/to/F/x.txt", "old");
        writeFile(at + "/to/F/y.txt", "kept");
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("F")}) {
            TransferJob job({QUrl::fromLocalFile(at + "/" + name)}, QUrl::fromLocalFile(at + "/to"), TransferKind::copy);
            job.setConflicts(std::make_shared<PresetConflictAnswer>(row.choice));
            job.run();
            EXPECT_TRUE(job.errors().isEmpty()) << job.errors().join('\n').toStdString();
        }
        QMap<QString, QByteArray> expected = c->file;
        expected.insert(c->folder);
        EXPECT_EQ(held(at + "/to"), expected);
        EXPECT_EQ(readFile(at + "/a.txt"), "new"); // a copy leaves its sources
    }
}

// Quitting cancels the running jobs, answers a question still waiting "skip" without asking, and
// returns only after every job has ended.
TEST_F(TransferTest, QuitCancelsJobsAndAnswersAWaitingPromptSkip)
{
    writeFile(dir + "/a.txt", "new");
    writeFile(dir + "/b.txt", "bbb");
    writeFile(dir + "/to/a.txt", "old");
    auto delegate = std::make_shared<FunctionConflictDelegate>(
        [](const ConflictQuestion &) { return ConflictAnswer{ConflictChoice::replace, true}; });
    auto job = std::make_shared<TransferJob>(QList<QUrl>{url("a.txt"), url("b.txt")}, url("to"), TransferKind::copy);
    job->setConflicts(delegate);
    // Counted, then at the conflict: its question waits on the main queue, which nobody runs yet.
    std::promise<void> queued;
    std::future<void> questionWaits = queued.get_future();
    job->setQuestionQueued([&queued] { queued.set_value(); });
    center().add(job);
    ASSERT_EQ(questionWaits.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    center().finishForQuit();
    EXPECT_TRUE(center().jobs().isEmpty());
    EXPECT_TRUE(job->isFinished());
    EXPECT_TRUE(job->isCancelled());
    EXPECT_TRUE(delegate->asked.isEmpty());
    EXPECT_EQ(readFile(dir + "/to/a.txt"), "old");
    EXPECT_FALSE(has("to/b.txt"));
    EXPECT_FALSE(TransferJob::promptsClosed()); // over once the jobs have ended
}

namespace {

struct CountingPanelHost : TransferPanelHost
{
    int shown = 0;
    int hidden = 0;
    void show() override { ++shown; }
    void hide() override { ++hidden; }
};

// Advances the manual clock in small steps until the center has no job (the ends arrive from the
// jobs' threads).
void advanceUntilIdle(Dispatch::ManualScheduler &clock, const TransferCenter &center, double step)
{
    TestWait::stepUntil(
        [&] {
            clock.advance(step);
            QThread::msleep(1);
        },
        [&] { return center.jobs().isEmpty(); });
}

} // namespace

TEST_F(TransferTest, CenterOnTheManualClock)
{
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    TransferCenter &center = files.transfers();
    auto panel = std::make_unique<CountingPanelHost>();
    const CountingPanelHost &host = *panel;
    center.setPanelHost(std::move(panel));
    writeFile(dir + "/f.txt", "x");
    QDir().mkpath(dir + "/to");

    // A job held at its start: no panel before half a second, then the panel; ten ticks a second.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto held = std::make_shared<TransferJob>(QList<QUrl>{url("f.txt")}, url("to"), TransferKind::copy);
    held->setVolumeIdFunction([released](const QString &) -> std::optional<quint64> {
        released.wait();
        return 1;
    });
    const qint64 tick0 = center.tick();
    center.add(held);
    clock.advance(0.45);
    EXPECT_EQ(host.shown, 0);
    EXPECT_EQ(center.tick() - tick0, 4);
    clock.advance(0.1);
    EXPECT_EQ(host.shown, 1);
    release.set_value();
    advanceUntilIdle(clock, center, 0.1);
    EXPECT_EQ(host.hidden, 1);
    EXPECT_TRUE(has("to/f.txt"));

    // A job that ends within half a second never brings up the panel.
    auto quick = std::make_shared<TransferJob>(QList<QUrl>{url("f.txt")}, url("to"), TransferKind::copy);
    presetAnswer(ConflictChoice::keepBoth);
    center.add(quick);
    advanceUntilIdle(clock, center, 0.001);
    clock.advance(1.0);
    EXPECT_EQ(host.shown, 1);
    EXPECT_TRUE(has("to/f (2).txt"));

    // Eleven failures: one alert with the first 8 lines and "… ve 3 hata daha".
    QList<QUrl> missing;
    for (int i = 0; i < 11; ++i)
        missing.append(url(QStringLiteral("yok-%1").arg(i)));
    auto failing = std::make_shared<TransferJob>(missing, url("to"), TransferKind::copy);
    center.add(failing);
    advanceUntilIdle(clock, center, 0.1);
    ASSERT_EQ(ops().errorCapture->size(), 1);
    const QStringList lines = ops().errorCapture->first().split('\n');
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.last(), "… ve 3 hata daha");

    // A move cancelled before it moved anything still clears the cut and announces an empty list.
    files.clipboard().write({url("f.txt")}, true);
    ASSERT_TRUE(files.clipboard().isCut(url("f.txt")));
    std::optional<QVariant> announced;
    const auto token = facilities.notifications.addObserver(
        FileOps::didChangeNotification, nullptr, [&](const QVariant &object) { announced = object; });
    auto cancelled = std::make_shared<TransferJob>(QList<QUrl>{url("f.txt")}, url("to"), TransferKind::move);
    cancelled->cancel();
    center.add(cancelled);
    advanceUntilIdle(clock, center, 0.1);
    facilities.notifications.removeObserver(token);
    EXPECT_FALSE(files.clipboard().isCut(url("f.txt")));
    ASSERT_TRUE(announced.has_value());
    EXPECT_TRUE(announced->value<QList<QUrl>>().isEmpty());
    EXPECT_TRUE(has("f.txt"));

    center.setPanelHost(nullptr);
    Dispatch::setMain(nullptr);
}
