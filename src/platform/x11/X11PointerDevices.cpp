#include "platform/x11/X11PointerDevices.h"

#include "platform/FileSystem.h"
#include "platform/PointerScale.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11InputXcb.h"
#include "platform/x11/XcbConnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const QString kResolution = QStringLiteral("HIDPointerResolution");
const QString kLinear = QStringLiteral("HIDUseLinearScalingMouseAcceleration");
const QString kNatural = QStringLiteral("NaturalScrolling");

constexpr const char *kLibinputSpeed = "libinput Accel Speed";
constexpr const char *kLibinputProfiles = "libinput Accel Profile Enabled";
constexpr const char *kServerDeceleration = "Device Accel Constant Deceleration";
constexpr const char *kServerProfile = "Device Accel Profile";
constexpr const char *kLibinputNatural = "libinput Natural Scrolling Enabled";

// The server's profiles: 0 classic, −1 none.
constexpr qint32 kServerClassic = 0;
constexpr qint32 kServerNoAcceleration = -1;
// libinput's profile flags: adaptive, flat (then custom on newer drivers).
constexpr int kLibinputAdaptive = 0;
constexpr int kLibinputFlat = 1;

// A property's value as the server holds it; properties of pointers are a few items.
constexpr uint32_t kPropertyWords = 64;

// A sysfs attribute claims a whole page whatever it holds (4 KiB, 64 KiB on some machines).
constexpr qint64 kSysfsAttributeLimit = 64 * 1024;

// How the kernel's input device behind a driver's "Device Node" is attached, as the HID registry's
// "Transport" names it: the bus in /sys/class/input/eventN/device/id/bustype. Empty when unknown.
QString x11PointerTransport(const QByteArray &deviceNode)
{
    static const QRegularExpression eventNode(QStringLiteral("^/dev/input/(event\\d+)$"));
    const QRegularExpressionMatch match = eventNode.match(QString::fromUtf8(deviceNode));
    if (!match.hasMatch())
        return {};
    const SettingsFile::ReadResult read = SettingsFile::readBounded(
        FileSystem::systemPath(QStringLiteral("/sys/class/input/") + match.captured(1) +
                               QStringLiteral("/device/id/bustype")),
        kSysfsAttributeLimit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return {};
    bool ok = false;
    const uint bus = read.bytes.trimmed().toUInt(&ok, 16);
    if (!ok)
        return {};
    // linux/input.h's bus numbers.
    switch (bus) {
    case 0x03:
        return QStringLiteral("USB");
    case 0x05:
        return QStringLiteral("Bluetooth");
    case 0x11:
        return QStringLiteral("PS/2");
    case 0x18:
        return QStringLiteral("I2C");
    case 0x1C:
        return QStringLiteral("SPI");
    default:
        return {};
    }
}

// The resolution that a deceleration of 1, the server's default, stands for.
double x11MidResolution()
{
    return PointerScale::pointerResolution(0.5);
}

} // namespace

// What the server holds for one device property, byte for byte.
struct X11NativeValue
{
    xcb_atom_t type = XCB_ATOM_NONE;
    quint8 format = 0;
    quint32 items = 0;
    QByteArray bytes;

    std::optional<float> firstFloat(xcb_atom_t floatAtom) const
    {
        if (type != floatAtom || format != 32 || items < 1)
            return std::nullopt;
        float value = 0;
        std::memcpy(&value, bytes.constData(), sizeof value);
        return value;
    }
    std::optional<qint32> firstInt32() const
    {
        if (type != XCB_ATOM_INTEGER || format != 32 || items < 1)
            return std::nullopt;
        qint32 value = 0;
        std::memcpy(&value, bytes.constData(), sizeof value);
        return value;
    }
};

struct X11PointerDevices::Core
{
    XcbConnection conn;
    quint8 xiOpcode = 0;
    // Per device (id and name: one that takes a departed device's id starts afresh), property and
    // handed-out value: the native value behind it.
    QHash<QString, QHash<qint64, X11NativeValue>> readBack;

    explicit Core(const QByteArray &display) : conn(display) {}

    std::optional<X11NativeValue> read(quint16 device, const char *name) { return take(ask(device, name)); }

