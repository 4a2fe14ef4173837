// Snapping in the running application, its shortcuts pressed through XTEST (xdotool), on windows
// of other toolkits' programs (xterm, a Tk window), judged by xprop, xwininfo and wmctrl.
#include "TempHome.h"
#include "X11App.h"
#include "XSession.h"
#include "app/AppPrefs.h"
#include "app/Shortcut.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

// A namespace of their own: in the unity build the suite's other files share the unnamed one.
namespace E2e {

bool xdotool(const QStringList &arguments)
{
    int status = -1;
    XSession::run(QStringLiteral("xdotool"), arguments, &status);
    return status == 0;
}

// Placed at `expected`: its corner there, and its size as asked but for what the program's size
// steps take off (xterm grows by whole character cells, which a window manager may keep to).
bool placedAt(const QRect &frame, const QRect &expected)
{
    const int steppedOff = 20;
    const int widthOff = expected.width() - frame.width(), heightOff = expected.height() - frame.height();
    return std::abs(frame.left() - expected.left()) <= 1 && std::abs(frame.top() - expected.top()) <= 1
           && widthOff >= -1 && widthOff < steppedOff && heightOff >= -1 && heightOff < steppedOff;
}

QString describe(quint32 window)
{
    const QRect f = XSession::judgedFrame(window);
    const QRect a = XSession::workArea();
    return QStringLiteral("frame %1,%2 %3x%4, state [%5], work area %6,%7 %8x%9")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(XSession::windowState(window).join(u' '))
        .arg(a.x())
        .arg(a.y())
        .arg(a.width())
        .arg(a.height());
}

const QString kMaxVert = QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT");
const QString kMaxHorz = QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ");
const QString kFullScreen = QStringLiteral("_NET_WM_STATE_FULLSCREEN");

bool maximized(quint32 window)
{
    const QStringList state = XSession::windowState(window);
    return state.contains(kMaxVert) && state.contains(kMaxHorz);
}

bool heldInNoState(quint32 window)
{
    const QStringList state = XSession::windowState(window);
    return !state.contains(kMaxVert) && !state.contains(kMaxHorz) && !state.contains(kFullScreen);
}

void changeState(quint32 window, const char *action, const char *states)
{
    XSession::run(QStringLiteral("wmctrl"),
                  {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window), QStringLiteral("-b"),
                   QStringLiteral("%1,%2").arg(QLatin1String(action), QLatin1String(states))});
}

// Whether `holds` is true now and stays true for a moment: the window manager has no answer on
// its way that undoes it.
bool holdsAndStays(const std::function<bool()> &holds)
{
    if (!XSession::waitUntil(holds))
        return false;
    QElapsedTimer stayed;
    stayed.start();
    while (stayed.elapsed() < 600) {
        if (!holds())
            return false;
    }
    return true;
}

// A program of another toolkit with one window of that title.
struct Foreign
{
    QString program;
    QStringList arguments;
    QString title;
};

// The snapping keys the application is given and how xdotool and its shortcut listing name them.
struct SnapKeys
{
    AppPrefs::ShortcutMap custom; // none: the defaults
    const char *leftHalf;
    const char *restore;
    QByteArray listed; // the listing's line for the left half, taken
};

