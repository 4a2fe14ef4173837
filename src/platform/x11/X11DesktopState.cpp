#include "platform/x11/X11DesktopParts.h"

using namespace X11DesktopParts;

// --- taking in what was read ---

void X11Desktop::refresh()
{
    const bool structural = m_structural;
    m_dirty = false;
    m_structural = false;
    if (m_failed)
        return;
    adopt(m_list->read(), structural);
}

void X11Desktop::adopt(State state, bool structural)
{
    xcb_connection_t *c = m_x->get();
    // Their properties (title, state, desktop) change without the root hearing of it.
    QSet<quint32> now;
    for (const Window &w : state.windows) {
        now.insert(w.id);
        if (!m_watched.contains(w.id)) {
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, w.id, XCB_CW_EVENT_MASK, &events);
        }
    }
    m_watched = now;
    xcb_flush(c);
    const quint32 previousActive = m_state.active;
    m_state = std::move(state);
    if (structural)
        m_structural = true; // announce() still has to hear of it
    QSet<qint32> owners;
    for (const Window &w : m_state.windows) {
        std::pair<int, int> &seen = m_seen[{w.id, w.pid}];
        if (seen.first == 0)
            seen.first = m_list->readCount();
        seen.second = m_list->readCount();
        owners.insert(w.pid);
        if (X11Applications::makesApplication(w) && !m_apps.count(w.pid) && !m_notApplications.contains(w.pid)
            && !addApplication(w))
            m_notApplications.insert(w.pid);
    }
    m_notApplications.intersect(owners);
    if (const Window *active = find(m_state.active)) {
        if (App *owner = app(active->pid)) {
            // Only a change of the active window makes it the application's main one: a window
            // made main since then (the switcher's choice, still on its way) stays main.
            if (m_state.active != previousActive || !owner->focused)
                owner->focused = active->id;
            owner->hidden = false;
        }
    }
    drainQueued();
}

