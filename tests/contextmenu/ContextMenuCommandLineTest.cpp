// The command line's registration and removal: the lines it prints, and the built program doing
// both without a window.
#include "contextmenu/ContextMenuCommandLine.h"

#include "QtPrint.h"
#include "TempHome.h"
#include "contextmenu/ContextMenuConfigStore.h"
#include "contextmenu/FileManagerActions.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/InstalledApps.h"
#include "shared/ContextMenuConfig.h"
#include "shared/UserTemplates.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

namespace {

TEST(ContextMenuCommandLine, OneLinePerFileWritten)
{
    const QList<WrittenActions> written = {
        {FileManagerFormat::thunar, QStringLiteral("/h/.config/Thunar/uca.xml"), 9},
        {FileManagerFormat::nautilus, QStringLiteral("/h/scripts/Tessaran/Yol\tKopyala\n"), 1},
    };
    EXPECT_EQ(ContextMenuCommandLine::lines(written),
              (QStringList{QStringLiteral("Thunar\t/h/.config/Thunar/uca.xml\t9"),
                           QStringLiteral("Nautilus\t/h/scripts/Tessaran/Yol?Kopyala?\t1")}));
}

class ContextMenuCommandLineRun : public TempHomeTest
{
protected:
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        TempHomeTest::TearDown();
    }
    // Dolphin and Thunar are this desktop's file managers, for the program and for the test
    // judging its files alike (desktop entries are the test's own already).
    QProcessEnvironment desktop()
    {
        writeScript(scratch() + QStringLiteral("/bin/dolphin"), "exit 0\n");
        writeScript(scratch() + QStringLiteral("/bin/thunar"), "exit 0\n");
        qputenv("PATH", TestSupport::sealedPath({scratch() + QStringLiteral("/bin")}));
        return QProcessEnvironment::systemEnvironment();
    }
    QString state(FileManagerFormat format) const
    {
        const ContextMenuConfig config =
            ContextMenuConfig::load(home() + QStringLiteral("/.local/share/tessaran/ContextMenu.json"));
        return toString(FileManagerActions::state(
            format, config,
            QStringLiteral(
                TESSARAN_BUILD_DIR
                "/Tessaran.app/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder")));
    }

    QByteArray m_savedPath = qgetenv("PATH");
};

TEST_F(ContextMenuCommandLineRun, RegisterPrintsWhatItWroteAndUnregisterRemovesIt)
{
    const QProcessEnvironment env = desktop();
    const ProgramRun registered =
        runApplication({QStringLiteral("--contextmenu-register-print")}, 60000, env);
    ASSERT_EQ(registered.status, 0) << registered.errors.toStdString();
    ASSERT_FALSE(registered.lines.isEmpty());
    QStringList managers;
    for (const QString &line : registered.lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        managers.append(fields[0]);
        EXPECT_TRUE(fields[1].startsWith(home() + u'/')) << line.toStdString();
        EXPECT_TRUE(QFile::exists(fields[1])) << line.toStdString();
        EXPECT_GT(fields[2].toInt(), 0) << line.toStdString();
    }
    managers.removeDuplicates();
    EXPECT_EQ(managers, (QStringList{QStringLiteral("Dolphin"), QStringLiteral("Thunar")}));
    EXPECT_EQ(state(FileManagerFormat::dolphin), QStringLiteral("registered"));
    EXPECT_EQ(state(FileManagerFormat::thunar), QStringLiteral("registered"));
    EXPECT_EQ(state(FileManagerFormat::nemo), QStringLiteral("notRegistered"));

    const ProgramRun removed = runApplication({QStringLiteral("--contextmenu-unregister")}, 60000, env);
    EXPECT_EQ(removed.status, 0) << removed.errors.toStdString();
    EXPECT_TRUE(removed.lines.isEmpty());
    for (FileManagerFormat format : FileManagerActions::allFormats)
        EXPECT_EQ(state(format), QStringLiteral("notRegistered"))
            << FileManagerActions::formatId(format).toStdString();
}

