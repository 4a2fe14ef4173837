#include "mouse/MouseService.h"

#include "mouse/KeyLayout.h"
#include "mouse/MousePrefs.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/PrivacyAccess.h"
#include "platform/SystemSettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Posted wheels carry 32-bit values; a larger sum is clamped, never wrapped.
qint32 mouseWheelValue(double whole)
{
    if (whole >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (whole <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(whole);
}

// Whole pixels of a sum, cut toward zero; a sum within rounding noise of a whole number counts
// as that number, so a glide's last pixel is not lost to a carry of 0.99999….
double mouseWholePixels(double sum)
{
    const double nearest = std::round(sum);
    return std::abs(sum - nearest) < 1e-9 ? nearest : std::trunc(sum);
}

bool mouseDeviceLess(const PointingDeviceInfo &a, const PointingDeviceInfo &b)
{
    if (a.kind != b.kind)
        return a.kind == PointingKind::mouse;
    return a.name.toUcs4() < b.name.toUcs4();
}

} // namespace

MouseService::MouseService(SessionEventStream &events, HIDSystem &hid, HIDEventSystem &hidEvents,
                           Defaults &defaults, QObject *parent)
    : QObject(parent), m_events(events), m_hid(hid), m_pointerReal(!hidEvents.isSimulated()),
      m_defaults(defaults), m_pointer([this] { return m_devices; }, hidEvents)
{
    m_book = MousePrefs::book.read(m_defaults);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MouseService::applicationWillTerminate);
}

MouseService::~MouseService()
{
    if (m_tap) {
        m_tap->enable(false);
        m_tap->invalidate();
        m_tap->setScheduled(false);
    }
    if (m_manager) {
        if (m_managerOpened)
            m_manager->close();
        m_manager->unschedule();
    }
}

const QList<ConflictingProgram> &MouseService::conflictingApps()
{
    static const QList<ConflictingProgram> apps{
        {QStringLiteral("LinearMouse"), {QStringLiteral("com.lujjjh.LinearMouse")}, {}},
        {QStringLiteral("Mos"), {QStringLiteral("com.caldis.Mos")}, {}},
        {QStringLiteral("Scroll Reverser"), {QStringLiteral("com.pilotmoon.scroll-reverser")}, {}},
        {QStringLiteral("SmoothScroll"), {QStringLiteral("com.smoothscroll.SmoothScroll")}, {}},
        // The X11 ones are daemons: the wheel translator, the remapper's injecting service (root's,
        // from its system unit) and the Logitech driver's.
        {QStringLiteral("IMWheel"), {}, {QStringLiteral("imwheel")}},
        {QStringLiteral("Input Remapper"), {}, {QStringLiteral("input-remapper-service")}},
        {QStringLiteral("logiops"), {}, {QStringLiteral("logid")}},
    };
    return apps;
}

QStringList MouseService::runningConflicts(const Desktop &desktop, ProcessTable &processes)
{
    return ConflictingPrograms::running(conflictingApps(), desktop.runningApplications(), processes);
}

void MouseService::setBook(const MouseSettingsBook &book)
{
    m_book = book;
    Q_EMIT bookChanged();
    save();
}

void MouseService::save()
{
    // When encoding fails the change stays in memory only.
    MousePrefs::book.write(m_defaults, m_book);
    // Whenever the module is wanted, not only with the tap: pointer settings need no
    // Accessibility, and the card promises the change at once.
    applyPointerSettings();
}

MouseDeviceSettings MouseService::settings(const PointingDeviceInfo &device) const
{
    return m_book.settings(device.key(), device.kind);
}

void MouseService::update(const PointingDeviceInfo &device, const std::function<void(MouseDeviceSettings &)> &change)
{
    MouseDeviceSettings settings = this->settings(device);
    change(settings);
    MouseSettingsBook book = m_book;
    book.perDevice.insert(device.key(), settings);
    setBook(book);
}

