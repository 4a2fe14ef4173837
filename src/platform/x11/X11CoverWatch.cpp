#include "platform/x11/X11CoverWatch.h"

#include "platform/Compositor.h"
#include "platform/ReadWatch.h"
#include "platform/x11/X11InputXcb.h"
#include "platform/x11/X11WindowManager.h"
#include "platform/x11/XcbConnection.h"

#include <QRect>
#include <QRegion>

#include <vector>

std::unique_ptr<X11CoverWatch> X11CoverWatch::watch(quint32 window, Compositor *compositor)
{
    if (window == 0 || qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    std::unique_ptr<X11CoverWatch> made(new X11CoverWatch(window, compositor));
    if (!made->m_conn->isValid())
        return nullptr;
    return made;
}

X11CoverWatch::X11CoverWatch(quint32 window, Compositor *compositor)
    : m_conn(std::make_unique<XcbConnection>()), m_compositor(compositor), m_window(window)
{
    if (!m_conn->isValid())
        return;
    xcb_connection_t *c = m_conn->get();
    // Each client chooses its own events on a window: these take nothing from Qt's.
    const quint32 ownMask = XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &ownMask);
    m_notifier = x11input::watchEvents(c, this, [this](xcb_generic_event_t *queued) { dispatch(queued); });
    // The stacking counts only under a compositing manager: without one, other programs' windows
    // coming and going would wake us for nothing.
    if (m_compositor) {
        const bool follows = m_compositor->follows();
        followStacking(!follows || m_compositor->running().value_or(true));
        connect(m_compositor, &Compositor::changed, this, [this](bool running) {
            followStacking(running);
            update();
            // The stacking's replies may have queued a change of the covering behind them.
            x11input::dispatchQueued(m_conn->get(), [this](xcb_generic_event_t *queued) { dispatch(queued); });
        });
    } else {
        followStacking(true);
    }
    // A window covered already tells nothing until that changes: the stacking answers meanwhile.
    m_obscured = coveredByStacking();
    m_covered = m_obscured;
}

X11CoverWatch::~X11CoverWatch() = default;

void X11CoverWatch::followStacking(bool on)
{
    if (on == m_followsStacking || m_conn->hasFailed())
        return;
    m_followsStacking = on;
    // The top-level windows' mapping, moves and restacking: what changes the covering.
    const quint32 rootMask = on ? quint32(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) : quint32(XCB_EVENT_MASK_NO_EVENT);
    xcb_change_window_attributes(m_conn->get(), m_conn->root(), XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(m_conn->get());
}

void X11CoverWatch::dispatch(xcb_generic_event_t *queued)
{
    ++m_dispatches;
    xcb_connection_t *c = m_conn->get();
    while (xcb_generic_event_t *event = x11input::nextEvent(c, queued)) {
        if ((event->response_type & 0x7f) == XCB_VISIBILITY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
            if (notify->window == m_window)
                m_obscured = notify->state == XCB_VISIBILITY_FULLY_OBSCURED;
        }
        std::free(event);
    }
    if (m_conn->hasFailed()) {
        // The server went away: nothing more will be heard.
        m_notifier->setEnabled(false);
        m_obscured = false;
    }
    update();
}

void X11CoverWatch::update()
{
    const bool compositing = !m_conn->hasFailed() &&
                             (m_compositor ? m_compositor->running() : X11WindowManager::compositorRunning()).value_or(false);
    const bool covered = compositing ? coveredByStacking() : m_obscured;
    if (covered == m_covered)
        return;
    m_covered = covered;
    Q_EMIT changed(m_covered);
}

bool X11CoverWatch::coveredByStacking()
{
    if (m_conn->hasFailed())
        return false;
    xcb_connection_t *c = m_conn->get();
    const xcb_window_t root = m_conn->root();
    // Our window's rectangle on the root, and its top-level ancestor (the window manager's frame).
    const auto geometry = xcbReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_window), nullptr));
    const auto place = xcbReply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, m_window, root, 0, 0), nullptr));
    if (!geometry || !place)
        return false;
    const QRect own(place->dst_x, place->dst_y, geometry->width, geometry->height);
    xcb_window_t top = m_window;
    for (;;) {
        const auto tree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree)
            return false;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    const auto rootTree = xcbReply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!rootTree)
        return false;
    // The root's children, bottom to top: those after ours are above it.
    const xcb_window_t *children = xcb_query_tree_children(rootTree.get());
    const int count = xcb_query_tree_children_length(rootTree.get());
    int first = 0;
    while (first < count && children[first] != top)
        ++first;
    if (first == count)
        return false;
    struct Asked
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Asked> asked;
    for (int i = first + 1; i < count; ++i)
        asked.push_back({xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i])});
    QRegion uncovered(own);
    for (const Asked &a : asked) {
        const auto attributes = xcbReply(xcb_get_window_attributes_reply(c, a.attributes, nullptr));
        const auto above = xcbReply(xcb_get_geometry_reply(c, a.geometry, nullptr));
        if (!attributes || !above || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = above->border_width;
        uncovered -= QRect(above->x, above->y, above->width + 2 * border, above->height + 2 * border);
    }
    return uncovered.isEmpty();
}
