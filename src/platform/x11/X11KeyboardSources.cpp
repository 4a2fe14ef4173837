#include "platform/x11/X11KeyboardSources.h"

#include "platform/AppPaths.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/ParsedKeylayout.h"
#include "platform/Process.h"
#include "platform/ReadWatch.h"
#include "platform/ToolPaths.h"
#include "platform/x11/X11Input.h"
#include "platform/x11/X11InputXcb.h"

#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>

namespace {

// The spacing accent of a dead keysym, as the page shows a dead key on its own.
QString deadKeyAccent(xkb_keysym_t sym)
{
    static const std::pair<xkb_keysym_t, char16_t> accents[] = {
        {XKB_KEY_dead_grave, u'`'},          {XKB_KEY_dead_acute, u'\u00B4'},
        {XKB_KEY_dead_circumflex, u'^'},     {XKB_KEY_dead_tilde, u'~'},
        {XKB_KEY_dead_macron, u'\u00AF'},    {XKB_KEY_dead_breve, u'\u02D8'},
        {XKB_KEY_dead_abovedot, u'\u02D9'},  {XKB_KEY_dead_diaeresis, u'\u00A8'},
        {XKB_KEY_dead_abovering, u'\u02DA'}, {XKB_KEY_dead_doubleacute, u'\u02DD'},
        {XKB_KEY_dead_caron, u'\u02C7'},     {XKB_KEY_dead_cedilla, u'\u00B8'},
        {XKB_KEY_dead_ogonek, u'\u02DB'},
    };
    for (const auto &[dead, accent] : accents)
        if (dead == sym)
            return QString(QChar(accent));
    return QString();
}

bool isDeadKeysym(xkb_keysym_t sym)
{
    return sym >= XKB_KEY_dead_grave && sym <= 0xfe8f;
}

QString keysymText(xkb_keysym_t sym)
{
    if (sym == XKB_KEY_NoSymbol)
        return QString();
    if (isDeadKeysym(sym))
        return ParsedKeylayout::deadMarker + deadKeyAccent(sym);
    const char32_t scalar = xkb_keysym_to_utf32(sym);
    return scalar ? QString::fromUcs4(&scalar, 1) : QString();
}

} // namespace

X11KeyboardSources::X11KeyboardSources(std::unique_ptr<x11input::XkbConnection> xkb, QObject *parent)
    : InputSourceSystem(parent), m_xkb(std::move(xkb))
{
}

X11KeyboardSources *X11KeyboardSources::open(const QByteArray &display, const QString &configHome,
                                             QObject *parent)
{
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    auto xkb = x11input::XkbConnection::open(name.isEmpty() ? nullptr : name.constData());
    if (!xkb)
        return nullptr;
    auto *sources = new X11KeyboardSources(std::move(xkb), parent);
    sources->m_display = name;
    sources->m_configHome = configHome.isEmpty() ? AppPaths::configHome() : configHome;
    if (!sources->setUp()) {
        delete sources;
        return nullptr;
    }
    return sources;
}

X11KeyboardSources::~X11KeyboardSources()
{
    delete m_notifier;
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
}

bool X11KeyboardSources::setUp()
{
    const QByteArray atomName = QByteArrayLiteral("_XKB_RULES_NAMES");
    if (auto atom = x11input::xcbReply(xcb_intern_atom_reply(
            m_xkb->conn, xcb_intern_atom(m_xkb->conn, 0, quint16(atomName.size()), atomName.constData()),
            nullptr)))
        m_namesAtom = atom->atom;

    x11input::selectKeyboardEvents(m_xkb->conn, m_xkb->deviceID);
    xcb_flush(m_xkb->conn);
    m_namesWatch = new QTimer(this);
    m_namesWatch->setSingleShot(true);
    m_namesWatch->setInterval(namesWatchMs);
    connect(m_namesWatch, &QTimer::timeout, this, [this] { watchRootProperties(false); });

    reload();
    if (!m_keymap)
        return false;

    m_notifier = x11input::watchEvents(m_xkb->conn, this,
                                       [this](xcb_generic_event_t *queued) { dispatchPending(queued); });
    return true;
}

