// Quit-on-close and snapping on a real X11 desktop.
#include "TempHome.h"
#include "XSession.h"

#include "platform/Defaults.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11WindowManager.h"
#include "quitonclose/RedQuitService.h"
#include "snapping/SystemTiling.h"
#include "snapping/SnapService.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include <memory>

class WindowsX11Test : public TempHomeTest
{
protected:
    // The window manager the test runs under; the parameterised fixture below names each.
    virtual XSession::WindowManager windowManager() const { return XSession::WindowManager::openbox; }

    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11_UNDER(windowManager());
        QString why;
        desktop = X11Desktop::open(&why);
        ASSERT_TRUE(desktop) << why.toStdString();
        defaults = std::make_unique<Defaults>(QStringLiteral("test.windows.x11"));
    }

    bool listed(quint32 id)
    {
        return XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); });
    }

    // Quit-on-close on this desktop, switched on and really quitting.
    std::unique_ptr<RedQuitService> startService()
    {
        RedQuitService::Environment env;
        env.isTrusted = [] { return true; };
        env.dryRun = false;
        auto service = std::make_unique<RedQuitService>(*desktop, taps, *defaults, env);
        service->setEnabled(true);
        return service;
    }

    std::unique_ptr<X11Desktop> desktop;
    SimEventTaps taps;
    std::unique_ptr<Defaults> defaults;
};

class WindowsEveryWM : public WindowsX11Test, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    XSession::WindowManager windowManager() const override { return GetParam(); }
};
TESSARAN_UNDER_EVERY_WINDOW_MANAGER(WindowsEveryWM);

TEST_P(WindowsEveryWM, ClosingTheLastWindowEndsTheApplicationAndNotBefore)
{
    XSession::Client twoWindows({.windowClass = QStringLiteral("Cift"), .titles = {QStringLiteral("A"), QStringLiteral("B")}});
    XSession::Client other({.windowClass = QStringLiteral("Tek"), .titles = {QStringLiteral("C")}});
    ASSERT_TRUE(twoWindows.waitReady());
    ASSERT_TRUE(other.waitReady());
    for (quint32 id : twoWindows.windows() + other.windows())
        ASSERT_TRUE(listed(id));

    const auto running = startService();
    RedQuitService &service = *running;
    ASSERT_TRUE(service.running());

    // The user closes one of two windows (as the window manager's close button does).
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(twoWindows.windows()[0])});
    ASSERT_TRUE(twoWindows.waitClosed(twoWindows.windows()[0]));
    // Well past the half second of the check: a window is left, so it keeps running.
    XSession::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(twoWindows.running());

    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(twoWindows.windows()[1])});
    EXPECT_TRUE(twoWindows.waitFinished());
    EXPECT_TRUE(XSession::waitUntil([&] { return service.lastAction().has_value(); }));
    EXPECT_EQ(service.lastAction().value_or(QString()), QStringLiteral("Cift son penceresi kapanınca çıkarıldı"));
    EXPECT_TRUE(other.running());
}

// An editor whose last document window closed keeps a tool window open: quitting it asks that
// window to close (the editor may ask about unsaved work) instead of ending the process.
TEST_P(WindowsEveryWM, QuitOnCloseAsksTheApplicationInsteadOfEndingIt)
{
    XSession::Client editor({.windowClass = QStringLiteral("Duzenleyici"),
                             .titles = {QStringLiteral("Araçlar")},
                             .extra = {QStringLiteral("--asks"), QStringLiteral("--window"), QStringLiteral("Belge"),
                                       QStringLiteral("--type"), QStringLiteral("utility")}});
    ASSERT_TRUE(editor.waitReady());
    const quint32 document = editor.windows()[0];
    const quint32 tools = editor.windows()[1];
    ASSERT_TRUE(listed(document));
    ASSERT_TRUE(listed(tools));
    ASSERT_TRUE(desktop->windowInfo(document)->standard);
    ASSERT_FALSE(desktop->windowInfo(tools)->standard);
    // The desktop tells of both windows before the service watches: a window it never told of
    // would not be told of as destroyed either.
    QCoreApplication::processEvents();

    const auto running = startService();
    RedQuitService &service = *running;
    ASSERT_TRUE(service.running());

    // The editor closes its document window itself (its close button asks, as the editor does).
    editor.send(QStringLiteral("close %1").arg(document, 0, 16));
    ASSERT_TRUE(editor.waitClosed(document));
    EXPECT_TRUE(editor.waitAsked(tools));
    EXPECT_EQ(XSession::closeRequestsHeard(tools), 1);
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(service.lastAction().value_or(QString()), QStringLiteral("Duzenleyici son penceresi kapanınca çıkarıldı"));
}

