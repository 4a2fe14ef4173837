// The file engine on real volumes: items reached through links to their own folder, a volume
// that cannot hold an attribute, names that are not UTF-8, a copy killed half-way, hard links
// and holes judged by `cp -a`, a replacement that fails, and Escape on the deletion question.
#include "files/engine/FileItem.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"
#include "platform/CopyFile.h"
#include "platform/CopyItem.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

#include "EngineTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const QString rvProgram = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");

QByteArray rvBytes(const QString &path)
{
    return QFile::encodeName(path);
}

bool rvWrite(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

QByteArray rvRead(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<none>";
    return file.readAll();
}

bool rvExists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Names in a folder, as bytes.
QList<QByteArray> rvNames(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// The size of the largest temporary in a folder, -1 without one.
qint64 rvTemporarySize(const QByteArray &folder)
{
    qint64 largest = -1;
    for (const QByteArray &name : rvNames(folder)) {
        struct stat st {};
        if (CopyFile::isTemporaryName(name) && ::lstat(QByteArray(folder + '/' + name).constData(), &st) == 0)
            largest = std::max<qint64>(largest, st.st_size);
    }
    return largest;
}

bool rvHasTemporary(const QByteArray &folder)
{
    return rvTemporarySize(folder) >= 0;
}

// A shell line run with the test's home; the shell makes the bytes no QString could carry.
struct RvRun
{
    int status = -1;
    QString out;
};

RvRun rvShell(const QString &script, const QString &home)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TESSARAN"), rvProgram);
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
    if (!shell.waitForFinished(120000))
        return {};
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
            QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError())};
}

// The info file of a Trash entry: valid, and naming `original`.
void rvExpectTrashInfo(const QString &home, const QString &entry, const QByteArray &original)
{
    QFile info(home + "/.local/share/Trash/info/" + entry + ".trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << entry.toStdString();
    const QList<QByteArray> lines = info.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + original.toPercentEncoding("/"));
    EXPECT_TRUE(lines[2].startsWith("DeletionDate=")) << lines[2].constData();
}

} // namespace

class RealVolumeTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dir = rvBytes(scratch()) + "/r";
        QDir().mkpath(QFile::decodeName(dir));
    }
    void TearDown() override
    {
        if (!mounted.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mounted});
        ops().setTrashFunction({});
        FileSystem::removeTree(dir); // by bytes: QDir cannot reach a name that is no UTF-8
        EngineTest::TearDown();
    }
    QByteArray make(const QByteArray &relative, const QByteArray &bytes)
    {
        const QByteArray path = dir + '/' + relative;
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        EXPECT_TRUE(rvWrite(path, bytes)) << path.constData();
        return path;
    }
    // Runs a job of `kind` on its own thread's stand-in (this one) and returns its error lines.
    QStringList run(TransferKind kind, const QList<QByteArray> &sources, const QByteArray &to,
                    const std::function<void(TransferJob &)> &prepare = {})
    {
        QList<QUrl> urls;
        for (const QByteArray &source : sources)
            urls.append(FileSystem::urlFromNative(source));
        TransferJob job(urls, FileSystem::urlFromNative(to), kind);
        // Answered and trashed as the center's jobs are.
        job.setConflicts(center().conflictDelegate());
        job.setTrash([this](const QByteArray &path) { return ops().moveToTrash(path); });
        if (prepare)
            prepare(job);
        job.run();
        return job.errors();
    }
    // An 8 MiB ext4 with 1 KiB blocks, loop-mounted; empty when this machine cannot.
    QByteArray mountSmallExt4()
    {
        if (::geteuid() != 0)
            return {};
        const QString image = scratch() + QStringLiteral("/small.img");
        const QString point = scratch() + QStringLiteral("/small");
        QDir().mkpath(point);
        if (QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8M"), image}) != 0
            || QProcess::execute(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"),
                                                               QStringLiteral("1024"), image}) != 0
            || QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, point}) != 0)
            return {};
        mounted = point;
        return rvBytes(point);
    }
    QStringList homeTrash() const { return QDir(FileSystem::homeTrashFolder() + QStringLiteral("/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

    QByteArray dir;
    QString mounted;
};

// "Replace" where the existing item is the source itself, reached through a link to its own
// folder: nothing moves, nothing goes to the Trash, one line says why.
TEST_F(RealVolumeTest, ReplacingAnItemWithItselfThroughALinkIsRefused)
{
    struct Case
    {
        TransferKind kind;
        QByteArray item;
    } cases[] = {{TransferKind::copy, "f.txt"}, {TransferKind::move, "f.txt"}, {TransferKind::copy, "sub"},
                 {TransferKind::move, "sub"}};
    make("a/f.txt", "data");
    make("a/sub/g.txt", "gg");
    ASSERT_EQ(::symlink("a", QByteArray(dir + "/l").constData()), 0);
    presetAnswer(ConflictChoice::replace);
    for (const Case &c : cases) {
        const QStringList errors = run(c.kind, {dir + "/a/" + c.item}, dir + "/l");
        EXPECT_EQ(errors, QStringList{"“" + QString::fromLatin1(c.item) + "” kendisiyle değiştirilemez."})
            << c.item.constData();
        EXPECT_EQ(rvRead(dir + "/a/f.txt"), "data");
        EXPECT_EQ(rvRead(dir + "/a/sub/g.txt"), "gg");
        EXPECT_TRUE(homeTrash().isEmpty()) << homeTrash().join(' ').toStdString();
    }
}

// A 3000-byte attribute on a 1 KiB-block ext4: the copy reports it, the move keeps its source.
TEST_F(RealVolumeTest, AnAttributeTheDestinationRefusesIsAnErrorOfTheItem)
{
    const QByteArray volume = mountSmallExt4();
    if (volume.isEmpty())
        GTEST_SKIP() << "no loop-mounted ext4 here (needs root, losetup and mkfs.ext4)";
    const QByteArray source = make("f.bin", "payload");
    const QByteArray big(3000, 'v');
    if (::setxattr(source.constData(), "user.big", big.constData(), size_t(big.size()), 0) != 0)
        GTEST_SKIP() << "the scratch folder holds no 3000-byte user attribute";

    const QStringList copied = run(TransferKind::copy, {source}, volume);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(copied.first().startsWith("“f.bin”: öznitelikler kopyalanamadı (")) << copied.first().toStdString();

    ASSERT_EQ(::unlink(QByteArray(volume + "/f.bin").constData()), 0);
    const QStringList moved = run(TransferKind::move, {source}, volume);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(moved.first().contains("öznitelikler kopyalanamadı"));
    EXPECT_EQ(rvRead(source), "payload");
    char value[4000];
    EXPECT_EQ(::getxattr(source.constData(), "user.big", value, sizeof value), 3000);

    // On the same small volume a replacement that runs out of space puts the old item back.
    ASSERT_EQ(::unlink(QByteArray(volume + "/f.bin").constData()), 0);
    ASSERT_TRUE(rvWrite(volume + "/büyük.bin", "old"));
    const QByteArray huge = make("büyük.bin", QByteArray(16 << 20, 'h'));
    presetAnswer(ConflictChoice::replace);
    const QStringList full = run(TransferKind::copy, {huge}, volume);
    EXPECT_EQ(full, QStringList{"“büyük.bin” kopyalanamadı: Diskte yeterli boş alan yok."});
    EXPECT_EQ(rvRead(volume + "/büyük.bin"), "old");
    EXPECT_FALSE(rvHasTemporary(volume));
}

// The same without a special volume: the fault seam gives ENOSPC half-way through the file.
TEST_F(RealVolumeTest, AFailedReplacePutsTheOldItemBackAndNamesTheItem)
{
    make("to/büyük.bin", "old");
    const QByteArray source = make("büyük.bin", QByteArray(3 << 20, 'n'));
    presetAnswer(ConflictChoice::replace);
    const auto full = [](TransferJob &job) {
        job.setCopyFault([](qint64 copied) { return copied >= (1 << 20) ? ENOSPC : 0; });
    };
    for (const TransferKind kind : {TransferKind::copy, TransferKind::move}) {
        const QStringList errors = run(kind, {source}, dir + "/to", [&](TransferJob &job) {
            full(job);
            job.setVolumeIdFunction(
                [](const QString &path) -> std::optional<quint64> { return path.endsWith("/to") ? 1 : 2; });
        });
        EXPECT_EQ(errors, QStringList{QStringLiteral("“büyük.bin” ") + (kind == TransferKind::copy ? "kopyalanamadı" : "taşınamadı")
                                      + QStringLiteral(": Diskte yeterli boş alan yok.")});
        EXPECT_EQ(rvRead(dir + "/to/büyük.bin"), "old");
        EXPECT_EQ(QFileInfo(QFile::decodeName(source)).size(), 3 << 20);
        EXPECT_TRUE(homeTrash().isEmpty()) << homeTrash().join(' ').toStdString();
        EXPECT_EQ(rvNames(dir + "/to").size(), 1);
    }
}

// A name that is not UTF-8 is listed with U+FFFD but copied, moved, renamed and trashed by its
// own bytes; a twin whose name is that very U+FFFD text is never taken for it.
TEST_F(RealVolumeTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QByteArray latin = "caf\xe9.txt";
    make("src/" + latin, "latin-1");
    make("src/caf\xef\xbf\xbd.txt", "twin");
    QDir().mkpath(QFile::decodeName(dir + "/dst"));

    const auto listed = DirectoryReader::readNow(FileSystem::urlFromNative(dir + "/src"));
    ASSERT_TRUE(std::holds_alternative<QList<FileItemPtr>>(listed));
    FileItemPtr item;
    for (const FileItemPtr &entry : std::get<QList<FileItemPtr>>(listed))
        if (entry->nativePath().endsWith(latin))
            item = entry;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, QStringLiteral("caf\uFFFD.txt"));

    EXPECT_TRUE(run(TransferKind::copy, {item->nativePath()}, dir + "/dst").isEmpty());
    EXPECT_EQ(rvRead(dir + "/dst/" + latin), "latin-1");
    EXPECT_EQ(rvRead(dir + "/src/caf\xef\xbf\xbd.txt"), "twin");

    const auto renamed = ops().rename(FileSystem::urlFromNative(dir + "/dst/" + latin), QStringLiteral("kahve.txt"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(rvRead(dir + "/dst/kahve.txt"), "latin-1");

    ops().trash({item->url()});
    ops().waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rvExists(dir + "/src/" + latin));
    EXPECT_TRUE(rvNames(rvBytes(FileSystem::homeTrashFolder()) + "/files").contains(latin));
    EXPECT_TRUE(ops().errorCapture->isEmpty()) << ops().errorCapture->join('\n').toStdString();

    // The command line: the argument's bytes, not their text, pick the item.
    make("src/x\xff", "ff");
    make("src/x\xef\xbf\xbd", "fffd");
    const RvRun moved = rvShell(QStringLiteral("cd '%1' && \"$TESSARAN\" --files-transfer move dst \"$(printf 'src/x\\377')\"")
                                    .arg(QFile::decodeName(dir)),
                                home());
    EXPECT_EQ(moved.status, 0) << moved.out.toStdString();
    EXPECT_EQ(rvRead(dir + "/dst/x\xff"), "ff");
    EXPECT_EQ(rvRead(dir + "/src/x\xef\xbf\xbd"), "fffd");
    EXPECT_FALSE(rvExists(dir + "/dst/x\xef\xbf\xbd"));
}

// SIGKILL during a 60 MB copy of the built program: nothing under the final name; the next job
// into that folder removes the dead copy's temporary.
TEST_F(RealVolumeTest, AKilledCopyLeavesNoPartialFileUnderItsFinalName)
{
    const QByteArray big = make("big.bin", QByteArray(60 << 20, 'k'));
    const QByteArray to = dir + "/to";
    QDir().mkpath(QFile::decodeName(to));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home());
    program.setProcessEnvironment(environment);
    program.start(rvProgram, {QStringLiteral("--files-throttle"), QStringLiteral("--files-transfer"), QStringLiteral("copy"),
                              QFile::decodeName(to), QFile::decodeName(big)});
    ASSERT_TRUE(program.waitForStarted());
    // Killed with part of the data written.
    ASSERT_TRUE(waitUntil([&] { return rvTemporarySize(to) >= (1 << 20) || program.state() == QProcess::NotRunning; }, 60000));
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished(30000);
    EXPECT_FALSE(rvExists(to + "/big.bin"));
    EXPECT_TRUE(rvHasTemporary(to)); // the dead copy's, hidden

    const QByteArray small = make("small.txt", "s");
    const RvRun again = rvShell(QStringLiteral("\"$TESSARAN\" --files-transfer copy '%1' '%2'")
                                    .arg(QFile::decodeName(to), QFile::decodeName(small)),
                                home());
    EXPECT_EQ(again.status, 0) << again.out.toStdString();
    EXPECT_EQ(rvNames(to), QList<QByteArray>{"small.txt"});
}

// Hard links inside the copied set stay linked and holes stay holes, as `cp -a` keeps them.
TEST_F(RealVolumeTest, HardLinksAndHolesAsCpA)
{
    const QByteArray a = make("set/a", "linked");
    ASSERT_EQ(::link(a.constData(), QByteArray(dir + "/set/b").constData()), 0);
    // A third name in another folder of the same copy: linked across the two as well.
    make("other/x", "x");
    ASSERT_EQ(::link(a.constData(), QByteArray(dir + "/other/c").constData()), 0);
    const QByteArray sparse = dir + "/set/sparse";
    {
        const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'd');
        for (const off_t at : {off_t(0), off_t(100) << 20, (off_t(200) << 20) - 4096})
            ASSERT_EQ(::pwrite(fd, block.constData(), size_t(block.size()), at), block.size());
        ::close(fd);
    }
    struct stat original {};
    ASSERT_EQ(::stat(sparse.constData(), &original), 0);
    if (qint64(original.st_blocks) * 512 >= qint64(original.st_size))
        GTEST_SKIP() << "the scratch volume keeps no holes";

    QDir().mkpath(QFile::decodeName(dir + "/ours"));
    QDir().mkpath(QFile::decodeName(dir + "/theirs"));
    EXPECT_TRUE(run(TransferKind::copy, {dir + "/set", dir + "/other"}, dir + "/ours").isEmpty());
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QFile::decodeName(dir + "/set"),
                                                       QFile::decodeName(dir + "/other"), QFile::decodeName(dir + "/theirs/")}),
              0);
    struct stat oa {}, ob {}, oc {}, ta {}, os {}, ts {};
    ASSERT_EQ(::stat(QByteArray(dir + "/ours/set/a").constData(), &oa), 0);
    ASSERT_EQ(::stat(QByteArray(dir + "/ours/set/b").constData(), &ob), 0);
    ASSERT_EQ(::stat(QByteArray(dir + "/ours/other/c").constData(), &oc), 0);
    ASSERT_EQ(::stat(QByteArray(dir + "/theirs/set/a").constData(), &ta), 0);
    EXPECT_EQ(oa.st_ino, ob.st_ino);
    EXPECT_EQ(oa.st_ino, oc.st_ino);
    EXPECT_EQ(oa.st_nlink, ta.st_nlink);
    ASSERT_EQ(::stat(QByteArray(dir + "/ours/set/sparse").constData(), &os), 0);
    ASSERT_EQ(::stat(QByteArray(dir + "/theirs/set/sparse").constData(), &ts), 0);
    EXPECT_EQ(os.st_size, ts.st_size);
    EXPECT_LE(os.st_blocks, ts.st_blocks + 64) << "ours " << os.st_blocks << " blocks, cp -a " << ts.st_blocks;
    const auto du = [&](const QByteArray &tree) {
        QProcess process;
        process.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("--block-size=1"), QFile::decodeName(tree)});
        process.waitForFinished(60000);
        return process.readAllStandardOutput().split('\t').first().toLongLong();
    };
    EXPECT_LE(du(dir + "/ours/set"), du(dir + "/theirs/set") + 64 * 1024);
    const int fd = ::open(QByteArray(dir + "/ours/set/sparse").constData(), O_RDONLY);
    char probe[4] = {};
    EXPECT_EQ(::pread(fd, probe, 4, off_t(100) << 20), 4);
    EXPECT_EQ(QByteArray(probe, 4), "dddd");
    EXPECT_EQ(::pread(fd, probe, 4, off_t(50) << 20), 4);
    EXPECT_EQ(QByteArray(probe, 4), QByteArray(4, '\0'));
    ::close(fd);
}