    // A property's request, sent without waiting; take() reads its answer. Nothing is asked for a
    // name the server has no atom for.
    std::optional<xcb_input_xi_get_property_cookie_t> ask(quint16 device, const char *name)
    {
        const xcb_atom_t atom = conn.atom(name);
        if (atom == XCB_ATOM_NONE)
            return std::nullopt;
        return xcb_input_xi_get_property(conn.get(), device, 0, atom, XCB_ATOM_ANY, 0, kPropertyWords);
    }

    std::optional<X11NativeValue> take(std::optional<xcb_input_xi_get_property_cookie_t> asked)
    {
        if (!asked)
            return std::nullopt;
        auto reply = xcbReply(xcb_input_xi_get_property_reply(conn.get(), *asked, nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE || reply->bytes_after > 0)
            return std::nullopt;
        X11NativeValue value;
        value.type = reply->type;
        value.format = reply->format;
        value.items = reply->num_items;
        const int size = int(reply->num_items * (reply->format / 8));
        value.bytes =
            QByteArray(static_cast<const char *>(xcb_input_xi_get_property_items(reply.get())), size);
        return value;
    }

    // False when the server or the driver refuses the value.
    bool write(quint16 device, const char *name, const X11NativeValue &value)
    {
        const xcb_atom_t atom = conn.atom(name);
        if (atom == XCB_ATOM_NONE)
            return false;
        // xcb sends the items padded to four bytes and reads them so: a shorter buffer is read past.
        QByteArray items = value.bytes;
        items.append(QByteArray((4 - items.size() % 4) % 4, '\0'));
        const xcb_void_cookie_t cookie =
            xcb_input_xi_change_property_checked(conn.get(), device, XCB_PROP_MODE_REPLACE, value.format,
                                                 atom, value.type, value.items, items.constData());
        xcb_generic_error_t *error = xcb_request_check(conn.get(), cookie);
        std::free(error);
        return error == nullptr;
    }

    xcb_atom_t floatAtom() { return conn.atom("FLOAT"); }
};

class X11PointerDevices::Pointer final : public HIDDevice, public HIDServiceClient
{
public:
    Pointer(std::shared_ptr<Core> core, quint16 id, QString name)
        : core(std::move(core)), id(id), name(std::move(name))
    {
    }

    QVariant property(const QString &key) const override
    {
        if (key == QLatin1String("Product"))
            return name;
        if (key == QLatin1String("LocationID"))
            return qint64(id);
        if (key == QLatin1String("VendorID") && productID)
            return productID->first;
        if (key == QLatin1String("ProductID") && productID)
            return productID->second;
        if (key == QLatin1String("Transport") && !transport.isEmpty())
            return transport;
        if (key == QLatin1String("Built-In") && touchpad)
            return true;
        if (key == kResolution)
            return resolution();
        if (key == kLinear)
            return linear();
        if (key == kNatural)
            return natural();
        return {};
    }

    bool setProperty(const QString &key, const QVariant &value) override
    {
        const std::optional<qint64> number = HIDProperty::integer(value);
        if (!number)
            return false;
        if (key == kResolution)
            return setResolution(*number);
        if (key == kLinear)
            return setLinear(*number != 0);
        if (key == kNatural)
            return setNatural(*number != 0);
        return false;
    }

    std::shared_ptr<Core> core;
    quint16 id;
    QString name;
    std::optional<std::pair<qint64, qint64>> productID;
    QString transport;
    bool touchpad = false;

private:
    QString readBackKey(const char *native) const
    {
        return QString::number(id) + u':' + name + u':' + QLatin1String(native);
    }
    // Hands out `value` for the native one it was made from.
    QVariant handOut(const char *native, qint64 value, const X11NativeValue &from) const
    {
        core->readBack[readBackKey(native)].insert(value, from);
        return value;
    }
    // The native value behind a value handed out before, written back as it was.
    std::optional<bool> writeBack(const char *native, qint64 value) const
    {
        const auto values = core->readBack.constFind(readBackKey(native));
        if (values == core->readBack.constEnd())
            return std::nullopt;
        const auto found = values->constFind(value);
        if (found == values->constEnd())
            return std::nullopt;
        return core->write(id, native, *found);
    }

