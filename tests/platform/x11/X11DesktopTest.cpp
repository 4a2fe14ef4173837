// The real desktop of an X11 session, judged by wmctrl, xdotool, xwininfo and xprop.
#include "X11VisibilityListener.h"
#include "TempHome.h"
#include "XSession.h"

#include "platform/DesktopEntry.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11WindowList.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

#include <xcb/composite.h>
#include <xcb/xcb.h>

namespace {

using XSession::Client;

QRect boundsRect(const QVariant &bounds)
{
    const QVariantMap m = bounds.toMap();
    return QRect(m.value(QStringLiteral("X")).toInt(), m.value(QStringLiteral("Y")).toInt(),
                 m.value(QStringLiteral("Width")).toInt(), m.value(QStringLiteral("Height")).toInt());
}

QVariantMap recordOf(const QVariant &list, quint32 id)
{
    for (const QVariant &v : list.toList()) {
        const QVariantMap record = v.toMap();
        if (record.value(QStringLiteral("kCGWindowNumber")).toUInt() == id)
            return record;
    }
    return {};
}

class X11DesktopTest : public ::testing::Test
{
protected:
    // The window manager the test runs under; the parameterised fixture below names each.
    virtual XSession::WindowManager windowManager() const { return XSession::WindowManager::openbox; }

    void SetUp() override
    {
        TESSARAN_REQUIRE_X11_UNDER(windowManager());
        QString why;
        desktop = X11Desktop::open(&why);
        ASSERT_TRUE(desktop) << why.toStdString();
    }

    // An observer of the application's window comings and focus changes, appending each with its
    // window's number to `heard`; null when one cannot be made.
    std::shared_ptr<AXObserver> observeWindows(qint32 pid, QList<std::pair<QString, quint32>> &heard)
    {
        auto observer = desktop->createObserver(pid, [&heard](const AXElement &element, const QString &notification) {
            quint32 number = 0;
            element.windowNumber(&number);
            heard.append({notification, number});
        });
        const AXElement app = desktop->createApplicationElement(pid);
        if (!observer || observer->addNotification(app, QStringLiteral("AXWindowCreated")) != AXError::Success
            || observer->addNotification(app, QStringLiteral("AXFocusedWindowChanged")) != AXError::Success)
            return nullptr;
        observer->setScheduled(true);
        return observer;
    }

    // Waits until the desktop lists the window (the window manager has taken it).
    bool listed(quint32 id)
    {
        return XSession::waitUntil([&] { return desktop->windowInfo(id).has_value(); });
    }

    // Where the server has the window's frame now, by a read of `fresh`, a list of the test's own.
    static QRect serverFrame(X11WindowList &fresh, quint32 id)
    {
        for (const X11WindowList::Window &w : fresh.read().windows)
            if (w.id == id)
                return w.frame;
        return QRect();
    }

    // Waits until the desktop lists the window where the server has it, for 300 ms on end: what the
    // window manager did with it is read.
    bool settled(X11WindowList &fresh, quint32 id)
    {
        QRect last;
        QElapsedTimer held;
        held.start();
        return XSession::waitUntil([&] {
            const auto w = desktop->windowInfo(id);
            const QRect now = w ? w->frame : QRect();
            if (now != last || now != serverFrame(fresh, id)) {
                last = now;
                held.restart();
            }
            return held.elapsed() >= 300;
        });
    }

    AXElement element(quint32 id)
    {
        EXPECT_TRUE(listed(id));
        return desktop->elementOfWindow(id);
    }

    std::unique_ptr<X11Desktop> desktop;
};

class X11DesktopEveryWM : public X11DesktopTest, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    XSession::WindowManager windowManager() const override { return GetParam(); }
};
TESSARAN_UNDER_EVERY_WINDOW_MANAGER(X11DesktopEveryWM);

TEST_P(X11DesktopEveryWM, WindowListAgreesWithTheJudges)
{
    Client placed({.windowClass = QStringLiteral("Duzenleyici"),
                   .titles = {QStringLiteral("Rapor — taslak"), QStringLiteral("Ekler")},
                   .extra = {QStringLiteral("--geometry"), QStringLiteral("500x300+120+90")}});
    Client pidless({.windowClass = QStringLiteral("Sahipsiz"), .titles = {QStringLiteral("Pidsiz")}, .setPid = false});
    ASSERT_TRUE(placed.waitReady());
    ASSERT_TRUE(pidless.waitReady());
    const QList<quint32> ours{placed.windows()[0], placed.windows()[1], pidless.windows()[0]};
    for (quint32 id : ours)
        ASSERT_TRUE(listed(id));

    QList<XSession::WmctrlWindow> judged;
    ASSERT_TRUE(XSession::waitUntil([&] {
        judged = XSession::wmctrlWindows();
        return judged.size() == 3;
    }));
    const QVariant list = desktop->windowList(Desktop::listOptionExcludeDesktopElements, 0);
    ASSERT_EQ(list.toList().size(), 3);
    for (const XSession::WmctrlWindow &w : judged) {
        const QVariantMap record = recordOf(list, w.id);
        ASSERT_FALSE(record.isEmpty()) << w.id;
        EXPECT_EQ(record.value(QStringLiteral("kCGWindowName")).toString(), w.title);
        // wmctrl shows _NET_WM_PID; without one the owner comes from the server.
        const qint64 expectedPid = w.id == pidless.windows()[0] ? pidless.pid() : w.pid;
        EXPECT_EQ(record.value(QStringLiteral("kCGWindowOwnerPID")).toLongLong(), expectedPid);
        EXPECT_EQ(boundsRect(record.value(QStringLiteral("kCGWindowBounds"))), XSession::judgedFrame(w.id));
        EXPECT_EQ(record.value(QStringLiteral("kCGWindowLayer")).toInt(), 0);
        EXPECT_TRUE(record.value(QStringLiteral("kCGWindowIsOnscreen")).toBool());
    }
    // The user's place is kept: the frame's corner is where the client asked.
    EXPECT_EQ(XSession::judgedFrame(placed.windows()[0]).topLeft(), QPoint(120, 90));
    // Front to back, as the window manager stacks them.
    QList<quint32> order;
    for (const QVariant &v : list.toList())
        order.append(v.toMap().value(QStringLiteral("kCGWindowNumber")).toUInt());
    EXPECT_EQ(order, XSession::stackingFrontToBack());

    // A new title is seen without anyone asking the server first.
    placed.send(QStringLiteral("title %1 Rapor — son hâli").arg(placed.windows()[0], 0, 16));
    EXPECT_TRUE(XSession::waitUntil(
        [&] { return desktop->windowInfo(placed.windows()[0])->title == QStringLiteral("Rapor — son hâli"); }));

    // One application per process, named after its window class, and this program.
    QMap<qint32, RunningApplication> apps;
    for (const RunningApplication &app : desktop->runningApplications())
        apps.insert(app.pid, app);
    ASSERT_TRUE(apps.contains(qint32(placed.pid())));
    ASSERT_TRUE(apps.contains(qint32(pidless.pid())));
    EXPECT_TRUE(apps.contains(desktop->ownPid()));
    EXPECT_EQ(apps.value(qint32(placed.pid())).localizedName, QStringLiteral("Duzenleyici"));
    EXPECT_EQ(apps.value(qint32(placed.pid())).bundleID, QStringLiteral("Duzenleyici"));
    EXPECT_EQ(apps.size(), 3);
}

TEST_P(X11DesktopEveryWM, RaiseActivatesAndFocusFollows)
{
    Client client({.titles = {QStringLiteral("Arka"), QStringLiteral("Ön")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 back = client.windows()[0];
    const quint32 front = client.windows()[1];
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == front; }));
    const AXElement backElement = element(back);
    ASSERT_EQ(backElement.performAction(QStringLiteral("AXRaise")), AXError::Success);
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == back; }));
    EXPECT_TRUE(XSession::waitUntil([&] { return desktop->activeWindow() == back; }));
    EXPECT_EQ(desktop->frontmostApplicationPid(), qint32(client.pid()));
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == back; }));
    // Our own list has it in front too (IceWM's published stacking still has it behind).
    EXPECT_TRUE(XSession::waitUntil([&] { return desktop->windows().value(0).id == back; }));

    AXElement app = desktop->createApplicationElement(qint32(client.pid()));
    QVariant focused;
    ASSERT_EQ(app.copyAttributeValue(QStringLiteral("AXFocusedWindow"), &focused), AXError::Success);
    EXPECT_EQ(focused.value<AXElement>(), backElement);
    quint32 number = 0;
    EXPECT_EQ(focused.value<AXElement>().windowNumber(&number), AXError::Success);
    EXPECT_EQ(number, back);
}

TEST_P(X11DesktopEveryWM, ActivatingAnApplicationBringsTheWindowMadeMainNotTheActiveOne)
{
    // Two windows of one process, the second active: the switcher makes the first main and
    // activates the application, which must not bring the active one back.
    Client client({.titles = {QStringLiteral("Birinci"), QStringLiteral("İkinci")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 first = client.windows()[0];
    const quint32 second = client.windows()[1];
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == second; }));
    const AXElement firstElement = element(first);
    ASSERT_EQ(firstElement.setAttributeValue(QStringLiteral("AXMain"), true), AXError::Success);
    // A fresh read of the desktop in between keeps the window made main.
    desktop->invalidate();
    ASSERT_EQ(desktop->activeWindow(), second);
    ASSERT_TRUE(desktop->activateApplication(qint32(client.pid()), 0));
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == first; }));
    EXPECT_TRUE(XSession::waitUntil([&] { return desktop->activeWindow() == first; }));
}

TEST_P(X11DesktopEveryWM, RaisingAndActivatingAtOnceAsksTheWindowManagerOnce)
{
    // Activation requests go to the root for the window manager; a listener of the root's
    // substructure hears them too.
    xcb_connection_t *listener = xcb_connect(XSession::display().toLatin1().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(listener)).data->root;
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(listener, root, XCB_CW_EVENT_MASK, &mask);
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(listener, xcb_intern_atom(listener, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
    const xcb_atom_t activeAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    int requests = 0;
    const auto countRequests = [&] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(listener)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t *>(event)->type == activeAtom)
                ++requests;
            std::free(event);
        }
        return requests;
    };

    Client client({.titles = {QStringLiteral("Arka"), QStringLiteral("Ön")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 back = client.windows()[0];
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == client.windows()[1]; }));
    const AXElement backElement = element(back);
    const auto sync = [listener] { std::free(xcb_get_input_focus_reply(listener, xcb_get_input_focus(listener), nullptr)); };
    sync();
    countRequests();
    requests = 0;
    // What the switcher does with its choice, at once.
    backElement.setAttributeValue(QStringLiteral("AXMain"), true);
    backElement.performAction(QStringLiteral("AXRaise"));
    desktop->createApplicationElement(qint32(client.pid())).setAttributeValue(QStringLiteral("AXFrontmost"), true);
    desktop->activateApplication(qint32(client.pid()), 0);
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == back; }));
    // A reply on the desktop's connection: the server has taken every request it sent before.
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->activeWindow() == back; }));
    sync();
    EXPECT_EQ(countRequests(), 1);
    // A raise a moment later asks again.
    QElapsedTimer since;
    since.start();
    XSession::waitUntil([&] { return since.elapsed() > 150; });
    backElement.performAction(QStringLiteral("AXRaise"));
    EXPECT_TRUE(XSession::waitUntil([&] { return countRequests() == 2; }));
    // A burst whose calls come close together is one request, however long it lasts in all (on a
    // busy machine the calls between take their time).
    XSession::waitUntil([&] { return since.elapsed() > 300; });
    for (int call = 0; call < 6; ++call) {
        if (call > 0) {
            since.restart();
            XSession::waitUntil([&] { return since.elapsed() >= 30; });
        }
        backElement.performAction(QStringLiteral("AXRaise"));
    }
    EXPECT_TRUE(XSession::waitUntil([&] { return countRequests() >= 3; }));
    since.restart();
    XSession::waitUntil([&] { return since.elapsed() > 100; });
    EXPECT_EQ(countRequests(), 3);
    xcb_disconnect(listener);
}

