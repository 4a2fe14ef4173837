#include "platform/x11/X11XSettings.h"

#include "platform/Log.h"
#include "platform/ReadWatch.h"
#include "platform/x11/X11InputXcb.h"
#include "platform/x11/XcbConnection.h"


std::unique_ptr<X11XSettings> X11XSettings::open(const QByteArray &display)
{
    auto connection = std::make_unique<XcbConnection>(display);
    if (!connection->isValid())
        return nullptr;
    std::unique_ptr<X11XSettings> settings(new X11XSettings(std::move(connection)));
    if (!settings->setUp())
        return nullptr;
    return settings;
}

X11XSettings::X11XSettings(std::unique_ptr<XcbConnection> connection) : m_x(std::move(connection)) {}

X11XSettings::~X11XSettings()
{
    delete m_notifier;
}

bool X11XSettings::setUp()
{
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(m_x->screenNumber());
    m_x->askAtoms({selection.constData(), "_XSETTINGS_SETTINGS", "MANAGER"});
    m_selection = m_x->atom(selection.constData());
    m_property = m_x->atom("_XSETTINGS_SETTINGS");
    m_manager = m_x->atom("MANAGER");
    if (m_selection == XCB_ATOM_NONE || m_property == XCB_ATOM_NONE || m_manager == XCB_ATOM_NONE)
        return false;
    // A new manager announces itself to the root's structure listeners; selected before asking
    // for the owner, so one that starts in between is heard.
    const quint32 rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_x->get(), m_x->root(), XCB_CW_EVENT_MASK, &rootEvents);
    findManager();
    return !m_x->hasFailed();
}

void X11XSettings::watch()
{
    if (m_notifier)
        return;
    m_notifier = x11input::watchEvents(m_x->get(), this,
                                       [this](xcb_generic_event_t *queued) { dispatchPending(queued); });
    dispatchPending();
}

bool X11XSettings::findManager()
{
    xcb_connection_t *c = m_x->get();
    auto reply = xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (owner != XCB_WINDOW_NONE) {
        // Its property changes and its end; a window already gone answers with an error.
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (xcb_generic_error_t *error = xcb_request_check(
                c, xcb_change_window_attributes_checked(c, owner, XCB_CW_EVENT_MASK, &events))) {
            std::free(error);
            owner = XCB_WINDOW_NONE;
        }
    }
    const bool ownerChanged = owner != m_owner;
    m_owner = owner;
    return readSettings() || ownerChanged;
}

bool X11XSettings::readSettings()
{
    QByteArray bytes;
    bool whole = false;
    if (m_owner != XCB_WINDOW_NONE) {
        xcb_connection_t *c = m_x->get();
        auto prop = xcbReply(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, m_owner, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxPropertyBytes / 4),
            nullptr));
        if (prop && prop->format == 8 && prop->bytes_after == 0) {
            whole = true;
            bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(prop.get())),
                               xcb_get_property_value_length(prop.get()));
        }
    }
    std::optional<XSettings::Settings> settings = whole ? XSettings::parse(bytes) : std::nullopt;
    const bool differs = bytes != m_bytes || settings.has_value() != m_settings.has_value();
    m_bytes = bytes;
    m_settings = std::move(settings);
    return differs;
}

void X11XSettings::dispatchPending(xcb_generic_event_t *queued)
{
    xcb_connection_t *c = m_x->get();
    bool changedAny = false;
    bool lookAgain = false;
    bool readAgain = false;
    while (xcb_generic_event_t *raw = x11input::nextEvent(c, queued)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            if (message->type == m_manager && message->format == 32 && message->data.data32[1] == m_selection)
                lookAgain = true;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (notify->window == m_owner && notify->atom == m_property)
                readAgain = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window == m_owner)
                lookAgain = true;
            break;
        default:
            break; // errors of requests whose window was gone meanwhile, and the rest
        }
    }
    // A burst of changes is read once.
    if (lookAgain)
        changedAny = findManager();
    else if (readAgain)
        changedAny = readSettings();
    if (m_x->hasFailed()) {
        if (m_notifier && m_notifier->isEnabled()) {
            Log::error(QStringLiteral("x11"), QStringLiteral("XSETTINGS bağlantısı koptu"));
            m_notifier->setEnabled(false);
        }
        if (m_owner != XCB_WINDOW_NONE || m_settings) {
            m_owner = XCB_WINDOW_NONE;
            m_bytes.clear();
            m_settings.reset();
            changedAny = true;
        }
    }
    if (changedAny)
        Q_EMIT changed();
}