    QVariant resolution() const
    {
        const xcb_atom_t floatAtom = core->floatAtom();
        if (const auto speed = core->read(id, kLibinputSpeed)) {
            const auto accel = speed->firstFloat(floatAtom);
            if (!accel)
                return {};
            const double s = std::clamp((double(*accel) + 1.0) / 2.0, 0.0, 1.0);
            return handOut(kLibinputSpeed, PointerScale::fixed1616(PointerScale::pointerResolution(s)),
                           *speed);
        }
        if (const auto deceleration = core->read(id, kServerDeceleration)) {
            const auto d = deceleration->firstFloat(floatAtom);
            if (!d)
                return {};
            return handOut(kServerDeceleration, PointerScale::fixed1616(double(*d) * x11MidResolution()),
                           *deceleration);
        }
        return {};
    }

    bool setResolution(qint64 value) const
    {
        const xcb_atom_t floatAtom = core->floatAtom();
        if (const auto speed = core->read(id, kLibinputSpeed)) {
            if (const auto back = writeBack(kLibinputSpeed, value))
                return *back;
            const double s = PointerScale::pointerSpeed(PointerScale::fromFixed1616(value));
            return core->write(id, kLibinputSpeed,
                               floatValue(floatAtom, float(std::clamp(2 * s - 1, -1.0, 1.0))));
        }
        if (core->read(id, kServerDeceleration)) {
            if (const auto back = writeBack(kServerDeceleration, value))
                return *back;
            const double r = PointerScale::fromFixed1616(value);
            if (!(r > 0))
                return false;
            return core->write(id, kServerDeceleration, floatValue(floatAtom, float(r / x11MidResolution())));
        }
        return false;
    }

    QVariant linear() const
    {
        if (const auto profiles = core->read(id, kLibinputProfiles)) {
            if (profiles->format != 8 || profiles->items <= kLibinputFlat)
                return {};
            return handOut(kLibinputProfiles, profiles->bytes.at(kLibinputFlat) != 0 ? 1 : 0, *profiles);
        }
        if (const auto profile = core->read(id, kServerProfile)) {
            const auto number = profile->firstInt32();
            if (!number)
                return {};
            return handOut(kServerProfile, *number == kServerNoAcceleration ? 1 : 0, *profile);
        }
        return {};
    }

    bool setLinear(bool on) const
    {
        if (auto profiles = core->read(id, kLibinputProfiles)) {
            if (const auto back = writeBack(kLibinputProfiles, on ? 1 : 0))
                return *back;
            if (profiles->format != 8 || profiles->items <= kLibinputFlat)
                return false;
            // One profile at a time, as the driver wants it.
            profiles->bytes.fill('\0');
            profiles->bytes[on ? kLibinputFlat : kLibinputAdaptive] = 1;
            return core->write(id, kLibinputProfiles, *profiles);
        }
        if (auto profile = core->read(id, kServerProfile)) {
            if (const auto back = writeBack(kServerProfile, on ? 1 : 0))
                return *back;
            if (!profile->firstInt32())
                return false;
            const qint32 number = on ? kServerNoAcceleration : kServerClassic;
            std::memcpy(profile->bytes.data(), &number, sizeof number);
            return core->write(id, kServerProfile, *profile);
        }
        return false;
    }

    // libinput's one switch for both scroll axes; other drivers have none.
    QVariant natural() const
    {
        const auto value = core->read(id, kLibinputNatural);
        if (!value || value->format != 8 || value->items < 1)
            return {};
        return qint64(value->bytes.at(0) != 0 ? 1 : 0);
    }

    bool setNatural(bool on) const
    {
        auto value = core->read(id, kLibinputNatural);
        if (!value || value->format != 8 || value->items < 1)
            return false;
        value->bytes[0] = on ? 1 : 0;
        return core->write(id, kLibinputNatural, *value);
    }

    static X11NativeValue floatValue(xcb_atom_t floatAtom, float value)
    {
        X11NativeValue native;
        native.type = floatAtom;
        native.format = 32;
        native.items = 1;
        native.bytes = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
        return native;
    }
};

class X11PointerDevices::Manager final : public HIDManager
{
public:
    explicit Manager(X11PointerDevices *system) : system(system) { system->m_managers.push_back(this); }
    ~Manager() override
    {
        if (system) {
            auto &managers = system->m_managers;
            managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
        }
    }

