#include "mouse/MouseService.h"

#include "MouseWorld.h"
#include "mouse/MousePrefs.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/PrivacyAccess.h"
#include "platform/SystemSettings.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHID.h"
#include "platform/sim/SimProcessTable.h"

#include <QSignalSpy>

namespace {

SessionEvent notch(qint64 line)
{
    SessionEvent event;
    event.type = SessionEvent::scrollWheel;
    event.setIntegerValue(SessionEvent::scrollWheelEventDeltaAxis1, line);
    event.setDoubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis1, double(line));
    event.setDoubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1, double(line) * 10);
    return event;
}

SessionEvent swipe(double pixels)
{
    SessionEvent event = SessionEvent::pixelScroll(0, 0);
    event.setIntegerValue(SessionEvent::scrollWheelEventDeltaAxis1, 1);
    event.setDoubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1, pixels);
    event.setIntegerValue(SessionEvent::scrollWheelEventScrollPhase, 2);
    return event;
}

SessionEvent button(bool down, qint64 number)
{
    SessionEvent event;
    event.type = down ? SessionEvent::otherMouseDown : SessionEvent::otherMouseUp;
    event.setIntegerValue(SessionEvent::mouseEventButtonNumber, number);
    return event;
}

// Fixed steps without a glide or reversal, so a changed event tells whose settings applied.
MouseDeviceSettings stepped(qint64 lines)
{
    MouseDeviceSettings s = MouseDeviceSettings::defaults(PointingKind::mouse);
    s.linesPerNotch = lines;
    s.smoothScroll = false;
    s.reverseVertical = false;
    return s;
}

} // namespace

class MouseServiceTest : public MouseWorldTest
{
protected:
    void TearDown() override
    {
        service.reset();
        MouseWorldTest::TearDown();
    }

    MouseService &start(bool wanted = true)
    {
        service = std::make_unique<MouseService>(taps, hid, hid, Defaults::standard());
        service->setWanted(wanted);
        clock.runPending();
        return *service;
    }
    std::shared_ptr<SimHID::Device> plugMouse(qint64 vendor, qint64 product, qint64 location, const QString &name)
    {
        auto device = hid.plugPointer(SimHID::pointerProperties(vendor, product, location, name, QStringLiteral("USB")));
        clock.runPending();
        return device;
    }
    std::shared_ptr<SimHID::Device> plugTrackpad()
    {
        QVariantMap properties = SimHID::pointerProperties(1452, 99, 1, QStringLiteral("Apple Internal Keyboard / Trackpad"),
                                                           QStringLiteral("SPI"));
        properties.insert(QStringLiteral("Built-In"), true);
        auto device = hid.plugPointer(properties, {SimHID::touchPadUsage});
        clock.runPending();
        return device;
    }
    void setKindSettings(PointingKind kind, const MouseDeviceSettings &settings)
    {
        MouseSettingsBook book = service->book();
        book.perKind.insert(kind, settings);
        service->setBook(book);
    }
    QList<SessionEvent> marked() const
    {
        QList<SessionEvent> list;
        for (const SessionEvent &event : taps.delivered())
            if (event.integerValue(SessionEvent::eventSourceUserData) == MouseService::marker)
                list << event;
        return list;
    }

    std::unique_ptr<MouseService> service;
};

TEST_F(MouseServiceTest, ANotchOfADefaultMouseBecomesAMarkedGlide)
{
    start();
    ASSERT_TRUE(service->tapActive());
    EXPECT_EQ(taps.inject(notch(-1)), std::nullopt);
    EXPECT_TRUE(service->smoothing());
    clock.advance(1.0);
    EXPECT_FALSE(service->smoothing());

    const QList<SessionEvent> glide = marked();
    ASSERT_EQ(glide.size(), taps.delivered().size());
    QList<qint64> pixels;
    qint64 total = 0;
    for (const SessionEvent &event : glide) {
        const double v = event.doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1);
        EXPECT_EQ(v, std::trunc(v));
        EXPECT_EQ(event.doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis2), 0);
        pixels << qint64(v);
        total += qint64(v);
    }
    EXPECT_EQ(total, 36); // reversed: the opposite sign of the notch
    ASSERT_GE(pixels.size(), 4);
    EXPECT_EQ(pixels.mid(0, 4), (QList<qint64>{4, 3, 3, 3}));

    // The glide's own events came back through the tap untouched; the timer is gone.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(MouseServiceTest, AReversalWithinAGlideDropsWhatRemained)
{
    start();
    taps.inject(notch(-1));
    clock.advance(2.0 / 120);
    taps.inject(notch(1)); // -36 queued: the rest of +36 is dropped
    clock.advance(1.0);
    qint64 afterReversal = 0;
    const QList<SessionEvent> glide = marked();
    for (qsizetype i = 2; i < glide.size(); ++i)
        afterReversal += qint64(glide[i].doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1));
    EXPECT_NEAR(afterReversal, -36, 1); // what remained of +36 is gone
}