void X11KeyboardSources::reload()
{
    if (xkb_keymap *keymap = xkb_x11_keymap_new_from_device(m_xkb->context, m_xkb->conn, m_xkb->deviceID,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        if (m_keymap)
            xkb_keymap_unref(m_keymap);
        m_keymap = keymap;
    }
    readNames();
    readGroup();
}

void X11KeyboardSources::readNames()
{
    if (m_namesAtom == XCB_ATOM_NONE)
        return;
    auto prop = x11input::xcbReply(xcb_get_property_reply(
        m_xkb->conn, xcb_get_property(m_xkb->conn, 0, m_xkb->root, m_namesAtom, XCB_ATOM_STRING, 0, 4096),
        nullptr));
    if (!prop || prop->format != 8) {
        m_names = XkbRulesNames();
        return;
    }
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(prop.get())),
                           xcb_get_property_value_length(prop.get()));
    m_names = XkbRulesNames::parse(value).value_or(XkbRulesNames());
}

void X11KeyboardSources::readGroup()
{
    if (auto state = x11input::xcbReply(xcb_xkb_get_state_reply(
            m_xkb->conn, xcb_xkb_get_state(m_xkb->conn, xcb_xkb_device_spec_t(m_xkb->deviceID)), nullptr)))
        m_group = state->group;
}

void X11KeyboardSources::dispatchPending(xcb_generic_event_t *queued)
{
    bool changedAny = false;
    bool keymapChanged = false;
    bool namesWritten = false;
    while (xcb_generic_event_t *raw = x11input::nextEvent(m_xkb->conn, queued)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        const quint8 type = event->response_type & 0x7f;
        if (type == m_xkb->eventBase && m_xkb->eventBase != 0) {
            const quint8 xkbType = reinterpret_cast<const quint8 *>(event.get())[1];
            if (xkbType == XCB_XKB_STATE_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event.get());
                if (notify->group != m_group) {
                    m_group = notify->group;
                    changedAny = true;
                }
            } else if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
                keymapChanged = true; // one keymap load sends several
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (notify->window == m_xkb->root && notify->atom == m_namesAtom && m_namesAtom != XCB_ATOM_NONE)
                namesWritten = true;
        }
    }
    if (keymapChanged || namesWritten) {
        // The names of a keymap come after it (setxkbmap writes them once it is loaded): the
        // root's properties are heard until they do, selected before the names are read again
        // so that a write in between is not missed.
        const XkbRulesNames before = m_names;
        if (!namesWritten)
            watchRootProperties(true);
        if (keymapChanged) {
            reload();
        } else {
            readNames();
            readGroup();
        }
        if (namesWritten || m_names != before)
            watchRootProperties(false);
        changedAny = true;
    }
    if (xcb_connection_has_error(m_xkb->conn) && m_notifier && m_notifier->isEnabled()) {
        Log::error(QStringLiteral("x11"), QStringLiteral("X11 klavye düzenleri bağlantısı koptu"));
        m_notifier->setEnabled(false);
    }
    if (changedAny)
        Q_EMIT changed();
}