TEST_P(X11DesktopEveryWM, SizeAndPositionWritesGiveTheOuterFrameAsked)
{
    Client client({.titles = {QStringLiteral("Yaslanacak")}});
    ASSERT_TRUE(client.waitReady());
    const AXElement window = element(client.windows()[0]);
    // As the snapping service writes a frame: size, position, size, position. Within the work
    // area, as a snap asks (IceWM keeps windows off its taskbar).
    const QRect area = XSession::workArea();
    ASSERT_FALSE(area.isEmpty());
    const QRect asked(area.x(), area.y(), area.width() / 2, area.height());
    for (int i = 0; i < 2; ++i) {
        window.setAttributeValue(QStringLiteral("AXSize"), QSizeF(asked.size()));
        window.setAttributeValue(QStringLiteral("AXPosition"), QPointF(asked.topLeft()));
    }
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::judgedFrame(client.windows()[0]) == asked; }))
        << "judged " << XSession::judgedFrame(client.windows()[0]).width();
    QVariant position, size;
    ASSERT_EQ(window.copyAttributeValue(QStringLiteral("AXPosition"), &position), AXError::Success);
    ASSERT_EQ(window.copyAttributeValue(QStringLiteral("AXSize"), &size), AXError::Success);
    // Read back at once: the write waited for the window manager.
    EXPECT_EQ(QRectF(position.toPointF(), size.toSizeF()).toRect(), asked);

    const QRect second(area.x() + area.width() / 2, area.y() + area.height() / 2, area.width() / 2, area.height() / 2);
    window.setAttributeValue(QStringLiteral("AXSize"), QSizeF(second.size()));
    window.setAttributeValue(QStringLiteral("AXPosition"), QPointF(second.topLeft()));
    ASSERT_EQ(window.copyAttributeValue(QStringLiteral("AXPosition"), &position), AXError::Success);
    ASSERT_EQ(window.copyAttributeValue(QStringLiteral("AXSize"), &size), AXError::Success);
    EXPECT_EQ(QRectF(position.toPointF(), size.toSizeF()).toRect(), second);
    EXPECT_EQ(XSession::judgedFrame(client.windows()[0]), second);
}

TEST_P(X11DesktopEveryWM, MinimizeAndRestoreRoundTrip)
{
    Client client({.titles = {QStringLiteral("Küçülecek"), QStringLiteral("Diğer")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    const AXElement window = element(id);
    ASSERT_EQ(window.setAttributeValue(QStringLiteral("AXMinimized"), true), AXError::Success);
    EXPECT_TRUE(XSession::windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    QVariant minimized;
    window.copyAttributeValue(QStringLiteral("AXMinimized"), &minimized);
    EXPECT_TRUE(minimized.toBool());
    EXPECT_FALSE(recordOf(desktop->windowList(0, 0), id).contains(QStringLiteral("kCGWindowIsOnscreen")));
    EXPECT_TRUE(recordOf(desktop->windowList(Desktop::listOptionOnScreenOnly, 0), id).isEmpty());
    // No picture of a minimised window.
    EXPECT_TRUE(desktop->grabWindow(id).isNull());

    ASSERT_EQ(window.setAttributeValue(QStringLiteral("AXMinimized"), false), AXError::Success);
    EXPECT_FALSE(XSession::windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == id; }));
    window.copyAttributeValue(QStringLiteral("AXMinimized"), &minimized);
    EXPECT_FALSE(minimized.toBool());
    // Minimised again and restored at once: the restore is a new request, not a repeat of the last.
    ASSERT_EQ(window.setAttributeValue(QStringLiteral("AXMinimized"), true), AXError::Success);
    ASSERT_EQ(window.setAttributeValue(QStringLiteral("AXMinimized"), false), AXError::Success);
    EXPECT_TRUE(XSession::waitUntil([&] { return !XSession::windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }));

    // Hiding the application minimises its windows; unhiding brings back only those.
    const qint32 pid = qint32(client.pid());
    ASSERT_TRUE(desktop->hideApplication(pid));
    EXPECT_TRUE(XSession::waitUntil([&] {
        return XSession::windowState(client.windows()[0]).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))
               && XSession::windowState(client.windows()[1]).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }));
    EXPECT_TRUE(desktop->runningApplication(pid)->hidden);
    ASSERT_TRUE(desktop->unhideApplication(pid));
    EXPECT_TRUE(XSession::waitUntil([&] {
        return !XSession::windowState(client.windows()[0]).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))
               && !XSession::windowState(client.windows()[1]).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }));
    EXPECT_FALSE(desktop->runningApplication(pid)->hidden);
}

