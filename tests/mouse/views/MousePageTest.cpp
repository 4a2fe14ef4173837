#include "../../shell/LoggedModules.h"
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/ScrollAudit.h"
#include "../../support/SimApps.h"
#include "../../support/WindowShots.h"
#include "../MouseWorld.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "mouse/MouseService.h"
#include "mouse/views/DeviceCard.h"
#include "mouse/views/MouseContent.h"
#include "mouse/views/SpeedSlider.h"
#include "permissions/PermissionHealth.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/PrivacyAccess.h"
#include "platform/SystemSettings.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHID.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "platform/sim/SimProcessTable.h"
#include "shell/MainWindow.h"
#include "shell/ModuleServices.h"
#include "ui/Appearance.h"
#include "ui/Chip.h"
#include "ui/ConflictNotice.h"
#include "ui/PermissionCard.h"
#include "ui/SettingRow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <gtest/gtest.h>

// The mouse page over a simulated world of devices, permissions and running applications.
class MousePageTest : public MouseWorldTest
{
protected:
    SimProcessTable processes;

    void SetUp() override
    {
        MouseWorldTest::SetUp();
        health.setUtilityQueue([](std::function<void()> fn) { fn(); });
        health.setExitHandler([](int) {});
        Appearance::apply(Appearance::Mode::light);
        Appearance::setReduceMotion(true);
    }
    void TearDown() override
    {
        page.reset();
        service.reset();
        Appearance::setReduceMotion(false);
        Appearance::apply(Appearance::Mode::light);
        MouseWorldTest::TearDown();
    }

    MouseContent &open(bool moduleOn = false)
    {
        service = std::make_unique<MouseService>(taps, hid, hid, Defaults::standard());
        service->setWanted(moduleOn);
        page = std::make_unique<MouseContent>(
            *service, [this] { ++applied; }, health, desktop, processes);
        page->resize(760, 1400);
        page->show();
        settle();
        return *page;
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            clock.runPending();
            QApplication::processEvents();
        }
    }
    HIDDeviceRef plug(qint64 vendor, qint64 product, qint64 location, const QString &name, const QString &transport,
              const QString &maker = {}, bool trackpad = false)
    {
        QVariantMap properties = SimHID::pointerProperties(vendor, product, location, name, transport, maker);
        if (trackpad)
            properties.insert(QStringLiteral("Built-In"), true);
        HIDDeviceRef device = hid.plugPointer(properties, {trackpad ? SimHID::touchPadUsage : SimHID::mouseUsage});
        settle();
        return device;
    }
    void populate()
    {
        plug(1133, 16511, 0x14100000, QStringLiteral("MX Master 3"), QStringLiteral("Bluetooth Low Energy"),
             QStringLiteral("Logitech"));
        plug(1452, 803, 0x1, QStringLiteral("Apple Internal Keyboard / Trackpad"), QStringLiteral("SPI"),
             QStringLiteral("Apple Inc."), true);
        plug(4152, 5930, 0x14200000, QStringLiteral("Ofis Faresi"), QStringLiteral("USB"));
        second = plug(4152, 5930, 0x14300000, QStringLiteral("Ofis Faresi"), QStringLiteral("USB"));
    }
    DeviceCard *card(qsizetype index) const { return page->cards().value(index); }
    static bool shown(const QWidget *w) { return w && !w->isHidden(); }

    PermissionHealth health{desktop, taps};
    int applied = 0;
    HIDDeviceRef second;
    std::unique_ptr<MouseService> service;
    std::unique_ptr<MouseContent> page;
};

TEST_F(MousePageTest, NoDeviceShowsTheEmptyPanelAndZero)
{
    MouseContent &content = open();
    EXPECT_TRUE(shown(content.emptyPanel()));
    EXPECT_TRUE(content.cards().isEmpty());
    EXPECT_EQ(content.deviceTile()->value(), QStringLiteral("0"));
    EXPECT_EQ(content.deviceTile()->detail(), QString());
}

// The texts of a widget's labels, joined.
static QString mousePageTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            texts << label->text();
    return texts.join(u'\n');
}

