// The built program: the command-line transfer, and a quit during a copy of the windows.
#include "TempHome.h"
#include "TestWait.h"
#include "files/engine/ConflictQuestion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

const QString tessaranProgram = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");

struct TessaranRun
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

void startTessaran(QProcess &program, const QStringList &arguments, const QString &home,
                   const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    program.setProcessEnvironment(environment);
    program.start(tessaranProgram, arguments);
    program.waitForStarted();
}

TessaranRun finishTessaran(QProcess &program)
{
    if (!program.waitForFinished(60000))
        return {};
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(program.readAllStandardError())};
}

TessaranRun runTessaran(const QStringList &arguments, const QString &home, const QProcessEnvironment &extra = {})
{
    QProcess program;
    startTessaran(program, arguments, home, extra);
    return finishTessaran(program);
}

// A run whose loader keeps a record of what it loaded, into files under `loads`; `loaded`: that record.
TessaranRun runTessaranRecordingLoads(const QStringList &arguments, const QString &home, const QString &loads,
                                      QByteArray &loaded)
{
    QDir().mkpath(loads);
    QProcessEnvironment loader;
    loader.insert("LD_DEBUG", "libs");
    loader.insert("LD_DEBUG_OUTPUT", loads + "/ld");
    const TessaranRun run = runTessaran(arguments, home, loader);
    loaded.clear();
    for (const QString &name : QDir(loads).entryList(QDir::Files)) {
        QFile log(loads + "/" + name);
        if (log.open(QIODevice::ReadOnly))
            loaded += log.readAll();
    }
    return run;
}

// Files of a folder, hidden ones included.
QStringList tptEverything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Waits until the copy has begun writing into `folder` (under its hidden temporary name, the
// final one comes only with the last byte), then sends TERM.
bool terminateOnceCreated(QProcess &program, const QString &folder)
{
    bool finished = false;
    TestWait::stepUntil([&] { finished = program.waitForFinished(5); },
                        [&] { return finished || !tptEverything(folder).isEmpty(); }, 20000);
    if (tptEverything(folder).isEmpty())
        return false;
    ::kill(pid_t(program.processId()), SIGTERM);
    return true;
}

// An item as content: each path under it with its file's digest ("/" for a folder); empty when
// nothing is there.
QMap<QString, QByteArray> tptTree(const QString &path)
{
    QMap<QString, QByteArray> tree;
    const QFileInfo top(path);
    if (!top.exists() && !top.isSymLink())
        return tree;
    const auto add = [&](const QString &relative, const QFileInfo &info) {
        if (info.isDir()) {
            tree.insert(relative, "/");
            return;
        }
        QFile file(info.filePath());
        tree.insert(relative, file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                                             : QByteArray("?"));
    };
    add(QString(), top);
    if (top.isDir()) {
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            add(it.filePath().mid(path.size()), it.fileInfo());
        }
    }
    return tree;
}

// Bytes of the files under `folder` that are none of `old` (by inode): what a copy has written.
qint64 tptWritten(const QString &folder, const QSet<quint64> &old)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        if (::lstat(QFile::encodeName(it.next()).constData(), &st) == 0 && S_ISREG(st.st_mode) && !old.contains(st.st_ino))
            bytes += st.st_size;
    }
    return bytes;
}

QSet<quint64> tptInodes(const QString &path)
{
    QSet<quint64> inodes;
    QStringList paths{path};
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    for (const QString &p : paths) {
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) == 0)
            inodes.insert(st.st_ino);
    }
    return inodes;
}

// Every entry of the Trash has a valid info file that records `original`; returns the entries.
// `killed`: the Trash's order writes the info file first and then moves the item in, so a
// program killed between the two leaves one info file alone (the item still where it was).
// `orInside`: entries may also record paths inside `original` (a later replace into the folder
// that took the name sends the files it replaces there to the Trash, each under its own path).
QStringList tptCheckTrash(const QString &home, const QString &original, bool killed = false, bool orInside = false)
{
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    const QStringList files = tptEverything(trash + QStringLiteral("/files"));
    QStringList infos = tptEverything(trash + QStringLiteral("/info"));
    for (const QString &name : files) {
        QFile info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(info.open(QIODevice::ReadOnly)) << name.toStdString();
        const QList<QByteArray> lines = info.readAll().split('\n');
        EXPECT_GE(lines.size(), 3);
        if (lines.size() < 3)
            continue;
        EXPECT_EQ(lines[0], "[Trash Info]");
        EXPECT_TRUE(lines[1].startsWith("Path=")) << lines[1].constData();
        const QByteArray recorded = QByteArray::fromPercentEncoding(lines[1].mid(5));
        const QByteArray expected = QFile::encodeName(original);
        if (!orInside || !recorded.startsWith(QByteArray(expected + '/'))) {
            EXPECT_EQ(recorded.toStdString(), expected.toStdString()) << name.toStdString(); // as text: the whole path
        }
        EXPECT_TRUE(QRegularExpression(R"(^DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)").match(QString::fromUtf8(lines[2])).hasMatch())
            << lines[2].constData();
        infos.removeAll(name + QStringLiteral(".trashinfo"));
    }
    EXPECT_LE(infos.size(), killed ? 1 : 0) << "info without an item: " << infos.join(' ').toStdString();
    return files;
}

