// The switcher in the running application, driven by XTEST (xdotool) and judged by xdotool.
#include "WindowShots.h"
#include "X11App.h"
#include "XSession.h"
#include "switcher/AltTabPrefs.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace {

bool xdotool(const QStringList &arguments)
{
    int status = -1;
    XSession::run(QStringLiteral("xdotool"), arguments, &status);
    return status == 0;
}

// The application's visible windows other than `except`, as xdotool finds them.
QList<quint32> otherVisibleWindows(qint64 pid, quint32 except)
{
    QList<quint32> ids;
    const QByteArray out = XSession::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(pid)});
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const quint32 id = line.trimmed().toUInt(&ok);
        if (ok && id != except)
            ids.append(id);
    }
    return ids;
}

// The whole screen as the server shows it.
QImage screenshot()
{
    xcb_connection_t *c = xcb_connect(XSession::display().toLatin1().constData(), nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, ~0u),
        nullptr);
    QImage image;
    if (reply && xcb_get_image_data_length(reply) >= screen->width_in_pixels * screen->height_in_pixels * 4)
        image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                       screen->width_in_pixels * 4, QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    xcb_disconnect(c);
    return image;
}

} // namespace

// ⌥Tab at once after the start, with a hundred windows on the desktop: the panel comes up and
// the release goes back to the window that was in front before the program's own.
TEST(AltTabEndToEndTest, FirstSwitchRightAfterTheStartWithAHundredWindows)
{
    TESSARAN_REQUIRE_X11();
    if (!X11App::exists())
        GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();
    // Fifty applications of two windows each, as a full desktop has them.
    std::vector<std::unique_ptr<XSession::Client>> clients;
    for (int i = 1; i <= 50; ++i)
        clients.push_back(std::make_unique<XSession::Client>(XSession::Client::Options{
            .windowClass = QStringLiteral("Uygulama%1").arg(i),
            .titles = {QStringLiteral("Belge %1a").arg(i), QStringLiteral("Belge %1b").arg(i)}}));
    for (auto &client : clients)
        ASSERT_TRUE(client->waitReady());
    const quint32 before = clients[20]->windows().value(1);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(before)});
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == before; }));

    X11App app({QStringLiteral("alttab")});
    ASSERT_TRUE(app.start());
    // ⌥Tab held the moment the main window is mapped. The keys go in a second xdotool: after a
    // search, xdotool would send them to the found window with XSendEvent, which no grab sees,
    // unless that window already has the focus.
    ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(app.pid()), QStringLiteral("--name"),
                         QStringLiteral("^Tessaran$")}))
        << app.log().toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("key"), QStringLiteral("Tab")}));
    const quint32 main = app.waitMainWindow();
    ASSERT_NE(main, 0u) << app.log().toStdString();
    // The first panel over a hundred windows is the slowest; under the sanitizers on a loaded
    // machine it took over ten seconds.
    const bool panel = XSession::waitUntil([&] { return !otherVisibleWindows(app.pid(), main).isEmpty(); }, 60000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    EXPECT_TRUE(panel) << app.log().toStdString();
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == before; }, 60000))
        << "active 0x" << std::hex << XSession::activeWindow() << ", main 0x" << main << ", before 0x" << before;
}

// Screenshots of the panel over a Tk program with its dialog open, light and dark: the program is
// one card, its dialog none.
TEST(AltTabEndToEndTest, PanelOverAProgramWithADialogShots)
{
    TESSARAN_REQUIRE_X11();
    if (!X11App::exists())
        GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();
    const QString wish = QStandardPaths::findExecutable(QStringLiteral("wish"));
    if (wish.isEmpty())
        GTEST_SKIP() << "wish (Debian package tk) is not installed";
    QTemporaryDir scratch;
    QFile script(scratch.filePath(QStringLiteral("dialog.tcl")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"(wm title . "Rapor.txt — Düzenleyici"
wm geometry . 700x500+200+150
text .t -background white
pack .t -fill both -expand 1
.t insert end "Çeyrek raporu\n"
toplevel .d
wm title .d "Kaydedilsin mi?"
wm geometry .d 320x120+390+340
label .d.l -text "Değişiklikler kaydedilsin mi?"
pack .d.l -padx 20 -pady 30
wm transient .d .
)");
    script.close();
    QProcess tk;
    tk.start(wish, {script.fileName()});
    ASSERT_TRUE(tk.waitForStarted());
    XSession::Client others({.windowClass = QStringLiteral("Notlar"),
                             .titles = {QStringLiteral("Alışveriş listesi"), QStringLiteral("Toplantı notları")},
                             .extra = {QStringLiteral("--color"), QStringLiteral("dfe8f5")}});
    ASSERT_TRUE(others.waitReady());

    for (const char *appearance : {"light", "dark"}) {
        X11App app({QStringLiteral("alttab")});
        ASSERT_TRUE(app.start({QStringLiteral("--appearance"), QString::fromLatin1(appearance)}));
        const quint32 main = app.waitMainWindow();
        ASSERT_NE(main, 0u) << app.log().toStdString();
        // The main window out of the way: the dialog's program in front.
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(main)});
        ASSERT_TRUE(XSession::waitUntil([&] { return app.windowTitled(QStringLiteral("Tessaran")) == 0; }));
        xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), QStringLiteral("^Kaydedilsin mi\\?$"),
                 QStringLiteral("windowactivate"), QStringLiteral("--sync")});

        xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        const bool panel = XSession::waitUntil([&] { return !otherVisibleWindows(app.pid(), 0).isEmpty(); });
        // The thumbnails come a moment after the panel: the shot waits for a settled picture.
        QImage shot;
        XSession::waitUntil([&] {
            const QImage now = screenshot();
            const bool same = !shot.isNull() && now == shot;
            shot = now;
            return same;
        }, 5000);
        xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
        EXPECT_TRUE(panel) << app.log().toStdString();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(WindowShots::path(QStringLiteral("switcher-x11-dialog-%1.png").arg(QString::fromLatin1(appearance)))));
    }
    tk.kill();
    tk.waitForFinished();
}