    void setDeviceMatching(const QList<QVariantMap> &dictionaries) override { matching = dictionaries; }
    void setInputValueMatching(const QList<QVariantMap> &) override {}
    void setDeviceMatchingCallback(DeviceCallback callback) override { matched = std::move(callback); }
    void setDeviceRemovalCallback(DeviceCallback callback) override { removed = std::move(callback); }
    void setInputValueCallback(ValueCallback) override {}
    // As a HID manager does, a newly scheduled one hears of the devices already there, on a later
    // turn of the loop: a module started at login sets up the pointers present then.
    void schedule() override
    {
        if (scheduled)
            return;
        scheduled = true;
        if (system)
            system->announcePresent(this);
    }
    void unschedule() override { scheduled = false; }
    // Other programs' raw input is not ours to watch.
    bool open() override { return false; }
    void close() override {}
    QList<HIDDeviceRef> devices() const override
    {
        QList<HIDDeviceRef> list;
        if (system)
            for (const auto &pointer : system->list())
                if (matches(*pointer))
                    list << pointer;
        return list;
    }

    // A touchpad has the digitizer's usage, any other pointer the mouse's.
    bool matches(const Pointer &pointer) const
    {
        if (matching.isEmpty())
            return true;
        const quint32 page = pointer.touchpad ? 13 : 1;
        const quint32 usage = pointer.touchpad ? 5 : 2;
        return std::any_of(matching.cbegin(), matching.cend(), [&](const QVariantMap &dictionary) {
            const QString pageKey = QStringLiteral("DeviceUsagePage");
            const QString usageKey = QStringLiteral("DeviceUsage");
            return (!dictionary.contains(pageKey) || dictionary.value(pageKey).toUInt() == page) &&
                   (!dictionary.contains(usageKey) || dictionary.value(usageKey).toUInt() == usage);
        });
    }

