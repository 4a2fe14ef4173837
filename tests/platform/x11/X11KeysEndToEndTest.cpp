// The application on the test session, driven only by XTEST (xdotool) and judged by xdotool,
// wmctrl and a second client: the switcher's keys, the snap shortcut, a title-bar drag to the
// edge, the file and task manager shortcuts, a shortcut another client holds, and a kill while
// the keyboard is held.
#include "XSession.h"
#include "ShotsFolder.h"

#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QMap>
#include <QRect>
#include <QRegion>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kApp = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");

bool xdotool(const QStringList &arguments)
{
    int status = -1;
    XSession::run(QStringLiteral("xdotool"), arguments, &status);
    return status == 0;
}

// A client that asks for the whole keyboard or one key, as another program would.
class Grabber
{
public:
    Grabber() : m_conn(xcb_connect(XSession::display().toLatin1().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~Grabber() { xcb_disconnect(m_conn); }
    bool grabKeyboard()
    {
        auto *reply = xcb_grab_keyboard_reply(
            m_conn, xcb_grab_keyboard(m_conn, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (ok) {
            // Let go before answering: the application's own grab must not find ours.
            xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        }
        return ok;
    }
    // The key carrying the keysym in the server's mapping.
    quint8 keyFor(quint32 keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *r = xcb_get_keyboard_mapping_reply(m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, quint8(count)),
                                                 nullptr);
        quint8 found = 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int k = 0; k < count && !found; ++k)
            if (syms[k * r->keysyms_per_keycode] == keysym)
                found = quint8(setup->min_keycode + k);
        std::free(r);
        return found;
    }
    // The window of ours shown at `rect` (xdotool's visible windows of the process); 0 when none.
    // Its depth (24: opaque, 32: with alpha) and the rectangles of its bounding shape (1 when it
    // is not shaped) in *depth and *rectangles.
    void describe(quint32 window, int *depth, int *rectangles)
    {
        auto *geometry = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
        *depth = geometry ? geometry->depth : 0;
        std::free(geometry);
        auto *shape = xcb_shape_get_rectangles_reply(
            m_conn, xcb_shape_get_rectangles(m_conn, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        *rectangles = shape ? xcb_shape_get_rectangles_rectangles_length(shape) : 0;
        std::free(shape);
    }
    // What the screen shows in `rect`, as a screenshot of the root has it.
    QImage screen(const QRect &rect)
    {
        auto *reply = xcb_get_image_reply(m_conn,
                                          xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(rect.x()),
                                                        qint16(rect.y()), quint16(rect.width()), quint16(rect.height()),
                                                        ~0u),
                                          nullptr);
        QImage image;
        if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) == rect.width() * rect.height() * 4)
            image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), QImage::Format_RGB32).copy();
        std::free(reply);
        return image;
    }
    // Whether a compositing manager owns the first screen's selection.
    bool compositorRunning()
    {
        static const char name[] = "_NET_WM_CM_S0";
        auto *atom = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        auto *owner = xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        return owned;
    }
    bool grabKey(quint8 code, quint16 mods)
    {
        xcb_generic_error_t *error = xcb_request_check(
            m_conn, xcb_grab_key_checked(m_conn, 1, m_root, mods, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }

private:
    xcb_connection_t *m_conn;
    xcb_window_t m_root = 0;
};


// The visible windows of a process as xdotool finds them (_NET_WM_PID), with their places; their
// ids in *idsOut when asked.
QList<QRect> visibleWindowsOf(qint64 pid, QList<quint32> *idsOut = nullptr)
{
    QList<QRect> rects;
    const QByteArray ids = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(pid)});
    for (const QByteArray &id : ids.split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        const QByteArray shell = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                          QStringLiteral("--shell"), QString::fromLatin1(id.trimmed())});
        QMap<QByteArray, int> values;
        for (const QByteArray &line : shell.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).trimmed().toInt());
        }
        rects.append(QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT")));
        if (idsOut)
            idsOut->append(id.trimmed().toUInt());
    }
    return rects;
}

bool nearlyEqual(const QRect &a, const QRect &b)
{
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 && std::abs(a.width() - b.width()) <= 1 &&
           std::abs(a.height() - b.height()) <= 1;
}

