#include "platform/x11/X11TrayIcons.h"

#include "platform/x11/X11ClientPid.h"
#include "platform/x11/XcbConnection.h"

#include <xcb/res.h>

#include <QByteArray>
#include <vector>

namespace {

// A tray's icons sit a few levels below the root (frame, the tray's window, its sockets); a
// desktop's whole tree to that depth is some thousands of windows at most.
constexpr int kTrayDepth = 8;
constexpr size_t kTrayWindows = 20000;

} // namespace

namespace X11TrayIcons {

QSet<qint32> owners(XcbConnection &x)
{
    QSet<qint32> pids;
    xcb_connection_t *c = x.get();
    if (!c || x.hasFailed())
        return pids;
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(x.screenNumber());
    const xcb_atom_t trayAtom = x.atom(selection.constData());
    const xcb_atom_t embedInfo = x.atom("_XEMBED_INFO");
    const xcb_atom_t wmPid = x.atom("_NET_WM_PID");
    if (trayAtom == XCB_ATOM_NONE)
        return pids;
    const auto owner = xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, trayAtom), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return pids;
    // Every window a client makes carries its client's part of the id: the tray's own windows
    // share the owner's, an icon docked in them has its program's.
    const quint32 clientMask = ~xcb_get_setup(c)->resource_id_mask;
    const quint32 tray = owner->owner & clientMask;

    std::vector<xcb_window_t> level{x.root()}, icons;
    size_t seen = 1;
    for (int depth = 0; depth < kTrayDepth && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> asked;
        asked.reserve(level.size());
        for (xcb_window_t w : level)
            asked.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> next;
        for (size_t i = 0; i < asked.size(); ++i) {
            const auto tree = xcbReply(xcb_query_tree_reply(c, asked[i], nullptr));
            if (!tree)
                continue;
            const bool trays = (level[i] & clientMask) == tray;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            for (int k = 0; k < count; ++k) {
                if (trays && (children[k] & clientMask) != tray)
                    icons.push_back(children[k]); // another program's window inside the tray
                else if (seen < kTrayWindows)
                    next.push_back(children[k]);
                ++seen;
            }
        }
        level = std::move(next);
    }
    if (icons.empty())
        return pids;

    const xcb_query_extension_reply_t *res = xcb_get_extension_data(c, &xcb_res_id);
    const bool resPresent = res && res->present;
    struct Asked
    {
        xcb_get_property_cookie_t info, pid;
        xcb_res_query_client_ids_cookie_t owner{};
    };
    std::vector<Asked> asked;
    asked.reserve(icons.size());
    for (xcb_window_t w : icons) {
        Asked a{xcb_get_property(c, 0, w, embedInfo, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
                xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1)};
        if (resPresent) {
            a.owner = X11ClientPid::ask(c, w);
        }
        asked.push_back(a);
    }
    for (const Asked &a : asked) {
        const auto info = xcbReply(xcb_get_property_reply(c, a.info, nullptr));
        const auto claimed = xcbReply(xcb_get_property_reply(c, a.pid, nullptr));
        auto ids = resPresent ? xcbReply(xcb_res_query_client_ids_reply(c, a.owner, nullptr))
                              : XcbReply<xcb_res_query_client_ids_reply_t>(nullptr, &std::free);
        if (!info || info->type == XCB_ATOM_NONE || xcb_get_property_value_length(info.get()) < 8)
            continue; // not an XEmbed client: some other window the tray holds
        qint32 pid = X11ClientPid::read(ids.get());
        if (pid <= 0 && claimed && claimed->format == 32 && xcb_get_property_value_length(claimed.get()) >= 4)
            pid = qint32(*static_cast<const quint32 *>(xcb_get_property_value(claimed.get())));
        if (pid > 0)
            pids.insert(pid);
    }
    return pids;
}

} // namespace X11TrayIcons