TEST_P(X11DesktopEveryWM, CloseButtonEndsTheWindowAndActionsOnAGoneWindowAreRefused)
{
    Client client({.titles = {QStringLiteral("Kapanacak"), QStringLiteral("Kalacak")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 id = client.windows()[0];
    const AXElement window = element(id);
    QVariant button;
    ASSERT_EQ(window.copyAttributeValue(QStringLiteral("AXCloseButton"), &button), AXError::Success);
    ASSERT_EQ(button.value<AXElement>().performAction(QStringLiteral("AXPress")), AXError::Success);
    EXPECT_TRUE(client.waitClosed(id));
    EXPECT_TRUE(XSession::waitUntil([&] {
        const auto list = XSession::wmctrlWindows();
        return std::none_of(list.begin(), list.end(), [&](const auto &w) { return w.id == id; });
    }));
    EXPECT_TRUE(client.running()); // closing a window is not quitting
    // The element now names nothing: no action reaches another window.
    EXPECT_TRUE(XSession::waitUntil([&] { return !desktop->windowInfo(id); }));
    EXPECT_EQ(window.performAction(QStringLiteral("AXRaise")), AXError::InvalidUIElement);
    EXPECT_EQ(window.setAttributeValue(QStringLiteral("AXPosition"), QPointF(0, 0)), AXError::InvalidUIElement);
    EXPECT_EQ(button.value<AXElement>().performAction(QStringLiteral("AXPress")), AXError::InvalidUIElement);
    EXPECT_TRUE(desktop->windowInfo(client.windows()[1]).has_value());
}

TEST_P(X11DesktopEveryWM, ObserversHearCreationDestructionAndFocus)
{
    Client client({.titles = {QStringLiteral("Bir")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    ASSERT_TRUE(listed(client.windows()[0]));
    QStringList heard;
    QList<quint32> about;
    quint32 idOfClosed = 0; // a destroyed window's element no longer gives its number
    auto observer = desktop->createObserver(pid, [&](const AXElement &element, const QString &notification) {
        quint32 number = 0;
        element.windowNumber(&number);
        heard.append(notification);
        about.append(number ? number : idOfClosed);
    });
    ASSERT_TRUE(observer);
    const AXElement app = desktop->createApplicationElement(pid);
    ASSERT_EQ(observer->addNotification(app, QStringLiteral("AXWindowCreated")), AXError::Success);
    ASSERT_EQ(observer->addNotification(app, QStringLiteral("AXFocusedWindowChanged")), AXError::Success);
    const AXElement first = desktop->elementOfWindow(client.windows()[0]);
    ASSERT_EQ(observer->addNotification(first, QStringLiteral("AXUIElementDestroyed")), AXError::Success);
    observer->setScheduled(true);

    // What the observer heard about one window.
    const auto heardAbout = [&](const QString &notification, quint32 id) {
        for (qsizetype i = 0; i < heard.size(); ++i) {
            if (heard[i] == notification && about.value(i) == id)
                return true;
        }
        return false;
    };
    const quint32 second = client.send(QStringLiteral("open İki"));
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(XSession::waitUntil([&] { return heardAbout(QStringLiteral("AXWindowCreated"), second); }));
    // The new window takes the focus.
    EXPECT_TRUE(XSession::waitUntil([&] { return heardAbout(QStringLiteral("AXFocusedWindowChanged"), second); }));
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [&](const QString &n) {
                  return n == QLatin1String("AXWindowCreated") && about.value(&n - heard.data()) == second;
              }),
              1);

    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(client.windows()[0])});
    EXPECT_TRUE(XSession::waitUntil([&] { return heardAbout(QStringLiteral("AXFocusedWindowChanged"), client.windows()[0]); }));

    idOfClosed = client.windows()[0];
    client.send(QStringLiteral("close %1").arg(client.windows()[0], 0, 16));
    EXPECT_TRUE(XSession::waitUntil([&] { return heardAbout(QStringLiteral("AXUIElementDestroyed"), client.windows()[0]); }));
    EXPECT_EQ(heard.count(QStringLiteral("AXUIElementDestroyed")), 1) << [&] {
        QString all;
        for (qsizetype i = 0; i < heard.size(); ++i)
            all += heard[i] + QLatin1Char(' ') + QString::number(about.value(i), 16) + QLatin1Char(';');
        return all.toStdString();
    }();

    // Unscheduled, the observer hears nothing.
    observer->setScheduled(false);
    heard.clear();
    client.send(QStringLiteral("open Üç"));
    desktop->waitFor([] { return false; }, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty());
}

// X gives a window's id again once it is destroyed: a client that connects where one that ended
// was gets its ids. The listeners of the program that ended hear of its window's end even when the
// id is another program's window by the time they are told: what the server says of the id then is
// of the new window, not of the one they knew.
TEST_F(X11DesktopTest, AWindowsEndIsToldWhenItsIdIsGivenAgainBeforeTheAnnouncement)
{
    // Waits for a client's first window without turning this thread's event loop: the reader's
    // updates stay queued, as on a main thread busy elsewhere.
    const auto firstWindow = [](Client &client) -> quint32 {
        QByteArray out;
        for (int i = 0; i < 2000 && !out.contains('\n'); ++i) {
            client.process().waitForReadyRead(10);
            out += client.process().readAllStandardOutput();
        }
        const QList<QByteArray> parts = out.left(out.indexOf('\n')).trimmed().split(' ');
        return parts.size() == 2 && parts[0] == "window" ? parts[1].toUInt(nullptr, 0) : 0;
    };
    // The server gives a new client the lowest free slot: each client that ends where the next
    // one does not start fills a lower one, until one starts where the last ended.
    auto old = std::make_unique<Client>(Client::Options{.windowClass = QStringLiteral("Eski")});
    quint32 id = firstWindow(*old);
    ASSERT_NE(id, 0u);
    std::unique_ptr<Client> fresh;
    quint32 again = 0;
    qint32 oldPid = 0;
    QList<quint32> destroyed;
    std::shared_ptr<AXObserver> observer;
    for (int attempt = 0; attempt < 12 && again != id; ++attempt) {
        if (fresh) {
            old = std::move(fresh);
            id = again;
        }
        ASSERT_TRUE(listed(id));
        oldPid = qint32(old->pid());
        destroyed.clear();
        observer = desktop->createObserver(oldPid, [&](const AXElement &element, const QString &notification) {
            if (notification == QLatin1String("AXUIElementDestroyed"))
                destroyed.append(AXNode::idOf(element.node()));
        });
        ASSERT_TRUE(observer);
        ASSERT_EQ(observer->addNotification(desktop->elementOfWindow(id), QStringLiteral("AXUIElementDestroyed")),
                  AXError::Success);
        observer->setScheduled(true);
        old->send(QStringLiteral("quit"));
        ASSERT_TRUE(old->process().waitForFinished(10000));
        fresh = std::make_unique<Client>(Client::Options{.windowClass = QStringLiteral("Yeni")});
        again = firstWindow(*fresh);
        ASSERT_NE(again, 0u);
        if (again != id) {
            ASSERT_TRUE(XSession::waitUntil([&] { return destroyed.contains(id); }));
        }
    }
    if (again != id)
        GTEST_SKIP() << "the server gave no id again";
    // Past the reader's burst: the old window's going and the new one's coming are both read.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(XSession::waitUntil([&] { return destroyed.contains(id); }, 3000))
        << "the old program's window was never told closed";
    const std::optional<X11Desktop::Window> now = desktop->windowInfo(id);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->pid, qint32(fresh->pid()));
    EXPECT_EQ(now->className, QStringLiteral("Yeni"));
    EXPECT_EQ(desktop->applicationName(qint32(fresh->pid())), QStringLiteral("Yeni"));
}

// A service may take a window from a read before the window's coming was announced (the
// announcement waits for the rest of the window manager's burst); if the window ends before that
// announcement, its end is still told of, and after the coming of a window that was there before
// it went (quit-on-close takes a new window as the application not being done).
TEST_P(X11DesktopEveryWM, AWindowSeenBeforeItsComingWasAnnouncedStillHasItsEndTold)
{
    Client client({.titles = {QStringLiteral("Bir")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    ASSERT_TRUE(listed(client.windows()[0]));
    QList<std::pair<QString, quint32>> heard;
    quint32 shortLived = 0; // a destroyed window's element no longer gives its number
    const quint32 first = client.windows()[0];
    auto observer = desktop->createObserver(pid, [&](const AXElement &element, const QString &notification) {
        quint32 number = 0;
        element.windowNumber(&number);
        // The first window's coming may be told late on a busy machine: it is not what is judged.
        if (number != first)
            heard.append({notification, number ? number : shortLived});
    });
    ASSERT_TRUE(observer);
    ASSERT_EQ(observer->addNotification(desktop->createApplicationElement(pid), QStringLiteral("AXWindowCreated")),
              AXError::Success);
    observer->setScheduled(true);
    XSession::waitUntil([] { return false; }, 100); // the first window's burst is over
    heard.clear();

    // From here until the short-lived window is gone the event loop does not turn: only reads
    // see the windows.
    const auto write = [&](const QString &line) {
        client.process().write(line.toUtf8() + '\n');
        return client.process().waitForBytesWritten(5000);
    };
    const auto readUntilListed = [&](const QString &title) {
        quint32 id = 0;
        desktop->waitFor(
            [&] {
                for (const X11Desktop::Window &w : desktop->windows()) {
                    if (w.pid == pid && w.title == title)
                        id = w.id;
                }
                return id != 0;
            },
            20000);
        return id;
    };
    ASSERT_TRUE(write(QStringLiteral("open Kısa")));
    shortLived = readUntilListed(QStringLiteral("Kısa"));
    ASSERT_NE(shortLived, 0u);
    ASSERT_EQ(observer->addNotification(desktop->elementOfWindow(shortLived), QStringLiteral("AXUIElementDestroyed")),
              AXError::Success);
    ASSERT_TRUE(write(QStringLiteral("open Kalan")));
    const quint32 staying = readUntilListed(QStringLiteral("Kalan"));
    ASSERT_NE(staying, 0u);
    ASSERT_TRUE(write(QStringLiteral("close %1").arg(shortLived, 0, 16)));
    ASSERT_TRUE(desktop->waitFor([&] { return !desktop->windowInfo(shortLived); }, 20000));

    const QList<std::pair<QString, quint32>> expected{{QStringLiteral("AXWindowCreated"), staying},
                                                      {QStringLiteral("AXUIElementDestroyed"), shortLived}};
    EXPECT_TRUE(XSession::waitUntil([&] { return heard.size() >= 2; }));
    XSession::waitUntil([] { return false; }, 100);
    EXPECT_EQ(heard, expected);
}

// A window coming or going is a burst of the window manager's events: the state is read once
// for the burst, not once for each of its events.
TEST_P(X11DesktopEveryWM, AWindowsComingAndGoingIsReadOncePerBurst)
{
    Client client({.titles = {QStringLiteral("Bir")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    ASSERT_TRUE(listed(client.windows()[0]));
    QList<std::pair<QString, quint32>> heard;
    const auto observer = observeWindows(pid, heard);
    ASSERT_TRUE(observer);
    const auto heardOf = [&](const QString &notification, quint32 id) {
        return XSession::waitUntil([&] { return heard.contains(std::pair{notification, id}); });
    };

    const int cycles = 6;
    const int before = desktop->stateReads();
    const int announcedBefore = desktop->announcements();
    for (int i = 0; i < cycles; ++i) {
        const quint32 id = client.send(QStringLiteral("open Pencere %1").arg(i));
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(heardOf(QStringLiteral("AXWindowCreated"), id));
        ASSERT_TRUE(heardOf(QStringLiteral("AXFocusedWindowChanged"), id));
        client.send(QStringLiteral("close %1").arg(id, 0, 16));
        ASSERT_TRUE(client.waitClosed(id));
        // The focus goes back to the first window: the going's burst is over.
        ASSERT_TRUE(XSession::waitUntil([&] { return heard.count(std::pair{QStringLiteral("AXFocusedWindowChanged"), client.windows()[0]}) > i; }));
    }
    const int reads = desktop->stateReads() - before;
    // One read for each coming and each going, and a few for bursts the window manager spreads (more
    // on a loaded machine: 20 were seen). A read per event, as before the bursts, makes 26 or more at
    // rest.
    EXPECT_LE(reads, 4 * cycles) << reads << " reads for " << cycles << " windows that came and went";
    // Each announcement tells what a read of its own found: one that follows with nothing new
    // read is a turn of the program for nothing.
    const int announcements = desktop->announcements() - announcedBefore;
    EXPECT_LE(announcements, reads) << announcements << " announcements for " << reads << " reads";
}

// The reader thread and this one share the connection: whichever of them reads a window's coming or
// going, and however late this thread takes the reader's updates, each coming and going is told.
// Three ways per window: this thread reading the server's events while it waits for an answer of
// its own, this thread taking updates in the middle of the reader's next burst, and neither.
TEST_P(X11DesktopEveryWM, EveryComingAndGoingIsToldWhicheverThreadReadsIt)
{
    Client client({.titles = {QStringLiteral("Ana")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    const quint32 first = client.windows()[0];
    ASSERT_TRUE(listed(first));
    QList<std::pair<QString, quint32>> heard;
    const auto observer = observeWindows(pid, heard);
    ASSERT_TRUE(observer);
    const auto heardOf = [&](const QString &notification, quint32 id, qsizetype times = 1) {
        return XSession::waitUntil([&] { return heard.count(std::pair{notification, id}) >= times; }, 5000);
    };
    const auto meanwhile = [&](int way) {
        if (way == 0) {
            desktop->waitFor([] { return false; }, 250);
        } else if (way == 1) {
            for (int i = 0; i < 12; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(9));
                QCoreApplication::processEvents();
            }
        }
    };

    for (int i = 0; i < 9; ++i) {
        const int way = i % 3;
        const quint32 id = client.send(QStringLiteral("open Pencere %1").arg(i));
        ASSERT_NE(id, 0u);
        meanwhile(way);
        EXPECT_TRUE(heardOf(QStringLiteral("AXWindowCreated"), id)) << "window " << i << ", way " << way;
        EXPECT_TRUE(heardOf(QStringLiteral("AXFocusedWindowChanged"), id)) << "window " << i << ", way " << way;
        client.send(QStringLiteral("close %1").arg(id, 0, 16));
        meanwhile(way);
        ASSERT_TRUE(client.waitClosed(id));
        EXPECT_TRUE(heardOf(QStringLiteral("AXFocusedWindowChanged"), first, i + 1))
            << "back to the first window after " << i << ", way " << way;
    }
}

// A window the reader thread has read, while this thread's event loop has not yet taken its
// update, is there for whoever asks meanwhile: a request right after the window manager's own
// answer (as a switcher's or a test's) never sees the list as it was.
TEST_F(X11DesktopTest, AskingBeforeTheReadersUpdateIsTakenGetsWhatTheReaderRead)
{
    Client client({.windowClass = QStringLiteral("Sirada"), .titles = {QStringLiteral("Birinci")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    ASSERT_TRUE(listed(client.windows()[0]));
    client.process().write("open İkinci\n");
    ASSERT_TRUE(client.process().waitForBytesWritten(5000));
    // Waiting here runs no event loop: the reader's update stays queued for this thread.
    quint32 second = 0;
    for (int i = 0; i < 500 && second == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == pid && w.id != client.windows()[0])
                second = w.id;
    }
    ASSERT_NE(second, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // past the reader's burst
    EXPECT_TRUE(desktop->windowInfo(second).has_value());
}

// The reader thread wakes whoever waits on the connection once it has read: what it read is there
// for them from that moment, so what is asked right after the wait is never what was before the
// change they waited for. The reader is held at that moment until this thread has asked.
TEST_F(X11DesktopTest, WhatTheReaderReadIsThereAsSoonAsItWakesTheWaiting)
{
    Client client({.windowClass = QStringLiteral("Uyanan"), .titles = {QStringLiteral("Bir"), QStringLiteral("İki")}});
    ASSERT_TRUE(client.waitReady());
    const QList<quint32> windows = client.windows();
    ASSERT_EQ(windows.size(), 2);
    for (quint32 id : windows)
        ASSERT_TRUE(listed(id));
    // The setup's own focus changes are read and taken first, and each turn moves the focus: a read
    // of the setup's that found a turn's window active would stand for that turn's.
    quint32 current = 0;
    ASSERT_TRUE(desktop->waitFor(
        [&] {
            current = XSession::activeWindow();
            return windows.contains(current) && desktop->activeWindow() == current;
        },
        10000));
    const qsizetype first = windows.indexOf(current) == 0 ? 1 : 0;
    std::counting_semaphore<8> read(0), asked(0);
    std::atomic<quint32> awaited{0};
    X11DesktopState::setAfterReaderReadForTests([&](const X11WindowList::State &state) {
        quint32 expected = state.active;
        if (expected != 0 && awaited.compare_exchange_strong(expected, 0)) {
            read.release();
            // Bounded: should asking ever need the reader, the test would otherwise hang
            // instead of answering.
            asked.try_acquire_for(std::chrono::seconds(10));
        }
    });
    const auto unhook = qScopeGuard([&] {
        X11DesktopState::setAfterReaderReadForTests(nullptr);
        asked.release();
    });
    // Each window in turn, a few times: the focus moves in one burst of the window manager's.
    for (int i = 0; i < 4; ++i) {
        const quint32 id = windows[(first + i) % 2];
        awaited = id;
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(id)});
        ASSERT_TRUE(desktop->waitFor([&] { return read.try_acquire(); }, 10000)) << "the focus never moved to " << i;
        const quint32 active = desktop->activeWindow();
        asked.release();
        EXPECT_EQ(active, id) << "the active window answered is the one from before, turn " << i;
    }
}

// Fifty windows opened at once and closed at once by a real client: the reader thread reads each
// burst and hands it over in one update, so this thread, which only turns its event loop, reads
// nothing itself; every window's coming and going is told, the list ends as the server has it, and
// the updates are fewer than the windows' changes.
TEST_F(X11DesktopTest, ABurstOfWindowsIsReadOffThisThreadAndEndsWithTheRightList)
{
    Client client({.windowClass = QStringLiteral("Yigin"), .titles = {QStringLiteral("Kalan")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    const quint32 staying = client.windows()[0];
    ASSERT_TRUE(listed(staying));
    QList<quint32> created, destroyed;
    // The node names the window: asking the element would make this thread read. The staying
    // window's coming may be told after the observer came.
    auto observer = desktop->createObserver(pid, [&](const AXElement &element, const QString &notification) {
        const quint32 id = AXNode::idOf(element.node());
        if (id != staying)
            (notification == QLatin1String("AXWindowCreated") ? created : destroyed).append(id);
    });
    ASSERT_TRUE(observer);
    ASSERT_EQ(observer->addNotification(desktop->createApplicationElement(pid), QStringLiteral("AXWindowCreated")),
              AXError::Success);
    observer->setScheduled(true);
    const auto judged = [&] {
        QList<quint32> ids;
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == pid && w.id != staying)
                ids.append(w.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto sorted = [](QList<quint32> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const int count = 50;

    // The burst in: one write of fifty commands.
    int ownReads = desktop->ownThreadReads();
    int updates = desktop->readerUpdates();
    QByteArray opens;
    for (int i = 0; i < count; ++i)
        opens += QStringLiteral("open Yığın %1\n").arg(i).toUtf8();
    client.process().write(opens);
    QList<quint32> ids;
    ASSERT_TRUE(XSession::waitUntil([&] { return (ids = judged()).size() == count; }, 30000)) << ids.size();
    ASSERT_TRUE(XSession::waitUntil([&] { return created.size() >= count; }, 20000)) << created.size();
    XSession::waitUntil([] { return false; }, 300);
    EXPECT_EQ(sorted(created), ids);
    EXPECT_EQ(desktop->ownThreadReads() - ownReads, 0) << "this thread read the state itself";
    int taken = desktop->readerUpdates() - updates;
    EXPECT_GE(taken, 1);
    EXPECT_LE(taken, count) << taken << " updates for " << count << " windows that came";

    for (quint32 id : std::as_const(ids))
        ASSERT_EQ(observer->addNotification(desktop->elementOfWindow(id), QStringLiteral("AXUIElementDestroyed")),
                  AXError::Success);

    // The burst out.
    ownReads = desktop->ownThreadReads();
    updates = desktop->readerUpdates();
    QByteArray closes;
    for (quint32 id : std::as_const(ids))
        closes += QStringLiteral("close %1\n").arg(id, 0, 16).toUtf8();
    client.process().write(closes);
    ASSERT_TRUE(XSession::waitUntil([&] { return destroyed.size() >= count; }, 30000)) << destroyed.size();
    XSession::waitUntil([] { return false; }, 300);
    EXPECT_EQ(sorted(destroyed), ids);
    EXPECT_TRUE(judged().isEmpty());
    EXPECT_EQ(desktop->ownThreadReads() - ownReads, 0) << "this thread read the state itself";
    taken = desktop->readerUpdates() - updates;
    EXPECT_GE(taken, 1);
    EXPECT_LE(taken, count) << taken << " updates for " << count << " windows that went";

    // What was taken in is what the server has: the staying window alone of the client's.
    QList<quint32> listedIds;
    for (const X11Desktop::Window &w : desktop->windows())
        if (w.pid == pid)
            listedIds.append(w.id);
    EXPECT_EQ(listedIds, QList<quint32>{staying});
}

// After a change, only a window that said it changed is asked for its properties again; the
// others keep what their last read found and are asked only where they are. What the desktop then
// lists is what a fresh reading of the server gives.
TEST_P(X11DesktopEveryWM, OnlyAWindowThatChangedIsAskedForItsPropertiesAgain)
{
    Client client({.titles = {QStringLiteral("Bir"), QStringLiteral("İki"), QStringLiteral("Üç")}});
    ASSERT_TRUE(client.waitReady());
    for (const quint32 id : client.windows())
        ASSERT_TRUE(listed(id));
    const quint32 second = client.windows()[1];
    const quint32 third = client.windows()[2];
    const auto retitle = [&](const QString &title) {
        client.send(QStringLiteral("title %1 %2").arg(second, 0, 16).arg(title));
        return XSession::waitUntil([&] {
            const auto w = desktop->windowInfo(second);
            return w && w->title == title;
        });
    };
    // A read after the window manager set something of its own (late on a loaded machine) asks
    // the window again: once those are past, a retitle asks the retitled window alone.
    int asked = 0;
    for (int i = 1; i <= 6; ++i) {
        const int before = desktop->propertyReads();
        ASSERT_TRUE(retitle(QStringLiteral("İki (%1)").arg(i)));
        asked = desktop->propertyReads() - before;
        if (i > 1 && asked == 1)
            break;
    }
    EXPECT_EQ(asked, 1) << "only the retitled window";

    // A move is the window manager's: the window's place is read again, its properties are not.
    // Nor are the windows a program makes and never shows (every toolkit has a few): under a
    // window manager that frames its clients, only a window taken into a frame becomes one.
    const QRect was = desktop->windowInfo(third)->frame;
    const int before = desktop->propertyReads();
    const int placesBefore = desktop->placeReads(), readsBefore = desktop->stateReads();
    xcb_connection_t *helper = xcb_connect(XSession::display().toLatin1().constData(), nullptr);
    const auto closeHelper = qScopeGuard([&] { xcb_disconnect(helper); });
    ASSERT_EQ(xcb_connection_has_error(helper), 0);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(helper)).data;
    for (int i = 0; i < 3; ++i)
        xcb_create_window(helper, XCB_COPY_FROM_PARENT, xcb_generate_id(helper), screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(helper);
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(third),
                                             QStringLiteral("-e"), QStringLiteral("0,%1,%2,-1,-1").arg(was.x() + 40).arg(was.y() + 30)});
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(third)->frame.topLeft() != was.topLeft(); }));
    EXPECT_EQ(desktop->windowInfo(third)->frame.size(), was.size());
    EXPECT_EQ(desktop->propertyReads() - before, 0);
    // Nor is any other window asked where it is.
    EXPECT_GE(desktop->stateReads() - readsBefore, 1);
    EXPECT_LE(desktop->placeReads() - placesBefore, desktop->stateReads() - readsBefore);

    QString why;
    const std::unique_ptr<X11WindowList> fresh = X11WindowList::open(&why);
    ASSERT_TRUE(fresh) << why.toStdString();
    const X11WindowList::State truth = fresh->read();
    const QList<X11Desktop::Window> kept = desktop->windows();
    ASSERT_EQ(kept.size(), qsizetype(truth.windows.size()));
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const X11WindowList::Window &a = kept[i];
        const X11WindowList::Window &b = truth.windows[size_t(i)];
        SCOPED_TRACE(b.title.toStdString());
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.pid, b.pid);
        EXPECT_EQ(a.className, b.className);
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.client, b.client);
        EXPECT_EQ(a.minimized, b.minimized);
        EXPECT_EQ(a.standard, b.standard);
        EXPECT_EQ(a.workspace, b.workspace);
        EXPECT_EQ(a.deleteProtocol, b.deleteProtocol);
    }
}

// A frame the window manager moves on its own, the client inside not told (IceWM's frames are
// override-redirect, and it moves them out of a new dock's way so): the move is heard from the
// frame, and the window is listed where the server has it.
TEST_P(X11DesktopEveryWM, AFrameMovedWithoutAWordToItsClientIsListedWhereItIs)
{
    Client client({.titles = {QStringLiteral("Kaydirilan")}});
    Client other({.titles = {QStringLiteral("Yazan")}});
    ASSERT_TRUE(client.waitReady());
    ASSERT_TRUE(other.waitReady());
    const quint32 id = client.windows()[0];
    const quint32 writer = other.windows()[0];
    ASSERT_TRUE(listed(id));
    ASSERT_TRUE(listed(writer));
    QString why;
    const std::unique_ptr<X11WindowList> fresh = X11WindowList::open(&why);
    ASSERT_TRUE(fresh) << why.toStdString();
    const auto server = [&] { return serverFrame(*fresh, id); };
    ASSERT_TRUE(settled(*fresh, id));
    const QRect was = server();
    const quint32 frame = fresh->frames().value(id);
    ASSERT_NE(frame, 0u);

    xcb_connection_t *mover = xcb_connect(XSession::display().toLatin1().constData(), nullptr);
    const auto closeMover = qScopeGuard([&] { xcb_disconnect(mover); });
    ASSERT_EQ(xcb_connection_has_error(mover), 0);
    const uint32_t place[] = {uint32_t(was.x() + 30), uint32_t(was.y() + 40)};
    xcb_configure_window(mover, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(mover);
    // IceWM's frame moves at once; a window manager that redirects its frames' moves makes it.
    ASSERT_TRUE(XSession::waitUntil([&] { return server() != was; })) << "the frame did not move";
    // The other window's new title makes a read due, which nothing of the moved one names.
    other.send(QStringLiteral("title %1 Yazan 2").arg(writer, 0, 16));
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(writer)->title == QStringLiteral("Yazan 2"); }));
    EXPECT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(id)->frame == server(); }))
        << "listed at " << desktop->windowInfo(id)->frame.y() << ", the server has " << server().y();
}

// A window that nothing was heard of since the last read is not asked where it is: its frame's
// and its own configure events say when it moves. A move the window manager made after the read
// chose what to ask, but before the server answered, is in the answers' wake all the same (the
// server sends its events in order), and that read asks the window after all: a real terminal
// moved by wmctrl in that gap is listed where the server has it, by the very read.
TEST_P(X11DesktopEveryWM, AWindowMovedAfterTheReadChoseWhatToAskIsListedWhereItIs)
{
    const QString xterm = TestSupport::hostProgram(QStringLiteral("xterm"));
    if (xterm.isEmpty())
        GTEST_SKIP() << "xterm (Debian package xterm) is needed";
    Client client({.titles = {QStringLiteral("Yazan")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 writer = client.windows()[0];
    QProcess terminal;
    terminal.start(xterm, {QStringLiteral("-geometry"), QStringLiteral("60x10+300+200"), QStringLiteral("-title"),
                           QStringLiteral("Tasinan")});
    ASSERT_TRUE(terminal.waitForStarted());
    const auto end = qScopeGuard([&] {
        X11DesktopState::setBeforeAskingForTests(nullptr);
        terminal.kill();
        terminal.waitForFinished();
    });
    quint32 moved = 0;
    ASSERT_TRUE(XSession::waitUntil([&] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            moved = w.title == QStringLiteral("Tasinan") ? w.id : moved;
        return moved != 0 && listed(moved);
    }));
    QString why;
    const std::unique_ptr<X11WindowList> fresh = X11WindowList::open(&why);
    ASSERT_TRUE(fresh) << why.toStdString();

    // Each turn retitles the other window (a read is due, which the terminal is not named in) and
    // moves the terminal from within that read, once it has chosen. Only a read made on this thread
    // is judged: the list it gives is that read's.
    bool judged = false;
    for (int turn = 0; turn < 5 && !judged; ++turn) {
        SCOPED_TRACE(turn);
        // Settled: the window manager's own changes are read, and the terminal's are long past.
        ASSERT_TRUE(settled(*fresh, moved));
        const QRect was = desktop->windowInfo(moved)->frame;
        const QRect target(was.topLeft() + QPoint(turn % 2 ? -40 : 40, 30), was.size());
        std::atomic<bool> hooked = false, onThisThread = false;
        const std::thread::id self = std::this_thread::get_id();
        X11DesktopState::setBeforeAskingForTests([&] {
            if (hooked.exchange(true))
                return;
            onThisThread = std::this_thread::get_id() == self;
            XSession::run(QStringLiteral("wmctrl"),
                          {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(moved), QStringLiteral("-e"),
                           QStringLiteral("0,%1,%2,-1,-1").arg(target.x()).arg(target.y())});
            XSession::waitUntil([&] { return serverFrame(*fresh, moved).topLeft() != was.topLeft(); });
        });
        const QString title = QStringLiteral("Yazan %1").arg(turn);
        client.send(QStringLiteral("title %1 %2").arg(writer, 0, 16).arg(title));
        QList<X11Desktop::Window> seen;
        ASSERT_TRUE(XSession::waitUntil([&] {
            seen = desktop->windows();
            return hooked.load();
        }));
        X11DesktopState::setBeforeAskingForTests(nullptr);
        if (!onThisThread)
            continue;
        judged = true;
        const QRect truth = serverFrame(*fresh, moved);
        ASSERT_NE(truth.topLeft(), was.topLeft());
        const auto it = std::find_if(seen.cbegin(), seen.cend(), [&](const X11Desktop::Window &w) { return w.id == moved; });
        ASSERT_NE(it, seen.cend());
        EXPECT_EQ(it->frame, truth) << "was " << was.x() << "," << was.y();
    }
    EXPECT_TRUE(judged) << "no read of the turns was made on this thread";
}

// A new window is asked for its property changes in the same batch that first reads its
// properties, ahead of them: the read after is not made to ask it whole again. From its coming
// to another window's retitle, the new window is asked for its properties once and the retitled
// one once (more only when the window manager sets something of theirs late); asking for the
// changes after the first read made every new window's next read ask it whole a second time.
// The frame the window manager makes for it is its own window, never a client: it was asked
// whole too, as if it might be one, and its answers thrown away.
TEST_P(X11DesktopEveryWM, ANewWindowIsAskedForItsPropertiesOnce)
{
    // IceWM marks the focused window in its state: the old window, losing the focus to the new
    // one, has changed and is asked again too.
    const int expected = GetParam() == XSession::WindowManager::icewm ? 3 : 2;
    Client client({.titles = {QStringLiteral("Eski")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 old = client.windows()[0];
    ASSERT_TRUE(listed(old));
    int asked = 0;
    for (int i = 1; i <= 6; ++i) {
        const int before = desktop->propertyReads();
        const quint32 id = client.send(QStringLiteral("open Yeni %1").arg(i));
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(listed(id));
        const QString title = QStringLiteral("Eski (%1)").arg(i);
        client.send(QStringLiteral("title %1 %2").arg(old, 0, 16).arg(title));
        ASSERT_TRUE(XSession::waitUntil([&] {
            const auto w = desktop->windowInfo(old);
            return w && w->title == title;
        }));
        asked = desktop->propertyReads() - before;
        if (asked == expected)
            break;
    }
    EXPECT_EQ(asked, expected) << "the new window once, and the retitled one (its frame never)";
}

TEST_P(X11DesktopEveryWM, ApplicationsAreLaunchedActivatedAndTerminatedWithTheirProcess)
{
    QList<qint32> launched, activated, terminated;
    QObject::connect(desktop.get(), &Desktop::applicationLaunched, [&](const RunningApplication &a) { launched.append(a.pid); });
    QObject::connect(desktop.get(), &Desktop::applicationActivated, [&](const RunningApplication &a) { activated.append(a.pid); });
    QObject::connect(desktop.get(), &Desktop::applicationTerminated, [&](const RunningApplication &a) { terminated.append(a.pid); });

    auto client = std::make_unique<Client>(Client::Options{.titles = {QStringLiteral("Yeni")}});
    ASSERT_TRUE(client->waitReady());
    const qint32 pid = qint32(client->pid());
    ASSERT_TRUE(XSession::waitUntil([&] { return launched.contains(pid); }));
    EXPECT_TRUE(XSession::waitUntil([&] { return activated.contains(pid); }));
    EXPECT_EQ(desktop->frontmostApplicationPid(), pid);

    // Its last window closed, the process still runs: it stays an application.
    client->send(QStringLiteral("close %1").arg(client->windows()[0], 0, 16));
    ASSERT_TRUE(client->waitClosed(client->windows()[0]));
    desktop->waitFor([&] { return !desktop->windowInfo(client->windows()[0]); }, 5000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop->runningApplication(pid).has_value());
    EXPECT_FALSE(terminated.contains(pid));

    // Terminating sends SIGTERM to exactly that process.
    EXPECT_TRUE(desktop->terminateApplication(pid));
    EXPECT_TRUE(client->waitFinished());
    EXPECT_TRUE(XSession::waitUntil([&] { return terminated.contains(pid); }));
    EXPECT_FALSE(desktop->runningApplication(pid).has_value());
    EXPECT_FALSE(desktop->terminateApplication(pid));
    EXPECT_FALSE(desktop->terminateApplication(desktop->ownPid()));
}

// The applications' ends are watched together: several ending at once are each told of once, by
// their own process, and one that runs on stays listed.
TEST_P(X11DesktopEveryWM, ApplicationsEndingTogetherAreEachToldOfOnce)
{
    QList<qint32> launched, terminated;
    QObject::connect(desktop.get(), &Desktop::applicationLaunched,
                     [&](const RunningApplication &a) { launched.append(a.pid); });
    QObject::connect(desktop.get(), &Desktop::applicationTerminated,
                     [&](const RunningApplication &a) { terminated.append(a.pid); });

    std::vector<std::unique_ptr<Client>> clients;
    QList<qint32> pids;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(
            std::make_unique<Client>(Client::Options{.titles = {QStringLiteral("Biten %1").arg(i)}}));
        ASSERT_TRUE(clients.back()->waitReady());
        pids.append(qint32(clients.back()->pid()));
    }
    ASSERT_TRUE(XSession::waitUntil([&] {
        return std::all_of(pids.cbegin(), pids.cend(), [&](qint32 pid) { return launched.contains(pid); });
    }));

    for (int i = 0; i < 3; ++i)
        clients[size_t(i)]->process().kill();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(clients[size_t(i)]->waitFinished());
    ASSERT_TRUE(XSession::waitUntil([&] { return terminated.size() >= 3; }));
    XSession::waitUntil([&] { return terminated.size() > 3; }, 300); // a second telling would come meanwhile
    QList<qint32> told = terminated;
    std::sort(told.begin(), told.end());
    QList<qint32> ended = pids.mid(0, 3);
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(told, ended);
    for (qint32 pid : ended)
        EXPECT_FALSE(desktop->runningApplication(pid).has_value());
    EXPECT_TRUE(desktop->runningApplication(pids[3]).has_value());
}

// A program that ends with its windows is told of with their going, in one update: when its end is
// told, its windows are no longer listed (and the program was woken once for both).
TEST_P(X11DesktopEveryWM, AnApplicationEndingWithItsWindowsIsToldOfAfterTheirGoing)
{
    QList<qint32> launched;
    QHash<qint32, bool> windowListedAtEnd;
    QObject::connect(desktop.get(), &Desktop::applicationLaunched,
                     [&](const RunningApplication &a) { launched.append(a.pid); });
    auto client = std::make_unique<Client>(Client::Options{.titles = {QStringLiteral("Giden")}});
    ASSERT_TRUE(client->waitReady());
    const qint32 pid = qint32(client->pid());
    const quint32 window = client->windows()[0];
    QObject::connect(desktop.get(), &Desktop::applicationTerminated, [&](const RunningApplication &a) {
        windowListedAtEnd.insert(a.pid, desktop->windowInfo(window).has_value());
    });
    ASSERT_TRUE(XSession::waitUntil([&] { return launched.contains(pid); }));
    client->process().kill();
    ASSERT_TRUE(client->waitFinished());
    ASSERT_TRUE(XSession::waitUntil([&] { return windowListedAtEnd.contains(pid); }));
    EXPECT_FALSE(windowListedAtEnd.value(pid)) << "its end was told while its window was still listed";
    EXPECT_FALSE(desktop->runningApplication(pid).has_value());
}

// Quitting is asking every window to close, so that an editor with unsaved work can ask the user
// first; only an application none of whose windows can be asked gets SIGTERM.
TEST_P(X11DesktopEveryWM, QuitAsksEachWindowToCloseAndSignalsOnlyWhatCannotBeAsked)
{
    const auto stillListed = [](quint32 id) {
        const auto list = XSession::wmctrlWindows();
        return std::any_of(list.begin(), list.end(), [&](const auto &w) { return w.id == id; });
    };
    Client editor({.windowClass = QStringLiteral("Duzenleyici"),
                   .titles = {QStringLiteral("Rapor"), QStringLiteral("Notlar")},
                   .extra = {QStringLiteral("--asks")}});
    // One window that can be asked behind one that cannot: the window manager's close of the
    // latter would end the whole connection before the former is asked.
    Client mixed({.windowClass = QStringLiteral("Karma"),
                  .titles = {QStringLiteral("Sormaz")},
                  .extra = {QStringLiteral("--asks"), QStringLiteral("--window"), QStringLiteral("Sorar"),
                            QStringLiteral("--no-delete")}});
    Client plain({.windowClass = QStringLiteral("Eski"), .titles = {QStringLiteral("Eski")}, .extra = {QStringLiteral("--no-delete")}});
    for (Client *client : {&editor, &mixed, &plain}) {
        ASSERT_TRUE(client->waitReady());
        for (quint32 id : client->windows())
            ASSERT_TRUE(listed(id));
    }

    EXPECT_TRUE(desktop->terminateApplication(qint32(editor.pid())));
    for (quint32 id : editor.windows()) {
        EXPECT_TRUE(editor.waitAsked(id)) << id;
        EXPECT_EQ(XSession::closeRequestsHeard(id), 1) << id;
        EXPECT_TRUE(stillListed(id)) << id;
    }
    EXPECT_TRUE(editor.running());
    EXPECT_TRUE(desktop->runningApplication(qint32(editor.pid())).has_value());

    const quint32 asks = mixed.windows()[0];
    const quint32 deaf = mixed.windows()[1];
    ASSERT_EQ(desktop->windowInfo(asks)->deleteProtocol, true);
    ASSERT_EQ(desktop->windowInfo(deaf)->deleteProtocol, false);
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(deaf)});
    ASSERT_TRUE(XSession::waitUntil([&] {
        const QList<quint32> stacking = XSession::stackingFrontToBack();
        return stacking.indexOf(deaf) < stacking.indexOf(asks);
    }));
    ASSERT_TRUE(XSession::waitUntil([&] {
        const QList<X11Desktop::Window> list = desktop->windows();
        const auto at = [&](quint32 id) {
            return std::find_if(list.begin(), list.end(), [&](const X11Desktop::Window &w) { return w.id == id; });
        };
        return at(deaf) < at(asks);
    }));
    EXPECT_TRUE(desktop->terminateApplication(qint32(mixed.pid())));
    EXPECT_TRUE(mixed.waitAsked(asks));
    EXPECT_TRUE(mixed.running());
    EXPECT_TRUE(stillListed(deaf));
    EXPECT_TRUE(stillListed(asks));

    // Nothing to ask: SIGTERM, not the window manager's kill of the connection (after which the
    // client ends normally).
    EXPECT_TRUE(desktop->terminateApplication(qint32(plain.pid())));
    ASSERT_TRUE(plain.waitFinished());
    EXPECT_EQ(plain.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(plain.process().exitCode(), SIGTERM);
}

// Clients that set what they like: each is read without a crash and within bounds.
TEST_P(X11DesktopEveryWM, HostileClientsAreReadBounded)
{
    // What is judged is our reading, which does not depend on the window manager. IceWM itself
    // aborts on the 10 MB title (Xlib's "unknown sequence number" assertion in its own process)
    // and manages nothing after it: that case runs under the others only.
    const bool ice = GetParam() == XSession::WindowManager::icewm;
    struct Case
    {
        const char *what;
        QStringList extra;
        QString title = QStringLiteral("Başlık");
    };
    const QList<Case> cases{
        {"10 MB title", {QStringLiteral("--long-title"), QString::number(10 * 1024 * 1024)}},
        {"invalid UTF-8 title", {QStringLiteral("--bad-utf8")}},
        {"_NET_WM_PID of pid 1", {QStringLiteral("--pid"), QStringLiteral("1")}},
        {"_NET_WM_PID of no process", {QStringLiteral("--pid"), QStringLiteral("4194000")}},
        {"huge icon", {QStringLiteral("--icon"), QStringLiteral("1500"), QStringLiteral("1500")}},
        {"icon claiming more than it holds", {QStringLiteral("--icon-claim"), QStringLiteral("65535"), QStringLiteral("65535")}},
        {"title in WM_NAME only", {QStringLiteral("--legacy-title")}, QStringLiteral("Eski baslik")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (ice && c.extra.contains(QStringLiteral("--long-title")))
            continue;
        Client client({.windowClass = QStringLiteral("Kotu"), .titles = {c.title}, .extra = c.extra});
        // Twice 10 MB through the server and the window manager take a while on a loaded machine.
        ASSERT_TRUE(client.waitReady(90000));
        const quint32 id = client.windows()[0];
        ASSERT_TRUE(listed(id));
        const auto w = desktop->windowInfo(id);
        ASSERT_TRUE(w);
        EXPECT_LE(w->title.size(), X11Desktop::titleLimit);
        EXPECT_FALSE(w->title.contains(QChar(0)));
        // The server says who made the window; a client's claim does not make it another's.
        EXPECT_EQ(w->pid, qint32(client.pid()));
        const auto app = desktop->runningApplication(qint32(client.pid()));
        ASSERT_TRUE(app);
        EXPECT_LE(app->icon.width(), X11Desktop::iconLimit);
        EXPECT_LE(app->icon.height(), X11Desktop::iconLimit);
        EXPECT_FALSE(desktop->runningApplication(1).has_value());
        EXPECT_FALSE(desktop->terminateApplication(1));
        if (c.extra.contains(QStringLiteral("--long-title"))) {
            EXPECT_EQ(w->title.size(), X11Desktop::titleLimit);
        }
        if (c.extra.contains(QStringLiteral("--bad-utf8"))) {
            EXPECT_TRUE(w->title.startsWith(QStringLiteral("Başlık")));
        }
        if (c.extra.contains(QStringLiteral("--legacy-title"))) {
            EXPECT_EQ(w->title, c.title);
        }
        if (c.what == QLatin1String("huge icon")) {
            EXPECT_TRUE(app->icon.isNull());
        } // nothing that fits: the generic icon stands in
        if (c.extra.contains(QStringLiteral("--pid"))) {
            EXPECT_EQ(w->claimedPid, c.extra.value(1).toInt());
        }
        client.process().kill();
        client.waitFinished();
    }
}

TEST_P(X11DesktopEveryWM, CoveredWindowsAreCapturedAndTheVisibleFrameLeavesOutDocks)
{
    Client painted({.titles = {QStringLiteral("Boyalı")},
                    .extra = {QStringLiteral("--color"), QStringLiteral("2a7fd4"), QStringLiteral("--geometry"),
                              QStringLiteral("400x300+100+100")}});
    ASSERT_TRUE(painted.waitReady());
    Client cover({.titles = {QStringLiteral("Örten")},
                  .extra = {QStringLiteral("--color"), QStringLiteral("d42a2a"), QStringLiteral("--geometry"),
                            QStringLiteral("600x500+50+50")}});
    ASSERT_TRUE(cover.waitReady());
    const quint32 id = painted.windows()[0];
    ASSERT_TRUE(listed(id));
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::stackingFrontToBack().value(0) == cover.windows()[0]; }));

    QImage captured;
    bool done = false;
    desktop->captureWindowImage(id, CaptureConfiguration{.width = 201, .height = 163},
                                [&](QImage image) {
                                    captured = image;
                                    done = true;
                                });
    ASSERT_TRUE(XSession::waitUntil([&] { return done; }));
    ASSERT_FALSE(captured.isNull());
    EXPECT_EQ(captured.size(), QSize(201, 163));
    // The client area under the other window still shows its own colour.
    EXPECT_EQ(QColor(captured.pixel(100, 100)).name(), QStringLiteral("#2a7fd4"));

    bool contentDone = false;
    std::optional<ShareableContent> content;
    desktop->requestShareableContent(true, false, [&](std::optional<ShareableContent> c) {
        content = c;
        contentDone = true;
    });
    ASSERT_TRUE(XSession::waitUntil([&] { return contentDone; }));
    ASSERT_TRUE(content);
    EXPECT_TRUE(std::any_of(content->windows.begin(), content->windows.end(),
                            [&](const ShareableWindow &w) { return w.windowID == id && w.pid == qint32(painted.pid()); }));

    // One screen, the root's size; a dock keeping 40 pixels at the top shrinks the visible frame.
    QList<ScreenInfo> screens = desktop->screens();
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 1920, 1200));
    Client dock({.titles = {QStringLiteral("Panel")},
                 .extra = {QStringLiteral("--type"), QStringLiteral("dock"), QStringLiteral("--strut-top"),
                           QStringLiteral("40"), QStringLiteral("--geometry"), QStringLiteral("1920x40+0+0")}});
    ASSERT_TRUE(dock.waitReady());
    // The work area the window manager publishes (IceWM's taskbar keeps the bottom too), counted
    // from the bottom of the screen.
    QRect area;
    ASSERT_TRUE(XSession::waitUntil([&] { return (area = XSession::workArea()).top() == 40; }));
    const QRectF visible(area.x(), 1200 - area.y() - area.height(), area.width(), area.height());
    EXPECT_TRUE(XSession::waitUntil([&] {
        screens = desktop->screens();
        return screens.size() == 1 && screens[0].visibleFrame == visible;
    })) << screens.value(0).visibleFrame.height();
    // A dock is no application and not a standard window.
    EXPECT_FALSE(desktop->runningApplication(qint32(dock.pid())).has_value());
}

// Other programs' windows are drawn off screen only while their images are wanted, and only the
// windows named. With the desktop open, a covered window is told it is covered (its program may
// stop drawing it); while its image is held it draws whole and the image shows its own colour
// under the other window; let go, it is told it is covered again. A capture asked alone holds
// its window for itself while it runs.
TEST_P(X11DesktopEveryWM, WindowsAreDrawnOffScreenOnlyWhileImagesAreHeld)
{
    Client painted({.titles = {QStringLiteral("Örtülen")},
                    .extra = {QStringLiteral("--color"), QStringLiteral("2a7fd4"), QStringLiteral("--geometry"),
                              QStringLiteral("400x300+100+100")}});
    ASSERT_TRUE(painted.waitReady());
    const quint32 id = painted.windows()[0];
    ASSERT_TRUE(listed(id));
    X11VisibilityListener other(id);
    Client cover({.titles = {QStringLiteral("Örten")},
                  .extra = {QStringLiteral("--color"), QStringLiteral("d42a2a"), QStringLiteral("--geometry"),
                            QStringLiteral("600x500+50+50")}});
    ASSERT_TRUE(cover.waitReady());
    EXPECT_TRUE(other.waitFor(XCB_VISIBILITY_FULLY_OBSCURED));

    const auto captureColour = [&] {
        QImage captured;
        bool done = false;
        desktop->captureWindowImage(id, CaptureConfiguration{.width = 201, .height = 163}, [&](QImage image) {
            captured = image;
            done = true;
        });
        EXPECT_TRUE(XSession::waitUntil([&] { return done; }));
        return captured.isNull() ? QStringLiteral("yok") : QColor(captured.pixel(100, 100)).name();
    };
    qsizetype since = other.count();
    std::shared_ptr<void> held = desktop->holdWindowImages({id});
    EXPECT_TRUE(desktop->drawsOffScreen(id));
    EXPECT_FALSE(desktop->drawsOffScreen(cover.windows()[0]));
    EXPECT_TRUE(other.waitFor(XCB_VISIBILITY_UNOBSCURED, since));
    EXPECT_EQ(captureColour(), QStringLiteral("#2a7fd4"));
    since = other.count();
    held.reset();
    EXPECT_FALSE(desktop->drawsOffScreen(id));
    EXPECT_TRUE(other.waitFor(XCB_VISIBILITY_FULLY_OBSCURED, since));

    since = other.count();
    EXPECT_EQ(captureColour(), QStringLiteral("#2a7fd4"));
    EXPECT_FALSE(desktop->drawsOffScreen(id));
    EXPECT_TRUE(other.waitFor(XCB_VISIBILITY_FULLY_OBSCURED, since + 1)) << "told " << other.count() - since;
}

// Under a compositing manager every window is off screen already: its pictures serve and nothing
// is redirected for us. One that leaves a window to the screen (here a stand-in that owns the
// manager's selection and redirects nothing) has that window drawn off screen for us from the
// capture to the end of the hold.
TEST_F(X11DesktopTest, ACompositingManagersPicturesServeAndWhatItLeavesIsDrawnForUs)
{
    Client painted({.titles = {QStringLiteral("Örtülen")},
                    .extra = {QStringLiteral("--color"), QStringLiteral("2a7fd4"), QStringLiteral("--geometry"),
                              QStringLiteral("400x300+100+100")}});
    ASSERT_TRUE(painted.waitReady());
    Client cover({.titles = {QStringLiteral("Örten")},
                  .extra = {QStringLiteral("--color"), QStringLiteral("d42a2a"), QStringLiteral("--geometry"),
                            QStringLiteral("600x500+50+50")}});
    ASSERT_TRUE(cover.waitReady());
    const quint32 id = painted.windows()[0];
    ASSERT_TRUE(listed(id));
    const auto captureColour = [&] {
        QImage captured;
        bool done = false;
        desktop->captureWindowImage(id, CaptureConfiguration{.width = 201, .height = 163}, [&](QImage image) {
            captured = image;
            done = true;
        });
        EXPECT_TRUE(XSession::waitUntil([&] { return done; }));
        return captured.isNull() ? QStringLiteral("yok") : QColor(captured.pixel(100, 100)).name();
    };
    // Whether the window's frame is drawn off screen now (a picture of it can be named), judged
    // on a connection of the test's own.
    xcb_connection_t *c = xcb_connect(XSession::display().toLatin1().constData(), nullptr);
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    const auto offScreenForAnother = [c](xcb_window_t window) {
        for (;;) {
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
            const bool top = !tree || tree->parent == tree->root;
            const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
            std::free(tree);
            if (top)
                break;
            window = parent;
        }
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_generic_error_t *error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap));
        if (!error)
            xcb_free_pixmap(c, pixmap);
        std::free(error);
        return !error;
    };
    const bool compared = XSession::acrossACompositor([&](const char *state) {
        const bool compositing = QByteArray(state) == "compositor-started";
        // The manager owns its selection a moment before it has redirected the windows.
        if (compositing) {
            ASSERT_TRUE(XSession::waitUntil([&] { return offScreenForAnother(id); })) << state;
        }
        std::shared_ptr<void> held = desktop->holdWindowImages({id});
        EXPECT_EQ(desktop->drawsOffScreen(id), !compositing) << state;
        EXPECT_EQ(captureColour(), QStringLiteral("#2a7fd4")) << state;
        EXPECT_EQ(desktop->drawsOffScreen(id), !compositing) << state;
        held.reset();
        EXPECT_FALSE(desktop->drawsOffScreen(id)) << state;
    });
    if (!compared)
        GTEST_SKIP() << XSession::noCompositorProgram;

    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char *name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *selection =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    ASSERT_TRUE(selection);
    xcb_set_selection_owner(c, owner, selection->atom, XCB_CURRENT_TIME);
    std::free(selection);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::shared_ptr<void> held = desktop->holdWindowImages({id});
    EXPECT_FALSE(desktop->drawsOffScreen(id));
    EXPECT_EQ(captureColour(), QStringLiteral("#2a7fd4"));
    EXPECT_TRUE(desktop->drawsOffScreen(id));
    held.reset();
    EXPECT_FALSE(desktop->drawsOffScreen(id));
}