// Everything under `folder`, hidden entries included, each with its size ("/" for a folder): what a
// failed case saw, for its message.
std::string tptListing(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        lines << it.filePath().mid(folder.size()) + QLatin1Char(' ')
                     + (info.isDir() ? QStringLiteral("/") : QString::number(info.size()));
    }
    lines.sort();
    const QString shown = lines.isEmpty() ? QStringLiteral("(empty)") : lines.join(QStringLiteral("\n  "));
    return QString(folder + QStringLiteral(":\n  ") + shown).toStdString();
}

// The hidden folder of a job in `folder` that swapped the old item out of its name and was killed
// before the Trash took it: it holds the old item as "item" and the note "swap". Empty when none.
QString tptSwappedOut(const QString &folder)
{
    for (const QString &entry : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString staging = folder + QLatin1Char('/') + entry;
        if (entry.startsWith(QLatin1Char('.')) && QFileInfo::exists(staging + QStringLiteral("/swap")))
            return staging;
    }
    return {};
}

// SIGKILL, unless it has ended already (a pid of 0 would name our own process group).
void tptKill(QProcess &program)
{
    const qint64 pid = program.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    program.waitForFinished(30000);
}

} // namespace

class TransferProgramTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        dir = scratch() + "/p";
        writeFile(dir + "/a.txt", "aaa");
        writeFile(dir + "/klasör/b.txt", "bb");
        QDir().mkpath(dir + "/to");
    }
    QString dir;
};

TEST_F(TransferProgramTest, CommandLineCopyConflictsAndErrors)
{
    const QRegularExpression summary(
        R"(^files-transfer copy items=(\d+)/(\d+) bytes=(\d+)/(\d+) errors=(\d+) cancelled=([01]) seconds=\d+\.\d{3}$)");
    const TessaranRun copied = runTessaran({"--files-transfer", "copy", dir + "/to", dir + "/a.txt", dir + "/klasör"}, home());
    EXPECT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    ASSERT_EQ(copied.out.size(), 1);
    const auto match = summary.match(copied.out.first());
    ASSERT_TRUE(match.hasMatch()) << copied.out.first().toStdString();
    EXPECT_EQ(match.captured(1), "3");
    EXPECT_EQ(match.captured(2), "3");
    EXPECT_EQ(match.captured(3), "5");
    EXPECT_EQ(match.captured(5), "0");
    EXPECT_EQ(QFile(dir + "/to/klasör/b.txt").size(), 2);

    // Again: conflicts are skipped unless asked otherwise; keepBoth takes the next free name.
    writeFile(dir + "/a.txt", "changed");
    const TessaranRun skipped = runTessaran({"--files-transfer", "copy", dir + "/to", dir + "/a.txt"}, home());
    EXPECT_EQ(skipped.exitCode, 0);
    EXPECT_EQ(QFile(dir + "/to/a.txt").size(), 3);
    const TessaranRun kept =
        runTessaran({"--files-conflict", "keepBoth", "--files-transfer", "copy", dir + "/to", dir + "/a.txt"}, home());
    EXPECT_EQ(kept.exitCode, 0);
    EXPECT_EQ(QFile(dir + "/to/a (2).txt").size(), 7);

    // A missing source: its line first, then the summary; status 1.
    const TessaranRun failed = runTessaran({"--files-transfer", "move", dir + "/to", dir + "/yok.txt"}, home());
    EXPECT_EQ(failed.exitCode, 1);
    ASSERT_EQ(failed.out.size(), 2);
    EXPECT_TRUE(failed.out.first().contains("yok.txt")) << failed.out.first().toStdString();
    EXPECT_TRUE(failed.out.last().startsWith("files-transfer move ")) << failed.out.last().toStdString();
    EXPECT_TRUE(failed.out.last().contains(" errors=1 cancelled=0 "));
}

TEST_F(TransferProgramTest, CommandLineUsageErrorsTouchNothing)
{
    const QStringList bad[] = {
        {"--files-transfer", "kopyala", dir + "/to", dir + "/a.txt"},
        {"--files-conflict", "belki", "--files-transfer", "copy", dir + "/to", dir + "/a.txt"},
        {"--files-transfer", "move", dir + "/to"},
        {"--files-transfer", "move"},
    };
    for (const QStringList &arguments : bad) {
        const TessaranRun run = runTessaran(arguments, home());
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.trimmed().isEmpty());
        if (arguments.contains("belki")) {
            // Told the answers' own words, every one of them.
            EXPECT_TRUE(run.err.contains("geçersiz değer: --files-conflict belki — --files-conflict "
                                         + ConflictChoices::rawValues().join('|')))
                << run.err.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(dir + "/a.txt"));
    EXPECT_TRUE(QDir(dir + "/to").isEmpty());
}