// A window manager that exits, dies or restarts lets go of every window, and the next one takes
// them in again: no window closed, so nothing is quit, however long the list stays empty.
// A window its client closes while the window manager runs is still a close.
TEST_F(WindowsX11Test, QuitOnCloseQuitsNothingWhenTheWindowManagerIsReplaced)
{
    XSession::Client client({.windowClass = QStringLiteral("Kalici"), .titles = {QStringLiteral("Tek")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 window = client.windows()[0];
    ASSERT_TRUE(listed(window));
    QCoreApplication::processEvents();

    const auto running = startService();
    RedQuitService &service = *running;
    // Beside it, one that writes its decisions instead of quitting.
    QList<QByteArray> lines;
    RedQuitService::Environment env;
    env.isTrusted = [] { return true; };
    env.dryRun = true;
    env.writeError = [&](const QByteArray &line) { lines.append(line); };
    RedQuitService dryRun(*desktop, taps, *defaults, env);
    dryRun.setEnabled(true);
    ASSERT_TRUE(service.running());
    ASSERT_TRUE(dryRun.running());

    const auto pastTheCheck = [] { XSession::waitUntil([] { return false; }, 1500); };
    struct Case
    {
        const char *what;
        std::function<bool()> replace;
    };
    // What a window manager that goes does to its lists, in one order or the other: it lets go of
    // every window first, or clears the lists on its way out.
    const auto clearLists = [] {
        XSession::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                                QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        XSession::run(QStringLiteral("xprop"),
                      {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_CLIENT_LIST")});
    };
    const Case cases[] = {
        {"lets go of every window, then dies, and comes back well after",
         [&] {
             clearLists();
             XSession::waitUntil([&] { return !desktop->windowInfo(window).has_value(); });
             pastTheCheck();
             if (!XSession::stopWindowManager(true))
                 return false;
             pastTheCheck();
             return XSession::startWindowManagerAgain();
         }},
        {"dies clearing its lists, and comes back well after",
         [&] {
             if (!XSession::stopWindowManager(true))
                 return false;
             clearLists();
             XSession::waitUntil([&] { return !desktop->windowInfo(window).has_value(); });
             pastTheCheck();
             return XSession::startWindowManagerAgain();
         }},
        {"stopped, and started again well after",
         [&] {
             if (!XSession::stopWindowManager(false))
                 return false;
             pastTheCheck();
             return XSession::startWindowManagerAgain();
         }},
        {"killed, and started again well after",
         [&] {
             if (!XSession::stopWindowManager(true))
                 return false;
             pastTheCheck();
             return XSession::startWindowManagerAgain();
         }},
        {"openbox --restart", [] { return XSession::restartOpenbox(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.replace()) << XSession::failure().toStdString();
        XSession::waitUntil([&] { return desktop->windowInfo(window).has_value() || !client.running(); });
        pastTheCheck();
        EXPECT_TRUE(lines.isEmpty()) << lines.join().toStdString();
        EXPECT_FALSE(service.lastAction().has_value()) << service.lastAction()->toStdString();
        ASSERT_TRUE(client.running());
        ASSERT_TRUE(desktop->windowInfo(window).has_value());
    }

    // The user closes the window under the new window manager: that is a close.
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)});
    EXPECT_TRUE(client.waitFinished());
    EXPECT_TRUE(XSession::waitUntil([&] { return service.lastAction().has_value(); }));
    EXPECT_EQ(service.lastAction().value_or(QString()), QStringLiteral("Kalici son penceresi kapanınca çıkarıldı"));
}

// A file manager that draws the desktop's icons, or a dock with a settings window, keeps running
// when its last ordinary window closes: quitting it would take the desktop's part with it.
TEST_F(WindowsX11Test, QuitOnCloseSparesAProgramThatDrawsPartOfTheDesktop)
{
    const auto running = startService();
    RedQuitService &service = *running;
    for (const QString &type : {QStringLiteral("desktop"), QStringLiteral("dock")}) {
        SCOPED_TRACE(type.toStdString());
        XSession::Client program({.windowClass = QStringLiteral("Masaustu"),
                                  .titles = {QStringLiteral("Klasör")},
                                  .extra = {QStringLiteral("--type"), type, QStringLiteral("--window"),
                                            QStringLiteral("Parça"), QStringLiteral("--type"), QStringLiteral("normal")}});
        ASSERT_TRUE(program.waitReady());
        const quint32 part = program.windows()[0];
        const quint32 folder = program.windows()[1];
        ASSERT_TRUE(listed(part));
        ASSERT_TRUE(listed(folder));
        ASSERT_TRUE(desktop->windowInfo(folder)->standard);
        ASSERT_TRUE(XSession::waitUntil([&] { return service.watchers().count(qint32(program.pid())) > 0; }));

        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(folder)});
        ASSERT_TRUE(program.waitClosed(folder));
        XSession::waitUntil([] { return false; }, 1500);
        // Quitting it would have asked its part of the desktop to close.
        EXPECT_TRUE(desktop->windowInfo(part).has_value());
        EXPECT_FALSE(service.lastAction().has_value());
    }
}

// A program with an icon in the system tray (a real tray, trayer, took its XEmbed icon) lives on
// there when its window closes; the same program without the icon is quit.
TEST_F(WindowsX11Test, QuitOnCloseSparesAProgramWithATrayIcon)
{
    const QString trayer = TestSupport::hostProgram(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        GTEST_SKIP() << "trayer is not installed";
    QProcess tray;
    tray.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--widthtype"),
                        QStringLiteral("request")});
    ASSERT_TRUE(tray.waitForStarted());
    const auto endTray = qScopeGuard([&] {
        ::kill(pid_t(tray.processId()), SIGTERM);
        tray.waitForFinished();
    });
    const auto running = startService();
    RedQuitService &service = *running;

    XSession::Client withIcon({.windowClass = QStringLiteral("Pano"),
                               .titles = {QStringLiteral("Ayarlar")},
                               .extra = {QStringLiteral("--tray-icon")}});
    ASSERT_TRUE(withIcon.waitReady());
    ASSERT_TRUE(withIcon.waitDocked()) << tray.readAllStandardError().toStdString();
    EXPECT_TRUE(desktop->trayIconOwners().contains(qint32(withIcon.pid())));
    const quint32 settings = withIcon.windows()[0];
    ASSERT_TRUE(listed(settings));
    ASSERT_TRUE(XSession::waitUntil([&] { return service.watchers().count(qint32(withIcon.pid())) > 0; }));
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(settings)});
    ASSERT_TRUE(withIcon.waitClosed(settings));
    XSession::waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(withIcon.running());
    EXPECT_FALSE(service.lastAction().has_value());

    // Without an icon, the same window closing ends the program.
    XSession::Client without({.windowClass = QStringLiteral("Pano"), .titles = {QStringLiteral("Ayarlar")}});
    ASSERT_TRUE(without.waitReady());
    EXPECT_FALSE(desktop->trayIconOwners().contains(qint32(without.pid())));
    const quint32 window = without.windows()[0];
    ASSERT_TRUE(listed(window));
    ASSERT_TRUE(XSession::waitUntil([&] { return service.watchers().count(qint32(without.pid())) > 0; }));
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)});
    EXPECT_TRUE(without.waitFinished());
    EXPECT_TRUE(withIcon.running());
}

