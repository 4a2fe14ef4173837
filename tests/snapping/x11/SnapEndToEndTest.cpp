// Snapping in the running application, its shortcuts pressed through XTEST (xdotool), on windows
// of other toolkits' programs (xterm, a Tk window), judged by xprop, xwininfo and wmctrl.
#include "TempHome.h"
#include "X11App.h"
#include "XSession.h"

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

// A window maximized and then put in full screen (the window manager keeps the maximized state
// under it: openbox shows none between taking the full screen off and giving it back) is snapped
// by the shortcut out of both; the restore shortcut puts it back into both, so that leaving the
// full screen gives the maximized window again and leaving that the frame from before.
TEST_P(SnapEndToEndTest, AFullScreenWindowOverAMaximizedOneOfXtermAndTkIsSnappedAndRestored)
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
    ASSERT_TRUE(app.start({QStringLiteral("--print-shortcuts")}));
    ASSERT_TRUE(app.waitForLog("snap.restore")) << app.log().toStdString();
    ASSERT_TRUE(app.log().contains("kayıtlı  Ctrl+Alt+← snap.leftHalf")) << app.log().toStdString();
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());
    const QRect leftHalf(area.x(), area.y(), area.width() / 2, area.height());

    const E2e::Foreign programs[] = {
        {xterm,
         {QStringLiteral("-geometry"), QStringLiteral("80x24+200+150"), QStringLiteral("-title"),
          QStringLiteral("XtermYaslama")},
         QStringLiteral("XtermYaslama")},
        {wish, {script.fileName()}, QStringLiteral("TkYaslama")},
    };
    for (const E2e::Foreign &foreign : programs) {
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
        ASSERT_TRUE(E2e::xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
        ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == window; }));
        const QRect before = XSession::judgedFrame(window);

        E2e::changeState(window, "add", "maximized_vert,maximized_horz");
        ASSERT_TRUE(XSession::waitUntil([&] {
            return E2e::maximized(window) && XSession::judgedFrame(window) != before;
        })) << E2e::describe(window).toStdString();
        E2e::changeState(window, "add", "fullscreen");
        ASSERT_TRUE(XSession::waitUntil([&] {
            return XSession::windowState(window).contains(E2e::kFullScreen);
        })) << E2e::describe(window).toStdString();

        E2e::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Left")});
        EXPECT_TRUE(E2e::holdsAndStays([&] {
            return E2e::heldInNoState(window) && E2e::placedAt(XSession::judgedFrame(window), leftHalf);
        })) << E2e::describe(window).toStdString();

        E2e::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Down")});
        EXPECT_TRUE(XSession::waitUntil([&] {
            return XSession::windowState(window).contains(E2e::kFullScreen);
        })) << E2e::describe(window).toStdString();
        E2e::changeState(window, "remove", "fullscreen");
        EXPECT_TRUE(E2e::holdsAndStays([&] {
            return E2e::maximized(window) && !XSession::windowState(window).contains(E2e::kFullScreen);
        })) << E2e::describe(window).toStdString();
        E2e::changeState(window, "remove", "maximized_vert,maximized_horz");
        EXPECT_TRUE(XSession::waitUntil([&] {
            return E2e::heldInNoState(window) && XSession::judgedFrame(window) == before;
        })) << E2e::describe(window).toStdString();

        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
}
