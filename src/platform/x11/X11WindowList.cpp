#include "platform/x11/X11WindowList.h"

#include "platform/x11/X11ClientPid.h"

#include "platform/x11/X11Properties.h"

#include <QSet>

#include <xcb/res.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_map>

using namespace X11Properties;

// The requests for one client's properties, all sent before the first answer is read.
struct X11WindowList::ClientRequests
{
    xcb_get_property_cookie_t netName, name, pid, wmClass, netState, type, desktop, extents, protocols, transient,
        opacity, strut, legacyStrut;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_res_query_client_ids_cookie_t owner;
    bool ownerAsked = false;
    bool propertiesAsked = false;

    // How many requests went out.
    int count() const { return 2 + (propertiesAsked ? 13 + (ownerAsked ? 1 : 0) : 0); }

    // The answers of a window that turned out not to be a client are not waited for. Let go of in
    // the order asked, as answers are taken.
    void discard(xcb_connection_t *c, bool geometryToo = true) const
    {
        if (geometryToo)
            xcb_discard_reply(c, geometry.sequence);
        xcb_discard_reply(c, position.sequence);
        if (propertiesAsked) {
            for (const xcb_get_property_cookie_t &k :
                 {netName, name, pid, wmClass, netState, type, desktop, extents, protocols, transient, opacity,
                  strut, legacyStrut})
                xcb_discard_reply(c, k.sequence);
        }
        if (ownerAsked)
            xcb_discard_reply(c, owner.sequence);
    }
};

// One read's requests by client, and the clients in the order they were asked. The tables stay
// from read to read: cleared, they keep their room.
struct X11WindowList::Requests
{
    std::unordered_map<quint32, ClientRequests> byClient;
    std::vector<quint32> asked;
    std::vector<quint32> listed; // the listed clients, sorted: asked whether one is at each answer
    QSet<quint32> kept;          // listed as the last read found them
};

namespace {

QString windowTypeName(const xcb_ewmh_connection_t &e, xcb_atom_t type)
{
    if (type == e._NET_WM_WINDOW_TYPE_NORMAL) return QStringLiteral("normal");
    if (type == e._NET_WM_WINDOW_TYPE_DIALOG) return QStringLiteral("dialog");
    if (type == e._NET_WM_WINDOW_TYPE_UTILITY) return QStringLiteral("utility");
    if (type == e._NET_WM_WINDOW_TYPE_TOOLBAR) return QStringLiteral("toolbar");
    if (type == e._NET_WM_WINDOW_TYPE_MENU) return QStringLiteral("menu");
    if (type == e._NET_WM_WINDOW_TYPE_SPLASH) return QStringLiteral("splash");
    if (type == e._NET_WM_WINDOW_TYPE_DOCK) return QStringLiteral("dock");
    if (type == e._NET_WM_WINDOW_TYPE_DESKTOP) return QStringLiteral("desktop");
    if (type == e._NET_WM_WINDOW_TYPE_NOTIFICATION) return QStringLiteral("notification");
    if (type == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU) return QStringLiteral("dropdown");
    if (type == e._NET_WM_WINDOW_TYPE_POPUP_MENU) return QStringLiteral("popup");
    if (type == e._NET_WM_WINDOW_TYPE_TOOLTIP) return QStringLiteral("tooltip");
    if (type == e._NET_WM_WINDOW_TYPE_COMBO) return QStringLiteral("combo");
    if (type == e._NET_WM_WINDOW_TYPE_DND) return QStringLiteral("dnd");
    return {};
}

// A dock's screen edges, as the rectangles of the root they keep.
void addStruts(const QList<quint32> &s, X11WindowList::State &state)
{
    if (s.size() < 4 || !state.root.isValid())
        return;
    const QRect r = state.root;
    if (s[0] > 0)
        state.struts.append(QRect(0, 0, int(s[0]), r.height()));
    if (s[1] > 0)
        state.struts.append(QRect(r.width() - int(s[1]), 0, int(s[1]), r.height()));
    if (s[2] > 0)
        state.struts.append(QRect(0, 0, r.width(), int(s[2])));
    if (s[3] > 0)
        state.struts.append(QRect(0, r.height() - int(s[3]), r.width(), int(s[3])));
}

} // namespace