void X11KeyboardSources::watchRootProperties(bool on)
{
    // Every window's coming, going and focus sets a root property, and the server sends each to
    // everyone listening on the root: heard only for a while after a keymap change.
    if (on)
        m_namesWatch->start();
    else
        m_namesWatch->stop();
    if (on == m_watchingRoot || xcb_connection_has_error(m_xkb->conn))
        return;
    m_watchingRoot = on;
    const quint32 rootEvents =
        on ? quint32(XCB_EVENT_MASK_PROPERTY_CHANGE) : quint32(XCB_EVENT_MASK_NO_EVENT);
    xcb_change_window_attributes(m_xkb->conn, m_xkb->root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(m_xkb->conn);
}

namespace {

// Begun by readSystemNamesAhead(), until sources take them over.
std::future<QHash<QString, XkbLayoutInfo>> &systemNamesBegun()
{
    static std::future<QHash<QString, XkbLayoutInfo>> names;
    return names;
}

} // namespace

void X11KeyboardSources::readSystemNamesAhead()
{
    if (!systemNamesBegun().valid())
        systemNamesBegun() =
            std::async(std::launch::async, [] { return XkbRegistry::read(XkbRegistry::systemPath()); });
}

void X11KeyboardSources::readNamesAhead()
{
    if (m_system || m_systemAhead.valid())
        return;
    readSystemNamesAhead();
    m_systemAhead = std::move(systemNamesBegun());
}

const QHash<QString, XkbLayoutInfo> &X11KeyboardSources::userRegistry() const
{
    if (m_user.path().isEmpty())
        m_user = XkbRegistryFile(XkbRegistry::userPath(m_configHome));
    return m_user.table();
}

const QHash<QString, XkbLayoutInfo> &X11KeyboardSources::systemRegistry() const
{
    if (!m_system)
        m_system = m_systemAhead.valid() ? m_systemAhead.get() : XkbRegistry::read(XkbRegistry::systemPath());
    return *m_system;
}

InputSource X11KeyboardSources::sourceOf(const QString &id, bool enabled,
                                         const QHash<QString, XkbLayoutInfo> &user) const
{
    std::optional<XkbLayoutInfo> info;
    if (const auto it = user.constFind(id); it != user.constEnd())
        info = *it;
    else if (const auto sys = systemRegistry().constFind(id); sys != systemRegistry().constEnd())
        info = *sys;
    InputSource source;
    source.id = id;
    source.type = InputSources::typeKeyboardLayout;
    source.enabled = enabled;
    source.localizedName = info ? info->description : QString();
    if (source.localizedName.isEmpty()) {
        const int group = m_names.groupOf(id);
        const char *name =
            m_keymap && group >= 0 && xkb_layout_index_t(group) < xkb_keymap_num_layouts(m_keymap)
                ? xkb_keymap_layout_get_name(m_keymap, xkb_layout_index_t(group))
                : nullptr;
        source.localizedName = name && *name ? QString::fromUtf8(name) : id;
    }
    source.shortName = XkbRegistry::shortLabel(id, info ? info->shortDescription : QString());
    return source;
}

QList<InputSource> X11KeyboardSources::sources(bool includeAllInstalled) const
{
    QList<InputSource> result;
    const QHash<QString, XkbLayoutInfo> &user = userRegistry();
    for (int group = 0; group < m_names.groupCount(); ++group)
        result.append(sourceOf(m_names.sourceID(group), true, user));
    if (includeAllInstalled) {
        QStringList ids = user.keys();
        std::sort(ids.begin(), ids.end());
        for (const QString &id : ids)
            if (m_names.groupOf(id) < 0 && XkbRulesNames::splitSourceID(id))
                result.append(sourceOf(id, false, user));
    }
    return result;
}

std::optional<InputSource> X11KeyboardSources::lookUp(const QString &id) const
{
    const QHash<QString, XkbLayoutInfo> &user = userRegistry();
    if (m_names.groupOf(id) >= 0)
        return sourceOf(id, true, user);
    if (systemRegistry().contains(id) || user.contains(id))
        return sourceOf(id, false, user);
    return std::nullopt;
}

std::optional<InputSource> X11KeyboardSources::current() const
{
    if (m_group < 0 || m_names.groupCount() == 0)
        return std::nullopt;
    // Names that list fewer groups than the keymap has: the server wraps the group round them.
    return sourceOf(m_names.sourceID(m_group % m_names.groupCount()), true, userRegistry());
}

bool X11KeyboardSources::enable(const QString &id)
{
    if (m_names.groupOf(id) >= 0)
        return true;
    // Without the session's rules names its layouts are unknown, and a keymap of ours alone would
    // drop them.
    if (m_names.groupCount() == 0 || !XkbRulesNames::splitSourceID(id))
        return false;
    // The change under way counts too: its group is not in the names yet.
    const auto adds = std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job &job) { return job.add && !job.id.isEmpty(); }) +
                      (m_running && m_runningAdd ? 1 : 0);
    if (m_names.groupCount() + int(adds) >= maxGroups)
        return false;
    m_jobs.push_back({true, id});
    startNextJob();
    return true;
}