void MouseService::reset(const PointingDeviceInfo &device)
{
    MouseSettingsBook book = m_book;
    book.perDevice.remove(device.key());
    setBook(book);
}

void MouseService::setTapActive(bool active)
{
    if (m_tapActive == active)
        return;
    m_tapActive = active;
    Q_EMIT stateChanged();
}

void MouseService::setPerDeviceAttribution(bool on)
{
    if (m_perDeviceAttribution == on)
        return;
    m_perDeviceAttribution = on;
    Q_EMIT stateChanged();
}

void MouseService::setWanted(bool on)
{
    m_wanted = on;
    if (on && AccessibilityTrust::isTrusted()) {
        if (!m_tap) {
            const QPointer<MouseService> self(this);
            auto tap = m_events.createTap(
                SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                SessionEventStream::tapOptionDefault, eventMask,
                [self](quint32 type, const SessionEvent &event) -> std::optional<SessionEvent> {
                    if (!self)
                        return event;
                    return self->handle(type, event);
                });
            if (tap) {
                tap->setScheduled(true);
                tap->enable(true);
                m_tap = std::move(tap);
            }
            setTapActive(m_tap != nullptr);
        }
        applyPointerSettings();
        updateDeviceManager();
        return;
    }
    if (m_tap)
        removeTap();
    if (!on)
        m_pointer.restoreAll();
    else
        applyPointerSettings(); // without Accessibility: no tap, pointer settings still apply
    updateDeviceManager();
}

void MouseService::removeTap()
{
    if (m_tap) {
        m_tap->enable(false);
        m_tap->invalidate();
        m_tap->setScheduled(false);
        m_tap.reset();
    }
    setTapActive(false);
    stopSmoothing();
    m_swallowedButtons.clear();
}

void MouseService::applyPointerSettings()
{
    if (!m_wanted)
        return;
    for (const PointingDeviceInfo &device : std::as_const(m_devices)) {
        const MouseDeviceSettings s = settings(device);
        if (s.managePointer)
            m_pointer.apply(device, s.pointerSpeed, s.disableAcceleration);
        else
            m_pointer.restore(device);
        // The device's own scroll direction, where its driver has one: reversal on is Windows'
        // direction; off leaves the device as it was.
        if (s.reverseVertical)
            m_pointer.applyWindowsScrolling(device);
        else
            m_pointer.restoreScrolling(device);
    }
}

std::optional<QString> MouseService::recentDeviceKey(PointingKind kind) const
{
    if (m_lastHIDDevice && m_lastHIDDevice->kind == kind
        && Dispatch::now() - m_lastHIDDevice->time < attributionWindow)
        return m_lastHIDDevice->key;
    return std::nullopt;
}