// TERM acts as "İptal": the file being copied leaves nothing behind.
TEST_F(TransferProgramTest, CommandLineTermCancelsMidFile)
{
    const QString big = writeFile(dir + "/big.bin", QByteArray(48 << 20, 'x'));
    QProcess program;
    startTessaran(program, {"--files-throttle", "--files-transfer", "copy", dir + "/to", big}, home());
    ASSERT_TRUE(terminateOnceCreated(program, dir + "/to"));
    const TessaranRun run = finishTessaran(program);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_FALSE(run.out.isEmpty());
    EXPECT_TRUE(run.out.last().contains(" cancelled=1 ")) << run.out.last().toStdString();
    EXPECT_TRUE(tptEverything(dir + "/to").isEmpty()) << tptEverything(dir + "/to").join(' ').toStdString();
    EXPECT_EQ(QFileInfo(big).size(), qint64(48) << 20);
}

// A folder copy killed half-way leaves nothing under the folder's name; the next copy into the
// same place clears what the dead one left and arrives whole.
TEST_F(TransferProgramTest, AKilledFolderCopyLeavesNoNameAndTheNextOneClearsItsRest)
{
    writeFile(dir + "/tree/first.txt", "1");
    writeFile(dir + "/tree/sub/big.bin", QByteArray(24 << 20, 'x'));
    writeFile(dir + "/tree/sub/last.txt", "2");
    QProcess program;
    startTessaran(program, {"--files-throttle", "--files-transfer", "copy", dir + "/to", dir + "/tree"}, home());
    // Killed while the large file is being written.
    const auto writing = [&] {
        for (const QString &name : tptEverything(dir + "/to"))
            if (QFileInfo(dir + "/to/" + name + "/item/sub/big.bin").size() > 0 || QFileInfo(dir + "/to/" + name + "/sub/big.bin").size() > 0)
                return true;
        return false;
    };
    bool finished = false;
    TestWait::stepUntil([&] { finished = program.waitForFinished(5); }, [&] { return finished || writing(); }, 20000);
    ASSERT_TRUE(writing());
    tptKill(program);
    const QStringList left = tptEverything(dir + "/to");
    EXPECT_FALSE(left.isEmpty());
    for (const QString &name : left)
        EXPECT_TRUE(name.startsWith('.')) << name.toStdString();
    const TessaranRun again = runTessaran({"--files-transfer", "copy", dir + "/to", dir + "/tree"}, home());
    EXPECT_EQ(again.exitCode, 0) << again.out.join('\n').toStdString();
    EXPECT_EQ(tptEverything(dir + "/to"), QStringList{"tree"});
    EXPECT_EQ(tptTree(dir + "/to/tree"), tptTree(dir + "/tree"));
}

// Quitting the application while a copy of the windows runs cancels it and waits for its end.
TEST_F(TransferProgramTest, QuitDuringACopyLeavesNoPartialFile)
{
    const QString big = writeFile(dir + "/big.bin", QByteArray(48 << 20, 'x'));
    QProcess program;
    startTessaran(program, {"--files-throttle", "--files-open", dir, "--files-copy", big, dir + "/to"}, home());
    ASSERT_TRUE(terminateOnceCreated(program, dir + "/to"));
    const TessaranRun run = finishTessaran(program);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(tptEverything(dir + "/to").isEmpty()) << tptEverything(dir + "/to").join(' ').toStdString();
    EXPECT_EQ(QFileInfo(big).size(), qint64(48) << 20);
}