// Where there is no Trash, Escape on "kalıcı olarak silinsin mi?" deletes nothing.
TEST_F(RealVolumeTest, EscapeOnThePermanentDeletionQuestionKeepsTheFile)
{
    const QByteArray file = make("kalsın.txt", "k");
    ops().setTrashFunction([](const QString &) {
        FileSystem::Trashed none{{}, FileSystem::Error{EXDEV, {}}};
        none.noTrash = true;
        return none;
    });
    const auto trashAndWait = [&] {
        ops().trash({FileSystem::urlFromNative(file)});
        ops().waitUntilIdle();
        waitUntil([&] { QCoreApplication::processEvents(); return !dialogs.alerts().isEmpty(); }, 10000);
        ops().waitUntilIdle();
        QCoreApplication::processEvents();
    };
    dialogs.queueAlertAnswer(Dialogs::closedAnswer);
    trashAndWait();
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, "“kalsın.txt” kalıcı olarak silinsin mi?");
    EXPECT_TRUE(rvExists(file));

    dialogs.clear();
    dialogs.queueAlertAnswer(FileOps::DeleteAnswer::deletePermanently); // "Kalıcı Olarak Sil" itself
    trashAndWait();
    EXPECT_TRUE(waitUntil([&] { QCoreApplication::processEvents(); return !rvExists(file); }, 10000));
}