std::optional<SessionEvent> MouseService::handle(quint32 type, const SessionEvent &event)
{
    if (type == SessionEvent::tapDisabledByTimeout || type == SessionEvent::tapDisabledByUserInput) {
        if (m_tap)
            m_tap->enable(true);
        return event;
    }
    if (type == SessionEvent::otherMouseDown || type == SessionEvent::otherMouseUp) {
        if (event.integerValue(SessionEvent::eventSourceUserData) == marker)
            return event;
        const qint64 button = event.integerValue(SessionEvent::mouseEventButtonNumber);
        const auto navigation = MouseLogic::navigation(button);
        if (!navigation)
            return event;
        if (type == SessionEvent::otherMouseDown) {
            if (!m_book.settings(recentDeviceKey(PointingKind::mouse), PointingKind::mouse).sideButtons)
                return event;
            m_swallowedButtons.insert(button);
            postNavigation(*navigation);
            return std::nullopt;
        }
        // A release goes exactly where its press went, even if the setting changed in between.
        if (m_swallowedButtons.remove(button))
            return std::nullopt;
        return event;
    }
    if (type != SessionEvent::scrollWheel)
        return event;

    if (event.integerValue(SessionEvent::eventSourceUserData) == marker)
        return event;
    const bool continuous = event.integerValue(SessionEvent::scrollWheelEventIsContinuous) != 0;
    const PointingKind kind =
        MouseLogic::kind(continuous, event.integerValue(SessionEvent::scrollWheelEventScrollPhase),
                         event.integerValue(SessionEvent::scrollWheelEventMomentumPhase));
    const MouseDeviceSettings settings = m_book.settings(recentDeviceKey(kind), kind);
    if (settings.isPassthrough())
        return event;

    ScrollValues values;
    values.lineV = event.integerValue(SessionEvent::scrollWheelEventDeltaAxis1);
    values.lineH = event.integerValue(SessionEvent::scrollWheelEventDeltaAxis2);
    values.pointV = event.doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1);
    values.pointH = event.doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis2);
    values.fixedV = event.doubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis1);
    values.fixedH = event.doubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis2);
    values.continuous = continuous;
    const ScrollValues out = MouseLogic::transform(values, settings);

    if (!settings.smoothScroll || continuous) {
        SessionEvent changed = event;
        changed.setIntegerValue(SessionEvent::scrollWheelEventDeltaAxis1, out.lineV);
        changed.setIntegerValue(SessionEvent::scrollWheelEventDeltaAxis2, out.lineH);
        changed.setDoubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis1, out.fixedV);
        changed.setDoubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis2, out.fixedH);
        changed.setDoubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1, out.pointV);
        changed.setDoubleValue(SessionEvent::scrollWheelEventPointDeltaAxis2, out.pointH);
        return changed;
    }

    m_smoother.add(out.pointV, out.pointH);
    if (!m_smoothTimerRunning) {
        m_smoothLast = Dispatch::now();
        m_smoothTimerRunning = true;
        scheduleSmoothingTick(++m_smoothGeneration);
    }
    return std::nullopt;
}

void MouseService::scheduleSmoothingTick(quint64 generation)
{
    Dispatch::mainAfter(this, smoothingInterval, [this, generation] {
        if (!m_smoothTimerRunning || generation != m_smoothGeneration)
            return;
        smoothingTick();
        if (m_smoothTimerRunning && generation == m_smoothGeneration)
            scheduleSmoothingTick(generation);
    });
}

void MouseService::smoothingTick()
{
    const double now = Dispatch::now();
    const auto [v, h] = m_smoother.step(now - m_smoothLast);
    m_smoothLast = now;
    const double sumV = v + m_smoothCarryV;
    const double sumH = h + m_smoothCarryH;
    const double wholeV = mouseWholePixels(sumV);
    const double wholeH = mouseWholePixels(sumH);
    m_smoothCarryV = sumV - wholeV;
    m_smoothCarryH = sumH - wholeH;
    if (wholeV != 0 || wholeH != 0) {
        SessionEvent glide = SessionEvent::pixelScroll(mouseWheelValue(wholeV), mouseWheelValue(wholeH));
        glide.setIntegerValue(SessionEvent::eventSourceUserData, marker);
        m_events.post(glide, SessionEventStream::sessionEventTap);
    }
    if (m_smoother.isIdle())
        stopSmoothing();
}

void MouseService::stopSmoothing()
{
    m_smoothTimerRunning = false;
    ++m_smoothGeneration;
    m_smoother = SmoothScroller{};
    m_smoothCarryV = 0;
    m_smoothCarryH = 0;
}

void MouseService::postNavigation(MouseLogic::Navigation navigation)
{
    const bool back = navigation == MouseLogic::Navigation::back;
    const auto code = KeyLayout::keyCode(back ? QStringLiteral("[") : QStringLiteral("]"));
    // The bracket keys of the ANSI layout when the layout has no such key.
    const quint32 keyCode = code ? *code : (back ? 33 : 30);
    for (const bool down : {true, false}) {
        SessionEvent key = SessionEvent::hidStateKey(down, keyCode);
        key.flags = SessionEvent::maskCommand;
        key.setIntegerValue(SessionEvent::eventSourceUserData, marker);
        m_events.post(key, SessionEventStream::sessionEventTap);
    }
}