// Presses the first button on the title bar of `window` (its frame `start`) and drags toward the
// left edge of `area` in steps, as a hand drags, each once the window manager has moved the
// window. The button stays down.
void dragTitleBarToLeftEdge(quint32 window, const QRect &start, const QRect &area)
{
    // A point on the title bar, a little below the frame's top edge.
    const int y = start.y() + 8;
    int x = start.center().x();
    const int grabOffset = x - start.x();
    xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    while (x > 0) {
        x = std::max(0, x - 40);
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        const int expected = std::max(area.x(), x - grabOffset);
        XSession::waitUntil([&] { return XSession::judgedFrame(window).x() <= expected + 1; }, 5000);
    }
}

class X11KeysEndToEndTest : public ::testing::Test
{
protected:
    // The window manager the test runs under; the parameterised fixture below names each.
    virtual XSession::WindowManager windowManager() const { return XSession::WindowManager::openbox; }

    void SetUp() override
    {
        TESSARAN_REQUIRE_X11_UNDER(windowManager());
        if (!QFile::exists(kApp))
            GTEST_SKIP() << "no application binary at " << kApp.toStdString();
        ASSERT_TRUE(home.isValid());
        // The switcher is off until the user switches it on.
        Defaults prefs(AppIdentity::bundleID(), home.filePath(QStringLiteral(".config/tessaran")));
        prefs.setValue(QStringLiteral("enabledModules"),
                       QVariantMap{{QStringLiteral("alttab"), true}, {QStringLiteral("snap"), true},
                                   {QStringLiteral("files"), true}, {QStringLiteral("taskmgr"), true}});
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(10000)) {
                app.kill();
                app.waitForFinished();
            }
        }
        // What the application said after its listing tells why a step did not happen.
        if (HasFailure())
            std::fprintf(stderr, "application log:\n%s%s\n", appOutput.constData(),
                         app.readAllStandardError().constData());
    }

    // Starts the application and waits for its shortcut listing; the lines of it.
    QStringList startApp()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(env);
        app.start(kApp, {QStringLiteral("--print-shortcuts")});
        QByteArray &err = appOutput;
        XSession::waitUntil([&] {
            err += app.readAllStandardError();
            return err.contains("alttab.all") && err.contains("taskmgr.show");
        }, 60000);
        QStringList lines;
        for (const QByteArray &line : err.split('\n'))
            if (line.startsWith("kayıtlı") || line.startsWith("BAŞARISIZ"))
                lines << QString::fromUtf8(line);
        return lines;
    }

    // Whether the application has written this line (a listing it prints again, say) by now.
    bool waitForLine(const QByteArray &line, int timeoutMs = 60000)
    {
        return XSession::waitUntil(
            [&] {
                appOutput += app.readAllStandardError();
                return appOutput.split('\n').contains(line);
            },
            timeoutMs);
    }

    QTemporaryDir home;
    QProcess app;
    QByteArray appOutput; // its standard error so far
};

class X11KeysEveryWM : public X11KeysEndToEndTest, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    XSession::WindowManager windowManager() const override { return GetParam(); }
};
TESSARAN_UNDER_EVERY_WINDOW_MANAGER(X11KeysEveryWM);

