// What a transfer may remove or report when its sources change under it, when the destination
// does not hold what was written, or refuses a mode, a time or an owner: a move never removes a
// source that no longer is what was copied, and the summary counts only what arrived.
#include "EngineTest.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/TransferJob.h"
#include "platform/CopyFile.h"
#include "platform/CopyItem.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString csProgram = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");

bool csWrite(const QByteArray &path, const QByteArray &bytes, int flags = O_TRUNC)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | flags, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

bool csAppend(const QByteArray &path, const QByteArray &bytes)
{
    return csWrite(path, bytes, O_APPEND);
}

QByteArray csRead(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool csExists(const QByteArray &path)
{
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0;
}

// Every name in a folder, hidden ones (a temporary) included.
QList<QByteArray> csNames(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// A file of `size` bytes with data only at its start and its end: holes where the volume keeps them.
bool csSparse(const QByteArray &path, off_t size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'd');
    const bool ok = ::pwrite(fd, block.constData(), 4096, 0) == 4096 &&
                    ::pwrite(fd, block.constData(), 4096, size - 4096) == 4096;
    ::close(fd);
    return ok;
}

// A folder on another volume than the scratch folder (tmpfs in /dev/shm), or none.
std::unique_ptr<QTemporaryDir> csOtherVolume(const QString &than)
{
    auto other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tessaran-volume-XXXXXX"));
    struct stat a
    {
    }, b{};
    if (!other->isValid() || ::stat(QFile::encodeName(other->path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(than).constData(), &b) != 0 || a.st_dev == b.st_dev)
        return nullptr;
    return other;
}

} // namespace

class ChangingSourceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir = QFile::encodeName(scratch()) + "/c";
        QDir().mkpath(QFile::decodeName(dir + "/src"));
        QDir().mkpath(QFile::decodeName(dir + "/dst"));
    }
    void TearDown() override
    {
        EngineTest::TearDown();
    }
    QByteArray make(const QByteArray &relative, const QByteArray &bytes)
    {
        const QByteArray path = dir + '/' + relative;
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        EXPECT_TRUE(csWrite(path, bytes)) << path.constData();
        return path;
    }
    // A job from these sources into dir/dst; a move there goes across volumes (by the seam).
    std::unique_ptr<TransferJob> job(TransferKind kind, const QList<QByteArray> &sources)
    {
        QList<QUrl> urls;
        for (const QByteArray &source : sources)
            urls.append(FileSystem::urlFromNative(dir + '/' + source));
        auto made = std::make_unique<TransferJob>(urls, FileSystem::urlFromNative(dir + "/dst"), kind);
        made->setVolumeIdFunction([](const QString &path) -> std::optional<quint64> {
            return path.contains(QStringLiteral("/c/dst")) ? 1 : 2;
        });
        return made;
    }

    QByteArray dir;
};