// A template named with a control character once went raw into Thunar's uca.xml: every later
// registration found the file broken, and removal ended 0 with every action still there. Now the
// one action is left out and said so, the file stays XML, and removal removes all.
TEST_F(ContextMenuCommandLineRun, AControlCharacterInATemplateNameKeepsThunarsFileWhole)
{
    const QProcessEnvironment env = desktop();
    writeFile(UserTemplates::directory(home()) + QString::fromUtf8("/Bozuk\x01"
                                                                   "ad.txt"),
              "x");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ProgramRun registered =
            runApplication({QStringLiteral("--contextmenu-register-print")}, 60000, env);
        EXPECT_EQ(registered.status, 1);
        EXPECT_TRUE(registered.errors.contains(QString::fromUtf8(
            "Thunar'a eklenmedi: “Bozuk\uFFFDad” adında XML'in taşıyamadığı bir karakter var.\n")))
            << registered.errors.toStdString();
        EXPECT_FALSE(registered.errors.contains(QStringLiteral("bozuk"))) << registered.errors.toStdString();
        EXPECT_EQ(state(FileManagerFormat::thunar), QStringLiteral("registered"));
    }
    const QString uca = home() + QStringLiteral("/.config/Thunar/uca.xml");
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), uca});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    const ProgramRun removed = runApplication({QStringLiteral("--contextmenu-unregister")}, 60000, env);
    EXPECT_EQ(removed.status, 0) << removed.errors.toStdString();
    for (FileManagerFormat format : FileManagerActions::allFormats)
        EXPECT_EQ(state(format), QStringLiteral("notRegistered"))
            << FileManagerActions::formatId(format).toStdString();
}

// Caja without caja-actions shows none of the actions: written all the same, and said on stderr.
// Run in the test's process, where caja-actions is looked for under the fixture's system root as
// the program looks under "/": the machine's own Caja extensions stay out.
TEST_F(ContextMenuCommandLineRun, RegisterSaysWhenCajaLacksCajaActions)
{
    desktop();
    writeScript(scratch() + QStringLiteral("/bin/caja"), "exit 0\n");
    // The built program's bundle, whose extension the actions run.
    const std::optional<Bundle> savedMain = Bundle::main();
    Bundle::setMain(Bundle::atPath(QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app")));
    const auto restoreMain = qScopeGuard([&savedMain] { Bundle::setMain(savedMain); });
    const InstalledApps apps;
    ContextMenuConfigStore store(home(), apps, Defaults::standard());
    const auto registerPrint = [&store](QString *errors) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = ContextMenuCommandLine::registerPrint(store);
        testing::internal::GetCapturedStdout();
        *errors = QString::fromStdString(testing::internal::GetCapturedStderr());
        return status;
    };
    QString errors;
    EXPECT_EQ(registerPrint(&errors), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("caja-actions kurulu değil"))) << errors.toStdString();
    EXPECT_EQ(state(FileManagerFormat::fileManagerActions), QStringLiteral("registered"));

    // Its extension where Caja loads extensions from, under the same root: nothing more is said.
    writeFile(
        root() + QStringLiteral("/usr/lib/x86_64-linux-gnu/caja/extensions-2.0/libcaja-actions-menu.so"), "");
    EXPECT_EQ(registerPrint(&errors), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("caja-actions"))) << errors.toStdString();
}

// Removal that leaves one of our actions behind ends 1 and says which.
TEST_F(ContextMenuCommandLineRun, UnregisterThatLeavesAnActionEndsWithTheReason)
{
    const QProcessEnvironment env = desktop();
    const QString uca = writeFile(home() + QStringLiteral("/.config/Thunar/uca.xml"),
                                  "<?xml version=\"1.0\"?>\n<actions>\n<action>"
                                  "<unique-id>tessaran-0-cut</unique-id>\n");
    const ProgramRun removed = runApplication({QStringLiteral("--contextmenu-unregister")}, 60000, env);
    EXPECT_EQ(removed.status, 1);
    EXPECT_TRUE(
        removed.errors.contains(QStringLiteral("Thunar'ın özel eylemleri bozuk, dokunulmadı: ") + uca))
        << removed.errors.toStdString();
}