TEST_P(X11KeysEveryWM, SwitcherKeysAndSnapShortcutActOnRealWindows)
{
    XSession::Client client({QStringLiteral("E2eKeys"), {QStringLiteral("Üç"), QStringLiteral("İki"), QStringLiteral("Bir")}});
    ASSERT_TRUE(client.waitReady());
    const QList<quint32> windows = client.windows();
    ASSERT_EQ(windows.size(), 3);
    const quint32 iki = windows[1];
    const QStringList listing = startApp();
    ASSERT_TRUE(listing.contains(QStringLiteral("kayıtlı  Alt+Tab alttab.all"))) << listing.join(u'\n').toStdString();
    // Recent use, after the main window took the focus: Bir in front, İki before it.
    for (const quint32 w : windows) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w)});
        ASSERT_TRUE(XSession::waitUntil([w] { return XSession::activeWindow() == w; }));
    }

    // ⌥Tab held: the panel holds the keyboard; releasing ⌥ activates the second window.
    Grabber other;
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    EXPECT_TRUE(XSession::waitUntil([&other] { return !other.grabKeyboard(); }, 10000));
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    EXPECT_TRUE(XSession::waitUntil([iki] { return XSession::activeWindow() == iki; }));
    EXPECT_TRUE(XSession::waitUntil([&other] { return other.grabKeyboard(); }, 10000));

    // Escape cancels: the active window stays.
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    EXPECT_TRUE(XSession::waitUntil([&other] { return !other.grabKeyboard(); }, 10000));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(XSession::waitUntil([&other] { return other.grabKeyboard(); }, 10000));
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    EXPECT_EQ(XSession::activeWindow(), iki);

    // ⌃⌥←: the active window on the left half of the work area.
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());
    const QRect leftHalf(area.x(), area.y(), area.width() / 2, area.height());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Left")});
    EXPECT_TRUE(XSession::waitUntil([iki, leftHalf] {
        const QRect frame = XSession::judgedFrame(iki);
        return std::abs(frame.x() - leftHalf.x()) <= 1 && std::abs(frame.width() - leftHalf.width()) <= 1 &&
               std::abs(frame.height() - leftHalf.height()) <= 1;
    })) << "frame " << XSession::judgedFrame(iki).x() << "," << XSession::judgedFrame(iki).width();
}

TEST_P(X11KeysEveryWM, TitleBarDragToTheLeftEdgeShowsThePreviewAndSnapsOnRelease)
{
    ASSERT_TRUE(XSession::setTitleBarDrag(true)) << XSession::failure().toStdString();
    struct Restore
    {
        ~Restore() { XSession::setTitleBarDrag(false); }
    } restore;
    XSession::Client client({QStringLiteral("E2eDrag"), {QStringLiteral("Sürükle")}, true,
                             {QStringLiteral("--geometry"), QStringLiteral("480x300+700+400")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 window = client.windows().first();
    startApp();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    ASSERT_TRUE(XSession::waitUntil([window] { return XSession::activeWindow() == window; }));

    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());
    const QRect leftHalf(area.x(), area.y(), area.width() / 2, area.height());
    const QRect start = XSession::judgedFrame(window);
    ASSERT_TRUE(start.isValid());
    ASSERT_GT(start.x(), leftHalf.width() / 2) << "the window starts away from the edge";
    dragTitleBarToLeftEdge(window, start, area);
    EXPECT_LT(XSession::judgedFrame(window).x(), start.x()) << "the window manager moved the window";
    const qint64 pid = app.processId();
    const QRect previewFrame = leftHalf.adjusted(6, 6, -6, -6);
    const auto previewShown = [&] {
        const QList<QRect> shown = visibleWindowsOf(pid);
        return std::any_of(shown.begin(), shown.end(), [&](const QRect &r) { return nearlyEqual(r, previewFrame); });
    };
    EXPECT_TRUE(XSession::waitUntil(previewShown)) << "no preview over the left half";
    // No compositing manager here: the preview is opaque and cut to its rounded outline.
    {
        Grabber judge;
        const QByteArray ids = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                        QStringLiteral("--pid"), QString::number(pid)});
        bool judged = false;
        for (const QByteArray &id : ids.split('\n')) {
            const quint32 window = id.trimmed().toUInt();
            int depth = 0, rectangles = 0;
            judge.describe(window, &depth, &rectangles);
            const QRect at = XSession::judgedFrame(window);
            if (!window || !nearlyEqual(at, previewFrame))
                continue;
            judged = true;
            EXPECT_EQ(depth, 24) << "the preview's window keeps an alpha channel nobody blends";
            EXPECT_GT(rectangles, 1) << "the preview's window is not cut to its rounded corners";
        }
        EXPECT_TRUE(judged) << "the preview's window was not found";
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(XSession::waitUntil([&] { return nearlyEqual(XSession::judgedFrame(window), leftHalf); }))
        << "frame " << XSession::judgedFrame(window).x() << "," << XSession::judgedFrame(window).y() << " "
        << XSession::judgedFrame(window).width() << "x" << XSession::judgedFrame(window).height();
    EXPECT_TRUE(XSession::waitUntil([&] { return !previewShown(); })) << "the preview stays after the release";
}

TEST_P(X11KeysEveryWM, FileAndTaskManagerShortcutsOpenTheirWindows)
{
    const QStringList listing = startApp();
    ASSERT_TRUE(listing.contains(QStringLiteral("kayıtlı  Alt+Super+E files.open"))) << listing.join(u'\n').toStdString();
    ASSERT_TRUE(listing.contains(QStringLiteral("kayıtlı  Ctrl+Shift+Esc taskmgr.show"))) << listing.join(u'\n').toStdString();
    const qint64 pid = app.processId();
    // The application's window of that title, as wmctrl lists it; 0 when there is none.
    const auto windowTitled = [pid](const QString &title) -> quint32 {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == pid && w.title == title)
                return w.id;
        return 0;
    };
    const QString main = QStringLiteral("Tessaran");
    // The main window of the start is closed first, so the task manager's shortcut must open one.
    quint32 started = 0;
    ASSERT_TRUE(XSession::waitUntil([&] { return (started = windowTitled(main)) != 0; }, 60000));
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(started)});
    ASSERT_TRUE(XSession::waitUntil([&] { return windowTitled(main) == 0; }));
    ASSERT_EQ(app.state(), QProcess::Running);

    // ⌥⌘E: a file manager window on the home folder ("Ev"), in front.
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
    quint32 files = 0;
    // The first file manager window loads the folder and its icons: slow on a loaded machine.
    EXPECT_TRUE(XSession::waitUntil([&] { return (files = windowTitled(QStringLiteral("Ev"))) != 0; }, 60000));
    EXPECT_TRUE(XSession::waitUntil([&] { return files && XSession::activeWindow() == files; }));

    // ⌃⇧Esc: the main window again (on the task manager's page), in front.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+Escape")});
    // Judged on the active window: a window of ours with the main window's title.
    quint32 shown = 0;
    EXPECT_TRUE(XSession::waitUntil([&] {
        const quint32 active = XSession::activeWindow();
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.id == active && w.pid == pid && w.title == main)
                shown = active;
        return shown != 0;
    }));
    const QByteArray found = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                       QStringLiteral("--pid"), QString::number(pid),
                                                                       QStringLiteral("--name"), QStringLiteral("^Tessaran$")});
    EXPECT_TRUE(found.contains(QByteArray::number(shown))) << found.toStdString();
}