// Between the copy and the removal a file grows, another is replaced under its name and a new
// entry appears in a copied folder: those stay, each named once; the rest of the move is done.
TEST_F(ChangingSourceTest, AMoveKeepsASourceThatChangedAfterItsCopy)
{
    make("src/grown.txt", "one\n");
    make("src/replaced.txt", "old");
    make("src/same.txt", "same");
    make("src/sub/deep.txt", "deep");
    make("src/quiet/q.txt", "q");
    make("solo.txt", "solo\n");
    const auto move = job(TransferKind::move, {"src", "solo.txt"});
    int calls = 0;
    move->setBeforeRemovals([&] {
        ++calls;
        EXPECT_TRUE(csAppend(dir + "/src/grown.txt", "two\n"));
        EXPECT_TRUE(csAppend(dir + "/solo.txt", "more\n"));
        EXPECT_TRUE(csWrite(dir + "/src/.new", "new"));
        EXPECT_EQ(::rename(QByteArray(dir + "/src/.new").constData(),
                           QByteArray(dir + "/src/replaced.txt").constData()),
                  0);
        EXPECT_TRUE(csWrite(dir + "/src/sub/later.txt", "later"));
    });
    move->run();
    EXPECT_EQ(calls, 1);
    QStringList errors = move->errors();
    errors.sort();
    EXPECT_EQ(errors, (QStringList{"“grown.txt” kopyalandıktan sonra değişti; kaynak silinmedi.",
                                   "“replaced.txt” kopyalandıktan sonra değişti; kaynak silinmedi.",
                                   "“solo.txt” kopyalandıktan sonra değişti; kaynak silinmedi.",
                                   "“sub” kopyalandıktan sonra değişti; kaynak silinmedi."}));
    EXPECT_EQ(csRead(dir + "/src/grown.txt"), "one\ntwo\n");
    EXPECT_EQ(csRead(dir + "/src/replaced.txt"), "new");
    EXPECT_EQ(csRead(dir + "/solo.txt"), "solo\nmore\n");
    EXPECT_EQ(csRead(dir + "/src/sub/later.txt"), "later");
    EXPECT_FALSE(csExists(dir + "/src/same.txt"));
    EXPECT_FALSE(csExists(dir + "/src/sub/deep.txt"));
    EXPECT_FALSE(csExists(dir + "/src/quiet"));
    EXPECT_EQ(csRead(dir + "/dst/src/grown.txt"), "one\n");
    EXPECT_EQ(csRead(dir + "/dst/src/replaced.txt"), "old");
    EXPECT_EQ(csRead(dir + "/dst/src/same.txt"), "same");
    EXPECT_EQ(csRead(dir + "/dst/solo.txt"), "solo\n");

    // Names of one file inside the moved set: removing the first is no change of the second.
    make("links/a", "linked");
    ASSERT_EQ(::link(QByteArray(dir + "/links/a").constData(), QByteArray(dir + "/links/b").constData()), 0);
    const auto linked = job(TransferKind::move, {"links"});
    linked->run();
    EXPECT_TRUE(linked->errors().isEmpty()) << linked->errors().join('\n').toStdString();
    EXPECT_FALSE(csExists(dir + "/links"));
    struct stat a
    {
    }, b{};
    ASSERT_EQ(::stat(QByteArray(dir + "/dst/links/a").constData(), &a), 0);
    ASSERT_EQ(::stat(QByteArray(dir + "/dst/links/b").constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
}

// A file that changes while it is copied is copied again; one that keeps changing is reported,
// never cut to its old size and never removed. Holes or not.
TEST_F(ChangingSourceTest, AFileThatChangesDuringItsCopyIsCopiedAgainOrKept)
{
    struct Case
    {
        bool sparse;
        bool always;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case &c : cases) {
        const QByteArray name = QByteArray(c.sparse ? "sparse" : "plain") + (c.always ? "-always" : "-once");
        const QByteArray source = dir + "/src/" + name;
        if (c.sparse) {
            ASSERT_TRUE(csSparse(source, off_t(8) << 20));
            struct stat st
            {
            };
            ASSERT_EQ(::stat(source.constData(), &st), 0);
            if (qint64(st.st_blocks) * 512 >= qint64(st.st_size)) {
                ADD_FAILURE() << "the scratch volume keeps no holes";
                continue;
            }
        } else {
            ASSERT_TRUE(csWrite(source, QByteArray(3 << 20, 'p')));
        }
        const auto move = job(TransferKind::move, {"src/" + name});
        int appended = 0;
        bool thisAttempt = false;
        move->setCopyOptionsHook([&](const QByteArray &, CopyFile::Options &options) {
            options.blockSize = 1 << 20;
            options.fault = [&](qint64 copied) {
                if (copied == 0)
                    thisAttempt = false;
                else if (!thisAttempt && (c.always || appended == 0)) {
                    thisAttempt = true;
                    ++appended;
                    EXPECT_TRUE(csAppend(source, "tail-" + QByteArray::number(appended)));
                }
                return 0;
            };
        });
        move->run();
        const QByteArray now = csRead(source);
        if (c.always) {
            EXPECT_EQ(move->errors(), QStringList{"“" + QString::fromLatin1(name) +
                                                  "” kopyalanırken değişti; tutarlı bir kopyası alınamadı."})
                << name.constData();
            EXPECT_EQ(appended, 3) << name.constData();
            EXPECT_TRUE(now.endsWith("tail-3")) << name.constData();
            EXPECT_FALSE(csExists(dir + "/dst/" + name)) << name.constData();
        } else {
            EXPECT_TRUE(move->errors().isEmpty()) << move->errors().join('\n').toStdString();
            EXPECT_FALSE(csExists(source)) << name.constData();
            const QByteArray arrived = csRead(dir + "/dst/" + name);
            EXPECT_EQ(arrived.size(), (c.sparse ? (8 << 20) : (3 << 20)) + 6) << name.constData();
            EXPECT_TRUE(arrived.endsWith("tail-1")) << name.constData();
            ASSERT_TRUE(QFile::remove(QFile::decodeName(dir + "/dst/" + name)));
        }
        EXPECT_TRUE(csNames(dir + "/dst").isEmpty()) << csNames(dir + "/dst").join(' ').constData();
    }
}

// The destination holds fewer bytes than were written (a volume that wraps a large file): the
// copy is an error, nothing stays under the final name, a move keeps its source.
TEST_F(ChangingSourceTest, ADestinationThatDoesNotHoldTheWholeFileIsAnError)
{
    for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
        for (const int size : {4096, 3 << 20}) { // written without a name, and under a temporary
            const QByteArray source = make("src/f.bin", QByteArray(size, 'w'));
            const auto transfer = job(kind, {"src/f.bin"});
            transfer->setCopyOptionsHook([](const QByteArray &, CopyFile::Options &options) {
                options.written = [](int fd) { EXPECT_EQ(::ftruncate(fd, 1000), 0); };
            });
            transfer->run();
            EXPECT_EQ(transfer->errors(), QStringList{"“f.bin” hedefe eksiksiz yazılamadı; kopyası silindi."})
                << size;
            EXPECT_TRUE(csNames(dir + "/dst").isEmpty()) << csNames(dir + "/dst").join(' ').constData();
            EXPECT_EQ(csRead(source).size(), size);
            EXPECT_EQ(transfer->snapshot().doneFiles, 0);
        }
    }
}

// A mode, times or an owner the destination refuses are errors of the item as an extended
// attribute is: the copy says so, the move keeps its source.
TEST_F(ChangingSourceTest, ARefusedModeTimeOrOwnerIsAnErrorOfTheItem)
{
    const bool root = ::geteuid() == 0;
    for (const char *call : {"fchmod", "futimens", "fchown"}) {
        if (std::strcmp(call, "fchown") == 0 && !root)
            continue; // an ordinary user's own file is never given to another owner
        for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
            const QByteArray source = make("src/m.txt", "mode");
            ASSERT_EQ(::chmod(source.constData(), 0600), 0);
            if (root) {
                ASSERT_EQ(::chown(source.constData(), 12345, 12345), 0);
            }
            const auto transfer = job(kind, {"src/m.txt"});
            transfer->setCopyOptionsHook([&](const QByteArray &, CopyFile::Options &options) {
                options.metadataFault = [&](const char *step) {
                    return std::strcmp(step, call) == 0 ? EPERM : 0;
                };
            });
            transfer->run();
            ASSERT_EQ(transfer->errors().size(), 1) << call;
            EXPECT_TRUE(transfer->errors().first().startsWith("“m.txt”: öznitelikler kopyalanamadı ("))
                << transfer->errors().first().toStdString();
            EXPECT_EQ(csRead(source), "mode") << call;
            EXPECT_EQ(transfer->snapshot().doneFiles, 0);
            ASSERT_TRUE(QFile::remove(QFile::decodeName(dir + "/dst/m.txt"))) << call;
        }
    }
}