TEST_F(MouseServiceTest, WheelSumsBeyondThirtyTwoBitsAreClamped)
{
    start();
    MouseDeviceSettings huge = MouseDeviceSettings::defaults(PointingKind::mouse);
    huge.linesPerNotch = 1'000'000'000'000;
    huge.reverseVertical = false;
    setKindSettings(PointingKind::mouse, huge);
    taps.inject(notch(-1));
    clock.advance(1.0 / 120);
    ASSERT_EQ(marked().size(), 1);
    EXPECT_EQ(marked().first().doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1),
              double(std::numeric_limits<qint32>::min()));
}

TEST_F(MouseServiceTest, TrackpadSwipesAndMarkedEventsPassUntouched)
{
    start();
    const SessionEvent swipeEvent = swipe(7.5);
    EXPECT_EQ(taps.inject(swipeEvent), swipeEvent);

    SessionEvent markedNotch = notch(-1);
    markedNotch.setIntegerValue(SessionEvent::eventSourceUserData, MouseService::marker);
    EXPECT_EQ(taps.inject(markedNotch), markedNotch);
    for (bool down : {true, false}) {
        SessionEvent press = button(down, 3);
        press.setIntegerValue(SessionEvent::eventSourceUserData, MouseService::marker);
        EXPECT_EQ(taps.inject(press), press);
    }
    EXPECT_FALSE(service->smoothing());

    // Without a glide the rewritten event goes on at once.
    setKindSettings(PointingKind::mouse, stepped(2));
    const auto out = taps.inject(notch(-1));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->integerValue(SessionEvent::scrollWheelEventDeltaAxis1), -2);
    EXPECT_EQ(out->doubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1), -24);
    EXPECT_EQ(out->doubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis1), -2);
}

TEST_F(MouseServiceTest, SideButtonsPostCommandBracketsAndSwallowPressAndRelease)
{
    struct Case
    {
        const char *what;
        std::optional<KeyboardLayout> layout;
        quint32 backCode;
        quint32 forwardCode;
    };
    const QList<Case> cases{{"U.S.", KeyboardLayout::us(), 33, 30},
                            {"Turkish Q: fixed codes", KeyboardLayout::turkishQ(), 33, 30},
                            {"no layout: fixed codes", std::nullopt, 33, 30}};
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        InputSources::setCurrentLayout(c.layout);
        for (const auto &[number, code] : {std::pair{3, c.backCode}, std::pair{4, c.forwardCode}}) {
            taps.clearDelivered();
            EXPECT_EQ(taps.inject(button(true, number)), std::nullopt);
            EXPECT_EQ(taps.inject(button(false, number)), std::nullopt);
            const QList<SessionEvent> keys = taps.delivered();
            ASSERT_EQ(keys.size(), 2);
            EXPECT_EQ(keys[0].type, SessionEvent::keyDown);
            EXPECT_EQ(keys[1].type, SessionEvent::keyUp);
            for (const SessionEvent &key : keys) {
                EXPECT_EQ(key.integerValue(SessionEvent::keyboardEventKeycode), code);
                EXPECT_EQ(key.flags, SessionEvent::maskCommand);
                EXPECT_EQ(key.integerValue(SessionEvent::eventSourceUserData), MouseService::marker);
                EXPECT_EQ(key.integerValue(SessionEvent::eventSourceStateID), SessionEvent::hidSystemState);
            }
        }
    }
    // Other buttons pass.
    EXPECT_EQ(taps.inject(button(true, 2)), button(true, 2));

    // Switched off between press and release: the release still goes where the press went.
    InputSources::reset();
    taps.clearDelivered();
    EXPECT_EQ(taps.inject(button(true, 3)), std::nullopt);
    MouseDeviceSettings off = MouseDeviceSettings::defaults(PointingKind::mouse);
    off.sideButtons = false;
    setKindSettings(PointingKind::mouse, off);
    EXPECT_EQ(taps.inject(button(false, 3)), std::nullopt);
    EXPECT_EQ(taps.inject(button(true, 3)), button(true, 3));
    EXPECT_EQ(taps.inject(button(false, 3)), button(false, 3));
    EXPECT_EQ(taps.delivered().size(), 4); // ⌘[ down and up, then the unswallowed pair
}