// SIGKILL at points all through a copy with "replace": the name holds the old item or the whole
// new one at every kill, the Trash holds only valid entries that name the original path, and the
// next run leaves no temporary behind. A file over a file, a folder over a file, a file over a
// folder.
TEST_F(TransferProgramTest, AKilledReplaceAlwaysLeavesTheOldOrTheNewUnderTheName)
{
    const qint64 size = qint64(12) << 20;
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> makeNew;
        std::function<void(const QString &)> makeOld;
    };
    const auto bigFile = [&](const QString &path) { writeFile(path, QByteArray(size, 'n')); };
    const auto oldFile = [&](const QString &path) { writeFile(path, "old"); };
    const Case cases[] = {
        {"file over file", bigFile, oldFile},
        {"folder over file",
         [&](const QString &path) {
             bigFile(path + "/big.bin");
             writeFile(path + "/small.txt", "s");
         },
         oldFile},
        {"file over folder", bigFile,
         [&](const QString &path) {
             writeFile(path + "/a.txt", "old a");
             writeFile(path + "/sub/b.txt", "old b");
         }},
    };
    const QString to = dir + "/to";
    const QString name = to + "/item";
    const QString trash = home() + "/.local/share/Trash";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir + "/new").removeRecursively();
        c.makeNew(dir + "/new/item");
        const auto newTree = tptTree(dir + "/new/item");
        const auto reset = [&] {
            QDir(to).removeRecursively();
            QDir(trash).removeRecursively();
            QDir().mkpath(to);
            c.makeOld(name);
        };
        reset();
        const auto oldTree = tptTree(name);
        // Killed once the Trash or the destination changes, then at growing parts of the copy.
        const qint64 points[] = {0, 1 << 20, size / 2, size - (1 << 20), size};
        for (const qint64 point : points) {
            SCOPED_TRACE(point);
            reset();
            const QSet<quint64> old = tptInodes(name);
            QProcess program;
            startTessaran(program, {"--files-throttle", "--files-conflict", "replace", "--files-transfer", "copy", to,
                                    dir + "/new/item"},
                          home());
            waitUntil(
                [&] {
                    if (program.state() == QProcess::NotRunning)
                        return true;
                    const qint64 written = tptWritten(to, old);
                    return point == 0 ? written > 0 || !tptEverything(trash + "/files").isEmpty() : written >= point;
                },
                60000);
            tptKill(program);
            const auto now = tptTree(name);
            // What this kill left, kept for the message of a failure that shows only under load.
            const std::string seen = tptListing(to) + "\n" + tptListing(trash) + "\nits output: "
                                     + QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError())
                                           .toStdString();
            EXPECT_TRUE(now == oldTree || now == newTree)
                << (now.isEmpty() ? "nothing under the name" : "a mixed item") << "\n"
                << seen;
            if (!tptCheckTrash(home(), name, true).isEmpty() || now == oldTree)
                continue;
            // Killed between the swap and the move to the Trash: the old item waits, swapped out,
            // in the job's hidden folder beside the name, with the note that says so, and the next
            // job there sends it to the Trash.
            const QString swappedOut = tptSwappedOut(to);
            ASSERT_FALSE(swappedOut.isEmpty()) << "the old item neither under its name, nor in the Trash, nor swapped out\n"
                                               << seen;
            EXPECT_EQ(tptTree(swappedOut + "/item"), oldTree) << seen;
            // A folder that took the name meets the next copy's folder: the files it replaces in
            // there go to the Trash too.
            const TessaranRun next = runTessaran({"--files-conflict", "replace", "--files-transfer", "copy", to, dir + "/new/item"}, home());
            EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
            const QStringList trashed = tptCheckTrash(home(), name, true, true);
            EXPECT_TRUE(std::any_of(trashed.begin(), trashed.end(),
                                    [&](const QString &entry) { return tptTree(trash + "/files/" + entry) == oldTree; }))
                << "the swapped-out item did not reach the Trash\n" << tptListing(to) << "\n" << tptListing(trash);
            EXPECT_EQ(tptTree(name), newTree);
            EXPECT_EQ(tptEverything(to), QStringList{"item"}) << tptListing(to);
        }

        // Killed half-way, then run again to its end: only the new item, the old one in the Trash.
        reset();
        QProcess program;
        startTessaran(program, {"--files-throttle", "--files-conflict", "replace", "--files-transfer", "copy", to, dir + "/new/item"},
                      home());
        const QSet<quint64> old = tptInodes(name);
        waitUntil([&] { return program.state() == QProcess::NotRunning || tptWritten(to, old) >= size / 2; }, 60000);
        tptKill(program);
        const TessaranRun again = runTessaran({"--files-conflict", "replace", "--files-transfer", "copy", to, dir + "/new/item"}, home());
        EXPECT_EQ(again.exitCode, 0) << again.out.join('\n').toStdString();
        EXPECT_EQ(tptTree(name), newTree);
        EXPECT_EQ(tptEverything(to), QStringList{"item"});
        const QStringList trashed = tptCheckTrash(home(), name);
        ASSERT_EQ(trashed.size(), 1) << trashed.join(' ').toStdString();
        EXPECT_EQ(tptTree(trash + "/files/" + trashed.first()), oldTree);
    }
}