TEST_P(WindowsEveryWM, SnapActionsPlaceTheFrontmostWindowsOuterFrameInTheWorkAreaLeftByAPanel)
{
    // A panel at the top reserves 40 pixels (IceWM's own taskbar keeps more at the bottom).
    XSession::Client panel({.windowClass = QStringLiteral("Panel"), .titles = {QStringLiteral("Panel")},
                            .extra = {QStringLiteral("--type"), QStringLiteral("dock"), QStringLiteral("--strut-top"),
                                      QStringLiteral("40"), QStringLiteral("--geometry"), QStringLiteral("1920x40+0+0")}});
    ASSERT_TRUE(panel.waitReady());
    QRect area;
    ASSERT_TRUE(XSession::waitUntil([&] { return (area = XSession::workArea()).top() == 40; }))
        << "work area " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    XSession::Client client({.titles = {QStringLiteral("Yaslanan")},
                             .extra = {QStringLiteral("--geometry"), QStringLiteral("500x400+200+150")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    ASSERT_TRUE(listed(id));
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->frontmostApplicationPid() == qint32(client.pid()); }));
    const QRect before = XSession::judgedFrame(id);

    SnapService::Environment env;
    env.isTrusted = [] { return true; };
    env.prompt = [] {};
    SnapService snap(*desktop, taps, *defaults, env);
    snap.setRunning(true);

    // The left half, then two thirds, then a third; a quarter; and back.
    const int x = area.x(), y = area.y(), w = area.width(), h = area.height();
    // Each edge within a pixel: an odd work area rounds its halves and thirds.
    const auto placed = [id](const QRect &expected) {
        const QRect frame = XSession::judgedFrame(id);
        const bool near = std::abs(frame.left() - expected.left()) <= 1 && std::abs(frame.top() - expected.top()) <= 1
                          && std::abs(frame.right() - expected.right()) <= 1
                          && std::abs(frame.bottom() - expected.bottom()) <= 1;
        return near ? ::testing::AssertionSuccess()
                    : ::testing::AssertionFailure() << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                                    << "x" << frame.height() << ", expected " << expected.x() << ","
                                                    << expected.y() << " " << expected.width() << "x" << expected.height();
    };
    snap.perform(SnapAction::leftHalf);
    EXPECT_TRUE(placed(QRect(x, y, w / 2, h)));
    snap.perform(SnapAction::leftHalf);
    EXPECT_TRUE(placed(QRect(x, y, w * 2 / 3, h)));
    snap.perform(SnapAction::leftHalf);
    EXPECT_TRUE(placed(QRect(x, y, w / 3, h)));
    snap.perform(SnapAction::bottomRight);
    EXPECT_TRUE(placed(QRect(x + w / 2, y + h / 2, w - w / 2, h - h / 2)));
    snap.perform(SnapAction::restore);
    EXPECT_EQ(XSession::judgedFrame(id), before);
    EXPECT_FALSE(snap.lastMessage().has_value());
}