// A folder with a file that failed inside is no item done; its siblings are.
TEST_F(ChangingSourceTest, OnlyWhatArrivedIsCounted)
{
    make("src/top/a.txt", "a");
    make("src/top/sub/bad.txt", "bad");
    make("src/top/sub/good.txt", "good");
    make("src/top/ok/x.txt", "x");
    for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
        const auto transfer = job(kind, {"src/top"});
        transfer->setCopyOptionsHook([](const QByteArray &source, CopyFile::Options &options) {
            if (source.endsWith("/bad.txt"))
                options.fault = [](qint64) { return EIO; };
        });
        transfer->run();
        EXPECT_EQ(transfer->errors().size(), 1);
        const TransferJob::Snapshot s = transfer->snapshot();
        EXPECT_EQ(s.totalFiles, 7);
        EXPECT_EQ(s.doneFiles, 4); // a.txt, good.txt, ok and x.txt
        EXPECT_EQ(s.doneBytes, 1 + 4 + 1);
        EXPECT_TRUE(csExists(dir + "/src/top/sub/bad.txt"));
        FileSystem::removeTree(dir + "/dst/top");
    }
}

// A real second writer appends lines to a file while the program moves it to another volume
// (tmpfs) together with a large file: every line is still somewhere, and a source that grew
// after its copy is kept and named.
TEST_F(ChangingSourceTest, AWriterAppendingDuringAMoveAcrossVolumesLosesNoLine)
{
    const auto other = csOtherVolume(scratch());
    if (!other)
        GTEST_SKIP() << "no second volume in /dev/shm";
    const QByteArray to = QFile::encodeName(other->path());
    const QByteArray log = make("src/log.txt", "");
    make("src/big.bin", QByteArray(64 << 20, 'b'));
    QProcess writer;
    writer.start(
        QStringLiteral("/bin/bash"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "i=0; while [ ! -e \"$1/stop\" ]; do i=$((i+1)); echo \"line $i\" >> \"$1/src/log.txt\";"
             " sleep 0.002; done; echo $i"),
         QStringLiteral("writer"), QFile::decodeName(dir)});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return csRead(log).count('\n') >= 5; }, 30000));
    const ProgramRun moved =
        runApplication({QStringLiteral("--files-transfer"), QStringLiteral("move"), QFile::decodeName(to),
                        QFile::decodeName(log), QFile::decodeName(dir + "/src/big.bin")},
                       120000);
    ASSERT_TRUE(csWrite(dir + "/stop", ""));
    ASSERT_TRUE(writer.waitForFinished(30000));
    const int written = writer.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(written, 5);

    EXPECT_EQ(csRead(to + "/big.bin").size(), 64 << 20);
    QSet<QByteArray> seen;
    for (const QByteArray &file : {QByteArray(to + "/log.txt"), log})
        for (const QByteArray &line : csRead(file).split('\n'))
            seen.insert(line);
    int lost = 0;
    for (int i = 1; i <= written; ++i)
        lost += seen.contains("line " + QByteArray::number(i)) ? 0 : 1;
    EXPECT_EQ(lost, 0) << "of " << written << " lines";
    // Kept whole where it was when it changed (after or during its copy), and said so.
    if (csRead(log).startsWith("line 1\n")) {
        EXPECT_EQ(moved.status, 1);
        ASSERT_FALSE(moved.lines.isEmpty());
        EXPECT_TRUE(moved.lines.first().startsWith("“log.txt” kopyala"))
            << moved.lines.join('\n').toStdString();
    }
}