// A window maximized and then put in full screen (the window manager keeps the maximized state
// under it: openbox shows none between taking the full screen off and giving it back) is snapped
// by the shortcut out of both; the restore shortcut puts it back into both, so that leaving the
// full screen gives the maximized window again and leaving that the frame from before.
void snapOutOfFullScreenOverMaximizedAndBack(const SnapKeys &keys)
{
    const QString xterm = TestSupport::hostProgram(QStringLiteral("xterm"));
    const QString wish = TestSupport::hostProgram(QStringLiteral("wish"));
    if (xterm.isEmpty() || wish.isEmpty())
        GTEST_SKIP() << "xterm and wish (Debian packages xterm, tk) are needed";
    QTemporaryDir scratch;
    QFile script(scratch.filePath(QStringLiteral("pencere.tcl")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("wm title . TkYaslama\nwm geometry . 500x400+200+150\n");
    script.close();

    X11App app({QStringLiteral("snap")});
    if (!keys.custom.isEmpty())
        app.setPreference(AppPrefs::customShortcuts.name(), AppPrefs::shortcutsToStored(keys.custom));
    ASSERT_TRUE(app.start({QStringLiteral("--print-shortcuts")}));
    ASSERT_TRUE(app.waitForLog("snap.restore")) << app.log().toStdString();
    ASSERT_TRUE(app.log().contains(keys.listed)) << app.log().toStdString();
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());
    const QRect leftHalf(area.x(), area.y(), area.width() / 2, area.height());

    const Foreign programs[] = {
        {xterm,
         {QStringLiteral("-geometry"), QStringLiteral("80x24+200+150"), QStringLiteral("-title"),
          QStringLiteral("XtermYaslama")},
         QStringLiteral("XtermYaslama")},
        {wish, {script.fileName()}, QStringLiteral("TkYaslama")},
    };
    for (const Foreign &foreign : programs) {
        SCOPED_TRACE(foreign.title.toStdString());
        QProcess process;
        process.start(foreign.program, foreign.arguments);
        ASSERT_TRUE(process.waitForStarted());
        quint32 window = 0;
        ASSERT_TRUE(XSession::waitUntil([&] {
            for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
                if (w.title == foreign.title)
                    window = w.id;
            return window != 0;
        }));
        ASSERT_TRUE(xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
        ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == window; }));
        const QRect before = XSession::judgedFrame(window);

        changeState(window, "add", "maximized_vert,maximized_horz");
        ASSERT_TRUE(XSession::waitUntil([&] {
            return maximized(window) && XSession::judgedFrame(window) != before;
        })) << describe(window).toStdString();
        changeState(window, "add", "fullscreen");
        ASSERT_TRUE(XSession::waitUntil([&] {
            return XSession::windowState(window).contains(kFullScreen);
        })) << describe(window).toStdString();

        xdotool({QStringLiteral("key"), QString::fromLatin1(keys.leftHalf)});
        EXPECT_TRUE(holdsAndStays([&] {
            return heldInNoState(window) && placedAt(XSession::judgedFrame(window), leftHalf);
        })) << describe(window).toStdString();

        xdotool({QStringLiteral("key"), QString::fromLatin1(keys.restore)});
        EXPECT_TRUE(XSession::waitUntil([&] {
            return XSession::windowState(window).contains(kFullScreen);
        })) << describe(window).toStdString();
        changeState(window, "remove", "fullscreen");
        EXPECT_TRUE(holdsAndStays([&] {
            return maximized(window) && !XSession::windowState(window).contains(kFullScreen);
        })) << describe(window).toStdString();
        changeState(window, "remove", "maximized_vert,maximized_horz");
        EXPECT_TRUE(XSession::waitUntil([&] {
            return heldInNoState(window) && XSession::judgedFrame(window) == before;
        })) << describe(window).toStdString();

        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
}

} // namespace E2e

class SnapEndToEndTest : public TempHomeTest, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11_UNDER(GetParam());
        if (!X11App::exists())
            GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();
    }
};
TESSARAN_UNDER_EVERY_WINDOW_MANAGER(SnapEndToEndTest);

class SnapShippedOpenboxTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11();
        if (!X11App::exists())
            GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();
        if (!QFile::exists(QStringLiteral("/etc/xdg/openbox/rc.xml")))
            GTEST_SKIP() << "openbox's own rc.xml is not installed";
    }
};

TEST_P(SnapEndToEndTest, AFullScreenWindowOverAMaximizedOneOfXtermAndTkIsSnappedAndRestored)
{
    E2e::snapOutOfFullScreenOverMaximizedAndBack({.custom = {},
                                                  .leftHalf = "ctrl+alt+Left",
                                                  .restore = "ctrl+alt+Down",
                                                  .listed = "kayıtlı  Ctrl+Alt+← snap.leftHalf"});
}

// The same on openbox as it ships. Its own rc.xml binds Ctrl+Alt with the arrows to its desktops,
// so the user gives snapping keys it leaves free, as a user of it would.
TEST_F(SnapShippedOpenboxTest, AFullScreenWindowOverAMaximizedOneOfXtermAndTkIsSnappedAndRestored)
{
    const XSession::RigConfigBack rigConfigBack;
    ASSERT_TRUE(XSession::useOpenboxShippedConfig()) << XSession::failure().toStdString();
    AppPrefs::ShortcutMap custom;
    custom.insert(QStringLiteral("snap.leftHalf"), {KeyCode::left, Shortcut::commandMask});
    custom.insert(QStringLiteral("snap.restore"), {KeyCode::down, Shortcut::commandMask});
    E2e::snapOutOfFullScreenOverMaximizedAndBack({.custom = custom,
                                                  .leftHalf = "super+Left",
                                                  .restore = "super+Down",
                                                  .listed = "kayıtlı  Super+← snap.leftHalf"});
}