    X11PointerDevices *system;
    QList<QVariantMap> matching;
    DeviceCallback matched;
    DeviceCallback removed;
    bool scheduled = false;
    // Tells this manager's latest scheduling from an earlier one, or from a manager at its address.
    quint64 serial = 0;
};

class X11PointerDevices::Client final : public HIDEventSystemClient
{
public:
    explicit Client(const X11PointerDevices *system) : system(system) {}
    QList<HIDServiceRef> services() const override { return system->services(); }
    const X11PointerDevices *system;
};

X11PointerDevices *X11PointerDevices::open(const QByteArray &display, QObject *parent)
{
    auto core = std::make_shared<Core>(display);
    xcb_connection_t *conn = core->conn.get();
    if (!core->conn.isValid())
        return nullptr;
    const xcb_query_extension_reply_t *xi = xcb_get_extension_data(conn, &xcb_input_id);
    if (!xi || !xi->present)
        return nullptr;
    auto version =
        xcbReply(xcb_input_xi_query_version_reply(conn, xcb_input_xi_query_version(conn, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return nullptr;
    core->xiOpcode = xi->major_opcode;

    // Devices attached, detached, enabled and disabled.
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_HIERARCHY};
    xcb_input_xi_select_events(conn, core->conn.root(), 1, &select.head);
    xcb_flush(conn);

    auto *devices = new X11PointerDevices(std::move(core), parent);
    devices->m_known = devices->list();
    return devices;
}

X11PointerDevices::X11PointerDevices(std::shared_ptr<Core> core, QObject *parent)
    : QObject(parent), m_core(std::move(core))
{
    x11input::watchEvents(m_core->conn.get(), this,
                          [this](xcb_generic_event_t *queued) { dispatchPending(queued); });
}

X11PointerDevices::~X11PointerDevices()
{
    for (Manager *manager : m_managers)
        manager->system = nullptr;
}

std::unique_ptr<HIDManager> X11PointerDevices::createManager()
{
    return std::make_unique<Manager>(this);
}

std::unique_ptr<HIDEventSystemClient> X11PointerDevices::createSimpleClient()
{
    return std::make_unique<Client>(this);
}

QList<HIDServiceRef> X11PointerDevices::services() const
{
    QList<HIDServiceRef> services;
    for (const auto &pointer : list())
        services << pointer;
    return services;
}

QList<std::shared_ptr<X11PointerDevices::Pointer>> X11PointerDevices::list() const
{
    QList<std::shared_ptr<Pointer>> pointers;
    xcb_connection_t *conn = m_core->conn.get();
    const char *const xtest = "XTEST Device", *const product = "Device Product ID",
                      *const tapping = "libinput Tapping Enabled", *const node = "Device Node";
    m_core->conn.askAtoms({xtest, product, tapping, node});
    auto reply = xcbReply(xcb_input_xi_query_device_reply(
        conn, xcb_input_xi_query_device(conn, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return pointers;
    // A new device's four properties are asked for with every other new device's, then read;
    // the list keeps the server's order.
    struct Asked
    {
        std::shared_ptr<Pointer> pointer;
        std::optional<xcb_input_xi_get_property_cookie_t> xtest, product, tapping, node;
    };
    std::vector<Asked> asked;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        const xcb_input_xi_device_info_t *info = it.data;
        if (info->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER)
            continue;
        const QString name = QString::fromUtf8(xcb_input_xi_device_info_name(info),
                                               xcb_input_xi_device_info_name_length(info));
        const quint16 id = info->deviceid;
        const auto known =
            std::find_if(m_known.cbegin(), m_known.cend(),
                         [&](const std::shared_ptr<Pointer> &p) { return p->id == id && p->name == name; });
        if (known != m_known.cend()) {
            pointers << *known;
            continue;
        }
        asked.push_back({std::make_shared<Pointer>(m_core, id, name), m_core->ask(id, xtest),
                         m_core->ask(id, product), m_core->ask(id, tapping), m_core->ask(id, node)});
        pointers << asked.back().pointer;
    }
    for (Asked &a : asked) {
        if (m_core->take(a.xtest)) {
            for (const auto &cookie : {a.product, a.tapping, a.node})
                if (cookie)
                    xcb_discard_reply(conn, cookie->sequence);
            pointers.removeOne(a.pointer);
            continue;
        }
        if (const auto ids = m_core->take(a.product)) {
            if (ids->type == XCB_ATOM_INTEGER && ids->format == 32 && ids->items >= 2) {
                quint32 values[2];
                std::memcpy(values, ids->bytes.constData(), sizeof values);
                a.pointer->productID = std::pair<qint64, qint64>(values[0], values[1]);
            }
        }
        // Only touchpads tap.
        a.pointer->touchpad = m_core->take(a.tapping).has_value();
        if (const auto path = m_core->take(a.node);
            path && path->type == XCB_ATOM_STRING && path->format == 8) {
            QByteArray text = path->bytes;
            if (const qsizetype end = text.indexOf('\0'); end >= 0)
                text.truncate(end);
            a.pointer->transport = x11PointerTransport(text);
        }
    }
    return pointers;
}

void X11PointerDevices::dispatchPending(xcb_generic_event_t *queued)
{
    xcb_connection_t *conn = m_core->conn.get();
    bool changed = false;
    while (xcb_generic_event_t *event = x11input::nextEvent(conn, queued)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (generic->extension == m_core->xiOpcode && generic->event_type == XCB_INPUT_HIERARCHY)
                changed = true;
        }
        std::free(event);
    }
    if (changed)
        hierarchyChanged();
}

void X11PointerDevices::announcePresent(Manager *manager)
{
    const quint64 serial = manager->serial = ++m_serials;
    QMetaObject::invokeMethod(
        this,
        [this, manager, serial] {
            // Only the manager that asked, still scheduled; it may create or drop managers.
            const auto live = [&] {
                return std::find(m_managers.begin(), m_managers.end(), manager) != m_managers.end() &&
                       manager->serial == serial && manager->scheduled && manager->matched;
            };
            for (const auto &pointer : std::as_const(m_known))
                if (live() && manager->matches(*pointer))
                    manager->matched(pointer);
        },
        Qt::QueuedConnection);
}

void X11PointerDevices::hierarchyChanged()
{
    const QList<std::shared_ptr<Pointer>> now = list();
    QList<std::shared_ptr<Pointer>> gone;
    QList<std::shared_ptr<Pointer>> came;
    for (const auto &pointer : std::as_const(m_known))
        if (!now.contains(pointer))
            gone << pointer;
    for (const auto &pointer : now)
        if (!m_known.contains(pointer))
            came << pointer;
    m_known = now;
    // A callback may create or drop managers.
    const std::vector<Manager *> managers = m_managers;
    const auto live = [this](Manager *manager) {
        return std::find(m_managers.begin(), m_managers.end(), manager) != m_managers.end();
    };
    for (const auto &pointer : std::as_const(gone))
        for (Manager *manager : managers)
            if (live(manager) && manager->scheduled && manager->removed && manager->matches(*pointer))
                manager->removed(pointer);
    for (const auto &pointer : std::as_const(came))
        for (Manager *manager : managers)
            if (live(manager) && manager->scheduled && manager->matched && manager->matches(*pointer))
                manager->matched(pointer);
}
