#pragma once

#include "mouse/MouseLogic.h"
#include "mouse/MouseSettings.h"
#include "mouse/PointerController.h"
#include "platform/EventTaps.h"
#include "platform/HIDManager.h"
#include "shared/ConflictingPrograms.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class Desktop;
class ProcessTable;

// The running mouse and trackpad module: while it is on and trusted for Accessibility, a tap on
// the session's scroll and extra-button events rewrites scrolling per device, glides a notch's
// jump and turns buttons 4 and 5 into ⌘[ and ⌘]. A HID manager lists the connected devices and,
// with Input Monitoring, tells which one an event came from. Pointer speed is set per device.
// One per application; main thread only.
class MouseService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 marker = 0x54534D53; // 'TSMS'
    static constexpr quint64 eventMask = 0x6400000; // scroll wheel, other mouse down and up
    static constexpr double smoothingInterval = 1.0 / 120.0;
    static constexpr double attributionWindow = 0.3;
    static inline const QString inputMonitoringURL =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent");

    // Taps and posts through `events`, finds devices through `hid` and sets their speed through
    // `hidEvents`; keeps its settings in `defaults`.
    MouseService(SessionEventStream &events, HIDSystem &hid, HIDEventSystem &hidEvents, Defaults &defaults,
                 QObject *parent = nullptr);
    ~MouseService() override;

    // Other utilities that change scrolling too.
    static const QList<ConflictingProgram> &conflictingApps();
    static QStringList runningConflicts(const Desktop &desktop, ProcessTable &processes);

    const QList<PointingDeviceInfo> &devices() const { return m_devices; }
    bool tapActive() const { return m_tapActive; }
    const MouseSettingsBook &book() const { return m_book; }
    // Every assignment saves the book and puts it into effect.
    void setBook(const MouseSettingsBook &book);
    bool perDeviceAttribution() const { return m_perDeviceAttribution; }
    bool wanted() const { return m_wanted; }
    // Whether the devices listed, and the pointer speed set, are the session's own.
    bool devicesReal() const { return !m_hid.isSimulated(); }
    bool pointerReal() const { return m_pointerReal; }

    // Module "mouse" on or off.
    void setWanted(bool wanted);
    // The page is on screen: the device list is kept even while the module is off.
    void setWatchingPage(bool watching);

    static bool inputMonitoringGranted();
    static bool requestInputMonitoring();
    static void openInputMonitoringSettings();

    MouseDeviceSettings settings(const PointingDeviceInfo &device) const;
    // Changes the device's settings in force and stores the whole record under its key.
    void update(const PointingDeviceInfo &device, const std::function<void(MouseDeviceSettings &)> &change);
    void reset(const PointingDeviceInfo &device);

    // The tap's callback: the event to pass on (changed or not), or nothing to drop it.
    std::optional<SessionEvent> handle(quint32 type, const SessionEvent &event);
    // The key of the device whose raw input of the kind came less than 0.3 s ago.
    std::optional<QString> recentDeviceKey(PointingKind kind) const;

    // The application is about to end: everything the module changed goes back.
    void applicationWillTerminate();

    bool smoothing() const { return m_smoothTimerRunning; }
    bool managerExists() const { return m_manager != nullptr; }
    bool managerOpened() const { return m_managerOpened; }
    PointerController &pointer() { return m_pointer; }

Q_SIGNALS:
    void devicesChanged();
    void bookChanged();
    // tapActive or perDeviceAttribution changed.
    void stateChanged();

private:
    struct RecentDevice
    {
        QString key;
        PointingKind kind;
        double time;
    };

    void save();
    void applyPointerSettings();
    void removeTap();
    void stopSmoothing();
    void scheduleSmoothingTick(quint64 generation);
    void smoothingTick();
    void postNavigation(MouseLogic::Navigation navigation);
    void updateDeviceManager();
    void refreshDevices(bool applyAfter);
    void setTapActive(bool active);
    void setPerDeviceAttribution(bool on);

    SessionEventStream &m_events;
    HIDSystem &m_hid;
    const bool m_pointerReal;
    Defaults &m_defaults;
    QList<PointingDeviceInfo> m_devices;
    bool m_tapActive = false;
    MouseSettingsBook m_book;
    bool m_perDeviceAttribution = false;
    bool m_wanted = false;
    bool m_watchingPage = false;
    std::shared_ptr<EventTap> m_tap;
    std::unique_ptr<HIDManager> m_manager;
    bool m_managerOpened = false;
    std::optional<RecentDevice> m_lastHIDDevice;
    SmoothScroller m_smoother;
    bool m_smoothTimerRunning = false;
    quint64 m_smoothGeneration = 0;
    double m_smoothLast = 0;
    double m_smoothCarryV = 0;
    double m_smoothCarryH = 0;
    QSet<qint64> m_swallowedButtons;
    PointerController m_pointer;
};