X11WindowList::X11WindowList() : m_atoms(std::make_unique<Atoms>()), m_requests(std::make_unique<Requests>())
{
}

X11WindowList::~X11WindowList() = default;

QString X11WindowList::displayMissing()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
               ? QStringLiteral("ekran yok (DISPLAY tanımlı değil)")
               : QStringLiteral("X ekranı olmayan bir Wayland oturumu (DISPLAY tanımlı değil)");
}

std::unique_ptr<X11WindowList> X11WindowList::open(QString *why, const QByteArray &display)
{
    std::unique_ptr<X11WindowList> list(new X11WindowList);
    return list->connectTo(display, why) ? std::move(list) : nullptr;
}

bool X11WindowList::connectTo(const QByteArray &display, QString *why)
{
    m_x = std::make_unique<XcbConnection>(display);
    if (!m_x->isValid()) {
        *why = m_x->error();
        return false;
    }
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    Atoms &a = *m_atoms;
    // Everything the setup asks goes out in three rounds, each sent whole before its answers are
    // waited for: the atoms and the extension, then the root's properties, then the check window's.
    m_x->askAtoms(
        {"WM_DELETE_WINDOW", "WM_CHANGE_STATE", "_NET_WM_WINDOW_OPACITY", "_TESSARAN_TIME", "COMPOUND_TEXT", "WM_STATE",
         "_OB_CONTROL"});
    xcb_prefetch_extension_data(c, &xcb_res_id);
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(c, &a.ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&a.ewmh, cookies, nullptr)) {
        *why = QStringLiteral("ekranın atomları okunamadı");
        return false;
    }
    a.ewmhReady = true;
    a.wmDeleteWindow = m_x->atom("WM_DELETE_WINDOW");
    a.wmChangeState = m_x->atom("WM_CHANGE_STATE");
    a.opacity = m_x->atom("_NET_WM_WINDOW_OPACITY");
    a.stamp = m_x->atom("_TESSARAN_TIME");
    a.compoundText = m_x->atom("COMPOUND_TEXT");
    a.wmState = m_x->atom("WM_STATE");
    a.obControl = m_x->atom("_OB_CONTROL");
    m_compoundText = std::make_unique<X11CompoundText>(display);

    // The window manager announces itself: the root names a check window that names itself.
    const auto askCheck = [&](xcb_window_t w) {
        return xcb_get_property(c, 0, w, a.ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1);
    };
    const auto checkOf = [&](xcb_get_property_cookie_t cookie) -> xcb_window_t {
        auto reply = xcbReply(xcb_get_property_reply(c, cookie, nullptr));
        return cardinalOf(reply.get()).value_or(XCB_WINDOW_NONE);
    };
    const xcb_get_property_cookie_t rootCheck = askCheck(root);
    const xcb_get_property_cookie_t supportedAsked =
        xcb_get_property(c, 0, root, a.ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, 0, 1024);
    const xcb_window_t check = checkOf(rootCheck);
    if (check == XCB_WINDOW_NONE) {
        xcb_discard_reply(c, supportedAsked.sequence);
        *why = QStringLiteral("ekranda kendini duyuran (EWMH) bir pencere yöneticisi yok");
        return false;
    }
    const xcb_get_property_cookie_t selfCheck = askCheck(check);
    const xcb_get_property_cookie_t nameAsked =
        xcb_get_property(c, 0, check, a.ewmh._NET_WM_NAME, a.ewmh.UTF8_STRING, 0, 64);
    // Who owns a window, from the server (X-Resource 1.2).
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(c, &xcb_res_id);
    const bool resPresent = res && res->present;
    const xcb_res_query_version_cookie_t versionAsked{resPresent ? xcb_res_query_version(c, 1, 2).sequence
                                                                 : 0};
    auto supported = xcbReply(xcb_get_property_reply(c, supportedAsked, nullptr));
    if (checkOf(selfCheck) != check) {
        xcb_discard_reply(c, nameAsked.sequence);
        if (resPresent)
            xcb_discard_reply(c, versionAsked.sequence);
        *why = QStringLiteral("ekranda kendini duyuran (EWMH) bir pencere yöneticisi yok");
        return false;
    }
    auto name = xcbReply(xcb_get_property_reply(c, nameAsked, nullptr));
    m_wmName = textOf(name.get(), a.ewmh.UTF8_STRING);
    m_wmCheck = check;
    for (quint32 atom : cardinalsOf(supported.get()))
        a.supported.insert(atom);
    if (resPresent) {
        auto version = xcbReply(xcb_res_query_version_reply(c, versionAsked, nullptr));
        m_resExtension = version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
    return true;
}