namespace {

// The root's _NET_WORKAREA as xprop reads it (the first desktop's).
QRect judgedWorkArea()
{
    const QByteArray out = XSession::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QStringList numbers = QString::fromLatin1(out.mid(out.indexOf('=') + 1)).split(u',');
    if (numbers.size() < 4)
        return {};
    return QRect(numbers[0].trimmed().toInt(), numbers[1].trimmed().toInt(), numbers[2].trimmed().toInt(),
                 numbers[3].trimmed().toInt());
}

} // namespace

// Fluxbox takes a move without a size as a resize to the frame's height, and keeps its toolbar
// at the bottom out of its work area: every snap still places the outer frame exactly.
TEST_F(WindowsX11Test, SnapActionsAreExactOnFluxboxWithItsToolbar)
{
    ASSERT_TRUE(XSession::setFluxbox(true)) << XSession::failure().toStdString();
    struct Restore
    {
        ~Restore() { XSession::setFluxbox(false); }
    } restore;
    QString why;
    desktop = X11Desktop::open(&why);
    ASSERT_TRUE(desktop) << why.toStdString();
    ASSERT_EQ(desktop->windowManagerName(), QStringLiteral("Fluxbox"));

    XSession::Client client({.titles = {QStringLiteral("Yaslanan")},
                             .extra = {QStringLiteral("--geometry"), QStringLiteral("500x400+200+150")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    ASSERT_TRUE(listed(id));
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->frontmostApplicationPid() == qint32(client.pid()); }));
    const QRect area = judgedWorkArea();
    ASSERT_TRUE(area.isValid());
    ASSERT_LT(area.height(), 1200) << "the toolbar keeps its strip";

    SnapService::Environment env;
    env.isTrusted = [] { return true; };
    env.prompt = [] {};
    SnapService snap(*desktop, taps, *defaults, env);
    snap.setRunning(true);

    const int w = area.width(), h = area.height(), x = area.x(), y = area.y();
    const struct
    {
        SnapAction action;
        QRect frame;
    } cases[] = {
        {SnapAction::leftHalf, QRect(x, y, w / 2, h)},
        {SnapAction::bottomRight, QRect(x + w / 2, y + h / 2, w / 2, h / 2)},
        {SnapAction::topHalf, QRect(x, y, w, h / 2)},
        {SnapAction::maximize, area},
        {SnapAction::lastThird, QRect(x + 2 * w / 3, y, w / 3, h)},
    };
    for (const auto &c : cases) {
        snap.perform(c.action);
        EXPECT_EQ(XSession::judgedFrame(id), c.frame) << SnapActions::rawValue(c.action).toStdString();
    }
}

