#include "platform/x11/X11Input.h"

#include "platform/EventTaps.h"
#include "platform/KeyboardLayout.h"
#include "platform/Log.h"
#include "platform/ReadWatch.h"
#include "platform/x11/X11InputXcb.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <memory>


namespace {

// Virtual key code → XKB key name of the key at that place on a PC keyboard. The names are the
// keymap's own; the X key code behind each name is read from the server.
struct NamedKey
{
    quint32 virtualKey;
    const char *name;
};

constexpr NamedKey kNamedKeys[] = {
    {0, "AC01"},   {1, "AC02"},   {2, "AC03"},   {3, "AC04"},   {4, "AC06"},   {5, "AC05"},   {6, "AB01"},
    {7, "AB02"},   {8, "AB03"},   {9, "AB04"},   {10, "LSGT"},  {11, "AB05"},  {12, "AD01"},  {13, "AD02"},
    {14, "AD03"},  {15, "AD04"},  {16, "AD06"},  {17, "AD05"},  {18, "AE01"},  {19, "AE02"},  {20, "AE03"},
    {21, "AE04"},  {22, "AE06"},  {23, "AE05"},  {24, "AE12"},  {25, "AE09"},  {26, "AE07"},  {27, "AE11"},
    {28, "AE08"},  {29, "AE10"},  {30, "AD12"},  {31, "AD09"},  {32, "AD07"},  {33, "AD11"},  {34, "AD08"},
    {35, "AD10"},  {36, "RTRN"},  {37, "AC09"},  {38, "AC07"},  {39, "AC11"},  {40, "AC08"},  {41, "AC10"},
    {42, "BKSL"},  {43, "AB08"},  {44, "AB10"},  {45, "AB06"},  {46, "AB07"},  {47, "AB09"},  {48, "TAB"},
    {49, "SPCE"},  {50, "TLDE"},  {51, "BKSP"},  {53, "ESC"},   {54, "RWIN"},  {55, "LWIN"},  {56, "LFSH"},
    {57, "CAPS"},  {58, "LALT"},  {59, "LCTL"},  {60, "RTSH"},  {61, "RALT"},  {62, "RCTL"},  {64, "FK17"},
    {65, "KPDL"},  {67, "KPMU"},  {69, "KPAD"},  {71, "NMLK"},  {72, "VOL+"},  {73, "VOL-"},  {74, "MUTE"},
    {75, "KPDV"},  {76, "KPEN"},  {78, "KPSU"},  {79, "FK18"},  {80, "FK19"},  {81, "KPEQ"},  {82, "KP0"},
    {83, "KP1"},   {84, "KP2"},   {85, "KP3"},   {86, "KP4"},   {87, "KP5"},   {88, "KP6"},   {89, "KP7"},
    {90, "FK20"},  {91, "KP8"},   {92, "KP9"},   {93, "AE13"},  {94, "AB11"},  {96, "FK05"},  {97, "FK06"},
    {98, "FK07"},  {99, "FK03"},  {100, "FK08"}, {101, "FK09"}, {103, "FK11"}, {105, "FK13"}, {106, "FK16"},
    {107, "FK14"}, {109, "FK10"}, {110, "MENU"}, {111, "FK12"}, {113, "FK15"}, {114, "INS"},  {115, "HOME"},
    {116, "PGUP"}, {117, "DELE"}, {118, "FK04"}, {119, "END"},  {120, "FK02"}, {121, "PGDN"}, {122, "FK01"},
    {123, "LEFT"}, {124, "RGHT"}, {125, "DOWN"}, {126, "UP"},
};

constexpr quint32 kVirtualKeyCount = 128;

quint64 flagOfKeysym(xkb_keysym_t sym)
{
    switch (sym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return SessionEvent::maskShift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return SessionEvent::maskControl;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
        return SessionEvent::maskAlternate;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return SessionEvent::maskCommand;
    case XKB_KEY_Caps_Lock:
        return SessionEvent::maskAlphaShift;
    default:
        return 0;
    }
}

} // namespace

X11Input::X11Input(std::unique_ptr<x11input::XkbConnection> xkb, QObject *parent)
    : QObject(parent), m_xkb(std::move(xkb))
{
}

X11Input *X11Input::open(const char *display, QObject *parent)
{
    auto xkb = x11input::XkbConnection::open(display);
    if (!xkb)
        return nullptr;
    auto *input = new X11Input(std::move(xkb), parent);
    if (!input->setUp()) {
        delete input;
        return nullptr;
    }
    return input;
}

X11Input::~X11Input()
{
    delete m_notifier;
    if (m_state)
        xkb_state_unref(m_state);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
}

xcb_connection_t *X11Input::connection() const
{
    return m_xkb->conn;
}

quint32 X11Input::root() const
{
    return m_xkb->root;
}