// "replace" that is not a merge: the old item ends in the Trash under its own name with an info
// file that names where it was, by a copy or by a move within the volume, a file or a folder on
// either side, with and without a second hard link for the old file.
TEST_F(RealVolumeTest, AReplacedItemGoesToTheTrashNamingWhereItWas)
{
    struct Case
    {
        const char *what;
        TransferKind kind;
        bool newIsFolder;
        bool oldIsFolder;
        bool byLink;
    } cases[] = {
        {"copy file over file", TransferKind::copy, false, false, true},
        {"copy file over file, no link", TransferKind::copy, false, false, false},
        {"copy folder over file", TransferKind::copy, true, false, true},
        {"copy file over folder", TransferKind::copy, false, true, true},
        {"move file over file", TransferKind::move, false, false, true},
        {"move file over file, no link", TransferKind::move, false, false, false},
        {"move folder over file", TransferKind::move, true, false, true},
        {"move file over folder", TransferKind::move, false, true, true},
    };
    presetAnswer(ConflictChoice::replace);
    const QString trash = FileSystem::homeTrashFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QFile::decodeName(dir)).removeRecursively();
        QDir(trash).removeRecursively();
        const QByteArray source = c.newIsFolder ? make("src/öğe/new.txt", "new").chopped(8) : make("src/öğe", "new");
        if (c.oldIsFolder)
            make("to/öğe/old.txt", "old");
        else
            make("to/öğe", "old");
        const QStringList errors =
            run(c.kind, {source}, dir + "/to", [&](TransferJob &job) { job.setTrashByLink(c.byLink); });
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(rvRead(dir + (c.newIsFolder ? "/to/öğe/new.txt" : "/to/öğe")), "new");
        EXPECT_EQ(rvNames(dir + "/to"), QList<QByteArray>{"öğe"}); // no temporary left
        EXPECT_EQ(rvExists(source), c.kind == TransferKind::copy);
        ASSERT_EQ(homeTrash(), QStringList{"öğe"});
        EXPECT_EQ(rvRead(rvBytes(trash) + (c.oldIsFolder ? "/files/öğe/old.txt" : "/files/öğe")), "old");
        rvExpectTrashInfo(home(), "öğe", dir + "/to/öğe");
    }
}