TEST_P(WindowsEveryWM, TheWindowManagersOwnEdgeBehaviourIsReadFromTheRunningOne)
{
    if (GetParam() == XSession::WindowManager::icewm) {
        // The rig's IceWM switches no workspace at a screen edge: nothing competes, nothing is said.
        EXPECT_FALSE(SystemTiling::competitor().has_value());
        return;
    }
    struct Restore
    {
        QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
        ~Restore()
        {
            XSession::useRigConfig();
            qputenv("XDG_CONFIG_DIRS", configDirs);
        }
    } restore;
    // Openbox as installed: four desktops and a window held at an edge warps to the next one. On
    // purpose with this machine's own configuration folders, the ones the running openbox reads.
    const QByteArray hostConfigDirs = TestSupport::hostVariable("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", hostConfigDirs.isEmpty() ? QByteArray("/etc/xdg") : hostConfigDirs);
    ASSERT_TRUE(XSession::useOpenboxDefaultConfig()) << XSession::failure().toStdString();
    const auto installed = SystemTiling::competitor();
    const auto wm = X11WindowManager::running();
    ASSERT_TRUE(installed.has_value()) << (wm ? wm->name.toStdString() + " desktops " + std::to_string(wm->desktops)
                                              : std::string("no window manager"));
    EXPECT_EQ(installed->windowManager, QStringLiteral("Openbox"));
    EXPECT_TRUE(installed->explanation.contains(QStringLiteral("screenEdgeWarpTime"))) << installed->explanation.toStdString();
    EXPECT_TRUE(installed->explanation.contains(QStringLiteral("/etc/xdg/openbox/rc.xml")))
        << installed->explanation.toStdString();
    EXPECT_FALSE(installed->explanation.contains(QStringLiteral("macOS")));

    // The warp switched off in the file openbox reads: nothing competes.
    ASSERT_TRUE(XSession::setOpenboxConfig(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>4</number></desktops>
  <keyboard></keyboard>
  <mouse><screenEdgeWarpTime>0</screenEdgeWarpTime></mouse>
</openbox_config>
)"));
    EXPECT_FALSE(SystemTiling::competitor().has_value());
    // The rig's own: one desktop, nowhere to warp to.
    ASSERT_TRUE(XSession::useRigConfig());
    EXPECT_FALSE(SystemTiling::competitor().has_value());
}

namespace {

// Each edge within a pixel: an odd work area rounds its halves and thirds.
::testing::AssertionResult nearFrame(const QRect &frame, const QRect &expected)
{
    const bool near = std::abs(frame.left() - expected.left()) <= 1 && std::abs(frame.top() - expected.top()) <= 1
                      && std::abs(frame.right() - expected.right()) <= 1
                      && std::abs(frame.bottom() - expected.bottom()) <= 1;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height() << ", expected " << expected.x() << "," << expected.y()
                                         << " " << expected.width() << "x" << expected.height();
}

// A state of the window manager that holds a window's frame, as wmctrl names it and xprop lists it.
struct HeldState
{
    const char *wmctrl; // "maximized_vert,maximized_horz"
    QStringList atoms;  // what _NET_WM_STATE then holds
    bool framed;        // the state gives the window another frame (shading only hides the client)
    const char *first = nullptr; // a state given before this one, kept under it
};

const HeldState heldStates[] = {
    {"maximized_vert,maximized_horz",
     {QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")},
     true},
    {"fullscreen", {QStringLiteral("_NET_WM_STATE_FULLSCREEN")}, true},
    {"shaded", {QStringLiteral("_NET_WM_STATE_SHADED")}, false},
    // Openbox shows only the full screen and keeps the maximized state for when it ends.
    {"fullscreen", {QStringLiteral("_NET_WM_STATE_FULLSCREEN")}, true, "maximized_vert,maximized_horz"},
};

const QStringList frameStates{QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"), QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"),
                              QStringLiteral("_NET_WM_STATE_FULLSCREEN"), QStringLiteral("_NET_WM_STATE_SHADED")};

bool holdsNoState(quint32 id)
{
    const QStringList now = XSession::windowState(id);
    return std::none_of(frameStates.begin(), frameStates.end(), [&](const QString &atom) { return now.contains(atom); });
}

bool holds(quint32 id, const HeldState &state)
{
    const QStringList now = XSession::windowState(id);
    for (const QString &atom : state.atoms) {
        if (!now.contains(atom))
            return false;
    }
    return true;
}

void changeState(quint32 id, const char *action, const char *states)
{
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(id),
                                              QStringLiteral("-b"), QStringLiteral("%1,%2").arg(QLatin1String(action),
                                                                                                QLatin1String(states))});
}

} // namespace