// What is simulated here says so; the empty list names the pointing devices the kernel lists
// (or that there are none, after looking), and no permission this system lacks is asked for.
TEST_F(MousePageTest, TheEmptyListLooksAtTheSystemAndNothingMissingIsAskedFor)
{
    PrivacyAccess::setListenEventGranted(false); // the state in which the card used to ask
    {
        MouseContent &content = open(true);
        EXPECT_FALSE(shown(content.inputMonitoringCard()));
        EXPECT_EQ(mousePageTexts(content.emptyPanel()),
                  QStringLiteral("Bağlı fare ya da trackpad bulunamadı."));
        const QString texts = mousePageTexts(&content);
        EXPECT_TRUE(texts.contains(QStringLiteral("Benzetim: Linux"))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Girdi İzleme"))) << texts.toStdString();
        page.reset();
        service.reset();
    }
    writeFile(root() + QStringLiteral("/proc/bus/input/devices"),
              "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
              "N: Name=\"AT Translated Set 2 keyboard\"\n"
              "H: Handlers=sysrq kbd leds event0 \n"
              "B: EV=120013\n"
              "\n"
              "I: Bus=0003 Vendor=046d Product=c077 Version=0111\n"
              "N: Name=\"Logitech USB Optical Mouse\"\n"
              "H: Handlers=mouse0 event3 \n"
              "B: EV=17\n"
              "B: REL=1943\n"
              "\n"
              "I: Bus=0011 Vendor=0002 Product=0007 Version=01b1\n"
              "N: Name=\"SynPS/2 Synaptics TouchPad\"\n"
              "H: Handlers=mouse1 event4 \n"
              "B: ABS=660800011000003\n");
    MouseContent &content = open(true);
    ScrollAudit::expectScrollsOnlyItsContent(*content.scrollArea(), QStringLiteral("mouse, no device"));
    EXPECT_TRUE(shown(content.emptyPanel())) << "no simulated device, so no card";
    EXPECT_EQ(mousePageTexts(content.emptyPanel()),
              QStringLiteral("Bağlı: Logitech USB Optical Mouse, SynPS/2 Synaptics TouchPad. Kartlar yalnız "
                             "benzetilen cihazlar için gösterilir."));
    // In a wide panel the text takes at most two lines, not a narrow column of short ones.
    const auto *text = content.emptyPanel()->findChild<QLabel *>(QStringLiteral("noDeviceText"));
    ASSERT_TRUE(text);
    EXPECT_LE(text->height(), 2 * text->fontMetrics().lineSpacing() + 4) << text->width();
    EXPECT_GE(text->width(), 300);
}

// Where the devices are the session's own pointers, the page no longer calls them or their speed
// simulated (only the rewriting of events stays so), and an empty list is the session's answer:
// the kernel's list is not offered beside it.
namespace {

// The X11 session's own pointers, as the service sees them: not simulated.
struct SessionPointers final : HIDSystem, HIDEventSystem
{
    explicit SessionPointers(SimHID &sim) : sim(sim) {}
    std::unique_ptr<HIDManager> createManager() override { return sim.createManager(); }
    std::unique_ptr<HIDEventSystemClient> createSimpleClient() override { return sim.createSimpleClient(); }
    bool isSimulated() const override { return false; }
    SimHID &sim;
};

} // namespace

TEST_F(MousePageTest, TheSessionsOwnPointersAreNotCalledSimulated)
{
    SessionPointers session(hid);
    writeFile(root() + QStringLiteral("/proc/bus/input/devices"), "N: Name=\"Logitech USB Optical Mouse\"\n"
                                                                  "H: Handlers=mouse0 event3 \n"
                                                                  "B: REL=1943\n");
    service = std::make_unique<MouseService>(taps, session, session, Defaults::standard());
    page = std::make_unique<MouseContent>(
        *service, [] {}, health, desktop, processes);
    page->resize(760, 1400);
    page->show();
    settle();
    const QString note = mousePageTexts(page->findChild<QWidget *>(QStringLiteral("simulationNote")));
    EXPECT_TRUE(note.contains(QStringLiteral("yan tuş ayarları benzetilen oturumda çalışır")))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("imleç hızı ve ivmesi onlara uygulanır"))) << note.toStdString();
    // The scroll direction is the driver's own switch; the desktop's settings may write over ours.
    EXPECT_TRUE(note.contains(QStringLiteral("libinput'ta kaydırma yönü de (iki eksen birlikte)")))
        << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("Masaüstünün kendi fare ayarları"))) << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("cihazlar ve ayarlar benzetilen"))) << note.toStdString();
    EXPECT_EQ(mousePageTexts(page->emptyPanel()), QStringLiteral("Bağlı fare ya da trackpad bulunamadı."));

    plug(1133, 16511, 7, QStringLiteral("MX Master 3"), QStringLiteral("USB"));
    EXPECT_EQ(page->cards().size(), 1);
    // For a person to read the note about the session's own pointers.
    page->grab().toImage().save(WindowShots::path(QStringLiteral("mouse-session-pointers.png")));
    page.reset();
    service.reset();
}

