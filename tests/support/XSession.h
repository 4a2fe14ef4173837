#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// A private X11 session for one test process: its own Xvfb (display number chosen by the server
// through -displayfd, so any number of test processes run side by side) and a window manager,
// openbox or IceWM, with a configuration that binds no keys (its bindings would take the suite's
// keys). The server does not repeat held keys. IceWM keeps its taskbar, which reserves space at the bottom of the screen. DISPLAY points
// at it once started, so every child (clients, wmctrl, xdotool) sees it. Torn down at exit.
namespace XSession {

enum class State { Running, NoDisplayServer, Failed };
enum class WindowManager { openbox, icewm, fluxbox };

// Starts the session the first time (later calls return the first answer) with that window
// manager; when another one runs, it is replaced on the same display. NoDisplayServer when no X
// server can be started on this machine; Failed when the server ran but the session could not be
// set up (no window manager, say): a fault of the rig, not of the machine.
State start(WindowManager kind = WindowManager::openbox);
WindowManager windowManager();
QString windowManagerName(WindowManager kind); // its program: "openbox", "icewm", "fluxbox"
// Names parameterised tests after the window manager they run under.
std::string windowManagerParamName(const ::testing::TestParamInfo<WindowManager> &info);
// What went wrong when start() did not give Running.
QString failure();
// ":N" of the running session.
QString display();
// The window manager's process id, for tests that replace or stop it.
qint64 windowManagerPid();
// The window manager stopped as a user's session may: with SIGTERM (it lets go of every window
// and exits) or killed (SIGKILL: the server takes its frames away). Not started again until
// startWindowManagerAgain(), which waits until it manages windows (false when it did not come up).
bool stopWindowManager(bool kill);
bool startWindowManagerAgain();
// `openbox --restart`: the running openbox lets go of every window and executes itself again.
// Returns once the new one manages windows; false when it did not come back.
bool restartOpenbox();
// Openbox's title-bar drag (a left-button drag on a title bar moves the window; a press there
// focuses and raises it) on or off; its key bindings stay off. The window manager is restarted
// with that configuration, so call it before opening windows. False when it did not come back.
// IceWM always has it.
bool setTitleBarDrag(bool on);
// Openbox restarted with a test's rc.xml, with the installed default one (/etc/xdg/openbox, key
// bindings, four desktops and all), or with the rig's own again. False when it did not come back.
bool setOpenboxConfig(const QByteArray &rcXml);
bool useOpenboxDefaultConfig();
// The same, with the file openbox ships copied into the test's own system folder (the first of
// $XDG_CONFIG_DIRS), where openbox and the program under test both find it. False, with a
// failure, when openbox's own rc.xml is not installed or openbox did not come back.
bool useOpenboxShippedConfig();
bool useRigConfig();
// For a page test (QGuiApplication at hand): skips off X11 or where openbox's own rc.xml is not installed, else runs openbox
// with it until the test's scope ends, then the rig's configuration again.
struct RigConfigBack
{
    ~RigConfigBack() { useRigConfig(); }
};
#define TESSARAN_UNDER_SHIPPED_OPENBOX()                                                               \
    if (QGuiApplication::platformName() != QLatin1String("xcb"))                                      \
        GTEST_SKIP() << "needs the window manager of an X session";                                   \
    if (!QFile::exists(QStringLiteral("/etc/xdg/openbox/rc.xml")))                                    \
        GTEST_SKIP() << "openbox's own rc.xml is not installed";                                      \
    const XSession::RigConfigBack rigConfigBack;                                                      \
    ASSERT_TRUE(XSession::useOpenboxShippedConfig()) << XSession::failure().toStdString()
// The same for IceWM or fluxbox with the keys they ship (useStockKeys), looking for their files
// from `home`; openbox with the rig's configuration again when the scope ends.
struct RigWindowManagerBack
{
    ~RigWindowManagerBack() { start(WindowManager::openbox); }
};
#define TESSARAN_UNDER_STOCK_KEYS(kind, home)                                                          \
    if (QGuiApplication::platformName() != QLatin1String("xcb"))                                      \
        GTEST_SKIP() << "needs the window manager of an X session";                                   \
    const XSession::RigWindowManagerBack rigWindowManagerBack;                                        \
    ASSERT_TRUE(XSession::useStockKeys(kind, home)) << XSession::failure().toStdString()
// The rc.xml a test's configuration is written to: rewrite it and run `openbox --reconfigure`.
QString openboxConfigPath();

// Fluxbox (with its toolbar at the bottom) in place of openbox, or openbox back; the window
// manager is restarted, so call it before opening windows. False when it did not come up.
bool setFluxbox(bool on);

// IceWM or fluxbox in place of the running window manager, with the key bindings they ship: each
// looks for its files from `home` (HOME, and its .config as XDG_CONFIG_HOME) as at a user's login,
// and fluxbox copies its shipped ones there. start(openbox) brings the rig's back. False when it
// did not come up.
bool useStockKeys(WindowManager kind, const QString &home);

// Runs a program on the session and returns its standard output (capped); status in *status.
QByteArray run(const QString &program, const QStringList &arguments, int *status = nullptr, int timeoutMs = 30000);
// The properties `xinput list-props` printed: name → value as xinput writes it.
std::map<std::string, std::string> xinputProps(const QByteArray &listPropsOutput);
// Polls (processing Qt events) until done() holds or the time is up; no fixed sleep stands in for
// a check.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000);

// Runs `judge` three times: without a compositing manager ("without-compositor"), once xcompmgr
// owns the selection ("compositor-started") and once it is gone again ("compositor-stopped").
// False, after the first, where xcompmgr is not installed; a compositor that does not come or go
// fails the calling test.
bool acrossACompositor(const std::function<void(const char *state)> &judge);
inline constexpr const char *noCompositorProgram = "xcompmgr (its Debian package) is not installed";

// One line of `wmctrl -l -G -p`.
struct WmctrlWindow
{
    quint32 id = 0;
    int desktop = 0;
    qint64 pid = 0;
    int x = 0, y = 0, width = 0, height = 0;
    QString title;
};
QList<WmctrlWindow> wmctrlWindows();
// `xdotool getactivewindow`; 0 when none.
quint32 activeWindow();
// The outer frame of a client window as the judges see it: xwininfo's absolute place of the
// client less xprop's _NET_FRAME_EXTENTS. (wmctrl and xdotool report the client's place shifted
// once more by its offset in the frame.) Invalid when the window is gone.
QRect judgedFrame(quint32 window);
// xprop's _NET_WM_STATE of a window, as atom names.
QStringList windowState(quint32 window);
// How often the test client in its asking mode was asked to close the window (xprop of the
// property it counts them in); 0 when never.
int closeRequestsHeard(quint32 window);
// xprop's _NET_WORKAREA of the first desktop; invalid when there is none.
QRect workArea();
// The managed clients front to back, as the server stacks their frames.
QList<quint32> stackingFrontToBack();

// The test client (tests/support/XTestClient.cpp): a process with titled top-level windows of a
// given class. Standard input takes commands ("open <title>", "close <hex id>", "title <hex id>
// <title>", "quit"); it prints "window <hex id>" when a window is mapped, "closed <hex id>"
// when one is gone and, with --asks, "asked <hex id>" when a close request was turned into a
// question.
class Client
{
public:
    struct Options
    {
        QString windowClass = QStringLiteral("TessaranTest");
        QStringList titles{QStringLiteral("Pencere")};
        bool setPid = true;
        QStringList extra; // further arguments, see XTestClient.cpp; they come before the titles
    };
    explicit Client(const Options &options);
    Client() : Client(Options{}) {}
    ~Client();

