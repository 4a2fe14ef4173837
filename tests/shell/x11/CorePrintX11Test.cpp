// The prints that read the session's windows run in the core program, on Qt Core and the bundle's
// X11 library: a copy of the bundle without its windowed library answers them, and neither loads
// Qt Gui.
#include "TempHome.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class CorePrintX11Test : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        const QString copy = scratch() + QStringLiteral("/Copy.app/Contents");
        const QString built = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents");
        ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/MacOS")));
        ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/Frameworks")));
        for (const char *part : {"/MacOS/Tessaran", "/Frameworks/libTessaranCore.so", "/Frameworks/libTessaranX11.so"})
            ASSERT_TRUE(QFile::copy(built + QLatin1String(part), copy + QLatin1String(part))) << part;
        useApplication(copy + QStringLiteral("/MacOS/Tessaran"));
    }

    // The run, with the dynamic loader naming every library it loads on standard error.
    ProgramRun runTracingLibraries(const QStringList &arguments)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        ProgramRun run = runApplication(arguments, 60000, env);
        for (const char *window : {"libTessaranWindows", "libQt6Gui", "libQt6Widgets", "libQt6DBus"})
            EXPECT_FALSE(run.errors.contains(QLatin1String(window))) << window;
        EXPECT_TRUE(run.errors.contains(QLatin1String("libTessaranX11.so"))) << run.errors.right(2000).toStdString();
        return run;
    }

    // Two applications: one named by its desktop entry, one without _NET_WM_PID by its class.
    void openWindows()
    {
        writeFile(home() + QStringLiteral("/.local/share/applications/org.example.Editor.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Text Editor\nName[tr]=Metin Düzenleyici\n"
                  "Exec=/usr/bin/example-editor %F\nStartupWMClass=ExampleEditor\n");
        m_editor = std::make_unique<XSession::Client>(XSession::Client::Options{
            .windowClass = QStringLiteral("ExampleEditor"), .titles = {QStringLiteral("Notlar.txt"), QStringLiteral("Liste")}});
        m_other = std::make_unique<XSession::Client>(
            XSession::Client::Options{.windowClass = QStringLiteral("Baska"), .titles = {QStringLiteral("Öteki")}, .setPid = false});
        ASSERT_TRUE(m_editor->waitReady());
        ASSERT_TRUE(m_other->waitReady());
        ASSERT_TRUE(XSession::waitUntil([] { return XSession::wmctrlWindows().size() == 3; }));
    }

    std::unique_ptr<XSession::Client> m_editor;
    std::unique_ptr<XSession::Client> m_other;
};

TEST_F(CorePrintX11Test, DesktopPrintListsTheSessionWithoutTheWindowedLibrary)
{
    TESSARAN_REQUIRE_X11();
    openWindows();
    const ProgramRun run = runTracingLibraries({QStringLiteral("--desktop-print")});
    ASSERT_EQ(run.status, 0) << run.errors.right(2000).toStdString();
    // The flag alone goes from the executable to the X11 library, past the core program.
    EXPECT_FALSE(run.errors.contains(QLatin1String("libTessaranCore")));
    // "<id> <pid> <app> <x>,<y> <w>x<h> <0|1> <title>"; the frames are the window manager's.
    const auto printed = [&run](quint32 id, qint64 pid, const QString &app, const QString &title) {
        const QString start = QString::asprintf("0x%08x %lld ", id, pid) + app + u' ';
        return std::any_of(run.lines.begin(), run.lines.end(), [&](const QString &line) {
            return line.startsWith(start) && line.endsWith(QStringLiteral(" 0 ") + title);
        });
    };
    EXPECT_TRUE(printed(m_editor->windows()[0], m_editor->pid(), QStringLiteral("Metin Düzenleyici"), QStringLiteral("Notlar.txt")))
        << run.lines.join(u'\n').toStdString();
    EXPECT_TRUE(printed(m_editor->windows()[1], m_editor->pid(), QStringLiteral("Metin Düzenleyici"), QStringLiteral("Liste")));
    EXPECT_TRUE(printed(m_other->windows()[0], m_other->pid(), QStringLiteral("Baska"), QStringLiteral("Öteki")));
    EXPECT_EQ(run.lines.size(), 4);
    EXPECT_EQ(run.lines.value(3), QString::asprintf("etkin: 0x%08x", XSession::activeWindow()));

    // What a core print cannot read, it says as the whole program does.
    const ProgramRun simulated = runApplication({QStringLiteral("--desktop-print"), QStringLiteral("--desktop"), QStringLiteral("sim")});
    EXPECT_EQ(simulated.status, 1);
    EXPECT_EQ(simulated.errors, QStringLiteral("Gerçek masaüstü açılamadı: --desktop sim istendi\n"));
    EXPECT_TRUE(simulated.lines.isEmpty());
}

// Naming the windows' owners asks nothing of their processes beyond a look at their executable:
// none is pinned (pidfd_open), none's stat or status is read, and this program's own file is
// looked at once, not once for each window.
TEST_F(CorePrintX11Test, DesktopPrintAsksLittleOfTheOwners)
{
    TESSARAN_REQUIRE_X11();
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    openWindows();
    const QString trace = scratch() + QStringLiteral("/strace.txt");
    // A sanitizer build's leak check cannot run under a tracer; the calls counted are the same.
    useApplication(writeScript(scratch() + QStringLiteral("/traced"),
                               "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n"
                               "exec " + strace.toUtf8() + " -f -qq -o " + trace.toUtf8() +
                                   " -e trace=pidfd_open,open,openat,stat,newfstatat,statx " +
                                   scratch().toUtf8() + "/Copy.app/Contents/MacOS/Tessaran \"$@\"\n"));
    const ProgramRun run = runApplication({QStringLiteral("--desktop-print")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 4) << run.lines.join(u'\n').toStdString();
    QFile table(trace);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    int pinned = 0, procStats = 0, ownLooks = 0;
    const QRegularExpression procStat(QStringLiteral("\"/proc/[0-9]+/(stat|status)\""));
    for (const QByteArray &line : table.readAll().split('\n')) {
        pinned += line.contains("pidfd_open(") ? 1 : 0;
        procStats += QString::fromUtf8(line).contains(procStat) ? 1 : 0;
        ownLooks += line.contains("\"/proc/self/exe\"") ? 1 : 0;
    }
    EXPECT_EQ(pinned, 0);
    EXPECT_EQ(procStats, 0);
    EXPECT_LE(ownLooks, 1);
}

TEST_F(CorePrintX11Test, TaskPrintSortsBySessionWindowsWithoutTheWindowedLibrary)
{
    TESSARAN_REQUIRE_X11();
    openWindows();
    const ProgramRun run = runTracingLibraries({QStringLiteral("--taskmgr-print")});
    ASSERT_EQ(run.status, 0);
    // node, group, depth, pid, …: each application heads a tree of its own.
    QList<qint64> heads;
    for (const QString &line : run.lines) {
        const QStringList f = line.split(u'\t');
        if (f.size() >= 4 && f[0] == QLatin1String("node") && f[1] == QLatin1String("apps") && f[2] == QLatin1String("1"))
            heads << f[3].toLongLong();
    }
    EXPECT_TRUE(heads.contains(m_editor->pid())) << run.lines.join(u'\n').toStdString();
    EXPECT_TRUE(heads.contains(m_other->pid()));
}

} // namespace