// Registering asks the kernel for little beyond the writes, traced by strace: every action file of
// ours is written before the first sync (the write-outs overlap; the other programs' settings files,
// Thunar's and caja-actions', go through the shared writer after them), each file itself is synced before its
// name points at it, the whole volume never (syncfs waited for every other writer on a shared
// disk, for up to most of a second), and a folder
// that is there already is not made again (no mkdir refused with EEXIST); a file that would not
// change is not written again.
TEST_F(ContextMenuCommandLineRun, RegisterSyncsAfterAllWritesAndMakesNoFolderTwice)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    const QProcessEnvironment env = desktop();
    writeScript(scratch() + QStringLiteral("/bin/nautilus"), "exit 0\n"); // a file for each action
    const QString trace = scratch() + QStringLiteral("/strace.txt");
    // A sanitizer build's leak check cannot run under a tracer; the calls counted are the same.
    useApplication(writeScript(
        scratch() + QStringLiteral("/traced"),
        "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n"
        "exec " + strace.toUtf8() + " -f -qq -y -o " + trace.toUtf8() +
            " -e trace=openat,fsync,fdatasync,syncfs,mkdir,mkdirat,rename " TESSARAN_BUILD_DIR
            "/Tessaran.app/Contents/MacOS/Tessaran \"$@\"\n"));
    struct Calls
    {
        int files = 0, made = 0, renamed = 0, refusedMkdirs = 0, volumeSyncs = 0;
        QStringList paths;
        qsizetype lastMade = -1, firstSync = -1;
        bool renamedUnsynced = false;
    };
    // The action files' temporaries: our own settings are saved apart, each on its own.
    const QRegularExpression temporary(QStringLiteral("[\"<]([^\"<>]*\\.tmp-[0-9a-z]+)[\">]"));
    const auto actionFile = [&](const QString &path) { return !path.contains(QStringLiteral("/tessaran/")); };
    const auto othersFile = [](const QString &path) {
        return path.contains(QStringLiteral("/Thunar/")) || path.contains(QStringLiteral("/caja-actions/"));
    };
    const auto registerTraced = [&] {
        Calls calls;
        const ProgramRun run = runApplication({QStringLiteral("--contextmenu-register-print")}, 60000, env);
        EXPECT_EQ(run.status, 0) << run.errors.toStdString();
        calls.files = int(run.lines.size());
        for (const QString &line : run.lines)
            calls.paths.append(line.section(QLatin1Char('\t'), 1, 1));
        QFile table(trace);
        EXPECT_TRUE(table.open(QIODevice::ReadOnly));
        QSet<QString> synced;
        QHash<QString, qsizetype> madeAt;
        qsizetype lastVolumeSync = -1; // one volume here: a flush of it takes every file made before
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines[i]);
            const QString path = temporary.match(line).captured(1);
            if (line.contains(QStringLiteral("mkdir")) && line.contains(QStringLiteral("EEXIST")))
                ++calls.refusedMkdirs;
            if (line.contains(QStringLiteral("syncfs(")) || line.contains(QStringLiteral("syncfs resumed"))) {
                calls.volumeSyncs += line.contains(QStringLiteral("syncfs("));
                lastVolumeSync = i;
                if (calls.firstSync < 0)
                    calls.firstSync = i;
            }
            if (path.isEmpty() || !actionFile(path))
                continue;
            if (line.contains(QStringLiteral("openat(")) && line.contains(QStringLiteral("O_CREAT"))) {
                ++calls.made;
                if (!othersFile(path))
                    calls.lastMade = i;
                madeAt.insert(path, i);
            } else if (line.contains(QStringLiteral("fsync(")) || line.contains(QStringLiteral("fdatasync("))) {
                synced.insert(path);
                if (calls.firstSync < 0)
                    calls.firstSync = i;
            } else if (line.contains(QStringLiteral("rename("))) {
                ++calls.renamed;
                if (!synced.contains(path) && lastVolumeSync < madeAt.value(path, i))
                    calls.renamedUnsynced = true;
            }
        }
        return calls;
    };
    const Calls first = registerTraced();
    ASSERT_GT(first.files, 10) << "no files written";
    EXPECT_EQ(first.made, first.files);
    EXPECT_GT(first.firstSync, first.lastMade) << "a file was synced before the next was written";
    EXPECT_FALSE(first.renamedUnsynced);
    EXPECT_EQ(first.volumeSyncs, 0);
    // Again, the files gone but every folder there.
    for (const QString &path : first.paths)
        QFile::remove(path);
    const Calls again = registerTraced();
    EXPECT_EQ(again.files, first.files);
    EXPECT_EQ(again.made, again.files);
    EXPECT_GT(again.firstSync, again.lastMade);
    EXPECT_FALSE(again.renamedUnsynced);
    EXPECT_EQ(again.refusedMkdirs, 0);
    // Once more with nothing to change: every file is reported, none written again.
    const Calls unchanged = registerTraced();
    EXPECT_EQ(unchanged.files, first.files);
    EXPECT_EQ(unchanged.made, 0);
    EXPECT_EQ(unchanged.renamed, 0);
    EXPECT_EQ(unchanged.refusedMkdirs, 0);
    EXPECT_EQ(unchanged.volumeSyncs, 0);
}

} // namespace
