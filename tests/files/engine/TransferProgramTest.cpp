// The built program: the command-line transfer, and a quit during a copy of the windows.
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

const QString tessaranProgram = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");

struct TessaranRun
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

void startTessaran(QProcess &program, const QStringList &arguments, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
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

TessaranRun runTessaran(const QStringList &arguments, const QString &home)
{
    QProcess program;
    startTessaran(program, arguments, home);
    return finishTessaran(program);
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
    QElapsedTimer timer;
    timer.start();
    while (tptEverything(folder).isEmpty() && timer.elapsed() < 20000 && !program.waitForFinished(5)) {
    }
    if (tptEverything(folder).isEmpty())
        return false;
    ::kill(pid_t(program.processId()), SIGTERM);
    return true;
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