// "Super+Tab'ı devral" on, pressed for real. Where nothing holds Super+Tab (openbox as it ships binds
// Alt+Tab for itself but not Super+Tab; the rig's configuration binds nothing) the panel opens and
// letting go of Super switches to the window used before. Where openbox's own file binds it, the
// key stays openbox's: its action runs and no panel comes up.
TEST(AltTabEndToEndTest, SuperTabOpensThePanelOnlyWhereTheKeyIsFree)
{
    TESSARAN_REQUIRE_X11();
    if (!X11App::exists())
        GTEST_SKIP() << "no application binary at " << X11App::program().toStdString();
    const XSession::RigConfigBack rigConfigBack;
    QTemporaryDir scratch;
    const QString pressed = scratch.filePath(QStringLiteral("openbox-super-tab"));
    const QByteArray holding = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="W-Tab"><action name="Execute"><command>touch )" + pressed.toUtf8() + R"(</command></action></keybind>
  </keyboard>
  <mouse></mouse>
</openbox_config>
)";
    AltTabOptions takeover;
    takeover.takeOverCommandTab = true;
    enum class Openbox { shipped, rig, holdingSuperTab };
    for (const Openbox openbox : {Openbox::shipped, Openbox::rig, Openbox::holdingSuperTab}) {
        SCOPED_TRACE(openbox == Openbox::shipped ? "openbox as it ships"
                     : openbox == Openbox::rig   ? "the rig's openbox"
                                                 : "openbox binding Super+Tab");
        if (openbox == Openbox::shipped) {
            if (!XSession::useOpenboxShippedConfig())
                continue; // openbox's own rc.xml is not installed
        } else {
            ASSERT_TRUE(openbox == Openbox::rig ? XSession::useRigConfig() : XSession::setOpenboxConfig(holding))
                << XSession::failure().toStdString();
        }
        XSession::Client client({.windowClass = QStringLiteral("SuperTab"),
                                 .titles = {QStringLiteral("Önceki"), QStringLiteral("Öndeki")}});
        ASSERT_TRUE(client.waitReady());
        X11App app({QStringLiteral("alttab")});
        app.setPreference(AltTabPrefs::options.name(), takeover.toJson());
        ASSERT_TRUE(app.start({QStringLiteral("--print-shortcuts")}));
        ASSERT_TRUE(app.waitForLog("alttab.app")) << app.log().toStdString();
        const quint32 main = app.waitMainWindow();
        ASSERT_NE(main, 0u) << app.log().toStdString();
        // The window used before, then the one in front.
        for (const quint32 w : client.windows()) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w)});
            ASSERT_TRUE(XSession::waitUntil([w] { return XSession::activeWindow() == w; }));
        }

        xdotool({QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("key"), QStringLiteral("Tab")});
        if (openbox == Openbox::holdingSuperTab) {
            EXPECT_TRUE(XSession::waitUntil([&] { return QFile::exists(pressed); }))
                << "openbox never saw Super+Tab";
            // On a free key the panel is up well within this.
            EXPECT_FALSE(XSession::waitUntil([&] { return !otherVisibleWindows(app.pid(), main).isEmpty(); }, 3000))
                << app.log().toStdString();
            xdotool({QStringLiteral("keyup"), QStringLiteral("super")});
            EXPECT_EQ(XSession::activeWindow(), client.windows().last());
            continue;
        }
        const bool panel = XSession::waitUntil([&] { return !otherVisibleWindows(app.pid(), main).isEmpty(); });
        xdotool({QStringLiteral("keyup"), QStringLiteral("super")});
        EXPECT_TRUE(panel) << app.log().toStdString();
        EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == client.windows().first(); }))
            << "active 0x" << std::hex << XSession::activeWindow();
    }
}