// What a copy asks of the kernel, traced by strace on two copies that differ by 100 small files
// (what starting the program costs falls out): per file one open of the source, one of the new
// file, made under its name inside the folder that takes its own name only when whole (no link or
// rename per file), one call for its data (not asked again only to meet its end), at most five
// looks at it, each call by the name inside an opened folder (no walk of the whole path per
// file), and no syncing at all (`cp -a` syncs nothing either).
TEST_F(TransferProgramTest, CommandLineCopyAsksTheKernelLittlePerFile)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const auto calls = [&](const QString &name, int files) {
        for (int i = 0; i < files; ++i)
            writeFile(dir + QStringLiteral("/%1/d%2/f%3.dat").arg(name).arg(i % 4).arg(i), QByteArray(1000 + i * 37, char('a' + i % 26)));
        writeFile(dir + "/" + name + "/large.bin", QByteArray(3 << 20, 'L'));
        const QString trace = scratch() + "/strace-" + name + ".txt";
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        // A sanitizer build's leak check cannot run under a tracer; the calls counted are the same.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.start(strace, {"-f", "-qq", "-s", "4096", "-o", trace, "-e",
                               "trace=copy_file_range,fsync,fdatasync,syncfs,sync,sync_file_range,newfstatat,fstat,lstat,stat,"
                               "statx,open,openat,link,linkat,rename,renameat,renameat2",
                               tessaranProgram, "--files-transfer", "copy", dir + "/to", dir + "/" + name});
        QMap<QString, qint64> counted;
        if (!program.waitForFinished(60000) || program.exitCode() != 0) {
            ADD_FAILURE() << program.readAllStandardError().constData();
            return counted;
        }
        EXPECT_EQ(tptTree(dir + "/to/" + name), tptTree(dir + "/" + name));
        QFile table(trace);
        if (!table.open(QIODevice::ReadOnly))
            return counted;
        // "1234  openat(5, \"f3.dat\", ...) = 7", or its start "... <unfinished ...>"
        static const QRegularExpression call(QStringLiteral("^(?:\\[pid +)?\\d+\\]? +(\\w+)\\((.*)"));
        const QByteArray source = QFile::encodeName("\"" + dir + "/" + name + "/");
        const QByteArray target = QFile::encodeName("\"" + dir + "/to/" + name + "/");
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
            if (!match.hasMatch())
                continue;
            counted[match.captured(1)] += 1;
            if (line.contains(source) || line.contains(target))
                counted["whole paths"] += 1;
        }
        counted["looks"] = counted.value("newfstatat") + counted.value("fstat") + counted.value("lstat")
                           + counted.value("stat") + counted.value("statx");
        counted["opens"] = counted.value("open") + counted.value("openat");
        counted["names"] = counted.value("link") + counted.value("linkat") + counted.value("rename") + counted.value("renameat")
                           + counted.value("renameat2");
        return counted;
    };
    const QMap<QString, qint64> fewer = calls("fewer", 100);
    const QMap<QString, qint64> more = calls("more", 200);
    ASSERT_FALSE(fewer.value("copy_file_range") == 0 || more.value("copy_file_range") == 0) << "no calls read from strace";
    EXPECT_EQ(more.value("copy_file_range") - fewer.value("copy_file_range"), 100);
    EXPECT_EQ(more.value("opens") - fewer.value("opens"), 2 * 100);
    EXPECT_EQ(more.value("names") - fewer.value("names"), 0);
    EXPECT_LE(more.value("looks") - fewer.value("looks"), 5 * 100);
    EXPECT_LE(more.value("whole paths") - fewer.value("whole paths"), 10);
    for (const char *sync : {"fsync", "fdatasync", "syncfs", "sync", "sync_file_range"})
        EXPECT_EQ(more.value(sync) + fewer.value(sync), 0) << sync;
}

namespace {

// Everything under `root` by path: "/" for a folder, "->" and the target for a link, else the
// file's digest. Links are never followed.
QMap<QString, QByteArray> pmTree(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what;
        if (info.isSymLink()) {
            char target[4096];
            const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            what = "->" + QByteArray(target, size > 0 ? int(size) : 0);
        } else if (info.isDir()) {
            what = "/";
        } else {
            QFile file(path);
            what = file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1) : "?";
        }
        tree.insert(path.mid(root.size()), what);
    }
    return tree;
}

QString pmMaskSeconds(QString line)
{
    return line.replace(QRegularExpression(QStringLiteral(R"( seconds=\d+[.,]\d{3}$)")), QStringLiteral(" seconds=…"));
}

// The command as given and the same forced through the job answer alike: exit status, errors, and
// every line with the job's folder read as the given one's and the seconds masked.
void expectSameAnswer(const TessaranRun &given, const TessaranRun &job, const QString &givenFolder, const QString &jobFolder)
{
    EXPECT_EQ(given.exitCode, job.exitCode);
    EXPECT_EQ(given.err.toStdString(), job.err.toStdString());
    ASSERT_EQ(given.out.size(), job.out.size()) << given.out.join('\n').toStdString();
    for (qsizetype i = 0; i < given.out.size(); ++i)
        EXPECT_EQ(pmMaskSeconds(given.out[i]).toStdString(),
                  pmMaskSeconds(job.out[i]).replace(jobFolder, givenFolder).toStdString());
}

} // namespace