bool X11KeyboardSources::disable(const QString &id)
{
    const bool queued =
        std::any_of(m_jobs.begin(), m_jobs.end(), [&id](const Job &job) { return job.id == id; });
    if (m_names.groupOf(id) < 0 && !queued)
        return true;
    if (m_names.groupCount() <= 1)
        return false; // a session keeps one layout
    m_jobs.push_back({false, id});
    startNextJob();
    return true;
}

bool X11KeyboardSources::rebuild()
{
    if (m_names.groupCount() == 0)
        return false;
    m_jobs.push_back({true, QString()});
    startNextJob();
    return true;
}

bool X11KeyboardSources::select(const QString &id)
{
    const int group = m_names.groupOf(id);
    if (group < 0)
        return false;
    return lockGroup(group);
}

bool X11KeyboardSources::lockGroup(int group)
{
    xcb_xkb_latch_lock_state(m_xkb->conn, xcb_xkb_device_spec_t(m_xkb->deviceID), 0, 0, 1, quint8(group), 0,
                             0, 0);
    const int before = m_group;
    // The state asked after the lock answers with it: the caller sees the new group at once.
    readGroup();
    if (m_group != before)
        Q_EMIT changed();
    return m_group == group;
}

void X11KeyboardSources::startNextJob()
{
    while (!m_running && !m_jobs.empty()) {
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        const bool again = job.add && job.id.isEmpty();
        const int group = m_names.groupOf(job.id);
        if (!again && (job.add ? group >= 0 : group < 0))
            continue; // already so
        if (m_names.groupCount() == 0 || (job.add && !again && m_names.groupCount() >= maxGroups))
            continue;
        const XkbRulesNames names =
            again ? m_names : job.add ? m_names.withGroup(job.id) : m_names.withoutGroup(group);
        // The layout in use stays in use; one taken away gives way to the first.
        QString keep = m_names.sourceID(m_group);
        if (names.groupOf(keep) < 0)
            keep = names.sourceID(0);
        m_running = true;
        m_runningAdd = job.add && !again;
        QPointer<X11KeyboardSources> self(this);
        Dispatch::globalAsync([self, names, keep, configHome = m_configHome, display = m_display,
                               xkbcomp = ToolPaths::path(QStringLiteral("xkbcomp"))] {
            const Outcome outcome = compileAndSend(names, configHome, display, xkbcomp);
            Dispatch::main().post([self, names, keep, outcome] {
                if (self)
                    self->finishJob(names, keep, outcome);
            });
        });
    }
}

void X11KeyboardSources::finishJob(const XkbRulesNames &names, const QString &keep, const Outcome &outcome)
{
    m_running = false;
    if (outcome.ok) {
        m_lastFailure.clear();
        // As setxkbmap leaves them, so that desktops and setxkbmap -query see the new layouts.
        const QByteArray value = names.toProperty();
        xcb_change_property(m_xkb->conn, XCB_PROP_MODE_REPLACE, m_xkb->root, m_namesAtom, XCB_ATOM_STRING, 8,
                            quint32(value.size()), value.constData());
        xcb_flush(m_xkb->conn);
        reload();
        if (const int group = m_names.groupOf(keep); group >= 0 && group != m_group)
            lockGroup(group);
    } else {
        m_lastFailure = outcome.failure;
        Log::error(QStringLiteral("x11"),
                   QStringLiteral("Klavye düzeni oturuma eklenemedi: ") + outcome.failure);
    }
    Q_EMIT changed();
    Q_EMIT jobFinished(outcome.ok);
    startNextJob();
}