// The typed calls answer from the cached state what the element tree answers by name: each is
// held against the tree's reading (Desktop's own implementation) for every kind of element.
TEST_P(X11DesktopEveryWM, TypedReadsAgreeWithTheElementTree)
{
    Client client({.titles = {QStringLiteral("Belge"), QStringLiteral("Küçük")}});
    Client dialog({.windowClass = QStringLiteral("Sorucu"), .titles = {QStringLiteral("Soru")},
                   .extra = {QStringLiteral("--type"), QStringLiteral("dialog")}});
    Client dock({.windowClass = QStringLiteral("Rihtim"), .titles = {QStringLiteral("Rıhtım")},
                 .extra = {QStringLiteral("--type"), QStringLiteral("dock"), QStringLiteral("--strut-top"),
                           QStringLiteral("24"), QStringLiteral("--geometry"), QStringLiteral("200x24+0+0")}});
    ASSERT_TRUE(client.waitReady());
    ASSERT_TRUE(dialog.waitReady());
    ASSERT_TRUE(dock.waitReady());
    const quint32 minimised = client.windows()[1];
    for (quint32 id : {client.windows()[0], minimised, dialog.windows()[0], dock.windows()[0]})
        ASSERT_TRUE(listed(id));
    ASSERT_EQ(element(minimised).setAttributeValue(QStringLiteral("AXMinimized"), true), AXError::Success);
    ASSERT_TRUE(XSession::waitUntil([&] { return desktop->windowInfo(minimised)->minimized; }));

    const auto same = [](const QList<WindowInfo> &a, const QList<WindowInfo> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WindowInfo &x, const WindowInfo &y) {
            return x.id == y.id && x.pid == y.pid && x.frame == y.frame && x.title == y.title && x.layer == y.layer
                   && x.alpha == y.alpha && x.onScreen == y.onScreen;
        });
    };
    for (quint32 options : {0u, Desktop::listOptionOnScreenOnly, Desktop::listOptionExcludeDesktopElements,
                            Desktop::listOptionOnScreenOnly | Desktop::listOptionExcludeDesktopElements}) {
        // The window manager may still be placing windows: the two reads agree once it is done.
        EXPECT_TRUE(XSession::waitUntil([&] { return same(desktop->windowInfos(options), desktop->Desktop::windowInfos(options)); }))
            << options;
        const QList<WindowInfo> typed = desktop->windowInfos(options);
        EXPECT_EQ(std::count_if(typed.begin(), typed.end(), [&](const WindowInfo &w) { return w.id == minimised; }),
                  options & Desktop::listOptionOnScreenOnly ? 0 : 1);
    }
    const QList<WindowInfo> all = desktop->windowInfos(0);
    const auto info = [&](quint32 id) { return *std::find_if(all.begin(), all.end(), [&](auto &w) { return w.id == id; }); };
    EXPECT_EQ(info(client.windows()[0]).layer, 0);
    EXPECT_EQ(info(dock.windows()[0]).layer, 20);
    EXPECT_EQ(info(dialog.windows()[0]).layer, 8);
    EXPECT_EQ(info(client.windows()[0]).title, QStringLiteral("Belge"));

    // Windows, a close button, an application, another desktop's window and no element at all.
    QList<AXElement> elements;
    for (quint32 id : {client.windows()[0], minimised, dialog.windows()[0], dock.windows()[0]})
        elements.append(element(id));
    QVariant button;
    ASSERT_EQ(elements[0].copyAttributeValue(QStringLiteral("AXCloseButton"), &button), AXError::Success);
    elements.append(button.value<AXElement>());
    elements.append(desktop->createApplicationElement(qint32(client.pid())));
    SimDesktop other;
    other.addApp({.pid = qint32(client.pid())});
    elements.append(other.elementOfWindow(other.addWindow({.number = client.windows()[0], .pid = qint32(client.pid())})));
    elements.append(AXElement());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const AXElement &e = elements[i];
        if (i >= 5) {
            // Not ours: the element tree of the other desktop answers, the typed calls do not.
            EXPECT_FALSE(desktop->windowFrame(e)) << i;
            EXPECT_FALSE(desktop->windowID(e)) << i;
            continue;
        }
        EXPECT_EQ(desktop->windowKind(e), desktop->Desktop::windowKind(e)) << i;
        EXPECT_EQ(desktop->windowID(e), desktop->Desktop::windowID(e)) << i;
        EXPECT_EQ(desktop->isWindowMinimised(e), desktop->Desktop::isWindowMinimised(e)) << i;
        EXPECT_EQ(desktop->windowTitle(e), desktop->Desktop::windowTitle(e)) << i;
        EXPECT_TRUE(XSession::waitUntil([&] { return desktop->windowFrame(e) == desktop->Desktop::windowFrame(e); })) << i;
    }
    EXPECT_EQ(desktop->windowKind(elements[0]), WindowKind::standard);
    EXPECT_EQ(desktop->windowKind(elements[2]), WindowKind::other);
    EXPECT_TRUE(desktop->isWindowMinimised(elements[1]));
    // The window manager moves the window out of the dock's way when it likes; the move's read
    // follows it. Late is allowed, staying where it was is not.
    XSession::waitUntil([&] { return desktop->windowFrame(elements[0])->toRect() == XSession::judgedFrame(client.windows()[0]); });
    EXPECT_EQ(desktop->windowFrame(elements[0])->toRect(), XSession::judgedFrame(client.windows()[0]));

    for (qint32 pid : {qint32(client.pid()), qint32(dialog.pid()), desktop->ownPid(), 999999}) {
        EXPECT_EQ(desktop->applicationWindows(pid), desktop->Desktop::applicationWindows(pid)) << pid;
        EXPECT_EQ(desktop->focusedApplicationWindow(pid), desktop->Desktop::focusedApplicationWindow(pid)) << pid;
    }
    EXPECT_EQ(desktop->applicationWindows(qint32(client.pid()))->size(), 2);
    EXPECT_FALSE(desktop->applicationWindows(999999));
    const QPointF inside = QRectF(info(client.windows()[0]).frame).center();
    EXPECT_EQ(desktop->windowAt(inside), desktop->Desktop::windowAt(inside));
    EXPECT_EQ(desktop->windowAt(QPointF(-50, -50)), std::nullopt);
}