// A replacement whose copy fails leaves the old item in place and nothing in the Trash: a folder
// over a file, a file over a folder, a file over a file with and without a second link.
TEST_F(RealVolumeTest, AFailedReplaceOfAFolderOrWithoutLinksLeavesTheOldItemInPlace)
{
    struct Case
    {
        const char *what;
        bool newIsFolder;
        bool oldIsFolder;
        bool byLink;
    } cases[] = {
        {"folder over file", true, false, true},
        {"file over folder", false, true, true},
        {"file over file", false, false, true},
        {"file over file, no link", false, false, false},
    };
    presetAnswer(ConflictChoice::replace);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QFile::decodeName(dir)).removeRecursively();
        QDir(FileSystem::homeTrashFolder()).removeRecursively();
        const QByteArray source = c.newIsFolder ? make("src/x/big.bin", QByteArray(3 << 20, 'n')).chopped(8)
                                                : make("src/x", QByteArray(3 << 20, 'n'));
        if (c.oldIsFolder)
            make("to/x/old.txt", "old");
        else
            make("to/x", "old");
        const QStringList errors = run(TransferKind::copy, {source}, dir + "/to", [&](TransferJob &job) {
            job.setTrashByLink(c.byLink);
            job.setCopyFault([](qint64 copied) { return copied >= (1 << 20) ? ENOSPC : 0; });
        });
        EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_EQ(rvRead(dir + (c.oldIsFolder ? "/to/x/old.txt" : "/to/x")), "old");
        EXPECT_EQ(rvNames(dir + "/to"), QList<QByteArray>{"x"});
        EXPECT_TRUE(homeTrash().isEmpty()) << homeTrash().join(' ').toStdString();
        EXPECT_TRUE(rvNames(rvBytes(FileSystem::homeTrashFolder()) + "/info").isEmpty());
    }
}