bool X11Input::setUp()
{
    reloadKeymap();
    if (!m_keymap)
        return false;

    // Keymap and group changes, and the state for Num Lock.
    x11input::selectKeyboardEvents(m_xkb->conn, m_xkb->deviceID,
                                   XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP);

    // XInput 2.2 for the raw events of every device.
    const xcb_query_extension_reply_t *xi = xcb_get_extension_data(m_xkb->conn, &xcb_input_id);
    if (xi && xi->present) {
        auto version = x11input::xcbReply(xcb_input_xi_query_version_reply(
            m_xkb->conn, xcb_input_xi_query_version(m_xkb->conn, 2, 2), nullptr));
        if (version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2)))
            m_xinputOpcode = xi->major_opcode;
    }
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_xkb->conn, &xcb_test_id);
    m_hasXTest = test && test->present;
    xcb_flush(m_xkb->conn);

    m_notifier = x11input::watchEvents(m_xkb->conn, this,
                                       [this](xcb_generic_event_t *queued) { dispatchPending(queued); });
    return true;
}

void X11Input::reloadKeymap()
{
    xkb_keymap *keymap = xkb_x11_keymap_new_from_device(m_xkb->context, m_xkb->conn, m_xkb->deviceID,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return; // keep the previous one
    xkb_state *state = xkb_x11_state_new_from_device(keymap, m_xkb->conn, m_xkb->deviceID);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    if (m_state)
        xkb_state_unref(m_state);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;

    m_virtualToX.assign(kVirtualKeyCount, -1);
    m_xToVirtual.assign(256, -1);
    m_modifierFlags.assign(256, 0);
    for (const NamedKey &key : kNamedKeys) {
        const xkb_keycode_t code = xkb_keymap_key_by_name(m_keymap, key.name);
        if (code == XKB_KEYCODE_INVALID || code > 255)
            continue;
        m_virtualToX[key.virtualKey] = qint16(code);
        if (m_xToVirtual[code] < 0)
            m_xToVirtual[code] = qint32(key.virtualKey);
    }
    xkb_keysym_t numLockSym = XKB_KEY_Num_Lock;
    xkb_keycode_t numLockCode = XKB_KEYCODE_INVALID;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(m_keymap); code <= xkb_keymap_max_keycode(m_keymap) && code < 256;
         ++code) {
        const xkb_keysym_t *syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, 0, &syms) > 0) {
            m_modifierFlags[code] = flagOfKeysym(syms[0]);
            if (syms[0] == numLockSym && numLockCode == XKB_KEYCODE_INVALID)
                numLockCode = code;
        }
    }
    // Which real modifier Num Lock sets: grabs must also hold with it on.
    m_numLockMask = XCB_MOD_MASK_2;
    if (numLockCode != XKB_KEYCODE_INVALID) {
        auto map = x11input::xcbReply(
            xcb_get_modifier_mapping_reply(m_xkb->conn, xcb_get_modifier_mapping(m_xkb->conn), nullptr));
        if (map) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
            const int perModifier = map->keycodes_per_modifier;
            for (int mod = 0; mod < 8; ++mod)
                for (int i = 0; i < perModifier; ++i)
                    if (codes[mod * perModifier + i] == numLockCode)
                        m_numLockMask = quint16(1u << mod);
        }
    }
}

void X11Input::setWatching(bool watching)
{
    if (m_notifier)
        m_notifier->setEnabled(watching);
}

void X11Input::selectRootEvents(quint32 mask)
{
    m_rootEvents |= mask;
    xcb_change_window_attributes(m_xkb->conn, m_xkb->root, XCB_CW_EVENT_MASK, &m_rootEvents);
    xcb_flush(m_xkb->conn);
}

void X11Input::unselectRootEvents(quint32 mask)
{
    m_rootEvents &= ~mask;
    xcb_change_window_attributes(m_xkb->conn, m_xkb->root, XCB_CW_EVENT_MASK, &m_rootEvents);
    xcb_flush(m_xkb->conn);
}

void X11Input::dispatchPending(xcb_generic_event_t *queued)
{
    if (!m_xkb->conn)
        return;
    while (xcb_generic_event_t *raw = x11input::nextEvent(m_xkb->conn, queued)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        if ((event->response_type & 0x7f) == m_xkb->eventBase && m_xkb->eventBase != 0) {
            handleXkb(event.get());
            continue;
        }
        // Copies: a listener may add or remove listeners.
        const std::vector<Entry> listeners = m_listeners;
        for (const Entry &entry : listeners)
            entry.listener(event.get());
    }
    if (xcb_connection_has_error(m_xkb->conn) && m_notifier && m_notifier->isEnabled()) {
        Log::error(QStringLiteral("x11"), QStringLiteral("X11 giriş bağlantısı koptu"));
        m_notifier->setEnabled(false);
    }
}

void X11Input::handleXkb(const xcb_generic_event_t *event)
{
    const quint8 xkbType = reinterpret_cast<const quint8 *>(event)[1];
    switch (xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t *>(event);
        if (notify->deviceID != m_xkb->deviceID || !(notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES))
            return;
        reloadKeymap();
        Q_EMIT keymapChanged();
        return;
    }
    case XCB_XKB_MAP_NOTIFY:
        reloadKeymap();
        Q_EMIT keymapChanged();
        return;
    case XCB_XKB_STATE_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event);
        const xkb_layout_index_t before = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_update_mask(m_state, notify->baseMods, notify->latchedMods, notify->lockedMods,
                              xkb_layout_index_t(notify->baseGroup), xkb_layout_index_t(notify->latchedGroup),
                              notify->lockedGroup);
        if (xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE) != before)
            Q_EMIT keymapChanged();
        return;
    }
    default:
        return;
    }
}