TEST_P(X11KeysEveryWM, ShortcutAnotherClientHoldsReadsFailed)
{
    Grabber other;
    const quint8 escape = other.keyFor(0xff1b);
    ASSERT_NE(escape, 0);
    ASSERT_TRUE(other.grabKey(escape, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    const QStringList listing = startApp();
    EXPECT_TRUE(listing.contains(QStringLiteral("BAŞARISIZ Ctrl+Shift+Esc taskmgr.show"))) << listing.join(u'\n').toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("kayıtlı  Alt+Super+E files.open"))) << listing.join(u'\n').toStdString();
}

// Openbox as the rig runs it, with one key binding of its own, or none.
QByteArray openboxWithBinding(bool bindsFilesKey)
{
    const QByteArray keyboard = bindsFilesKey ? QByteArrayLiteral(
                                                    R"(<keybind key="W-A-e"><action name="Execute"><command>true</command></action></keybind>)")
                                              : QByteArray();
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>)") + keyboard + QByteArrayLiteral(R"(</keyboard>
  <mouse></mouse>
  <applications></applications>
</openbox_config>
)");
}

TEST_F(X11KeysEndToEndTest, AKeyTheWindowManagerLetsGoWorksWithoutARestart)
{
    ASSERT_TRUE(XSession::setOpenboxConfig(openboxWithBinding(true))) << XSession::failure().toStdString();
    struct Restore
    {
        ~Restore() { XSession::useRigConfig(); }
    } restore;
    const QStringList listing = startApp();
    ASSERT_TRUE(listing.contains(QStringLiteral("BAŞARISIZ Alt+Super+E files.open"))) << listing.join(u'\n').toStdString();

    // Openbox reads its configuration again, now without the binding: the key is taken and listed.
    QFile rc(XSession::openboxConfigPath());
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rc.write(openboxWithBinding(false));
    rc.close();
    int status = -1;
    XSession::run(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(waitForLine(QByteArrayLiteral("kayıtlı  Alt+Super+E files.open")));

    const qint64 pid = app.processId();
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+e")});
    EXPECT_TRUE(XSession::waitUntil([pid] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == pid && w.title == QStringLiteral("Ev"))
                return true;
        return false;
    }, 60000));
}