// What the cards say of the switches is true here: X11 gives the wheel buttons 4 to 7 and the side
// buttons 8 and 9; and on the session's own pointers the vertical switch turns off the device's
// natural scrolling (the driver's one switch for both axes), which leaves Linux's own direction,
// Windows' too. On the simulated session the switch reverses the direction, as its row says.
TEST_F(MousePageTest, CardsSayWhatTheSwitchesDoHere)
{
    const QString sideButtons = QStringLiteral("Düğme 8 geri, düğme 9 ileri — tarayıcıda ve dosya yöneticisinde.");
    {
        SessionPointers session(hid);
        service = std::make_unique<MouseService>(taps, session, session, Defaults::standard());
        page = std::make_unique<MouseContent>(*service, [] {}, health, desktop, processes);
        page->resize(760, 1400);
        page->show();
        settle();
        plug(1133, 16511, 7, QStringLiteral("MX Master 3"), QStringLiteral("USB"));
        plug(1452, 803, 0x1, QStringLiteral("Touchpad"), QStringLiteral("I2C"), {}, true);
        ASSERT_EQ(page->cards().size(), 2);
        for (DeviceCard *card : page->cards()) {
            const bool mouse = card->device().kind == PointingKind::mouse;
            EXPECT_FALSE(card->row(QStringLiteral("Dikey yönü ters çevir")));
            SettingRow *natural = card->row(QStringLiteral("Doğal kaydırmayı kapat"));
            ASSERT_TRUE(natural);
            EXPECT_EQ(natural->detail(),
                      mouse ? QStringLiteral("Açıkken tekerlek aşağı, sayfa aşağı: Linux'un da Windows'un da olağan "
                                             "yönü.")
                            : QStringLiteral("Kapalıyken sistemdeki gibi."));
            if (mouse) {
                EXPECT_EQ(card->row(QStringLiteral("Yan tuşlar: geri / ileri"))->detail(), sideButtons);
            }
        }
        page.reset();
        service.reset();
    }
    open();
    plug(1133, 16511, 7, QStringLiteral("MX Master 3"), QStringLiteral("USB"));
    DeviceCard *mouse = card(0);
    ASSERT_TRUE(mouse);
    ASSERT_TRUE(mouse->row(QStringLiteral("Dikey yönü ters çevir")));
    EXPECT_EQ(mouse->row(QStringLiteral("Dikey yönü ters çevir"))->detail(),
              QStringLiteral("Açıkken Windows gibi: tekerlek aşağı, sayfa aşağı."));
    EXPECT_EQ(mouse->row(QStringLiteral("Yan tuşlar: geri / ileri"))->detail(), sideButtons);
}