X11KeyboardSources::Outcome X11KeyboardSources::compileAndSend(const XkbRulesNames &names,
                                                               const QString &configHome,
                                                               const QByteArray &display,
                                                               const QString &xkbcomp)
{
    // The server builds keymaps from rules names with its own data only, which lacks the user's
    // layouts; libxkbcommon finds them in the user's folder, and its text form is what xkbcomp
    // loads into the server (as Xwayland's keymaps go).
    xkb_context *context = xkb_context_new(
        xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return {false, QStringLiteral("no xkb context")};
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
    xkb_context_include_path_append(context,
                                    QString(configHome + QStringLiteral("/xkb")).toLocal8Bit().constData());
    xkb_context_include_path_append_default(context);
    const QByteArray rules = (names.rules.isEmpty() ? QStringLiteral("evdev") : names.rules).toLatin1();
    const QByteArray model = (names.model.isEmpty() ? QStringLiteral("pc105") : names.model).toLatin1();
    const QByteArray layouts = names.layouts.join(QLatin1Char(',')).toLatin1();
    const QByteArray variants = names.variants.join(QLatin1Char(',')).toLatin1();
    const QByteArray options = names.options.toLatin1();
    const xkb_rule_names ruleNames{rules.constData(), model.constData(), layouts.constData(),
                                   variants.constData(), options.constData()};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &ruleNames, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return {false, QStringLiteral("the keymap %1 could not be built").arg(QString::fromLatin1(layouts))};
    }
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const QByteArray keymapText = text ? QByteArray(text) : QByteArray();
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    if (keymapText.isEmpty())
        return {false, QStringLiteral("empty keymap")};

    QTemporaryFile file;
    if (!file.open() || file.write(keymapText) != keymapText.size() || !file.flush())
        return {false, QStringLiteral("cannot write the keymap file")};
    QString error;
    Process::Launch launch;
    launch.program = xkbcomp;
    launch.arguments = {QStringLiteral("-w0"), file.fileName(), QString::fromLocal8Bit(display)};
    launch.errorIntoOutput = true;
    auto process = Process::spawn(launch, &error);
    if (!process)
        return {false, QStringLiteral("xkbcomp: ") + error};
    QByteArray output;
    const bool timedOut = process->waitCollecting(20, process->cappedReader(output, nullptr, 16 * 1024),
                                                  Process::discardingReader(), 2, 2);
    if (timedOut)
        return {false, QStringLiteral("xkbcomp did not end in time")};
    if (process->endedBySignal() || process->terminationStatus() != 0)
        return {false,
                QStringLiteral("xkbcomp failed: ") + QString::fromLocal8Bit(output.trimmed().right(400))};
    return {true, QString()};
}

std::optional<QHash<int, std::array<QString, 4>>> X11KeyboardSources::keyOutputs(const QString &id) const
{
    const int group = m_names.groupOf(id);
    if (group < 0 || !m_keymap || xkb_layout_index_t(group) >= xkb_keymap_num_layouts(m_keymap))
        return std::nullopt;
    xkb_state *state = xkb_state_new(m_keymap);
    if (!state)
        return std::nullopt;
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(m_keymap, XKB_MOD_NAME_SHIFT);
    // AltGr's level three is Mod5 in the keymaps of lv3:ralt_switch.
    const xkb_mod_index_t level3Index = xkb_keymap_mod_get_index(m_keymap, "Mod5");
    const xkb_mod_mask_t shift = shiftIndex == XKB_MOD_INVALID ? 0 : (1u << shiftIndex);
    const xkb_mod_mask_t level3 = level3Index == XKB_MOD_INVALID ? 0 : (1u << level3Index);
    const xkb_mod_mask_t masks[4] = {0, shift, level3, shift | level3};
    QHash<int, std::array<QString, 4>> table;
    for (int virtualKey = 0; virtualKey < 128; ++virtualKey) {
        const QString name = X11Input::keyName(quint32(virtualKey));
        if (name.isEmpty())
            continue;
        const xkb_keycode_t code = xkb_keymap_key_by_name(m_keymap, name.toLatin1().constData());
        if (code == XKB_KEYCODE_INVALID)
            continue;
        std::array<QString, 4> outputs;
        for (int i = 0; i < 4; ++i) {
            xkb_state_update_mask(state, masks[i], 0, 0, 0, 0, xkb_layout_index_t(group));
            outputs[size_t(i)] = keysymText(xkb_state_key_get_one_sym(state, code));
        }
        table.insert(virtualKey, outputs);
    }
    xkb_state_unref(state);
    return table;
}