TEST_P(X11KeysEveryWM, WithoutACompositorThePanelIsOpaqueAndItsCornersShowTheWindowBelow)
{
    // White windows under the panel: whatever is not the panel must read white.
    XSession::Client client({QStringLiteral("E2eWhite"), {QStringLiteral("Beyaz 1"), QStringLiteral("Beyaz 2")}, true,
                             {QStringLiteral("--color"), QStringLiteral("ffffff"), QStringLiteral("--geometry"),
                              QStringLiteral("1920x1200+0+0")}});
    ASSERT_TRUE(client.waitReady());
    startApp();
    const qint64 pid = app.processId();
    // The main window of the start would lie under the panel: closed first.
    quint32 main = 0;
    const auto mainWindow = [pid] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == pid && w.title == QStringLiteral("Tessaran"))
                return w.id;
        return quint32(0);
    };
    ASSERT_TRUE(XSession::waitUntil([&] { return (main = mainWindow()) != 0; }, 60000));
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(main)});
    ASSERT_TRUE(XSession::waitUntil([&] { return mainWindow() == 0; }));
    // What else of ours is on screen (IceWM's tray holds our icon): the panel is the new one.
    const QList<QRect> before = visibleWindowsOf(pid);
    const quint32 first = client.windows().first();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(first)});
    ASSERT_TRUE(XSession::waitUntil([first] { return XSession::activeWindow() == first; }));

    Grabber other;
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    struct Release
    {
        ~Release() { xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}); }
    } release;
    QRect panel;
    ASSERT_TRUE(XSession::waitUntil([&] {
        panel = QRect();
        for (const QRect &shown : visibleWindowsOf(pid))
            if (!before.contains(shown))
                panel = shown;
        return panel.isValid();
    })) << "no panel";
    const int margin = 28; // the window's room around the drawn panel
    const QColor white(255, 255, 255);
    // Judged once the panel is drawn in full: the ground just inside its left edge is neither the
    // window below nor unpainted.
    QImage shot;
    const QPoint insideEdge(margin + 4, panel.height() / 2);
    ASSERT_TRUE(XSession::waitUntil([&] {
        shot = other.screen(panel);
        if (shot.isNull())
            return false;
        const QColor c = shot.pixelColor(insideEdge);
        return c != white && c != QColor(0, 0, 0);
    })) << "the panel is not drawn";
    // For a person to look at, beside the windows' screenshots.
    shot.save(WindowShots::path(QStringLiteral("switcher-panel-no-compositor-") + XSession::windowManagerName(GetParam()) +
                                QStringLiteral(".png")));
    // The band round the panel and the rounded corners show the white window, not black.
    for (const QPoint at : {QPoint(1, 1), QPoint(margin / 2, panel.height() / 2), QPoint(panel.width() - 2, 1),
                            QPoint(margin + 1, margin + 1), QPoint(panel.width() - margin - 2, panel.height() - margin - 2)})
        EXPECT_EQ(shot.pixelColor(at), white) << "at " << at.x() << "," << at.y() << " of the panel window";
}