bool X11WindowList::readWindowManager()
{
    xcb_connection_t *c = m_x->get();
    Atoms &a = *m_atoms;
    const auto checkOf = [&](xcb_window_t w) -> xcb_window_t {
        auto reply = xcbReply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, a.ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return cardinalOf(reply.get()).value_or(XCB_WINDOW_NONE);
    };
    // A check window left behind by a window manager that died names nothing: it is gone, and an
    // id given again to another window does not name itself.
    const xcb_window_t check = checkOf(m_x->root());
    if (check == XCB_WINDOW_NONE || checkOf(check) != check) {
        m_wmCheck = 0;
        return false;
    }
    const xcb_get_property_cookie_t nameAsked =
        xcb_get_property(c, 0, check, a.ewmh._NET_WM_NAME, a.ewmh.UTF8_STRING, 0, 64);
    const xcb_get_property_cookie_t supportedAsked =
        xcb_get_property(c, 0, m_x->root(), a.ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, 0, 1024);
    auto name = xcbReply(xcb_get_property_reply(c, nameAsked, nullptr));
    auto supported = xcbReply(xcb_get_property_reply(c, supportedAsked, nullptr));
    m_wmName = textOf(name.get(), a.ewmh.UTF8_STRING);
    a.supported.clear();
    for (quint32 atom : cardinalsOf(supported.get()))
        a.supported.insert(atom);
    m_wmCheck = check;
    return true;
}