TEST_F(MousePageTest, OneCardPerDeviceIdenticalMiceIncluded)
{
    MouseContent &content = open();
    populate();
    ASSERT_EQ(content.cards().size(), 4);
    EXPECT_FALSE(shown(content.emptyPanel()));
    EXPECT_EQ(content.deviceTile()->value(), QStringLiteral("4"));
    EXPECT_EQ(content.deviceTile()->detail(), QStringLiteral("3 fare · 1 trackpad"));
    QStringList names;
    for (DeviceCard *c : content.cards())
        names << c->device().name;
    EXPECT_EQ(names, (QStringList{"MX Master 3", "Ofis Faresi", "Ofis Faresi", "Apple Internal Keyboard / Trackpad"}));
    EXPECT_NE(card(1)->objectName(), card(2)->objectName());
    EXPECT_EQ(card(0)->subtitle(), QStringLiteral("Logitech · Fare · Bluetooth"));
    EXPECT_EQ(card(1)->subtitle(), QStringLiteral("Fare · USB"));

    // The identical mice share their settings: a change on one shows on both.
    card(1)->linesPicker()->activated(0);
    card(1)->linesPicker()->setCurrentIndex(0);
    EXPECT_EQ(card(2)->linesPicker()->currentIndex(), 0);
    EXPECT_TRUE(shown(card(2)->scrollSpeed()->parentWidget()));

    // Unplugged devices take their cards with them; the others keep theirs.
    DeviceCard *kept = card(0);
    hid.unplug(second);
    settle();
    ASSERT_EQ(content.cards().size(), 3);
    EXPECT_EQ(card(0), kept);
    EXPECT_EQ(content.deviceTile()->detail(), QStringLiteral("2 fare · 1 trackpad"));
}

TEST_F(MousePageTest, PermissionStatesDecideCardsAndTiles)
{
    struct Case
    {
        const char *what;
        bool trusted;
        bool inputMonitoring;
        bool moduleOn;
        bool inputCard;
        QString transform;
        QString transformDetail;
        QString attribution;
    };
    const QList<Case> cases{
        {"untrusted", false, false, true, false, "İzin bekliyor", "Erişilebilirlik gerekli", "Türe göre"},
        {"trusted, module off", true, true, false, false, "Kapalı", "Modül kapalı", "Türe göre"},
        {"trusted, on, no input monitoring", true, false, true, true, "Etkin", "Yalnız kaydırma ve yan tuşlar",
         "Türe göre"},
        {"everything", true, true, true, false, "Etkin", "Yalnız kaydırma ve yan tuşlar", "Cihaz başına"},
    };
    PrivacyAccess::setListenEventPermissionExists(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AccessibilityTrust::setTrusted(c.trusted);
        PrivacyAccess::setListenEventGranted(c.inputMonitoring);
        MouseContent &content = open(c.moduleOn);
        EXPECT_EQ(shown(content.inputMonitoringCard()), c.inputCard);
        EXPECT_EQ(content.transformTile()->value(), c.transform);
        EXPECT_EQ(content.transformTile()->detail(), c.transformDetail);
        EXPECT_EQ(content.attributionTile()->value(), c.attribution);
        page.reset();
        service.reset();
    }
}

TEST_F(MousePageTest, ActivationReadsPermissionsAgainAndApplies)
{
    PrivacyAccess::setListenEventPermissionExists(true);
    PrivacyAccess::setListenEventGranted(false);
    MouseContent &content = open(true);
    ASSERT_TRUE(shown(content.inputMonitoringCard()));
    content.inputMonitoringCard()->button()->click();
    EXPECT_EQ(PrivacyAccess::listenEventRequests(), 1);
    EXPECT_EQ(SystemSettings::openedURLs(), QStringList{MouseService::inputMonitoringURL});
    EXPECT_TRUE(shown(content.inputMonitoringCard())); // not re-read after the click

    PrivacyAccess::setListenEventGranted(true);
    const int before = applied;
    content.onAppActive();
    EXPECT_FALSE(shown(content.inputMonitoringCard()));
    EXPECT_EQ(applied, before + 1);
}

TEST_F(MousePageTest, ThePageWatchesWhileShown)
{
    MouseContent &content = open(false);
    EXPECT_TRUE(service->managerExists());
    content.hide();
    EXPECT_FALSE(service->managerExists());
    content.show();
    EXPECT_TRUE(service->managerExists());
}