// A compositing manager started after the panel was first shown, and stopped again: each time the
// panel comes up drawn, with the window below in its corners (blended, or cut out of it), and
// asks for its ground blurred only while there is a compositor to ask.
TEST_F(X11KeysEndToEndTest, ThePanelFollowsACompositorThatComesAndGoes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << XSession::noCompositorProgram;
    XSession::Client client({QStringLiteral("E2eBackdrop"), {QStringLiteral("Beyaz 1"), QStringLiteral("Beyaz 2")}, true,
                             {QStringLiteral("--color"), QStringLiteral("ffffff"), QStringLiteral("--geometry"),
                              QStringLiteral("1920x1200+0+0")}});
    ASSERT_TRUE(client.waitReady());
    startApp();
    const qint64 pid = app.processId();
    quint32 main = 0;
    const auto mainWindow = [pid] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == pid && w.title == QStringLiteral("Tessaran"))
                return w.id;
        return quint32(0);
    };
    ASSERT_TRUE(XSession::waitUntil([&] { return (main = mainWindow()) != 0; }, 60000));
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(main)});
    ASSERT_TRUE(XSession::waitUntil([&] { return mainWindow() == 0; }));
    const QList<QRect> before = visibleWindowsOf(pid);
    const quint32 first = client.windows().first();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(first)});
    ASSERT_TRUE(XSession::waitUntil([first] { return XSession::activeWindow() == first; }));

    Grabber other;
    const int margin = 28; // the window's room around the drawn panel
    const auto nearWhite = [](const QColor &c) { return c.red() >= 240 && c.green() >= 240 && c.blue() >= 240; };
    // ⌥Tab held until the panel is drawn; what the screen showed there then. Released, the panel goes.
    const auto shootPanel = [&](const char *name) {
        xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QRect panel;
        quint32 panelWindow = 0;
        const bool shown = XSession::waitUntil([&] {
            panel = QRect();
            QList<quint32> ids;
            const QList<QRect> rects = visibleWindowsOf(pid, &ids);
            for (qsizetype i = 0; i < rects.size(); ++i)
                if (!before.contains(rects[i])) {
                    panel = rects[i];
                    panelWindow = ids.value(i);
                }
            return panel.isValid();
        });
        // Translucent, it asks a compositor that blurs only where asked for its ground blurred:
        // the panel inside the window's transparent margin, and nothing without a compositor.
        const QByteArray blur = XSession::run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panelWindow),
                                                                       QStringLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION")});
        QImage shot;
        // The ground just inside the panel's left edge is neither the window below nor unpainted.
        const bool drawn = shown && XSession::waitUntil([&] {
            shot = other.screen(panel);
            if (shot.isNull())
                return false;
            const QColor c = shot.pixelColor(margin + 4, panel.height() / 2);
            return c != QColor(Qt::white) && c != QColor(Qt::black);
        }, 10000);
        if (!shot.isNull())
            shot.save(WindowShots::path(QStringLiteral("switcher-panel-%1.png").arg(QString::fromLatin1(name))));
        xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
        EXPECT_TRUE(shown) << name << ": no panel";
        EXPECT_TRUE(drawn) << name << ": the panel's window is there, its picture is not";
        EXPECT_TRUE(XSession::waitUntil([&] { return !visibleWindowsOf(pid).contains(panel); })) << name;
        const bool composited = other.compositorRunning();
        if (!composited) {
            EXPECT_TRUE(blur.contains("not found") || blur.contains("no such atom")) << name << ": " << blur.constData();
        } else {
            QRegion asked;
            const QList<QByteArray> numbers = blur.mid(blur.indexOf('=') + 1).split(',');
            for (qsizetype i = 0; i + 3 < numbers.size(); i += 4)
                asked += QRect(numbers[i].trimmed().toInt(), numbers[i + 1].trimmed().toInt(),
                               numbers[i + 2].trimmed().toInt(), numbers[i + 3].trimmed().toInt());
            EXPECT_LE(std::abs(asked.boundingRect().width() - (panel.width() - 2 * margin)), 1) << name << ": " << blur.constData();
            EXPECT_LE(std::abs(asked.boundingRect().height() - (panel.height() - 2 * margin)), 1) << name;
            EXPECT_EQ(asked.boundingRect().topLeft(), QPoint(margin, margin)) << name;
            EXPECT_FALSE(asked.contains(QPoint(margin, margin))) << name << ": the rounded corner is not left out";
        }
        if (!drawn)
            return;
        // The band round the panel shows the white window, never black: blended (the panel's shadow
        // fading into it) or, without a compositor, cut out of the window with the rounded corners.
        QList<QPoint> outside{QPoint(1, 1), QPoint(shot.width() - 2, 1)};
        if (!composited)
            outside << QPoint(margin / 2, shot.height() / 2) << QPoint(margin + 1, margin + 1);
        for (const QPoint at : outside)
            EXPECT_TRUE(composited ? nearWhite(shot.pixelColor(at)) : shot.pixelColor(at) == QColor(Qt::white))
                << name << ": at " << at.x() << "," << at.y() << " " << shot.pixelColor(at).name().toStdString();
    };

    XSession::acrossACompositor(shootPanel);
}