int X11Input::addListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void X11Input::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const Entry &entry) { return entry.id == id; });
}

std::optional<quint8> X11Input::xKeyCode(quint32 virtualKey) const
{
    if (virtualKey >= m_virtualToX.size() || m_virtualToX[virtualKey] < 0)
        return std::nullopt;
    return quint8(m_virtualToX[virtualKey]);
}

std::optional<quint32> X11Input::virtualKey(quint8 xKeyCode) const
{
    if (xKeyCode >= m_xToVirtual.size() || m_xToVirtual[xKeyCode] < 0)
        return std::nullopt;
    return quint32(m_xToVirtual[xKeyCode]);
}

QString X11Input::keyName(quint32 virtualKey)
{
    for (const NamedKey &key : kNamedKeys)
        if (key.virtualKey == virtualKey)
            return QString::fromLatin1(key.name);
    return QString();
}

quint16 X11Input::xModifiers(quint32 carbonModifiers)
{
    quint16 mods = 0;
    if (carbonModifiers & 256)
        mods |= XCB_MOD_MASK_4;
    if (carbonModifiers & 512)
        mods |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & 2048)
        mods |= XCB_MOD_MASK_1;
    if (carbonModifiers & 4096)
        mods |= XCB_MOD_MASK_CONTROL;
    return mods;
}

quint64 X11Input::eventFlags(quint16 xState)
{
    quint64 flags = 0;
    if (xState & XCB_MOD_MASK_SHIFT)
        flags |= SessionEvent::maskShift;
    if (xState & XCB_MOD_MASK_LOCK)
        flags |= SessionEvent::maskAlphaShift;
    if (xState & XCB_MOD_MASK_CONTROL)
        flags |= SessionEvent::maskControl;
    if (xState & XCB_MOD_MASK_1)
        flags |= SessionEvent::maskAlternate;
    if (xState & XCB_MOD_MASK_4)
        flags |= SessionEvent::maskCommand;
    return flags;
}

quint64 X11Input::modifierFlag(quint8 xKeyCode) const
{
    return xKeyCode < m_modifierFlags.size() ? m_modifierFlags[xKeyCode] : 0;
}

quint64 X11Input::currentFlags() const
{
    auto state = x11input::xcbReply(xcb_xkb_get_state_reply(
        m_xkb->conn, xcb_xkb_get_state(m_xkb->conn, xcb_xkb_device_spec_t(m_xkb->deviceID)), nullptr));
    if (!state)
        return 0;
    return eventFlags(state->mods);
}

QString X11Input::layoutShortName() const
{
    const QByteArray atomName = QByteArrayLiteral("_XKB_RULES_NAMES");
    auto atom = x11input::xcbReply(xcb_intern_atom_reply(
        m_xkb->conn, xcb_intern_atom(m_xkb->conn, 1, quint16(atomName.size()), atomName.constData()),
        nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return QString();
    auto prop = x11input::xcbReply(xcb_get_property_reply(
        m_xkb->conn, xcb_get_property(m_xkb->conn, 0, m_xkb->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
        nullptr));
    if (!prop || prop->format != 8)
        return QString();
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(prop.get())),
                           xcb_get_property_value_length(prop.get()));
    // rules \0 model \0 layouts \0 variants \0 options
    const QList<QByteArray> parts = value.split('\0');
    if (parts.size() < 3)
        return QString();
    const QList<QByteArray> layouts = parts[2].split(',');
    const xkb_layout_index_t group = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
    return group < xkb_layout_index_t(layouts.size()) ? QString::fromLatin1(layouts[int(group)]).trimmed() : QString();
}

KeyboardLayout X11Input::currentLayout() const
{
    const xkb_layout_index_t group = xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE);
    QHash<quint32, QString> plain;
    for (quint32 vk = 0; vk < m_virtualToX.size(); ++vk) {
        if (m_virtualToX[vk] < 0)
            continue;
        const xkb_keycode_t code = xkb_keycode_t(m_virtualToX[vk]);
        // A key with fewer groups wraps to its first, as the server does.
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(m_keymap, code);
        if (groups == 0)
            continue;
        const xkb_keysym_t *syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(m_keymap, code, group % groups, 0, &syms) <= 0)
            continue;
        const char32_t scalar = xkb_keysym_to_utf32(syms[0]);
        if (scalar == 0)
            continue;
        plain.insert(vk, QString::fromUcs4(&scalar, 1));
    }
    const char *groupName = xkb_keymap_layout_get_name(m_keymap, group);
    const QString shortName = layoutShortName();
    return KeyboardLayout(QStringLiteral("xkb:") + (shortName.isEmpty() ? QString::number(group) : shortName),
                          groupName ? QString::fromUtf8(groupName) : shortName, plain);
}