// What the typed requests ask reaches the window manager, as its judges see it.
TEST_P(X11DesktopEveryWM, TypedRequestsReachTheWindowManager)
{
    Client client({.titles = {QStringLiteral("Arka"), QStringLiteral("Ön")}});
    ASSERT_TRUE(client.waitReady());
    const qint32 pid = qint32(client.pid());
    const quint32 back = client.windows()[0];
    const quint32 front = client.windows()[1];
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == front; }));
    const AXElement backWindow = element(back);
    const AXElement frontWindow = element(front);

    const QRect area = XSession::workArea();
    const QRect asked(area.x(), area.y(), area.width() / 2, area.height() / 2);
    // Twice, as the snapping service writes a frame.
    desktop->setWindowFrame(backWindow, QRectF(asked));
    desktop->setWindowFrame(backWindow, QRectF(asked));
    EXPECT_EQ(desktop->windowFrame(backWindow)->toRect(), asked); // the request waited for the window manager
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::judgedFrame(back) == asked; }));

    desktop->raiseWindow(backWindow);
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == back; }));
    EXPECT_EQ(desktop->focusedApplicationWindow(pid), backWindow);

    desktop->setWindowMinimised(frontWindow, true);
    EXPECT_TRUE(XSession::windowState(front).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    EXPECT_TRUE(desktop->isWindowMinimised(frontWindow));
    desktop->setWindowMinimised(frontWindow, false);
    EXPECT_TRUE(XSession::waitUntil([&] { return !XSession::windowState(front).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }));

    // The window made main is the one the application's activation brings.
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == front; }));
    desktop->makeMainWindow(backWindow);
    desktop->bringApplicationToFront(pid);
    EXPECT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == back; }));

    // The observer hears by event; the close button ends the window; then nothing reaches it.
    QList<std::pair<WindowEvent, std::optional<quint32>>> heard;
    const auto observer = desktop->observeWindows(pid, [&](const AXElement &window, WindowEvent event) {
        heard.append({event, desktop->windowID(window)});
    });
    ASSERT_TRUE(observer);
    ASSERT_EQ(observer->watch(WindowEvent::created), AXError::Success);
    ASSERT_EQ(observer->watch(backWindow, WindowEvent::destroyed), AXError::Success);
    observer->setScheduled(true);
    const quint32 third = client.send(QStringLiteral("open Üçüncü"));
    ASSERT_NE(third, 0u);
    EXPECT_TRUE(XSession::waitUntil([&] { return heard.contains(std::pair{WindowEvent::created, std::optional(third)}); }));

    ASSERT_TRUE(desktop->pressClose(backWindow));
    EXPECT_TRUE(client.waitClosed(back));
    EXPECT_TRUE(XSession::waitUntil([&] {
        return std::any_of(heard.begin(), heard.end(), [](auto &h) { return h.first == WindowEvent::destroyed; });
    }));
    EXPECT_TRUE(XSession::waitUntil([&] { return !desktop->windowInfo(back); }));
    EXPECT_FALSE(desktop->pressClose(backWindow));
    EXPECT_FALSE(desktop->windowFrame(backWindow));
    desktop->setWindowFrame(backWindow, QRectF(0, 0, 100, 100));
    EXPECT_TRUE(client.running());
}

