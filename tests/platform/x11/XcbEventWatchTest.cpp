// The watch over a connection of our own (x11input::watchEvents): an event a reply's read left in
// xcb's queue, with nothing on the socket, is still dispatched; a loop that sleeps with nothing
// queued reads nothing.
#include "X11TestDisplay.h"
#include "platform/x11/X11InputXcb.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Runs the event loop, which sleeps between the ticks of a short timer, until `done` holds or
// `limitMs` passes; TestWait's turns never sleep, and the watch acts on the loop's sleeping.
bool sleepingUntil(const std::function<bool()> &done, int limitMs)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class XcbEventWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!display.start())
            GTEST_SKIP() << "Xvfb başlatılamadı; X11 sınamaları atlandı";
        conn = xcb_connect(display.nameBytes().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        window = xcb_generate_id(conn);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }
    void TearDown() override
    {
        if (conn)
            xcb_disconnect(conn);
    }

    X11TestDisplay display;
    xcb_connection_t *conn = nullptr;
    xcb_window_t window = 0;
};

TEST_F(XcbEventWatchTest, AnEventAReplyLeftQueuedIsDispatchedAndAnIdleSleepReadsNothing)
{
    QObject owner;
    int dispatches = 0;
    QList<quint8> types;
    x11input::watchEvents(conn, &owner, [&](xcb_generic_event_t *queued) {
        ++dispatches;
        while (xcb_generic_event_t *event = x11input::nextEvent(conn, queued)) {
            types << quint8(event->response_type & 0x7f);
            std::free(event);
        }
    });
    // Many sleeps of the loop with nothing sent to us: the watch does nothing.
    sleepingUntil([] { return false; }, 200);
    EXPECT_EQ(dispatches, 0);

    // The event comes before the reply, and both are read while waiting for the reply.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "x");
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    EXPECT_TRUE(sleepingUntil([&] { return !types.isEmpty(); }, 5000));
    EXPECT_EQ(types, QList<quint8>{XCB_PROPERTY_NOTIFY});
}

} // namespace