TEST_F(MouseServiceTest, AttributionLastsUnderThreeTenthsOfASecondAndKeepsToItsKind)
{
    PrivacyAccess::setListenEventGranted(true);
    start();
    ASSERT_TRUE(service->perDeviceAttribution());
    const auto mouse = plugMouse(1, 2, 10, QStringLiteral("Fare A"));
    const auto trackpad = plugTrackpad();
    setKindSettings(PointingKind::mouse, stepped(2));
    service->update(service->devices().at(0), [](MouseDeviceSettings &s) { s = stepped(1); });
    service->update(service->devices().at(1), [](MouseDeviceSettings &s) { s = stepped(7); });
    const auto lines = [&] {
        return taps.inject(notch(1)).value_or(SessionEvent()).integerValue(SessionEvent::scrollWheelEventDeltaAxis1);
    };

    hid.wheel(mouse, 1);
    clock.advance(0.29);
    EXPECT_EQ(lines(), 1);
    hid.wheel(mouse, 1);
    clock.advance(0.31);
    EXPECT_EQ(lines(), 2);
    hid.wheel(trackpad, 1);
    EXPECT_EQ(lines(), 2);
    hid.button(mouse, 3, true);
    EXPECT_EQ(service->recentDeviceKey(PointingKind::mouse), service->devices().at(0).key());

    // Without Input Monitoring the manager stays closed and every mouse gets the kind's settings.
    PrivacyAccess::setListenEventGranted(false);
    service->setWanted(true);
    EXPECT_FALSE(service->perDeviceAttribution());
    clock.advance(1);
    hid.wheel(mouse, 1);
    EXPECT_EQ(lines(), 2);
}

TEST_F(MouseServiceTest, DeviceListingKeepsOneEntryPerPhysicalDevice)
{
    start(false);
    service->setWatchingPage(true);
    QSignalSpy changes(service.get(), &MouseService::devicesChanged);
    plugTrackpad();
    const QVariantMap zed = SimHID::pointerProperties(5, 6, 20, QStringLiteral("Zed"));
    hid.plug(zed);
    hid.plug(zed, {{1, 2}, {1, 1}}); // another interface at the same location
    hid.plug(SimHID::pointerProperties(5, 6, 21, QStringLiteral("Zed")));
    hid.plug(SimHID::pointerProperties(7, 8, 30, QStringLiteral("Alfa")));
    hid.plug(QVariantMap{{QStringLiteral("Product"), QStringLiteral("Klavye")}}, {{1, 6}}); // not a pointer
    clock.runPending();
    QStringList listed;
    for (const PointingDeviceInfo &device : service->devices())
        listed << QString::number(device.locationID) + u' ' + device.key();
    EXPECT_EQ(listed, (QStringList{"30 7:8:Alfa", "20 5:6:Zed", "21 5:6:Zed", "1 1452:99:Apple Internal Keyboard / Trackpad"}));

    const int before = int(changes.count());
    hid.plug(zed);
    clock.runPending();
    EXPECT_EQ(changes.count(), before);
}

TEST_F(MouseServiceTest, ThePageKeepsTheManagerWhileTheModuleIsOff)
{
    PrivacyAccess::setListenEventGranted(true);
    start(false);
    EXPECT_FALSE(service->managerExists());
    plugMouse(1, 2, 3, QStringLiteral("Fare"));
    service->setWatchingPage(true);
    EXPECT_TRUE(service->managerExists());
    EXPECT_EQ(service->devices().size(), 1);
    EXPECT_FALSE(service->managerOpened()); // no tap, so no raw input
    service->setWatchingPage(false);
    EXPECT_FALSE(service->managerExists());
    EXPECT_EQ(hid.liveManagers(), 0);

    hid.setOpenFails(true);
    service->setWanted(true);
    EXPECT_TRUE(service->managerExists());
    EXPECT_FALSE(service->perDeviceAttribution());
    hid.setOpenFails(false);
    service->setWatchingPage(true); // the next update tries again
    EXPECT_TRUE(service->perDeviceAttribution());
}