TEST(X11DesktopOpenTest, NoDisplayGivesAReason)
{
    QString why;
    EXPECT_FALSE(X11Desktop::open(&why, QByteArrayLiteral(":4094")));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace

namespace {

// `wmctrl -d`: the desktops, and which is current.
int currentDesktop(int *count = nullptr)
{
    int current = -1, n = 0;
    for (const QByteArray &line : XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-d")}).split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[1] == "*")
            current = parts[0].toInt();
        ++n;
    }
    if (count)
        *count = n;
    return current;
}

} // namespace

// A window on another desktop is raised as a pager raises it: its desktop becomes the current
// one and the window the active one.
TEST_F(X11DesktopTest, WindowOnAnotherDesktopIsActivatedOnItsDesktop)
{
    const auto desktops = [] {
        int n = 0;
        currentDesktop(&n);
        return n;
    };
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-n"), QStringLiteral("2")});
    struct Restore
    {
        ~Restore()
        {
            XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")});
            XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-n"), QStringLiteral("1")});
        }
    } restore;
    ASSERT_TRUE(XSession::waitUntil([&] { return desktops() == 2; }));

    Client client({.windowClass = QStringLiteral("Masaustu"), .titles = {QStringLiteral("Burada"), QStringLiteral("Orada")}});
    ASSERT_TRUE(client.waitReady());
    const quint32 here = client.windows()[0];
    const quint32 there = client.windows()[1];
    XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(there),
                                             QStringLiteral("-t"), QStringLiteral("1")});
    ASSERT_TRUE(XSession::waitUntil([&] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.id == there)
                return w.desktop == 1;
        return false;
    }));
    XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(here)});
    ASSERT_TRUE(XSession::waitUntil([&] { return XSession::activeWindow() == here && currentDesktop() == 0; }));
    ASSERT_TRUE(XSession::waitUntil([&] {
        const auto info = desktop->windowInfo(there);
        return info && info->workspace == 1;
    }));

    ASSERT_EQ(element(there).performAction(QStringLiteral("AXRaise")), AXError::Success);
    EXPECT_TRUE(XSession::waitUntil([&] { return currentDesktop() == 1 && XSession::activeWindow() == there; }))
        << "desktop " << currentDesktop() << ", active 0x" << std::hex << XSession::activeWindow();
    EXPECT_FALSE(XSession::windowState(there).contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")));
}