TEST_F(MousePageTest, ConflictingUtilitiesShareOneNotice)
{
    MouseContent &content = open();
    EXPECT_FALSE(shown(content.conflictNotice()));
    for (const auto &[pid, id] : {std::pair{70, "com.smoothscroll.SmoothScroll"}, std::pair{71, "com.lujjjh.LinearMouse"}}) {
        SimDesktop::App app;
        app.pid = pid;
        app.bundleID = QString::fromLatin1(id);
        desktop.launchApp(app);
    }
    EXPECT_EQ(content.conflicts(), (QStringList{"LinearMouse", "SmoothScroll"}));
    EXPECT_TRUE(shown(content.conflictNotice()));
    EXPECT_EQ(content.conflictNotice()->headlineText(), QStringLiteral("LinearMouse, SmoothScroll açık"));
}

TEST_F(MousePageTest, ScrollDaemonsOfThisDesktopShowTheNotice)
{
    // The wheel translator and the remapper's service run without a window: seen by their processes.
    const auto add = [this](qint32 pid, const char *name, const QStringList &args) {
        processes.add(simProc(pid, QString::fromUtf8(name), args));
    };
    add(80, "xterm", {"xterm"});
    add(81, "input-remapper-", {"/usr/bin/python3", "/usr/bin/input-remapper-gtk"});
    MouseContent &content = open();
    EXPECT_FALSE(shown(content.conflictNotice()));

    add(82, "imwheel", {"imwheel", "-b", "45"});
    add(83, "input-remapper-", {"/usr/bin/python3", "/usr/bin/input-remapper-service"});
    content.hide();
    content.show();
    EXPECT_EQ(content.conflicts(), (QStringList{"IMWheel", "Input Remapper"}));
    EXPECT_TRUE(shown(content.conflictNotice()));
    EXPECT_EQ(content.conflictNotice()->headlineText(), QStringLiteral("IMWheel, Input Remapper açık"));
    EXPECT_TRUE(content.conflictNotice()->explanationText().startsWith(
        QStringLiteral("Kaydırma yönü ve hız ayarları")));
}