TEST_F(MouseServiceTest, PointerValuesComeBackAsTheyWereBeforeTheFirstChange)
{
    start();
    plugMouse(1, 2, 3, QStringLiteral("Fare"));
    const auto service0 = hid.serviceList().at(0);
    service0->properties.insert(PointerController::resolutionProperty, qint64(500) * 65536);
    service0->properties.insert(PointerController::linearProperty, 1);
    const PointingDeviceInfo device = service->devices().at(0);

    service->update(device, [](MouseDeviceSettings &s) {
        s.managePointer = true;
        s.pointerSpeed = 0.5;
        s.disableAcceleration = false;
    });
    EXPECT_EQ(service0->property(PointerController::resolutionProperty).toLongLong(),
              MouseLogic::fixed1616(MouseLogic::pointerResolution(0.5)));
    EXPECT_EQ(service0->property(PointerController::linearProperty).toLongLong(), 0);
    service->update(device, [](MouseDeviceSettings &s) { s.pointerSpeed = 1.0; });
    EXPECT_EQ(service0->property(PointerController::resolutionProperty).toLongLong(), 2621440);
    service->update(device, [](MouseDeviceSettings &s) { s.managePointer = false; });
    EXPECT_EQ(service0->property(PointerController::resolutionProperty).toLongLong(), qint64(500) * 65536);
    EXPECT_EQ(service0->property(PointerController::linearProperty), QVariant(1));

    // A service without values of its own gets the defaults back.
    service0->properties.remove(PointerController::resolutionProperty);
    service0->properties.remove(PointerController::linearProperty);
    service->update(device, [](MouseDeviceSettings &s) { s.managePointer = true; });
    service->reset(device);
    EXPECT_EQ(service0->property(PointerController::resolutionProperty).toLongLong(), PointerController::defaultResolution);
    EXPECT_EQ(service0->property(PointerController::linearProperty).toLongLong(), 0);
}

TEST_F(MouseServiceTest, PointerMatchingByModelOrByNameAndLocation)
{
    start();
    // Two identical mice: both change with either.
    plugMouse(1, 2, 3, QStringLiteral("Fare"));
    plugMouse(1, 2, 4, QStringLiteral("Fare"));
    // A vendorless device: only the service with its name and location.
    plugMouse(0, 0, 7, QStringLiteral("Adsız"));
    auto other = hid.addService(SimHID::pointerProperties(0, 0, 8, QStringLiteral("Adsız")));
    auto refusing = hid.addService(SimHID::pointerProperties(1, 2, 5, QStringLiteral("Fare")));
    refusing->refused.insert(PointerController::resolutionProperty);
    ASSERT_EQ(service->devices().size(), 3);
    const PointingDeviceInfo vendorless = service->devices().at(0);
    ASSERT_EQ(vendorless.vendorID, 0);
    service->update(vendorless, [](MouseDeviceSettings &s) { s.managePointer = true; });
    EXPECT_TRUE(hid.serviceList().at(2)->property(PointerController::resolutionProperty).isValid());
    EXPECT_FALSE(other->property(PointerController::resolutionProperty).isValid());

    service->update(service->devices().at(1), [](MouseDeviceSettings &s) { s.managePointer = true; });
    EXPECT_TRUE(hid.serviceList().at(0)->property(PointerController::resolutionProperty).isValid());
    EXPECT_TRUE(hid.serviceList().at(1)->property(PointerController::resolutionProperty).isValid());
    EXPECT_FALSE(refusing->property(PointerController::resolutionProperty).isValid());
    EXPECT_TRUE(refusing->property(PointerController::linearProperty).isValid()); // the refusal stops nothing else
}