X11WindowList::State X11WindowList::read(const QList<quint32> &expected, const QSet<quint32> &unchanged,
                                         const Unmoved &unmoved)
{
    ++m_reads;
    State state;
    xcb_connection_t *c = m_x->get();
    // The root's tree goes out with the root's properties, and so do the requests for the windows
    // expected among the clients: each round trip is a wake-up. Only a client nobody expected
    // costs a second one. A client whose properties are known is asked only where it is.
    const auto placeOnly = [&](quint32 id) { return unchanged.contains(id) && m_known.contains(id); };
    // Nothing to ask of a client whose place is known unchanged too: it costs the server and us an
    // answer each, at every read, for every window on the screen.
    QSet<quint32> &kept = m_requests->kept;
    kept.clear();
    const auto keep = [&](quint32 id) {
        if (!unmoved.clients.contains(id) || !placeOnly(id) || !m_frames.contains(id))
            return false;
        kept.insert(id);
        return true;
    };
    const xcb_query_tree_cookie_t rootTree = xcb_query_tree(c, m_x->root());
    const RootRequests root = askRoot();
    std::unordered_map<quint32, ClientRequests> &requests = m_requests->byClient;
    std::vector<quint32> &askedOrder = m_requests->asked;
    requests.clear();
    askedOrder.clear();
    const auto ask = [&](quint32 id) -> const ClientRequests & {
        askedOrder.push_back(id);
        return requests.emplace(id, askClientHeard(id, placeOnly(id))).first->second;
    };
    QHash<quint32, xcb_query_tree_cookie_t> parents; // the first step up to a frame not known yet
    int asked = 1 + RootRequests::count;
    for (quint32 id : expected) {
        if (id == 0 || requests.count(id) || kept.contains(id) || keep(id))
            continue;
        asked += ask(id).count();
        if (!m_frames.contains(id)) {
            parents.insert(id, xcb_query_tree(c, id));
            ++asked;
        }
    }
    awaitAnswers(asked);
    QList<quint32> ids = readRoot(root, state);
    asked = 0;
    for (quint32 id : std::as_const(ids)) {
        if (requests.count(id) || kept.contains(id))
            continue;
        asked += ask(id).count();
        // Its way up to its frame goes in the same round trip, not one of its own after it.
        if (!m_frames.contains(id)) {
            parents.insert(id, xcb_query_tree(c, id));
            ++asked;
        }
    }
    if (asked > 0)
        awaitAnswers(asked);
    // The answers are taken in the order they were asked: xcb keeps the ones it has read in a list
    // that is searched from its oldest, so taking them in any other order costs a walk each.
    std::vector<quint32> &listed = m_requests->listed;
    listed.assign(ids.cbegin(), ids.cend());
    std::sort(listed.begin(), listed.end());
    const auto isListed = [&](quint32 id) { return std::binary_search(listed.cbegin(), listed.cend(), id); };
    // What this read found of each client is in its entry of `m_known`, stamped with the read.
    const auto take = [&](quint32 id, const ClientRequests &k) {
        m_propertyReads += k.propertiesAsked ? 1 : 0;
        ++m_placeReads;
        if (isListed(id)) {
            readClient(id, k, state);
            return;
        }
        // A client of the last read gone from the list: its place's answer says whether the
        // window is still there, which spares the listeners a round trip of their own.
        if (m_known.contains(id)) {
            if (!xcbReply(xcb_get_geometry_reply(c, k.geometry, nullptr)))
                state.destroyed.append(id);
            k.discard(c, false);
        } else {
            k.discard(c);
        }
        if (const auto parent = parents.constFind(id); parent != parents.cend()) {
            xcb_discard_reply(c, parent->sequence);
            parents.erase(parent);
        }
    };
    for (quint32 id : askedOrder)
        take(id, requests.at(id));
    // A move the server made before it answered, and told of ahead of the answers, may not have
    // been heard yet when the clients kept were chosen: those it names are asked after all.
    for (int round = 0; round < maxRoundsAfter && !kept.isEmpty() && unmoved.namedMeanwhile; ++round) {
        QSet<quint32> named = unmoved.namedMeanwhile(kept);
        named.intersect(kept);
        if (named.isEmpty())
            break;
        requests.clear();
        askedOrder.clear();
        for (quint32 id : std::as_const(named)) {
            kept.remove(id);
            askedOrder.push_back(id);
            requests.emplace(id, askClient(id, true));
        }
        awaitAnswers(int(askedOrder.size()) * 2);
        for (quint32 id : askedOrder)
            take(id, requests.at(id));
    }
    for (quint32 id : std::as_const(kept)) {
        if (isListed(id))
            keptClient(id, state);
    }
    orderByServerStacking(ids, rootTree, parents);
    state.windows.reserve(size_t(ids.size()));
    for (quint32 id : std::as_const(ids)) {
        const auto known = m_known.constFind(id);
        if (known == m_known.cend() || known->read != m_reads)
            continue; // gone while asked
        addStruts(known->strut, state);
        state.windows.push_back(known->window);
    }
    for (auto it = m_known.begin(); it != m_known.end();)
        it = it->read == m_reads ? std::next(it) : m_known.erase(it);
    // A window that was not a client after all is asked again should it become one.
    m_heard.removeIf([this](quint32 id) { return !m_known.contains(id); });
    return state;
}

X11WindowList::ClientRequests X11WindowList::askClientHeard(quint32 id, bool placeOnly)
{
    if (m_clientEvents && !placeOnly && !m_heard.contains(id)) {
        xcb_change_window_attributes(m_x->get(), id, XCB_CW_EVENT_MASK, &m_clientEvents);
        m_heard.insert(id);
    }
    return askClient(id, placeOnly);
}