// What a killed replacement left beside the item is cleaned by the next job into that folder: an
// unfinished new item goes, an old item already swapped out goes to the Trash under its own name.
TEST_F(RealVolumeTest, ALaterJobCleansWhatAKilledReplacementLeft)
{
    const QByteArray to = dir + "/to";
    make("to/rapor.txt", "new, swapped in");
    make("to/.rapor.txt.tessaran-AAAAAA/item", "old, swapped out");
    struct stat old {};
    ASSERT_EQ(::lstat(QByteArray(to + "/.rapor.txt.tessaran-AAAAAA/item").constData(), &old), 0);
    make("to/.rapor.txt.tessaran-AAAAAA/swap",
         QByteArray::number(quint64(old.st_dev)) + ' ' + QByteArray::number(quint64(old.st_ino)) + " rapor.txt\n");
    make("to/.b.tessaran-BBBBBB/item/part.bin", "unfinished");
    const QByteArray small = make("small.txt", "s");
    EXPECT_TRUE(run(TransferKind::copy, {small}, to).isEmpty());
    EXPECT_EQ(rvNames(to).size(), 2);
    EXPECT_EQ(rvRead(to + "/rapor.txt"), "new, swapped in");
    ASSERT_EQ(homeTrash(), QStringList{"rapor.txt"});
    EXPECT_EQ(rvRead(rvBytes(FileSystem::homeTrashFolder()) + "/files/rapor.txt"), "old, swapped out");
    rvExpectTrashInfo(home(), "rapor.txt", to + "/rapor.txt");
}