TEST_F(MouseServiceTest, OffOrQuittingRestoresPointersAndRemovesTheTap)
{
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quitting" : "module off");
        start();
        if (service->devices().isEmpty())
            plugMouse(1, 2, 3, QStringLiteral("Fare"));
        const auto pointer = hid.serviceList().at(0);
        pointer->properties.insert(PointerController::resolutionProperty, 111);
        service->update(service->devices().at(0), [](MouseDeviceSettings &s) { s.managePointer = true; });
        ASSERT_NE(pointer->property(PointerController::resolutionProperty), QVariant(111));
        ASSERT_EQ(taps.liveTaps(), 1);
        if (quit)
            service->applicationWillTerminate();
        else
            service->setWanted(false);
        EXPECT_EQ(pointer->property(PointerController::resolutionProperty), QVariant(111));
        EXPECT_EQ(taps.liveTaps(), 0);
        EXPECT_FALSE(service->tapActive());
        EXPECT_FALSE(service->managerExists());
        EXPECT_FALSE(service->wanted());
        // A change while off waits: pointer settings only apply while the module is wanted.
        service->update(service->devices().value(0), [](MouseDeviceSettings &s) { s.pointerSpeed = 0.1; });
        EXPECT_EQ(pointer->property(PointerController::resolutionProperty), QVariant(111));
        service->reset(service->devices().value(0));
    }
}

// Where a device has its own scroll direction switch (libinput's natural scrolling), reversal on
// is Windows' direction set on the device; off, the module off or quitting give its own value back.
// A device without the switch gets no write; a trackpad's defaults leave it untouched.
TEST_F(MouseServiceTest, ScrollReversalIsTheDevicesOwnSwitchWhereItHasOne)
{
    const QString natural = PointerController::naturalScrollingProperty;
    plugMouse(1, 2, 3, QStringLiteral("Fare"));
    plugMouse(4, 5, 6, QStringLiteral("Yedek fare"));
    plugTrackpad();
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quitting" : "module off");
        const auto mouse = hid.serviceList().at(0);
        const auto plain = hid.serviceList().at(1);
        const auto pad = hid.serviceList().at(2);
        mouse->properties.insert(natural, qint64(1));
        pad->properties.insert(natural, qint64(1));
        const int plainWrites = plain->writes;

        start(); // the mouse defaults reverse
        EXPECT_EQ(mouse->property(natural), QVariant(qint64(0))) << "Windows' direction on the device";
        EXPECT_EQ(pad->property(natural), QVariant(qint64(1))) << "trackpad defaults: the system's own";
        EXPECT_FALSE(plain->property(natural).isValid());
        EXPECT_EQ(plain->writes, plainWrites);

        const PointingDeviceInfo device = service->devices().at(0);
        ASSERT_EQ(device.name, QStringLiteral("Fare"));
        service->update(device, [](MouseDeviceSettings &s) { s.reverseVertical = false; });
        EXPECT_EQ(mouse->property(natural), QVariant(qint64(1)));
        service->update(device, [](MouseDeviceSettings &s) { s.reverseVertical = true; });
        EXPECT_EQ(mouse->property(natural), QVariant(qint64(0)));
        const int writes = mouse->writes;
        service->update(device, [](MouseDeviceSettings &s) { s.scrollSpeed = 1.2; });
        EXPECT_EQ(mouse->writes, writes) << "already in Windows' direction";
        const PointingDeviceInfo trackpad = service->devices().at(2);
        service->update(trackpad, [](MouseDeviceSettings &s) { s.reverseVertical = true; });
        EXPECT_EQ(pad->property(natural), QVariant(qint64(0)));

        if (quit)
            service->applicationWillTerminate();
        else
            service->setWanted(false);
        EXPECT_EQ(mouse->property(natural), QVariant(qint64(1)));
        EXPECT_EQ(pad->property(natural), QVariant(qint64(1)));
        EXPECT_TRUE(service->pointer().scrollOriginals().isEmpty());
        service->reset(device);
        service->reset(trackpad);
        service.reset();
    }
}

TEST_F(MouseServiceTest, RestoringAllDropsUnpluggedDevices)
{
    start();
    const auto mouse = plugMouse(1, 2, 3, QStringLiteral("Fare"));
    service->update(service->devices().at(0), [](MouseDeviceSettings &s) { s.managePointer = true; });
    const auto pointer = hid.serviceList().at(0);
    const int writes = pointer->writes;
    hid.unplug(mouse);
    clock.runPending();
    EXPECT_TRUE(service->devices().isEmpty());
    EXPECT_EQ(pointer->writes, writes); // a removed device is left alone
    service->setWanted(false);
    EXPECT_EQ(pointer->writes, writes);
    EXPECT_TRUE(service->pointer().originals().isEmpty());
}