// A maximized, full-screen or shaded window is snapped out of that state, as the window manager's
// own tiling takes it; "restore" puts it back into the state over the frame it had before, so
// that leaving the state later gives that frame again.
static void snapsOutOfHeldStates(X11Desktop &desktop, SessionEventStream &taps, Defaults &defaults)
{
    XSession::Client client({.titles = {QStringLiteral("Tutulan")},
                             .extra = {QStringLiteral("--geometry"), QStringLiteral("500x400+200+150")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop.windowInfo(id).has_value(); }));
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop.frontmostApplicationPid() == qint32(client.pid()); }));
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());
    const QRect before = XSession::judgedFrame(id);
    const AXElement element = desktop.elementOfWindow(id);

    SnapService::Environment env;
    env.isTrusted = [] { return true; };
    env.prompt = [] {};
    SnapService snap(desktop, taps, defaults, env);
    snap.setRunning(true);

    const int x = area.x(), y = area.y(), w = area.width(), h = area.height();
    for (const HeldState &state : heldStates) {
        SCOPED_TRACE(QStringLiteral("%1 over %2").arg(QLatin1String(state.wmctrl), QLatin1String(state.first ? state.first : "nothing")).toStdString());
        if (state.first) {
            changeState(id, "add", state.first);
            ASSERT_TRUE(XSession::waitUntil([&] { return XSession::judgedFrame(id) != before; }));
        }
        changeState(id, "add", state.wmctrl);
        ASSERT_TRUE(XSession::waitUntil([&] { return holds(id, state); }));
        // The desktop has heard of it too (its connection may hear later than xprop's).
        ASSERT_TRUE(XSession::waitUntil([&] { return desktop.windowHeldStates(element).any(); }));
        if (state.framed) {
            ASSERT_TRUE(XSession::waitUntil([&] { return XSession::judgedFrame(id) != before; }));
        }

        snap.perform(SnapAction::leftHalf);
        EXPECT_TRUE(holdsNoState(id)) << XSession::windowState(id).join(u' ').toStdString();
        EXPECT_TRUE(nearFrame(XSession::judgedFrame(id), QRect(x, y, w / 2, h)));
        // Out of the state, the repeat-press cycle goes on from the half.
        snap.perform(SnapAction::leftHalf);
        EXPECT_TRUE(nearFrame(XSession::judgedFrame(id), QRect(x, y, w * 2 / 3, h)));

        snap.perform(SnapAction::restore);
        EXPECT_FALSE(snap.lastMessage().has_value());
        EXPECT_TRUE(holds(id, state)) << XSession::windowState(id).join(u' ').toStdString();
        // Leaving the state now gives the frame from before the state.
        changeState(id, "remove", state.wmctrl);
        if (state.first)
            changeState(id, "remove", state.first);
        EXPECT_TRUE(XSession::waitUntil([&] { return holdsNoState(id) && XSession::judgedFrame(id) == before; }))
            << nearFrame(XSession::judgedFrame(id), before).message();
    }
}

TEST_P(WindowsEveryWM, SnappingTakesAMaximizedFullScreenOrShadedWindowOutOfItsStateAndRestoreGivesItBack)
{
    snapsOutOfHeldStates(*desktop, taps, *defaults);
}

TEST_F(WindowsX11Test, SnappingTakesAMaximizedFullScreenOrShadedWindowOutOfItsStateOnFluxboxToo)
{
    ASSERT_TRUE(XSession::setFluxbox(true)) << XSession::failure().toStdString();
    struct Restore
    {
        ~Restore() { XSession::setFluxbox(false); }
    } restore;
    QString why;
    desktop = X11Desktop::open(&why);
    ASSERT_TRUE(desktop) << why.toStdString();
    ASSERT_EQ(desktop->windowManagerName(), QStringLiteral("Fluxbox"));
    snapsOutOfHeldStates(*desktop, taps, *defaults);
}