// The same when the later job merges a folder into the one that was swapped in under the name:
// the folder around the name is still where that job writes.
TEST_F(RealVolumeTest, ALaterMergeCleansWhatAKilledReplacementLeft)
{
    const QByteArray to = dir + "/to";
    make("to/rapor/a.txt", "new, swapped in");
    make("to/.rapor.tessaran-AAAAAA/item", "old, swapped out");
    struct stat old {};
    ASSERT_EQ(::lstat(QByteArray(to + "/.rapor.tessaran-AAAAAA/item").constData(), &old), 0);
    make("to/.rapor.tessaran-AAAAAA/swap",
         QByteArray::number(quint64(old.st_dev)) + ' ' + QByteArray::number(quint64(old.st_ino)) + " rapor\n");
    make("more/rapor/b.txt", "b");
    presetAnswer(ConflictChoice::replace);
    EXPECT_TRUE(run(TransferKind::copy, {dir + "/more/rapor"}, to).isEmpty());
    EXPECT_EQ(rvNames(to), QList<QByteArray>{"rapor"});
    EXPECT_EQ(rvRead(to + "/rapor/a.txt"), "new, swapped in");
    EXPECT_EQ(rvRead(to + "/rapor/b.txt"), "b");
    ASSERT_EQ(homeTrash(), QStringList{"rapor"});
    EXPECT_EQ(rvRead(rvBytes(FileSystem::homeTrashFolder()) + "/files/rapor"), "old, swapped out");
    rvExpectTrashInfo(home(), "rapor", to + "/rapor");
}

// Undoing a move whose way back crosses a volume: the transfer job carries the items back, as
// any move, with times, owner, attributes, hard links, holes, a FIFO and names that are not
// UTF-8; the undo returns while the job works, and its redo is there once the job has ended.
TEST_F(RealVolumeTest, UndoOfAMoveAcrossVolumesGoesThroughTheTransferJob)
{
    // /dev/shm is a tmpfs of its own: a rename from there into the scratch folder fails with EXDEV.
    struct stat shm {};
    struct stat here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.constData(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system";
    QTemporaryDir far(QStringLiteral("/dev/shm/tessaran-undo-XXXXXX"));
    ASSERT_TRUE(far.isValid());
    const QByteArray there = rvBytes(far.path());
    const auto emptied = qScopeGuard([&] { FileSystem::removeTree(there); });
    const QByteArray latin = "caf\xe9";

    // What an earlier move brought over there.
    ASSERT_EQ(::mkdir(QByteArray(there + "/set").constData(), 0750), 0);
    const QByteArray a = there + "/set/a";
    ASSERT_TRUE(rvWrite(a, "linked"));
    ASSERT_EQ(::link(a.constData(), QByteArray(there + "/set/b").constData()), 0);
    const bool attributes = ::setxattr(a.constData(), "user.note", "kept", 4, 0) == 0;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(a.constData(), 4321, 4321), 0);
    }
    const QByteArray sparse = there + "/set/sparse";
    {
        const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'd');
        for (const off_t at : {off_t(0), (off_t(64) << 20) - 4096})
            ASSERT_EQ(::pwrite(fd, block.constData(), size_t(block.size()), at), block.size());
        ::close(fd);
    }
    ASSERT_EQ(::mkfifo(QByteArray(there + "/set/pipe").constData(), 0640), 0);
    ASSERT_TRUE(rvWrite(there + "/set/" + latin, "latin in set"));
    ASSERT_TRUE(rvWrite(there + "/" + latin, "latin on top"));
    const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimes(a.constData(), old), 0);

    files.undo().registerRecord(FileUndoRecord::move({{dir + "/near/set", there + "/set"}, {dir + "/near/" + latin, there + "/" + latin}}));
    undo().closeGroup();
    undo().undo();
    // A job of the transfer panel, not work on this thread; its redo waits for its end.
    ASSERT_EQ(center().jobs().size(), 1);
    EXPECT_EQ(center().jobs().first()->kind, TransferKind::move);
    EXPECT_FALSE(undo().canRedo());
    ASSERT_TRUE(waitUntil([this] { return center().jobs().isEmpty(); }, 120000));

    const QByteArray back = dir + "/near/set";
    struct stat sa {}, sb {}, ss {}, sp {}, sd {};
    ASSERT_EQ(::lstat(QByteArray(back + "/a").constData(), &sa), 0);
    ASSERT_EQ(::lstat(QByteArray(back + "/b").constData(), &sb), 0);
    EXPECT_EQ(sa.st_ino, sb.st_ino);
    EXPECT_EQ(sa.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(rvRead(back + "/a"), "linked");
    if (::geteuid() == 0) {
        EXPECT_EQ(sa.st_uid, 4321u);
    }
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(QByteArray(back + "/a").constData(), "user.note", value, sizeof value), 4);
        EXPECT_EQ(QByteArray(value), "kept");
    }
    ASSERT_EQ(::lstat(QByteArray(back + "/sparse").constData(), &ss), 0);
    EXPECT_EQ(ss.st_size, off_t(64) << 20);
    EXPECT_LT(qint64(ss.st_blocks) * 512, qint64(1) << 20) << "the holes were filled";
    ASSERT_EQ(::lstat(QByteArray(back + "/pipe").constData(), &sp), 0);
    EXPECT_TRUE(S_ISFIFO(sp.st_mode));
    ASSERT_EQ(::lstat(back.constData(), &sd), 0);
    EXPECT_EQ(sd.st_mode & 07777, 0750u);
    EXPECT_EQ(rvRead(back + "/" + latin), "latin in set");
    EXPECT_EQ(rvRead(dir + "/near/" + latin), "latin on top");
    EXPECT_TRUE(rvNames(there).isEmpty()) << rvNames(there).join(' ').constData();
    EXPECT_TRUE(ops().errorCapture->isEmpty()) << ops().errorCapture->join('\n').toStdString();

    // The redo goes the same way.
    ASSERT_TRUE(undo().canRedo());
    EXPECT_EQ(undo().redoActionName(), "Taşıma");
    undo().redo();
    ASSERT_TRUE(waitUntil([this] { return center().jobs().isEmpty(); }, 120000));
    EXPECT_EQ(rvRead(there + "/" + latin), "latin on top");
    EXPECT_EQ(rvRead(there + "/set/b"), "linked");
    EXPECT_FALSE(rvExists(back));
    EXPECT_TRUE(undo().canUndo());
}