bool MouseService::inputMonitoringGranted()
{
    return PrivacyAccess::listenEventGranted();
}

bool MouseService::requestInputMonitoring()
{
    return PrivacyAccess::requestListenEvent();
}

void MouseService::openInputMonitoringSettings()
{
    SystemSettings::open(inputMonitoringURL);
}

void MouseService::setWatchingPage(bool watching)
{
    m_watchingPage = watching;
    updateDeviceManager();
}

void MouseService::updateDeviceManager()
{
    if (!m_wanted && !m_watchingPage) {
        if (m_manager) {
            if (m_managerOpened)
                m_manager->close();
            m_manager->unschedule();
            m_manager.reset();
        }
        m_managerOpened = false;
        setPerDeviceAttribution(false);
        return;
    }
    if (!m_manager) {
        m_manager = m_hid.createManager();
        if (m_manager) {
            m_manager->setDeviceMatching({
                {{QStringLiteral("DeviceUsagePage"), 1}, {QStringLiteral("DeviceUsage"), 2}},
                {{QStringLiteral("DeviceUsagePage"), 13}, {QStringLiteral("DeviceUsage"), 5}},
            });
            m_manager->setInputValueMatching({
                {{QStringLiteral("UsagePage"), 1}, {QStringLiteral("Usage"), 56}},
                {{QStringLiteral("UsagePage"), 12}, {QStringLiteral("Usage"), 568}},
                {{QStringLiteral("UsagePage"), 9}},
            });
            // Refreshes wait for a later turn of the main queue, never inside the callback.
            const QPointer<MouseService> self(this);
            m_manager->setDeviceMatchingCallback([self](const HIDDeviceRef &) {
                if (self)
                    Dispatch::mainAsync(self, [self] { self->refreshDevices(true); });
            });
            m_manager->setDeviceRemovalCallback([self](const HIDDeviceRef &) {
                if (self)
                    Dispatch::mainAsync(self, [self] { self->refreshDevices(false); });
            });
            m_manager->setInputValueCallback([self](const HIDValue &value) {
                if (!self || !value.device)
                    return;
                const PointingDeviceInfo info = PointingDeviceInfo::fromDevice(*value.device);
                self->m_lastHIDDevice = RecentDevice{info.key(), info.kind, Dispatch::now()};
            });
            m_manager->schedule();
            refreshDevices(false);
        }
    }
    const bool access = m_tap && inputMonitoringGranted();
    if (m_manager && access != m_managerOpened) {
        if (access) {
            m_managerOpened = m_manager->open();
        } else {
            m_manager->close();
            m_managerOpened = false;
        }
    }
    setPerDeviceAttribution(m_managerOpened);
}

void MouseService::refreshDevices(bool applyAfter)
{
    if (!m_manager)
        return;
    QList<PointingDeviceInfo> list;
    QSet<QString> seen;
    for (const HIDDeviceRef &device : m_manager->devices()) {
        if (!device)
            continue;
        const PointingDeviceInfo info = PointingDeviceInfo::fromDevice(*device);
        // Another interface of a device already listed.
        const QString identity = QString::number(info.locationID) + u':' + info.key();
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        list << info;
    }
    std::stable_sort(list.begin(), list.end(), mouseDeviceLess);
    if (list != m_devices) {
        m_devices = list;
        Q_EMIT devicesChanged();
    }
    if (applyAfter && m_tap)
        applyPointerSettings();
}

void MouseService::applicationWillTerminate()
{
    m_wanted = false;
    if (m_tap)
        removeTap();
    m_pointer.restoreAll();
    updateDeviceManager();
}