// A move on the command line, judged three ways on three copies of one tree: as given (a plain
// same-volume move is renamed before the job is loaded), forced through the job (a flag before
// "--files-transfer"), and by `mv`. The trees must agree with mv's, and the output and status with
// the job's, line for line.
TEST_F(TransferProgramTest, CommandLineMoveAgreesWithTheJobAndWithMv)
{
    const QString mv = QStandardPaths::findExecutable(QStringLiteral("mv"));
    ASSERT_FALSE(mv.isEmpty());
    QTemporaryDir farDir(QStringLiteral("/dev/shm/tessaran-move-XXXXXX"));
    ASSERT_TRUE(farDir.isValid());
    struct Case
    {
        const char *what;
        // Builds one copy: `here` on the scratch volume, `far` on another where /dev/shm is one.
        std::function<void(const QString &here, const QString &far)> make;
        QStringList sources; // relative to `here`; "@far/…" to `far`
        QString destination;
        QStringList flags;   // before "--files-transfer", for both of our runs
        QStringList mvFlags; // "-n": a taken name stays, as the job's default answer leaves it
        bool plain = false;  // renamed without loading the job
    };
    const auto file = [this](const QString &path, const QByteArray &bytes) { writeFile(path, bytes); };
    const auto folderA = [&](const QString &root) {
        file(root + "/src/a/1.txt", "1");
        file(root + "/src/a/d/2.txt", "22");
        QDir().mkpath(root + "/src/a/boş");
    };
    const Case cases[] = {
        {"one folder on the same volume", [&](const QString &h, const QString &) { folderA(h); QDir().mkpath(h + "/to"); },
         {"src/a"}, "to", {}, {}, true},
        {"several items, a link among them",
         [&](const QString &h, const QString &) {
             folderA(h);
             file(h + "/src/ş.txt", "ş");
             QFile::link("ş.txt", h + "/src/bağ");
             QFile::link("yok", h + "/src/kırık");
             QDir().mkpath(h + "/to");
         },
         {"src/a", "src/ş.txt", "src/bağ", "src/kırık"}, "to", {}, {}, true},
        {"one name taken: it stays, the others move",
         [&](const QString &h, const QString &) {
             folderA(h);
             file(h + "/src/b.txt", "new");
             file(h + "/src/c.txt", "c");
             file(h + "/to/b.txt", "old");
         },
         {"src/a", "src/b.txt", "src/c.txt"}, "to", {}, {"-n"}},
        {"a taken name replaced on request",
         [&](const QString &h, const QString &) {
             file(h + "/src/b.txt", "new");
             file(h + "/to/b.txt", "old");
         },
         {"src/b.txt"}, "to", {"--files-conflict", "replace"}, {}},
        {"from another volume",
         [&](const QString &h, const QString &f) {
             folderA(f);
             file(f + "/src/b.txt", "b");
             QDir().mkpath(h + "/to");
         },
         {"@far/src/a", "@far/src/b.txt"}, "to", {}, {}},
        {"a missing source among others",
         [&](const QString &h, const QString &) {
             folderA(h);
             file(h + "/src/b.txt", "b");
             QDir().mkpath(h + "/to");
         },
         {"src/a", "src/yok", "src/b.txt"}, "to", {}, {}},
        {"an item already in the destination",
         [&](const QString &h, const QString &) {
             folderA(h);
             file(h + "/to/c.txt", "c");
         },
         {"to/c.txt", "src/a"}, "to", {}, {}},
        {"the same source twice", [&](const QString &h, const QString &) { folderA(h); QDir().mkpath(h + "/to"); },
         {"src/a", "src/a"}, "to", {}, {}},
        {"a source inside another one given before it",
         [&](const QString &h, const QString &) { folderA(h); QDir().mkpath(h + "/to"); }, {"src/a", "src/a/1.txt"}, "to", {}, {}},
        // The first item is renamed before the second turns out to hold the destination (reached
        // through a link): the job takes over for the rest and counts the first as its own.
        {"the destination inside a later source, through a link",
         [&](const QString &h, const QString &) {
             folderA(h);
             file(h + "/src/b.txt", "b");
             QFile::link("src/a/d", h + "/to");
         },
         {"src/b.txt", "src/a"}, "to", {}, {}},
        {"a destination that is a file",
         [&](const QString &h, const QString &) {
             file(h + "/src/b.txt", "b");
             file(h + "/to", "file");
         },
         {"src/b.txt"}, "to", {}, {}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = scratch() + QStringLiteral("/pm%1").arg(index);
        const QString farBase = farDir.path() + QStringLiteral("/pm%1").arg(index++);
        const auto here = [&](const char *copy) -> QString { return base + "/" + copy; };
        const auto far = [&](const char *copy) -> QString { return farBase + "/" + copy; };
        const auto arguments = [&](const char *copy) {
            QStringList list;
            for (const QString &source : c.sources)
                list << (source.startsWith("@far/") ? QString(far(copy) + source.mid(4)) : QString(here(copy) + "/" + source));
            return list;
        };
        for (const char *copy : {"given", "job", "mv"}) {
            QDir().mkpath(here(copy));
            QDir().mkpath(far(copy));
            c.make(here(copy), far(copy));
        }
        const QStringList jobFlags = c.flags.isEmpty() ? QStringList{"--files-conflict", "skip"} : c.flags;
        // The loader's own record of what it loaded, apart from the output.
        const QString loads = base + "/loads";
        QByteArray loaded;
        const TessaranRun given = runTessaranRecordingLoads(
            c.flags + QStringList{"--files-transfer", "move", here("given") + "/" + c.destination} + arguments("given"), home(), loads,
            loaded);
        ASSERT_TRUE(loaded.contains("libc.so")) << "no loader record";
        EXPECT_EQ(!loaded.contains("libTessaranCore.so"), c.plain);
        EXPECT_EQ(loaded.contains("libQt6Core.so"), !c.plain);
        const TessaranRun job =
            runTessaran(jobFlags + QStringList{"--files-transfer", "move", here("job") + "/" + c.destination} + arguments("job"), home());
        QProcess tool;
        tool.start(mv, c.mvFlags + arguments("mv") + QStringList{here("mv") + "/" + c.destination + "/"});
        ASSERT_TRUE(tool.waitForFinished(30000));

        expectSameAnswer(given, job, here("given"), here("job"));
        EXPECT_EQ(pmTree(here("given")), pmTree(here("mv")));
        EXPECT_EQ(pmTree(here("job")), pmTree(here("mv")));
        EXPECT_EQ(pmTree(far("given")), pmTree(far("mv")));
        EXPECT_EQ(pmTree(far("job")), pmTree(far("mv")));
    }
}

namespace {

// Each file under `root` as `cp -a` keeps it: content, mode with its special bits, both times to
// the nanosecond and the user's extended attributes; "/" for a folder.
std::string pcFiles(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
            files.insert(path.mid(root.size()), "/");
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t size = ::readlink(native.constData(), target, sizeof target);
            files.insert(path.mid(root.size()), "->" + QByteArray(target, size > 0 ? int(size) : 0));
            continue;
        }
        QFile file(path);
        QByteArray what = file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                                         : QByteArray("?");
        what += QStringLiteral(" mode=%1 mtime=%2.%3 atime=%4.%5")
                    .arg(st.st_mode, 0, 8)
                    .arg(st.st_mtim.tv_sec)
                    .arg(st.st_mtim.tv_nsec)
                    .arg(st.st_atim.tv_sec)
                    .arg(st.st_atim.tv_nsec)
                    .toUtf8();
        char names[1024];
        const ssize_t size = ::llistxattr(native.constData(), names, sizeof names);
        QList<QByteArray> listed;
        for (ssize_t i = 0; i < size; i += ssize_t(std::strlen(names + i)) + 1)
            if (QByteArray(names + i).startsWith("user."))
                listed.append(names + i);
        std::sort(listed.begin(), listed.end());
        for (const QByteArray &name : listed) {
            char value[256];
            const ssize_t n = ::lgetxattr(native.constData(), name.constData(), value, sizeof value);
            what += ' ' + name + '=' + QByteArray(value, n > 0 ? int(n) : 0);
        }
        files.insert(path.mid(root.size()), what);
    }
    std::string listed;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        listed += it.key().toStdString() + ": " + it.value().toStdString() + "\n";
    return listed;
}