// As an ordinary user: a file of another owner arrives as the user's own, so its move keeps it;
// an unreadable subfolder fails its folder, and neither is counted as done.
TEST_F(ChangingSourceTest, AnOrdinaryUsersMoveKeepsWhatArrivedWithAnotherOwner)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "becomes an ordinary user only from root, through setpriv";
    // Outside the private scratch folder, which other users cannot enter.
    QTemporaryDir open(QStringLiteral("/tmp/tessaran-owner-XXXXXX"));
    const auto other = csOtherVolume(QStringLiteral("/tmp"));
    if (!open.isValid() || !other)
        GTEST_SKIP() << "no second volume in /dev/shm";
    const QByteArray base = QFile::encodeName(open.path());
    const QByteArray to = QFile::encodeName(other->path());
    ASSERT_EQ(::chmod(base.constData(), 0777), 0);
    ASSERT_EQ(::chmod(to.constData(), 0777), 0);
    QDir().mkpath(QFile::decodeName(base + "/home"));
    QDir().mkpath(QFile::decodeName(base + "/src/tree/locked"));
    ASSERT_TRUE(csWrite(base + "/src/mine.txt", "mine"));
    ASSERT_TRUE(csWrite(base + "/src/theirs.txt", "theirs"));
    ASSERT_TRUE(csWrite(base + "/src/tree/a.txt", "a"));
    ASSERT_TRUE(csWrite(base + "/src/tree/locked/secret.txt", "s"));
    for (const QByteArray &own : {QByteArray("/home"), QByteArray("/src/mine.txt"), QByteArray("/src/tree"),
                                  QByteArray("/src/tree/a.txt")})
        ASSERT_EQ(::chown(QByteArray(base + own).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QByteArray(base + "/src/mine.txt").constData(), 0600), 0);
    ASSERT_EQ(::chmod(QByteArray(base + "/src").constData(), 0777), 0);
    ASSERT_EQ(::chmod(QByteArray(base + "/src/tree/locked").constData(), 0700), 0);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), QFile::decodeName(base + "/home"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), csProgram, QStringLiteral("--files-transfer"),
                   QStringLiteral("move"), QFile::decodeName(to), QFile::decodeName(base + "/src/mine.txt"),
                   QFile::decodeName(base + "/src/theirs.txt"), QFile::decodeName(base + "/src/tree")});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QStringList out =
        QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    if (program.exitCode() == 127 || out.isEmpty())
        GTEST_SKIP() << "the program does not run as another user here: " << err.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << out.join('\n').toStdString();
    ASSERT_EQ(out.size(), 3) << out.join('\n').toStdString();
    EXPECT_TRUE(out.contains("“theirs.txt”: sahibi korunamadı; kaynak silinmedi."))
        << out.join('\n').toStdString();
    const QRegularExpression summary(
        QStringLiteral(R"(^files-transfer move items=(\d+)/(\d+) .* errors=2 )"));
    const auto match = summary.match(out.last());
    ASSERT_TRUE(match.hasMatch()) << out.last().toStdString();
    EXPECT_EQ(match.captured(1), "2"); // mine.txt, tree/a.txt
    EXPECT_EQ(match.captured(2), "5");

    EXPECT_FALSE(csExists(base + "/src/mine.txt"));
    struct stat mine
    {
    };
    ASSERT_EQ(::lstat(QByteArray(to + "/mine.txt").constData(), &mine), 0);
    EXPECT_EQ(mine.st_uid, 65534u);
    EXPECT_EQ(mine.st_mode & 07777, 0600u);
    EXPECT_EQ(csRead(base + "/src/theirs.txt"), "theirs");
    EXPECT_EQ(csRead(base + "/src/tree/locked/secret.txt"), "s");
    EXPECT_EQ(csRead(base + "/src/tree/a.txt"), "a");
}