TEST_F(MouseServiceTest, ATapDisabledByTimeOutComesBack)
{
    start();
    taps.disableAllByTimeout();
    EXPECT_EQ(taps.inject(notch(-1)), std::nullopt); // the notice re-enables it before the event
    EXPECT_TRUE(service->tapActive());

    taps.setTapCreationFails(true);
    service->setWanted(false);
    service->setWanted(true);
    EXPECT_FALSE(service->tapActive());
    EXPECT_EQ(taps.inject(notch(-1)), notch(-1));
}

TEST_F(MouseServiceTest, UntrustedMeansNoTapButPointerSettingsApplyAndTheManagerStaysClosed)
{
    AccessibilityTrust::setTrusted(false);
    PrivacyAccess::setListenEventGranted(true);
    start();
    plugMouse(1, 2, 3, QStringLiteral("Fare"));
    EXPECT_EQ(taps.tapsCreated(), 0);
    EXPECT_FALSE(service->tapActive());
    EXPECT_TRUE(service->managerExists());
    // A saved change takes effect at once, tap or not.
    service->update(service->devices().at(0), [](MouseDeviceSettings &s) { s.managePointer = true; });
    EXPECT_TRUE(hid.serviceList().at(0)->property(PointerController::resolutionProperty).isValid());
    service->setWanted(true);
    EXPECT_EQ(hid.opens(), 0);
    EXPECT_FALSE(service->perDeviceAttribution());
}

TEST_F(MouseServiceTest, TheBookIsStoredAndAnUnreadableOneIsIgnored)
{
    start(false);
    PointingDeviceInfo device;
    device.vendorID = 3;
    device.name = QStringLiteral("Fare");
    EXPECT_EQ(service->settings(device), MouseDeviceSettings::defaults(PointingKind::mouse));
    service->update(device, [](MouseDeviceSettings &s) { s.linesPerNotch = 6; });
    MouseDeviceSettings expected = MouseDeviceSettings::defaults(PointingKind::mouse);
    expected.linesPerNotch = 6;
    EXPECT_EQ(service->book().perDevice.value(device.key()), expected);
    EXPECT_EQ(MouseService(taps, hid, hid, Defaults::standard()).book(), service->book());

    service->reset(device);
    EXPECT_TRUE(service->book().perDevice.isEmpty());
    EXPECT_EQ(service->settings(device), MouseDeviceSettings::defaults(PointingKind::mouse));

    const QByteArray broken = R"({"perDevice":{},"perKind":["pen"]})";
    Defaults::standard().setValue(MousePrefs::book.name(), broken);
    EXPECT_EQ(MouseService(taps, hid, hid, Defaults::standard()).book(), MouseSettingsBook());
    EXPECT_EQ(Defaults::standard().value(MousePrefs::book.name()).toByteArray(), broken);
}

TEST_F(MouseServiceTest, InputMonitoringRequestsAndConflicts)
{
    start(false);
    EXPECT_FALSE(MouseService::inputMonitoringGranted());
    EXPECT_FALSE(MouseService::requestInputMonitoring());
    EXPECT_EQ(PrivacyAccess::listenEventRequests(), 1);
    MouseService::openInputMonitoringSettings();
    EXPECT_EQ(SystemSettings::openedURLs(), QStringList{MouseService::inputMonitoringURL});

    for (const auto &[pid, id] : {std::pair{40, "com.pilotmoon.scroll-reverser"}, std::pair{41, "com.caldis.Mos"},
                                  std::pair{42, ""}}) {
        SimDesktop::App app;
        app.pid = pid;
        if (*id)
            app.bundleID = QString::fromLatin1(id);
        desktop.addApp(app);
    }
    SimProcessTable processes;
    SimProcessTable::Proc wheel;
    wheel.pid = 43;
    wheel.name = QStringLiteral("imwheel");
    processes.add(wheel);
    EXPECT_EQ(MouseService::runningConflicts(desktop, processes),
              (QStringList{"IMWheel", "Mos", "Scroll Reverser"}));
}