void pcTimes(const QString &path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds - 86400 * 40, (nanoseconds + 1) % 1000000000}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// A copy on the command line, judged three ways on three copies of one tree: as given (a copy of
// plain files into free names is made before the job is loaded), forced through the job, and by
// `cp -a`. The copies must agree with cp's, and the output and status with the job's.
TEST_F(TransferProgramTest, CommandLineCopyAgreesWithTheJobAndWithCpA)
{
    const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
    ASSERT_FALSE(cp.isEmpty());
    struct Case
    {
        const char *what;
        std::function<void(const QString &here)> make;
        QStringList sources; // relative to the case's folder; absolute when starting with "/"
        QStringList flags;
        bool plain = false;     // copied without loading the job
        bool cpAgrees = true;   // cp -a makes the same tree (its answer to a taken name differs)
    };
    const auto file = [this](const QString &path, const QByteArray &bytes) { writeFile(path, bytes); };
    const auto odd = [&](const QString &h) {
        file(h + "/src/a.txt", "aaa");
        file(h + "/src/kip", "#!/bin/sh\n");
        file(h + "/src/boş", "");
        QDir().mkpath(h + "/to");
        ::chmod(QFile::encodeName(h + "/src/kip").constData(), 06751);
        ::chmod(QFile::encodeName(h + "/src/a.txt").constData(), 01604);
        ::setxattr(QFile::encodeName(h + "/src/a.txt").constData(), "user.renk", "mavi", 4, 0);
        ::setxattr(QFile::encodeName(h + "/src/boş").constData(), "user.boş", "", 0, 0);
        pcTimes(h + "/src/a.txt", 1000000000, 123456789);
        pcTimes(h + "/src/kip", 1700000000, 1);
        pcTimes(h + "/src/boş", 1600000000, 999999999);
    };
    const auto sparse = [&](const QString &h) {
        QDir().mkpath(h + "/src");
        QDir().mkpath(h + "/to");
        QFile holes(h + "/src/delikli");
        ASSERT_TRUE(holes.open(QIODevice::WriteOnly));
        holes.seek(8 << 20);
        holes.write("orta");
        holes.resize(qint64(24) << 20);
        holes.close();
        file(h + "/src/büyük", QByteArray(3 << 20, 'b')); // past the unnamed temporary's size
        pcTimes(h + "/src/delikli", 1234567890, 5);
        pcTimes(h + "/src/büyük", 1234567891, 6);
    };
    const Case cases[] = {
        {"plain files: odd mode bits, attributes, times", odd, {"src/a.txt", "src/kip", "src/boş"}, {}, true},
        {"a sparse file and a large one", sparse, {"src/delikli", "src/büyük"}, {}, true},
        {"a folder among the sources",
         [&](const QString &h) {
             odd(h);
             file(h + "/src/k/b.txt", "bb");
             pcTimes(h + "/src/k/b.txt", 1100000000, 3);
         },
         {"src/a.txt", "src/k"}, {}, false},
        {"a link among the sources",
         [&](const QString &h) {
             odd(h);
             QFile::link("a.txt", h + "/src/bağ");
         },
         {"src/a.txt", "src/bağ"}, {}, false},
        {"a taken name: skipped, the others copied",
         [&](const QString &h) {
             odd(h);
             file(h + "/to/kip", "eski");
             pcTimes(h + "/to/kip", 1500000000, 7);
         },
         {"src/a.txt", "src/kip"}, {}, false, false},
        {"a missing source",
         [&](const QString &h) { odd(h); }, {"src/a.txt", "src/yok", "src/kip"}, {}, false, false},
        {"one name given twice",
         [&](const QString &h) {
             odd(h);
             file(h + "/src/k/a.txt", "ikinci");
         },
         {"src/a.txt", "src/k/a.txt"}, {}, false, false},
        // The first file is copied here; the second is no whole copy (a file that reports no size)
        // and goes to the job with the rest, which counts the first file and its bytes as its own.
        {"a failure after a copied file",
         [&](const QString &h) { odd(h); }, {"src/a.txt", "/proc/version", "src/kip"}, {}, false, false},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = scratch() + QStringLiteral("/pc%1").arg(index++);
        const auto here = [&](const char *copy) -> QString { return base + "/" + copy; };
        const auto arguments = [&](const char *copy) {
            QStringList list;
            for (const QString &source : c.sources)
                list << (source.startsWith('/') ? source : QString(here(copy) + "/" + source));
            return list;
        };
        for (const char *copy : {"given", "job", "cp"}) {
            QDir().mkpath(here(copy));
            c.make(here(copy));
        }
        const QString loads = base + "/loads";
        QByteArray loaded;
        const TessaranRun given = runTessaranRecordingLoads(
            c.flags + QStringList{"--files-transfer", "copy", here("given") + "/to"} + arguments("given"), home(), loads, loaded);
        ASSERT_TRUE(loaded.contains("libc.so")) << "no loader record";
        EXPECT_EQ(!loaded.contains("libTessaranCore.so"), c.plain);
        EXPECT_EQ(loaded.contains("libQt6Core.so"), !c.plain);
        const QStringList jobFlags = c.flags.isEmpty() ? QStringList{"--files-conflict", "skip"} : c.flags;
        const TessaranRun job =
            runTessaran(jobFlags + QStringList{"--files-transfer", "copy", here("job") + "/to"} + arguments("job"), home());
        QProcess tool;
        tool.start(cp, QStringList{"-a"} + arguments("cp") + QStringList{here("cp") + "/to/"});
        ASSERT_TRUE(tool.waitForFinished(30000));

        expectSameAnswer(given, job, here("given"), here("job"));
        // Each read once: reading a file may move its access time.
        const std::string copied = pcFiles(here("given") + "/to");
        EXPECT_EQ(copied, pcFiles(here("job") + "/to"));
        if (c.cpAgrees) {
            EXPECT_EQ(copied, pcFiles(here("cp") + "/to"));
        }
        struct stat holes {};
        if (::stat(QFile::encodeName(here("given") + "/to/delikli").constData(), &holes) == 0) {
            EXPECT_LT(qint64(holes.st_blocks) * 512, qint64(1) << 20) << "the holes were filled";
        }
    }
}