// A window manager that publishes no work area: the docks' struts are what is kept, also a
// dock's that tells of it by _NET_WM_STRUT alone.
TEST_F(X11DesktopTest, WithoutAWorkAreaTheDocksStrutsAreKept)
{
    Client dock({.titles = {QStringLiteral("Eski panel")},
                 .extra = {QStringLiteral("--type"), QStringLiteral("dock"), QStringLiteral("--strut-legacy"),
                           QStringLiteral("--strut-top"), QStringLiteral("30"), QStringLiteral("--geometry"),
                           QStringLiteral("1920x30+0+0")}});
    ASSERT_TRUE(dock.waitReady());
    ASSERT_TRUE(listed(dock.windows()[0]));
    const QByteArray partial = XSession::run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(dock.windows()[0]),
                                                                      QStringLiteral("_NET_WM_STRUT_PARTIAL")});
    ASSERT_TRUE(partial.contains("not found")) << partial.toStdString();
    // Openbox publishes one; taken away, as a window manager without it would leave the root.
    XSession::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_WORKAREA")});
    ASSERT_TRUE(XSession::waitUntil([] {
        return XSession::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}).contains("not found");
    }));
    QList<ScreenInfo> screens;
    EXPECT_TRUE(XSession::waitUntil([&] {
        desktop->invalidate();
        screens = desktop->screens();
        return screens.size() == 1 && screens[0].visibleFrame == QRectF(0, 0, 1920, 1170);
    })) << screens.value(0).visibleFrame.height();
}

