// The least a program that keeps the window list current in the background can pay while other
// programs' windows come and go: a bare Qt client with one window, and a thread with an X
// connection of its own that hears the window manager's changes (the root's properties and
// children), leaves the socket alone for the rest of each burst, reads the client list in one
// round trip and hands one update per burst to the main thread. Nothing else is read or done.
//
//   bench_floor_listening_client   (the benchmark starts it in place of the application)
#include <QApplication>
#include <QLabel>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atomNamed(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// Reads what the socket holds once, then what xcb queued; whether anything came.
bool drain(xcb_connection_t *c)
{
    bool any = false;
    for (xcb_generic_event_t *e = xcb_poll_for_event(c); e; e = xcb_poll_for_queued_event(c)) {
        any = true;
        std::free(e);
    }
    return any;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLabel window(QStringLiteral("Bir satır yazı"));
    window.setWindowTitle(QStringLiteral("Qt"));
    window.resize(900, 600);
    window.show();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t stacking = atomNamed(c, "_NET_CLIENT_LIST_STACKING");
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);

    const int stop = eventfd(0, EFD_CLOEXEC);
    std::atomic<int> clients{0};
    QObject receiver;
    std::thread reader([&] {
        pthread_setname_np(pthread_self(), "ListReader");
        while (true) {
            pollfd fds[2]{{stop, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || fds[0].revents)
                return;
            if (!drain(c))
                continue;
            pollfd rest{stop, POLLIN, 0};
            if (poll(&rest, 1, 30) > 0) // the rest of the window manager's burst
                return;
            drain(c);
            xcb_get_property_reply_t *list = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            const int count = list ? xcb_get_property_value_length(list) / 4 : 0;
            std::free(list);
            QMetaObject::invokeMethod(&receiver, [&clients, count] { clients = count; }, Qt::QueuedConnection);
        }
    });
    const int code = app.exec();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(stop, &one, sizeof one);
    reader.join();
    xcb_disconnect(c);
    return code;
}