// A plain copy stopped by a signal leaves nothing under the file's name and says it was cancelled,
// as the job does; killed, it leaves at most its hidden temporary.
TEST_F(TransferProgramTest, AStoppedPlainCopyLeavesNothingUnderItsName)
{
    // Large enough that the copy is still running when its temporary is seen.
    const QString big = dir + "/büyük.bin";
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QByteArray block(8 << 20, 'x');
        for (int i = 0; i < 48; ++i)
            ASSERT_EQ(out.write(block), block.size());
    }
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        const QString to = dir + QStringLiteral("/to%1").arg(signal);
        // The copy may still end between its temporary being seen and the signal (a busy machine
        // can hold this test that long): such a run proves nothing and is made again.
        bool landed = false;
        for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
            QDir(to).removeRecursively();
            QDir().mkpath(to);
            QProcess program;
            startTessaran(program, {"--files-transfer", "copy", to, big, dir + "/a.txt"}, home());
            bool finished = false;
            TestWait::stepUntil([&] { finished = program.waitForFinished(1); },
                                [&] { return finished || !tptEverything(to).isEmpty(); }, 20000);
            if (finished)
                continue;
            ::kill(pid_t(program.processId()), signal);
            const TessaranRun run = finishTessaran(program);
            if (run.exitCode == 0)
                continue; // done before the signal came
            landed = true;
            EXPECT_FALSE(QFileInfo::exists(to + "/büyük.bin"));
            EXPECT_FALSE(QFileInfo::exists(to + "/a.txt"));
            if (signal == SIGINT) {
                EXPECT_EQ(run.exitCode, 1);
                ASSERT_EQ(run.out.size(), 1);
                EXPECT_TRUE(QRegularExpression(R"(^files-transfer copy items=0/2 bytes=0/402653187 errors=0 cancelled=1 seconds=)")
                                .match(run.out.first())
                                .hasMatch())
                    << run.out.first().toStdString();
                EXPECT_TRUE(tptEverything(to).isEmpty()) << tptEverything(to).join(' ').toStdString();
            } else {
                EXPECT_EQ(run.exitCode, -1);
                // Only the killed copy's hidden temporary may be left, for the next copy to clear.
                for (const QString &name : tptEverything(to))
                    EXPECT_TRUE(name.startsWith(".büyük.bin.tessaran-")) << name.toStdString();
            }
        }
        EXPECT_TRUE(landed) << "every copy ended before it could be stopped";
    }
}