// Processes of one application (terminals, say) take its entry's icon from the one listed first:
// the icon themes are searched once while one of them runs, and again once none does.
TEST_F(X11DesktopTest, ProcessesOfOneApplicationLookItsIconUpOnce)
{
    const QString entryPath =
        XdgDirs::current().applicationFolders().first() + QStringLiteral("/org.example.Kalem.desktop");
    const QString iconPath = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/icons/hicolor/64x64/apps/kalem-simgesi.png");
    QDir().mkpath(QFileInfo(entryPath).absolutePath());
    QDir().mkpath(QFileInfo(iconPath).absolutePath());
    const auto removeFixture = qScopeGuard([&] {
        QFile::remove(entryPath);
        QFile::remove(iconPath);
    });
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Kalem\nExec=/usr/bin/kalem\nIcon=kalem-simgesi\n"
                "StartupWMClass=Kalem\n");
    entry.close();
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(0xff22aa44u);
    ASSERT_TRUE(picture.save(iconPath));
    // A desktop of its own, which reads the entries written above.
    QString why;
    const std::unique_ptr<X11Desktop> fresh = X11Desktop::open(&why);
    ASSERT_TRUE(fresh) << why.toStdString();

    const auto start = [](const QString &title) {
        auto client = std::make_unique<Client>(
            Client::Options{.windowClass = QStringLiteral("Kalem"), .titles = {title}});
        EXPECT_TRUE(client->waitReady());
        return client;
    };
    const auto listedWithIcon = [&](const Client &client) {
        const bool found =
            XSession::waitUntil([&] { return fresh->runningApplication(qint32(client.pid())).has_value(); });
        const auto app = fresh->runningApplication(qint32(client.pid()));
        return found && app && app->localizedName == QLatin1String("Kalem") &&
               app->icon.size() == QSize(64, 64) && app->icon.pixel(0, 0) == 0xff22aa44u;
    };
    std::vector<std::unique_ptr<Client>> terminals;
    for (const char *title : {"Birinci", "İkinci", "Üçüncü"})
        terminals.push_back(start(QString::fromUtf8(title)));
    for (const auto &client : terminals)
        EXPECT_TRUE(listedWithIcon(*client)) << client->pid();
    EXPECT_EQ(fresh->entryIconLookups(), 1);

    // Once none runs, the next one's icon is looked up again (the theme may have changed).
    QList<qint32> ended;
    for (const auto &client : terminals) {
        ended.append(qint32(client->pid()));
        client->process().kill();
        client->waitFinished();
    }
    ASSERT_TRUE(XSession::waitUntil([&] {
        return std::none_of(ended.cbegin(), ended.cend(),
                            [&](qint32 pid) { return fresh->runningApplication(pid).has_value(); });
    }));
    const std::unique_ptr<Client> later = start(QStringLiteral("Sonraki"));
    EXPECT_TRUE(listedWithIcon(*later));
    EXPECT_EQ(fresh->entryIconLookups(), 2);
    later->process().kill();
    later->waitFinished();
}

// A window's icon comes whole, in its size and colour, whether it fits in the first request for
// it or its pixels are asked for after its header.
TEST_F(X11DesktopTest, WindowIconsAreReadInTheirSizeAndColour)
{
    for (const int side : {48, 100}) {
        SCOPED_TRACE(side);
        Client client({.windowClass = QStringLiteral("Simgeli"),
                       .titles = {QStringLiteral("Simge")},
                       .extra = {QStringLiteral("--icon"), QString::number(side), QString::number(side)}});
        ASSERT_TRUE(client.waitReady());
        ASSERT_TRUE(listed(client.windows()[0]));
        const auto app = desktop->runningApplication(qint32(client.pid()));
        ASSERT_TRUE(app);
        EXPECT_EQ(app->icon.size(), QSize(side, side));
        EXPECT_EQ(app->icon.pixel(0, 0), 0xff3366ccu); // not the header's numbers
        EXPECT_EQ(app->icon.pixel(side - 1, side - 1), 0xff3366ccu);
        client.process().kill();
        client.waitFinished();
    }
}