// The snap preview made before a compositing manager came (or went) is drawn after it too: each
// drag to the edge shows it with the pixel format the display blends now, and painted.
TEST_F(X11KeysEndToEndTest, TheSnapPreviewFollowsACompositorThatComesAndGoes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << XSession::noCompositorProgram;
    ASSERT_TRUE(XSession::setTitleBarDrag(true)) << XSession::failure().toStdString();
    struct Restore
    {
        ~Restore() { XSession::setTitleBarDrag(false); }
    } restore;
    XSession::Client backdrop({QStringLiteral("E2eBackdrop"), {QStringLiteral("Beyaz")}, true,
                               {QStringLiteral("--color"), QStringLiteral("ffffff"), QStringLiteral("--geometry"),
                                QStringLiteral("1920x1200+0+0")}});
    ASSERT_TRUE(backdrop.waitReady());
    XSession::Client client({QStringLiteral("E2eDrag"), {QStringLiteral("Sürükle")}, true,
                             {QStringLiteral("--geometry"), QStringLiteral("480x300+700+400")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 window = client.windows().first();
    startApp();
    const qint64 pid = app.processId();
    const QRect area = XSession::workArea();
    ASSERT_TRUE(area.isValid());
    const QRect leftHalf(area.x(), area.y(), area.width() / 2, area.height());
    const QRect previewFrame = leftHalf.adjusted(6, 6, -6, -6);
    Grabber other;

    const auto dragAndJudge = [&](const char *name) {
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window),
                                                 QStringLiteral("-e"), QStringLiteral("0,700,400,480,300")});
        ASSERT_TRUE(XSession::waitUntil([&] { return XSession::judgedFrame(window).x() > leftHalf.width() / 2; }))
            << name << ": the window is not back at its place";
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
        ASSERT_TRUE(XSession::waitUntil([window] { return XSession::activeWindow() == window; }));
        const bool composited = other.compositorRunning();
        dragTitleBarToLeftEdge(window, XSession::judgedFrame(window), area);
        quint32 preview = 0;
        const bool shown = XSession::waitUntil([&] {
            QList<quint32> ids;
            const QList<QRect> rects = visibleWindowsOf(pid, &ids);
            for (qsizetype i = 0; i < rects.size(); ++i)
                if (nearlyEqual(rects[i], previewFrame))
                    preview = ids.value(i);
            return preview != 0;
        });
        // Above the dragged window's height: the preview over the white backdrop.
        const QRect probe(previewFrame.x() + 40, previewFrame.y() + 40, 40, 40);
        QImage shot;
        const bool drawn = shown && XSession::waitUntil([&] {
            shot = other.screen(probe);
            if (shot.isNull())
                return false;
            const QColor c = shot.pixelColor(20, 20);
            return c != QColor(Qt::white) && c != QColor(Qt::black);
        }, 10000);
        int depth = 0, rectangles = 0;
        if (shown)
            other.describe(preview, &depth, &rectangles);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        EXPECT_TRUE(shown) << name << ": no preview over the left half";
        EXPECT_TRUE(drawn) << name << ": the preview's window is there, its picture is not ("
                           << (shot.isNull() ? std::string("no shot") : shot.pixelColor(20, 20).name().toStdString())
                           << ")";
        EXPECT_EQ(depth, composited ? 32 : 24) << name;
        EXPECT_TRUE(XSession::waitUntil([&] {
            const QList<QRect> rects = visibleWindowsOf(pid);
            return std::none_of(rects.begin(), rects.end(), [&](const QRect &r) { return nearlyEqual(r, previewFrame); });
        })) << name << ": the preview stays after the release";
    };

    XSession::acrossACompositor(dragAndJudge);
}

TEST_P(X11KeysEveryWM, KillingTheAppWhileThePanelHoldsTheKeyboardFreesIt)
{
    XSession::Client client({QStringLiteral("E2eKill"), {QStringLiteral("Bir"), QStringLiteral("İki")}});
    ASSERT_TRUE(client.waitReady());
    startApp();
    Grabber other;
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(XSession::waitUntil([&other] { return !other.grabKeyboard(); }, 10000));
    ::kill(pid_t(app.processId()), SIGKILL);
    app.waitForFinished();
    EXPECT_TRUE(XSession::waitUntil([&other] { return other.grabKeyboard(); }, 5000));
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
}

} // namespace