void X11WindowList::awaitAnswers(int requests) const
{
    // The server writes each answer out as soon as it has made it, so a reader waiting from the
    // first answer on is woken again and again while the server works through the batch (a dozen
    // times for one window's coming, each a wake-up of the whole program). One sleep for about
    // the time the server takes, then the answers are read in one go.
    xcb_connection_t *c = m_x->get();
    if (!m_gather) {
        xcb_flush(c);
        return;
    }
    // A busy server answers in pieces after that sleep, each a wake-up of its own when waited
    // for, and so do the events it makes meanwhile for others (a window manager at work on a
    // new window): a few longer sleeps instead, until the question asked last is answered (the
    // server answers in order), and only then is the rest waited for as ever. A server that was
    // slow last time (a loaded machine) is given as long from the start.
    const xcb_get_input_focus_cookie_t last = xcb_get_input_focus(c);
    xcb_flush(c);
    int pause = std::clamp(std::max(requests * answerMicros, m_slowMicros), answerMicros, maxAwaitMicros);
    int waited = 0;
    for (int round = 0; round <= extraPauses; ++round) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        waited += pause;
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(c, last.sequence, &reply, &error)) {
            std::free(reply);
            std::free(error);
            m_slowMicros = round == 0 ? m_slowMicros / 2 : std::min(waited, maxAwaitMicros);
            return;
        }
        pause = std::min(2 * pause, maxAwaitMicros);
    }
    m_slowMicros = maxAwaitMicros;
    xcb_discard_reply(c, last.sequence);
}

X11WindowList::RootRequests X11WindowList::askRoot() const
{
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    const Atoms &a = *m_atoms;
    const auto property = [c](xcb_window_t w, xcb_atom_t atom, xcb_atom_t type, uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    };
    RootRequests k{};
    k.stacking = property(root, a.ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, maxClients);
    k.list = property(root, a.ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, maxClients);
    k.active = property(root, a.ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    k.desktop = property(root, a.ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    k.work = property(root, a.ewmh._NET_WORKAREA, XCB_ATOM_CARDINAL, 4 * 64);
    k.geometry = xcb_get_geometry(c, root);
    return k;
}

QList<quint32> X11WindowList::readRoot(const RootRequests &k, State &state) const
{
    xcb_connection_t *c = m_x->get();
    const auto &[stackingC, listC, activeC, desktopC, workC, rootC] = k;

    auto stacking = xcbReply(xcb_get_property_reply(c, stackingC, nullptr));
    auto list = xcbReply(xcb_get_property_reply(c, listC, nullptr));
    QList<quint32> ids = cardinalsOf(stacking.get());
    if (ids.isEmpty())
        ids = cardinalsOf(list.get()); // no stacking order published: the mapping order
    std::reverse(ids.begin(), ids.end());
    // Duplicates would list a window twice.
    QSet<quint32> seen;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](quint32 id) {
                                 if (id == 0 || seen.contains(id))
                                     return true;
                                 seen.insert(id);
                                 return false;
                             }),
              ids.end());

    state.active = cardinalOf(xcbReply(xcb_get_property_reply(c, activeC, nullptr)).get()).value_or(0);
    state.currentDesktop = cardinalOf(xcbReply(xcb_get_property_reply(c, desktopC, nullptr)).get()).value_or(0);
    const QList<quint32> work = cardinalsOf(xcbReply(xcb_get_property_reply(c, workC, nullptr)).get());
    if (auto geometry = xcbReply(xcb_get_geometry_reply(c, rootC, nullptr)))
        state.root = QRect(0, 0, geometry->width, geometry->height);
    const qsizetype at = qsizetype(state.currentDesktop) * 4;
    if (at + 3 < work.size())
        state.workArea = QRect(int(work[at]), int(work[at + 1]), int(work[at + 2]), int(work[at + 3]));
    else if (work.size() >= 4)
        state.workArea = QRect(int(work[0]), int(work[1]), int(work[2]), int(work[3]));
    else
        state.workArea = state.root;
    return ids;
}