// Undo and redo of a rename and of a move to the Trash by the names' bytes: a twin named with the
// U+FFFD text is never taken for the item.
TEST_F(RealVolumeTest, UndoKeepsNamesThatAreNotUtf8)
{
    const QByteArray latin = "caf\xe9.txt";
    make("u/" + latin, "latin-1");
    make("u/caf\xef\xbf\xbd.txt", "twin");
    ASSERT_TRUE(ops().rename(FileSystem::urlFromNative(dir + "/u/" + latin), QStringLiteral("kahve.txt")));
    undo().closeGroup();
    undo().undo();
    EXPECT_EQ(rvRead(dir + "/u/" + latin), "latin-1");
    EXPECT_FALSE(rvExists(dir + "/u/kahve.txt"));
    undo().redo();
    EXPECT_EQ(rvRead(dir + "/u/kahve.txt"), "latin-1");
    undo().undo();
    EXPECT_EQ(rvRead(dir + "/u/" + latin), "latin-1");

    ops().trash({FileSystem::urlFromNative(dir + "/u/" + latin)});
    ops().waitUntilIdle();
    ASSERT_TRUE(waitUntil([&] { return !rvExists(dir + "/u/" + latin) && undo().canUndo(); }, 10000));
    undo().closeGroup();
    undo().undo();
    EXPECT_EQ(rvRead(dir + "/u/" + latin), "latin-1");
    EXPECT_EQ(rvRead(dir + "/u/caf\xef\xbf\xbd.txt"), "twin");
    EXPECT_TRUE(homeTrash().isEmpty()) << homeTrash().join(' ').toStdString();
    EXPECT_TRUE(rvNames(rvBytes(FileSystem::homeTrashFolder()) + "/info").isEmpty()); // its info file went with it
    QCoreApplication::processEvents();
    EXPECT_TRUE(ops().errorCapture->isEmpty()) << ops().errorCapture->join('\n').toStdString();
}