TEST_F(MousePageTest, CardRowsFollowTheSettings)
{
    open();
    populate();
    DeviceCard *trackpad = card(3);
    ASSERT_EQ(trackpad->device().kind, PointingKind::trackpad);
    EXPECT_EQ(trackpad->linesPicker(), nullptr);
    EXPECT_EQ(trackpad->smoothScroll(), nullptr);
    EXPECT_EQ(trackpad->buttonsSection(), nullptr);
    EXPECT_TRUE(shown(trackpad->scrollSpeed()->parentWidget()));
    EXPECT_EQ(trackpad->row(QStringLiteral("Dikey yönü ters çevir"))->detail(), QStringLiteral("Kapalıyken sistemdeki gibi."));

    DeviceCard *mouse = card(0);
    EXPECT_FALSE(shown(mouse->scrollSpeed()->parentWidget()));
    mouse->linesPicker()->setCurrentIndex(0);
    mouse->linesPicker()->activated(0);
    EXPECT_TRUE(shown(mouse->scrollSpeed()->parentWidget()));
    EXPECT_EQ(mouse->scrollSpeed()->labelText(), QStringLiteral("1,0×"));
    mouse->linesPicker()->activated(3);
    EXPECT_FALSE(shown(mouse->scrollSpeed()->parentWidget()));

    EXPECT_FALSE(shown(mouse->pointerSpeed()->parentWidget()));
    EXPECT_FALSE(shown(mouse->disableAcceleration()->parentWidget()));
    mouse->managePointer()->click();
    EXPECT_TRUE(shown(mouse->pointerSpeed()->parentWidget()));
    EXPECT_TRUE(shown(mouse->disableAcceleration()->parentWidget()));
    EXPECT_EQ(mouse->pointerSpeed()->labelText(), QStringLiteral("50"));
    mouse->pointerSpeed()->slider()->setValue(1000);
    EXPECT_EQ(mouse->pointerSpeed()->labelText(), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(service->settings(mouse->device()).pointerSpeed, 1.0);
    mouse->pointerSpeed()->slider()->setValue(0);
    EXPECT_EQ(mouse->pointerSpeed()->labelText(), QStringLiteral("0"));
    mouse->managePointer()->click();
    EXPECT_FALSE(shown(mouse->pointerSpeed()->parentWidget()));
    EXPECT_FALSE(shown(mouse->disableAcceleration()->parentWidget()));

    trackpad->scrollSpeed()->slider()->setValue(800); // 0.5 + 2.5 × 0.8
    EXPECT_EQ(trackpad->scrollSpeed()->labelText(), QStringLiteral("2,5×"));
}

TEST_F(MousePageTest, DefaultThenOwnThenDefaultAgain)
{
    open();
    populate();
    DeviceCard *mouse = card(0);
    EXPECT_TRUE(shown(mouse->defaultChip()));
    EXPECT_FALSE(shown(mouse->resetButton()));
    EXPECT_TRUE(mouse->sideButtons()->isChecked());

    mouse->sideButtons()->click();
    EXPECT_FALSE(shown(mouse->defaultChip()));
    EXPECT_TRUE(shown(mouse->resetButton()));
    EXPECT_FALSE(mouse->sideButtons()->isChecked());
    MouseDeviceSettings stored = MouseDeviceSettings::defaults(PointingKind::mouse);
    stored.sideButtons = false;
    EXPECT_EQ(service->book().perDevice.value(mouse->device().key()), stored);

    mouse->resetButton()->click();
    EXPECT_TRUE(shown(mouse->defaultChip()));
    EXPECT_FALSE(shown(mouse->resetButton()));
    EXPECT_TRUE(mouse->sideButtons()->isChecked());
    EXPECT_TRUE(service->book().perDevice.isEmpty());
}

// The page in the main window, from a populated world, light and dark, at the default and the
// minimum size; saved under the temporary folder's "tessaran-shots" for a person to look at.
TEST_F(MousePageTest, ShotsInTheMainWindow)
{
    TESSARAN_PAGE_PLATFORM();
    PrivacyAccess::setListenEventGranted(false);
    desktop.launchApp([] {
        SimDesktop::App app;
        app.pid = 90;
        app.bundleID = QStringLiteral("com.caldis.Mos");
        return app;
    }());
    SimHotKeyRegistrar registrar;
    HotKeys hotKeys(registrar);
    ShortcutStore shortcuts(Defaults::standard(), hotKeys);
    QStringList log;
    AppState state(shortcuts);
    QList<ModuleDescriptor> modules = loggedModules(log);
    moduleIn(modules, ModuleIds::mouse).services.follow = ModuleList::find(ModuleIds::mouse)->services.follow;
    state.setModules(modules);
    state.setModuleEnabled(ModuleIds::mouse, true);
    populate();
    MouseService &mouse = ModuleServices::shared().mouse();
    const PointingDeviceInfo master = mouse.devices().at(0);
    mouse.update(master, [](MouseDeviceSettings &s) {
        s.managePointer = true;
        s.pointerSpeed = 0.65;
    });
    state.setSelected(QStringLiteral("mouse"));

    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        for (const int scroll : {0, 700, 1500}) {
            MainWindow window(&state);
            WindowShots::showSettled(window, size, [this] { settle(); });
            auto *content = window.findChild<MouseContent *>();
            ASSERT_TRUE(content);
            EXPECT_EQ(content->cards().size(), 4);
            content->scrollArea()->verticalScrollBar()->setValue(scroll);
            settle();
            if (size == PageAudit::minimumWindow && scroll == 0)
                PageAudit::expectFits(window, QStringLiteral("mouse"));
            if (scroll == 0)
                ScrollAudit::expectScrollsOnlyItsContent(*content->scrollArea(),
                                                         QStringLiteral("mouse at %1").arg(size.width()));
            const QImage image = window.grab().toImage();
            ASSERT_EQ(image.size(), size);
            image.save(WindowShots::path(
                QStringLiteral("mouse-%1-%2-%3.png")
                    .arg(size.width())
                    .arg(scroll)
                    .arg(mode == Appearance::Mode::dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            window.close();
        }
    });
    state.setModuleEnabled(QStringLiteral("mouse"), false);
}