X11WindowList::ClientRequests X11WindowList::askClient(quint32 id, bool placeOnly) const
{
    xcb_connection_t *c = m_x->get();
    const xcb_window_t root = m_x->root();
    const Atoms &a = *m_atoms;
    const auto property = [c](xcb_window_t w, xcb_atom_t atom, xcb_atom_t type, uint32_t longs) {
        return xcb_get_property(c, 0, w, atom, type, 0, longs);
    };
    const xcb_window_t w = id;
    ClientRequests k{};
    k.geometry = xcb_get_geometry(c, w);
    k.position = xcb_translate_coordinates(c, w, root, 0, 0);
    if (placeOnly)
        return k;
    k.propertiesAsked = true;
    k.netName = property(w, a.ewmh._NET_WM_NAME, a.ewmh.UTF8_STRING, titleBytes / 4);
    k.name = property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, titleBytes / 4);
    k.pid = property(w, a.ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
    k.wmClass = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 128);
    k.netState = property(w, a.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32);
    k.type = property(w, a.ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 16);
    k.desktop = property(w, a.ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
    k.extents = property(w, a.ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    k.protocols = property(w, a.ewmh.WM_PROTOCOLS, XCB_ATOM_ATOM, 32);
    k.transient = property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    k.opacity = property(w, a.opacity, XCB_ATOM_CARDINAL, 1);
    k.strut = property(w, a.ewmh._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12);
    k.legacyStrut = property(w, a.ewmh._NET_WM_STRUT, XCB_ATOM_CARDINAL, 4);
    if (m_resExtension) {
        k.owner = X11ClientPid::ask(c, w);
        k.ownerAsked = true;
    }
    return k;
}

// The answers to one client's requests, read in the order they were asked, and the parts of the
// window each one makes.
struct X11WindowList::ClientReplies
{
    ClientReplies(xcb_connection_t *c, const ClientRequests &k, bool resExtension)
        : geometry(xcbReply(xcb_get_geometry_reply(c, k.geometry, nullptr)))
        , position(xcbReply(xcb_translate_coordinates_reply(c, k.position, nullptr)))
    {
        if (!k.propertiesAsked)
            return;
        const auto property = [c](xcb_get_property_cookie_t cookie) {
            return xcbReply(xcb_get_property_reply(c, cookie, nullptr));
        };
        netName = property(k.netName);
        name = property(k.name);
        pid = property(k.pid);
        wmClass = property(k.wmClass);
        netState = property(k.netState);
        type = property(k.type);
        desktop = property(k.desktop);
        extents = property(k.extents);
        protocols = property(k.protocols);
        transient = property(k.transient);
        opacity = property(k.opacity);
        strut = property(k.strut);
        legacyStrut = property(k.legacyStrut);
        if (resExtension)
            owner = xcbReply(xcb_res_query_client_ids_reply(c, k.owner, nullptr));
    }

    // Without its geometry the window went away while we asked.
    bool stillThere() const { return geometry && position; }

    // _NET_WM_NAME, else WM_NAME in whatever encoding it says.
    void readTitle(Window &w, const Atoms &a, X11CompoundText *compound) const
    {
        w.title = textOf(netName.get(), a.ewmh.UTF8_STRING);
        if (w.title.isEmpty() && (!netName || netName->type == XCB_ATOM_NONE))
            w.title = textOf(name.get(), a.ewmh.UTF8_STRING, compound, a.compoundText);
    }

    void readOwner(Window &w) const
    {
        w.claimedPid = std::max<qint32>(0, qint32(cardinalOf(pid.get()).value_or(0)));
        w.serverPid = X11ClientPid::read(owner.get());
        // The server knows who made the window; a client's own claim counts only without it.
        w.pid = w.serverPid > 0 ? w.serverPid : w.claimedPid;
    }

    void readClass(Window &w) const
    {
        if (!wmClass || wmClass->format != 8)
            return;
        const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                               xcb_get_property_value_length(wmClass.get()));
        const QList<QByteArray> parts = bytes.split('\0');
        w.instanceName = QString::fromLocal8Bit(parts.value(0)).left(256);
        w.className = QString::fromLocal8Bit(parts.value(1)).left(256);
    }

    // What the window is (its type, whether it stands on its own) and how it is shown.
    void readKind(Window &w, const Atoms &a, quint32 currentDesktop) const
    {
        for (quint32 atom : cardinalsOf(netState.get())) {
            if (atom == a.ewmh._NET_WM_STATE_HIDDEN)
                w.minimized = true;
            else if (atom == a.ewmh._NET_WM_STATE_SKIP_TASKBAR)
                w.skipTaskbar = true;
            else if (atom == a.ewmh._NET_WM_STATE_ABOVE)
                w.above = true;
            else if (atom == a.ewmh._NET_WM_STATE_STICKY)
                w.sticky = true;
            else if (atom == a.ewmh._NET_WM_STATE_MAXIMIZED_VERT)
                w.held.maximizedVertically = true;
            else if (atom == a.ewmh._NET_WM_STATE_MAXIMIZED_HORZ)
                w.held.maximizedHorizontally = true;
            else if (atom == a.ewmh._NET_WM_STATE_FULLSCREEN)
                w.held.fullScreen = true;
            else if (atom == a.ewmh._NET_WM_STATE_SHADED)
                w.held.shaded = true;
        }
        w.transientFor = cardinalOf(transient.get()).value_or(0);
        for (quint32 atom : cardinalsOf(type.get())) {
            w.type = windowTypeName(a.ewmh, atom);
            if (!w.type.isEmpty())
                break;
        }
        if (w.type.isEmpty())
            w.type = w.transientFor ? QStringLiteral("dialog") : QStringLiteral("normal");
        // A dialog, or any window that belongs to another (WM_TRANSIENT_FOR), is part of its
        // main window, whatever type it claims: window managers differ on listing them.
        w.standard = w.type == QLatin1String("normal") && !w.transientFor && !w.skipTaskbar;
        w.workspace = cardinalOf(desktop.get()).value_or(currentDesktop);
        for (quint32 atom : cardinalsOf(protocols.get())) {
            if (atom == a.wmDeleteWindow)
                w.deleteProtocol = true;
        }
        if (const auto o = cardinalOf(opacity.get()))
            w.alpha = double(*o) / double(0xFFFFFFFFu);
    }

    // The window manager's frame extents.
    void readExtents(Window &w) const
    {
        const QList<quint32> e = cardinalsOf(extents.get());
        w.extentsKnown = e.size() == 4;
        const auto side = [&](int i) { return w.extentsKnown ? int(std::min<quint32>(e[i], 4096)) : 0; };
        w.extents = QMargins(side(0), side(2), side(1), side(3));
    }

    // The client area, and the outer frame around it as the extents say.
    void readFrame(Window &w) const
    {
        const int border = geometry->border_width;
        w.client = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
        w.frame = w.client.marginsAdded(w.extents + QMargins(border, border, border, border));
    }

    // A dock's screen edges; the older _NET_WM_STRUT counts where a dock sets only that.
    QList<quint32> struts() const
    {
        const QList<quint32> s = cardinalsOf(strut.get());
        return s.size() >= 4 ? s : cardinalsOf(legacyStrut.get());
    }

    XcbReply<xcb_get_geometry_reply_t> geometry;
    XcbReply<xcb_translate_coordinates_reply_t> position;
    XcbReply<xcb_get_property_reply_t> netName{nullptr, &std::free}, name{nullptr, &std::free},
        pid{nullptr, &std::free}, wmClass{nullptr, &std::free}, netState{nullptr, &std::free},
        type{nullptr, &std::free}, desktop{nullptr, &std::free}, extents{nullptr, &std::free},
        protocols{nullptr, &std::free}, transient{nullptr, &std::free}, opacity{nullptr, &std::free},
        strut{nullptr, &std::free}, legacyStrut{nullptr, &std::free};
    XcbReply<xcb_res_query_client_ids_reply_t> owner{nullptr, &std::free};
};