namespace {

// A window of this test process, so that this program is the one in front.
class OwnWindow
{
public:
    OwnWindow() : m_conn(xcb_connect(XSession::display().toLatin1().constData(), nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_id = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_id, screen->root, 300, 300, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char name[] = "Tessaran";
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        xcb_map_window(m_conn, m_id);
        xcb_flush(m_conn);
    }
    ~OwnWindow() { xcb_disconnect(m_conn); }
    quint32 id() const { return m_id; }

private:
    xcb_connection_t *m_conn;
    xcb_window_t m_id = 0;
};

} // namespace

// A tile clicked on the page acts on the window used last, which may have been minimised since:
// it is shown again in its new place, not moved while nobody can see it.
TEST_P(WindowsEveryWM, AMinimisedWindowIsShownAgainWhereItIsSnapped)
{
    XSession::Client client({.titles = {QStringLiteral("Simge")},
                             .extra = {QStringLiteral("--geometry"), QStringLiteral("500x400+200+150")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    ASSERT_TRUE(listed(id));
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());

    SnapService::Environment env;
    env.isTrusted = [] { return true; };
    env.prompt = [] {};
    SnapService snap(*desktop, taps, *defaults, env);
    snap.setRunning(true);
    // Each activation as the desktop tells of it, as the service hears it.
    QList<qint32> activated;
    const QObject heard;
    QObject::connect(desktop.get(), &Desktop::applicationActivated, &heard,
                     [&](const RunningApplication &app) { activated.append(app.pid); });
    const auto activate = [&](quint32 window, qint64 pid) {
        XSession::run(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        return XSession::waitUntil([&] { return !activated.isEmpty() && activated.last() == qint32(pid); });
    };
    const OwnWindow own;
    ASSERT_TRUE(listed(own.id()));
    ASSERT_TRUE(activate(own.id(), ::getpid()));
    // The user works in the client, minimises it, and comes to this program's page.
    ASSERT_TRUE(activate(id, client.pid()));
    ASSERT_EQ(snap.lastExternalPID(), qint32(client.pid()));
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(id)});
    ASSERT_TRUE(XSession::waitUntil(
        [&] { return XSession::windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }));
    ASSERT_TRUE(activate(own.id(), ::getpid()));

    snap.perform(SnapAction::leftHalf);
    EXPECT_FALSE(XSession::windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    EXPECT_TRUE(nearFrame(XSession::judgedFrame(id), QRect(area.x(), area.y(), area.width() / 2, area.height())));
}

namespace {

// Whether a process is stopped (state T in /proc/<pid>/stat).
bool stopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "T";
}

} // namespace

// On a busy machine the window manager answers late. A snap waits for its answer rather than for
// a fixed time: the frame is placed when it returns, and the frame read back is the one the
// window manager gave, so the next press goes on to two thirds.
TEST_F(WindowsX11Test, ASnapWaitsForAWindowManagerThatAnswersLate)
{
    XSession::Client client({.titles = {QStringLiteral("Gec")},
                             .extra = {QStringLiteral("--geometry"), QStringLiteral("500x400+200+150")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    ASSERT_TRUE(listed(id));
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(id)});
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->frontmostApplicationPid() == qint32(client.pid()); }));
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());

    SnapService::Environment env;
    env.isTrusted = [] { return true; };
    env.prompt = [] {};
    SnapService snap(*desktop, taps, *defaults, env);
    snap.setRunning(true);

    // The window manager held still for longer than a second, as a starved one is.
    const qint64 wm = XSession::windowManagerPid();
    ASSERT_GT(wm, 0);
    ASSERT_EQ(::kill(pid_t(wm), SIGSTOP), 0);
    std::thread resume([wm] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1400));
        ::kill(pid_t(wm), SIGCONT);
    });
    const bool held = XSession::waitUntil([&] { return stopped(wm); }, 700);
    snap.perform(SnapAction::leftHalf);
    // Judged before the window manager is sure to run again: the snap waited for its answer.
    const QRect placed = XSession::judgedFrame(id);
    resume.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(nearFrame(placed, QRect(area.x(), area.y(), area.width() / 2, area.height())));
    snap.perform(SnapAction::leftHalf);
    EXPECT_TRUE(nearFrame(XSession::judgedFrame(id), QRect(area.x(), area.y(), area.width() * 2 / 3, area.height())));
}