    // Whether every window of the start is mapped (waits for it).
    bool waitReady(int timeoutMs = 20000);
    qint64 pid() const;
    QList<quint32> windows() const { return m_windows; }
    bool running() const;
    // Sends a command line and, for "open", waits for the new window; returns it (0 otherwise).
    quint32 send(const QString &command, int timeoutMs = 20000);
    bool waitClosed(quint32 window, int timeoutMs = 20000);
    // Whether the client (with --asks) heard a close request for the window.
    bool waitAsked(quint32 window, int timeoutMs = 20000);
    bool waitFinished(int timeoutMs = 20000);
    // Whether the system tray took the client's icon (with --tray-icon); waits for it.
    bool waitDocked(int timeoutMs = 20000);
    QProcess &process() { return *m_process; }

private:
    void readLines();
    std::unique_ptr<QProcess> m_process;
    QList<quint32> m_windows;
    QList<quint32> m_closed;
    QList<quint32> m_asked;
    QList<quint32> m_docked;
    int m_expected = 0;
    QByteArray m_buffer;
};

QString clientProgram();
// The Qt program to type into (tests/support/XTypist.cpp).
QString typistProgram();

} // namespace XSession

// Fixtures of tests that run under every window manager of the rig.
#define TESSARAN_UNDER_EVERY_WINDOW_MANAGER(Fixture)                                                   \
    INSTANTIATE_TEST_SUITE_P(WindowManagers, Fixture,                                                  \
                             ::testing::Values(XSession::WindowManager::openbox, XSession::WindowManager::icewm), \
                             XSession::windowManagerParamName)

// A case the program does not pass yet under one window manager: skipped there, with what is
// wrong, so that every run lists it until it is mended (TESSARAN_X11_NOT_YET=1 runs it anyway).
#define TESSARAN_NOT_YET_UNDER(kind, what)                                                             \
    do {                                                                                               \
        if (XSession::windowManager() == (kind) && qEnvironmentVariableIsEmpty("TESSARAN_X11_NOT_YET"))  \
            GTEST_SKIP() << "not yet under " << XSession::windowManagerName(kind).toStdString() << ": " \
                         << (what);                                                                    \
    } while (false)

// Skips the test when no display server can be started here; fails it when the rig itself broke.
#define TESSARAN_REQUIRE_X11() TESSARAN_REQUIRE_X11_UNDER(XSession::WindowManager::openbox)
#define TESSARAN_REQUIRE_X11_UNDER(kind)                                                               \
    do {                                                                                               \
        const XSession::State xState = XSession::start(kind);                                          \
        if (xState == XSession::State::NoDisplayServer)                                                \
            GTEST_SKIP() << XSession::failure().toStdString();                                         \
        ASSERT_EQ(xState, XSession::State::Running) << XSession::failure().toStdString();              \
    } while (false)