void X11WindowList::readClient(quint32 id, const ClientRequests &k, State &state)
{
    const ClientReplies replies(m_x->get(), k, m_resExtension);
    if (!replies.stillThere())
        return;
    Known &client = m_known[id];
    if (k.propertiesAsked) {
        Window &w = client.window;
        w = Window{};
        w.id = id;
        replies.readTitle(w, *m_atoms, m_compoundText.get());
        replies.readOwner(w);
        replies.readClass(w);
        replies.readKind(w, *m_atoms, state.currentDesktop);
        replies.readExtents(w);
        client.workspace = cardinalOf(replies.desktop.get());
        client.strut = replies.struts();
    } else {
        // Without a desktop of its own a window is on the current one, which may have changed.
        client.window.workspace = client.workspace.value_or(state.currentDesktop);
    }
    client.read = m_reads;
    replies.readFrame(client.window);
}

void X11WindowList::keptClient(quint32 id, const State &state)
{
    Known &client = m_known[id];
    client.window.workspace = client.workspace.value_or(state.currentDesktop);
    client.read = m_reads;
}

void X11WindowList::orderByServerStacking(QList<quint32> &ids, xcb_query_tree_cookie_t rootTreeC,
                                          const QHash<quint32, xcb_query_tree_cookie_t> &preAsked) const
{
    // Some window managers publish the stacking list from before a raise (IceWM updates it when
    // the focus moves, ahead of the restack). The server's own order of the frames is the truth.
    xcb_connection_t *c = m_x->get();
    // The frames not known yet: up the tree one level for all of them at a time.
    QHash<quint32, xcb_window_t> climbing;
    for (quint32 id : std::as_const(ids)) {
        if (!m_frames.contains(id))
            climbing.insert(id, id);
    }
    std::vector<std::pair<quint32, xcb_query_tree_cookie_t>> asked;
    const auto askUp = [&](bool first) {
        asked.clear();
        asked.reserve(size_t(climbing.size()));
        for (auto it = climbing.cbegin(); it != climbing.cend(); ++it) {
            const auto early = first ? preAsked.constFind(it.key()) : preAsked.cend();
            asked.emplace_back(it.key(), early != preAsked.cend() ? *early : xcb_query_tree(c, it.value()));
        }
    };
    askUp(true);
    auto rootTree = xcbReply(xcb_query_tree_reply(c, rootTreeC, nullptr));
    // The root's children, bottom to top: every window a program made, most never shown, so
    // only the few a frame is looked for among are looked at.
    const xcb_window_t *children = rootTree ? xcb_query_tree_children(rootTree.get()) : nullptr;
    const xcb_window_t *childrenEnd = rootTree ? children + xcb_query_tree_children_length(rootTree.get()) : nullptr;
    for (int depth = 0; depth < 16 && !climbing.isEmpty(); ++depth) {
        if (depth > 0)
            askUp(false);
        for (const auto &[id, cookie] : asked) {
            auto tree = xcbReply(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree || tree->parent == XCB_WINDOW_NONE) {
                climbing.remove(id); // gone: its place stays the published one
            } else if (tree->parent == tree->root) {
                m_frames.insert(id, climbing.value(id));
                climbing.remove(id);
            } else if (std::find(children, childrenEnd, tree->parent) != childrenEnd) {
                // A child of the root, as the root's tree said a moment ago: no need to ask it.
                m_frames.insert(id, tree->parent);
                climbing.remove(id);
            } else {
                climbing.insert(id, tree->parent);
            }
        }
    }
    if (!rootTree)
        return;
    // Each window's frame, sorted, then each frame's height among the root's children.
    std::vector<std::pair<xcb_window_t, int>> heights;
    heights.reserve(size_t(ids.size()));
    for (quint32 id : std::as_const(ids)) {
        const auto frame = m_frames.constFind(id);
        if (frame == m_frames.cend())
            return; // a window not framed as expected: the published order as it is
        heights.emplace_back(*frame, -1);
    }
    std::sort(heights.begin(), heights.end());
    const auto heightOf = [&](xcb_window_t frame) {
        const auto at = std::lower_bound(heights.begin(), heights.end(), std::pair<xcb_window_t, int>(frame, -1));
        return at != heights.end() && at->first == frame ? at : heights.end();
    };
    for (const xcb_window_t *child = children; child != childrenEnd; ++child) {
        if (const auto at = heightOf(*child); at != heights.end())
            at->second = int(child - children);
    }
    std::vector<std::pair<int, quint32>> stacked; // height, window: front to back once sorted
    stacked.reserve(size_t(ids.size()));
    for (quint32 id : std::as_const(ids)) {
        const int height = heightOf(m_frames.value(id))->second;
        if (height < 0)
            return; // a frame that is not a child of the root
        stacked.emplace_back(height, id);
    }
    std::stable_sort(stacked.begin(), stacked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < ids.size(); ++i)
        ids[i] = stacked[size_t(i)].second;
}
