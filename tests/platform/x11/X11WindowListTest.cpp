// The window list's read, with windows expected among the clients asked for ahead.
#include "XSession.h"

#include "platform/x11/X11WindowList.h"
#include "platform/x11/XcbConnection.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

namespace {

using XSession::Client;

// What a read tells of each window, front to back.
QStringList described(const X11WindowList::State &state)
{
    QStringList out;
    for (const X11WindowList::Window &w : state.windows)
        out << QStringLiteral("%1 %2 pid %3 %4,%5 %6x%7 %8")
                   .arg(w.id, 0, 16)
                   .arg(w.title)
                   .arg(w.pid)
                   .arg(w.frame.x())
                   .arg(w.frame.y())
                   .arg(w.frame.width())
                   .arg(w.frame.height())
                   .arg(w.standard ? QStringLiteral("standard") : w.type);
    return out;
}

// Whatever is expected, a read gives what the server says: a window asked for ahead that is no
// client (gone, never there, a frame, nothing) is left out, a client nobody expected is read all
// the same, and the connection stays in step for the reads after it.
TEST(X11WindowListTest, WindowsAskedForAheadChangeOnlyWhenTheyAreAsked)
{
    TESSARAN_REQUIRE_X11();
    QString why;
    const std::unique_ptr<X11WindowList> list = X11WindowList::open(&why);
    ASSERT_TRUE(list) << why.toStdString();
    Client editor({.windowClass = QStringLiteral("Duzenleyici"),
                   .titles = {QStringLiteral("Rapor"), QStringLiteral("Ekler")}});
    Client viewer({.windowClass = QStringLiteral("Gosterici"), .titles = {QStringLiteral("Resim")}});
    ASSERT_TRUE(editor.waitReady());
    ASSERT_TRUE(viewer.waitReady());
    ASSERT_TRUE(XSession::waitUntil([&] { return list->read().windows.size() == 3; }));

    const X11WindowList::State before = list->read();
    QList<quint32> lastIds;
    for (const X11WindowList::Window &w : before.windows)
        lastIds.append(w.id);
    const quint32 frame = list->frames().value(editor.windows()[0]);
    ASSERT_NE(frame, 0u);
    ASSERT_NE(frame, editor.windows()[0]);

    // One window goes, a new one comes that nobody will expect.
    editor.send(QStringLiteral("close %1").arg(editor.windows()[1], 0, 16));
    ASSERT_TRUE(editor.waitClosed(editor.windows()[1]));
    const quint32 added = viewer.send(QStringLiteral("open Yeni"));
    ASSERT_NE(added, 0u);
    ASSERT_TRUE(XSession::waitUntil([&] { return list->read().windows.size() == 3; }));

    const struct
    {
        const char *what;
        QList<quint32> expected;
    } cases[] = {
        {"nothing", {}},
        {"the last read's windows, one of them gone", lastIds},
        {"junk: none, a number never given out, a frame, the same twice",
         {0, 0x1fffffffu, frame, lastIds.value(0), lastIds.value(0)}},
        {"everything, the new one too", lastIds + QList<quint32>{added, frame}},
    };
    // The window manager may still restack once the new window is listed (on a loaded machine its
    // focus leaving the closed window comes late): the order is taken once it has held a moment.
    QStringList plain = described(list->read());
    QElapsedTimer held;
    held.start();
    ASSERT_TRUE(XSession::waitUntil([&] {
        const QStringList now = described(list->read());
        if (now != plain) {
            plain = now;
            held.restart();
        }
        return held.elapsed() >= 300;
    }));
    ASSERT_EQ(plain.size(), 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(described(list->read(c.expected)), plain);
        // The reads after it are in step.
        EXPECT_EQ(described(list->read()), plain);
    }
    EXPECT_NE(list->frames().value(added), 0u); // its frame found all the same

    // Clients said to be unchanged keep what the last read found, and are asked only where they
    // are; those the last read did not list (a list just opened has read none) are read whole.
    QSet<quint32> all;
    for (const X11WindowList::Window &w : list->read().windows)
        all.insert(w.id);
    const int reads = list->propertyReads();
    EXPECT_EQ(described(list->read({}, all)), plain);
    EXPECT_EQ(list->propertyReads() - reads, 0);
    const std::unique_ptr<X11WindowList> fresh = X11WindowList::open(&why);
    ASSERT_TRUE(fresh) << why.toStdString();
    EXPECT_EQ(described(fresh->read({}, all)), plain);
    EXPECT_EQ(fresh->propertyReads(), 3);
}

// A window manager is one that announces itself: the root names a check window that names itself.
// Anything less is no manager, whatever else the root holds, and the setup's requests asked in
// one go leave the connection usable for the next open.
TEST(X11WindowListTest, OnlyAManagerThatNamesItselfIsOne)
{
    TESSARAN_REQUIRE_X11();
    XcbConnection x;
    ASSERT_TRUE(x.isValid());
    xcb_connection_t *c = x.get();
    const xcb_atom_t checkAtom = x.atom("_NET_SUPPORTING_WM_CHECK");
    const auto sync = [c] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
    const auto rootCheck = [&]() -> xcb_window_t {
        auto r = xcbReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, x.root(), checkAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return r && xcb_get_property_value_length(r.get()) == 4
                   ? *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()))
                   : xcb_window_t(XCB_WINDOW_NONE);
    };
    const xcb_window_t real = rootCheck();
    ASSERT_NE(real, xcb_window_t(XCB_WINDOW_NONE));
    const auto setRootCheck = [&](std::optional<xcb_window_t> w) {
        if (w)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.root(), checkAtom, XCB_ATOM_WINDOW, 32, 1, &*w);
        else
            xcb_delete_property(c, x.root(), checkAtom);
        sync();
    };
    const auto makeWindow = [&] {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    };
    const xcb_window_t silent = makeWindow(); // names nothing
    const xcb_window_t other = makeWindow();  // names another window
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, other, checkAtom, XCB_ATOM_WINDOW, 32, 1, &real);
    const xcb_window_t gone = makeWindow();
    xcb_destroy_window(c, gone);
    sync();

    const struct
    {
        const char *what;
        std::optional<xcb_window_t> check;
    } cases[] = {
        {"the root names none", std::nullopt},
        {"a window that names nothing", silent},
        {"a window that names another", other},
        {"a window that is gone", gone},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        setRootCheck(k.check);
        QString why;
        EXPECT_FALSE(X11WindowList::open(&why));
        EXPECT_EQ(why, QStringLiteral("ekranda kendini duyuran (EWMH) bir pencere yöneticisi yok"));
    }
    setRootCheck(real);
    QString why;
    const std::unique_ptr<X11WindowList> list = X11WindowList::open(&why);
    ASSERT_TRUE(list) << why.toStdString();
    EXPECT_EQ(list->windowManagerName(), QStringLiteral("Openbox"));
    EXPECT_FALSE(list->read().root.isEmpty());
    xcb_destroy_window(c, silent);
    xcb_destroy_window(c, other);
    sync();
}

} // namespace
