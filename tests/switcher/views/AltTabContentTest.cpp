#include "switcher/views/AltTabContent.h"

#include "../../shell/LoggedModules.h"
#include "../../support/ScopedLaunchArgs.h"
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/SimApps.h"
#include "../../support/TempHome.h"
#include "app/AppState.h"
#include "app/HotKeyIDs.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "permissions/PermissionHealth.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/DesktopChoice.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/LaunchArgs.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "platform/sim/SimProcessTable.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabService.h"
#include "switcher/views/AltTabSample.h"
#include "ui/ConflictNotice.h"
#include "ui/ShortcutRecorder.h"
#include "ui/SettingRow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

class AltTabContentTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        sim.setOwnPid(42);
        sim.addScreen(QRectF(0, 0, 1440, 900));
        addApp(500, QStringLiteral("Notlar"), QStringLiteral("com.example.notes"));
        addApp(600, QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"));
        defaults = std::make_unique<Defaults>(QStringLiteral("test.switcher.page"));
        hotKeys = std::make_unique<HotKeys>(registrar);
        shortcuts = std::make_unique<ShortcutStore>(*defaults, *hotKeys);
        // The page's state; the store answers to this fixture, not to it.
        state = std::make_unique<AppState>(*shortcuts);
        shortcuts->setModuleQuery([](const QString &) { return true; });
        shortcuts->setApplyHook([] {});
        service = std::make_unique<AltTabService>(sim, environment([] { return true; }));
    }
    void TearDown() override
    {
        page.reset();
        service.reset();
        state.reset();
        TempHomeTest::TearDown();
    }
    // The service's world: this fixture's simulations, with the trust answer given.
    AltTabService::Environment environment(std::function<bool()> isTrusted)
    {
        return {.events = taps,
                .shortcuts = *shortcuts,
                .hotKeys = *hotKeys,
                .panel = panel,
                .previews = previews,
                .defaults = *defaults,
                .applyAppState = [] {},
                .isTrusted = std::move(isTrusted)};
    }
    void addApp(qint32 pid, const QString &name, const QString &bundle)
    {
        sim.addApp(simApp(pid, name, bundle));
    }
    AltTabContent &open()
    {
        page = std::make_unique<AltTabContent>(
            *service, [this] { state->apply(); }, *shortcuts, dialogs, health, sim, processes);
        page->resize(760, 900);
        page->show();
        return *page;
    }
    StatTile *tile(const char *name) const { return page->findChild<StatTile *>(QLatin1String(name)); }
    // The shown page with `row` in view, in each look at each window size, for a person to look at.
    void shotsOfTheShortcuts(const QString &name, QWidget &row)
    {
        LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
            page->resize(size);
            QCoreApplication::processEvents();
            page->scrollArea()->ensureWidgetVisible(&row);
            QCoreApplication::processEvents();
            page->grab().save(WindowShots::path(
                QStringLiteral("%1-%2%3.png").arg(name).arg(size.width()).arg(LookShots::suffix(mode))));
        });
    }
    // Alt+Tab held by another client: the ids the switcher could not register.
    QSet<QString> refuseAltTab()
    {
        registrar.takeByOtherApplication(KeyCode::tab, ModifierMask::option);
        QSet<QString> unavailable;
        service->apply(true, unavailable);
        return unavailable;
    }
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction *action : page->addMenu()->actions())
            texts.append(action->isSeparator() && action->text().isEmpty() ? QStringLiteral("---") : action->text());
        return texts;
    }

    SimDesktop sim;
    SimProcessTable processes;
    ScriptedDialogs dialogs;
    SimEventTaps taps;
    PermissionHealth health{sim, taps};
    SimHotKeyRegistrar registrar;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ShortcutStore> shortcuts;
    AltTabPreviews previews{sim};
    AltTabPanel panel{sim};
    std::unique_ptr<AltTabService> service;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AltTabContent> page;
};

TEST_F(AltTabContentTest, ConflictNoticeFollowsRunningSwitchers)
{
    AltTabContent &content = open();
    auto *notice = content.findChild<ConflictNotice *>(QStringLiteral("conflictNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isHidden());
    const auto launch = [this](qint32 pid, const QString &bundle, const QString &name) {
        sim.launchApp(simApp(pid, name, bundle));
    };
    launch(700, QStringLiteral("com.manytricks.Witch"), QStringLiteral("Witch"));
    EXPECT_EQ(content.conflicts(), QStringList{QStringLiteral("Witch")});
    EXPECT_FALSE(notice->isHidden());
    launch(701, QStringLiteral("com.lwouis.alt-tab-macos"), QStringLiteral("AltTab"));
    EXPECT_EQ(content.conflicts(), (QStringList{QStringLiteral("AltTab"), QStringLiteral("Witch")}));
    EXPECT_EQ(notice->headlineText(), QStringLiteral("AltTab, Witch açık"));
    sim.quitApp(700);
    sim.quitApp(701);
    EXPECT_TRUE(notice->isHidden());

    // The X11 switcher is a daemon that holds Alt+Tab: its process shows the notice, a process of
    // another name does not.
    SimProcessTable::Proc daemon;
    daemon.pid = 710;
    daemon.name = QStringLiteral("alttab-theme");
    processes.add(daemon);
    content.hide();
    content.show();
    EXPECT_TRUE(notice->isHidden());
    daemon.pid = 711;
    daemon.name = QStringLiteral("alttab");
    processes.add(daemon);
    content.hide();
    content.show();
    EXPECT_EQ(content.conflicts(), QStringList{QStringLiteral("alttab")});
    EXPECT_EQ(notice->headlineText(), QStringLiteral("alttab açık"));
    EXPECT_TRUE(notice->explanationText().startsWith(QStringLiteral("Pencere değiştirici kısayolları")));
}

TEST_F(AltTabContentTest, StatusTilesAtTheTopWhileBothPermissionsWork)
{
    AccessibilityTrust::setTrusted(true);
    sim.setScreenCaptureAllowed(true);
    AltTabContent &content = open();
    QCoreApplication::processEvents();
    EXPECT_EQ(content.findChild<QWidget *>(QStringLiteral("screenRecordingCard")), nullptr);
    const QWidget *status = tile("statusTile")->parentWidget();
    EXPECT_EQ(status->mapTo(content.scrollArea()->widget(), QPoint(0, 0)).y(), 0)
        << "the empty cards take neither room nor spacing";

    // Without the screen permission its card comes back above the tiles.
    sim.setScreenCaptureAllowed(false);
    content.refreshPermissions();
    QCoreApplication::processEvents();
    const QWidget *card = content.findChild<QWidget *>(QStringLiteral("screenRecordingCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_GT(status->mapTo(content.scrollArea()->widget(), QPoint(0, 0)).y(), card->height());
}

TEST_F(AltTabContentTest, WithoutAWindowManagerTheStatusSaysTheKeysActOnlyOnTheSimulation)
{
    const ScopedLaunchArgs launch({"Tessaran", "--desktop", "sim"});
    struct Forget
    {
        ~Forget() { DesktopChoice::resetForTests(); }
    } forget;
    DesktopChoice::resetForTests();
    ASSERT_EQ(DesktopChoice::chooseAtStart().kind, DesktopChoice::Kind::simulated);
    open();
    QSet<QString> unavailable;
    service->apply(true, unavailable);
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Yalnız simülasyonda"));
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Kısayol yalnız simüle masaüstünde çalışır"));
}

TEST_F(AltTabContentTest, StatusTilesAndOptionControls)
{
    AltTabContent &content = open();
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Kapalı"));
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Kısayol kayıtlı değil"));
    QSet<QString> unavailable;
    service->apply(true, unavailable);
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Hazır"));
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Boşta dinleyici yok"));
    // Another program holds the main shortcut: the row says so, and the tile does not claim ready.
    shortcuts->setUnavailable({QStringLiteral("alttab.all")});
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Kısayol alınamadı"));
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Başka bir uygulama tutuyor"));
    shortcuts->setUnavailable({});
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Hazır"));
    EXPECT_EQ(tile("previewTile")->value(), QStringLiteral("Pencere görüntüsü"));
    EXPECT_EQ(tile("excludedTile")->value(), QStringLiteral("0"));

    AltTabOptions options = service->options();
    options.iconsOnly = true;
    options.allSpaces = false;
    service->setOptions(options);
    EXPECT_EQ(tile("previewTile")->value(), QStringLiteral("Yalnız simge"));
    EXPECT_EQ(tile("previewTile")->detail(), QStringLiteral("Yalnız panel açıkken"));
    EXPECT_FALSE(content.findChild<QWidget *>(QStringLiteral("previewSizePicker"))->isEnabled());
    EXPECT_TRUE(content.findChild<QWidget *>(QStringLiteral("spacesNote"))->isHidden());

    // The "Büyük" segment writes the option.
    options.iconsOnly = false;
    service->setOptions(options);
    const auto buttons = content.findChild<QWidget *>(QStringLiteral("previewSizePicker"))->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Büyük"));
    buttons[2]->click();
    EXPECT_EQ(service->options().previewSize, AltTabPreviewSize::large);

    sim.setScreenCaptureAllowed(false);
    content.refreshPermissions();
    EXPECT_EQ(tile("previewTile")->value(), QStringLiteral("Simge"));
    EXPECT_EQ(tile("previewTile")->detail(), QStringLiteral("Ekran Kaydı izni yok"));
    EXPECT_TRUE(content.findChild<QWidget *>(QStringLiteral("screenRecordingCard")));
}

// On X11 under openbox as it ships, whose rc.xml binds Alt+Tab for itself, the refused key's
// holder is named on the shown page; the rig's own configuration binds nothing of ours.
TEST_F(AltTabContentTest, TheWindowManagerHoldingTheKeyIsNamed)
{
    TESSARAN_UNDER_SHIPPED_OPENBOX();

    open();
    const QSet<QString> unavailable = refuseAltTab();
    ASSERT_TRUE(unavailable.contains(QStringLiteral("alttab.all")));
    shortcuts->setUnavailable(unavailable);
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Kısayol alınamadı"));
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Openbox tutuyor"));

    // Under the rig's configuration nothing of ours is openbox's: the text stays as it was.
    ASSERT_TRUE(XSession::useRigConfig()) << XSession::failure().toStdString();
    shortcuts->setUnavailable({});
    shortcuts->setUnavailable(unavailable);
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Başka bir uygulama tutuyor"));
}

// IceWM and fluxbox as they ship bind Alt+Tab too: each is named from its own files, and the
// name follows when one window manager takes the other's place while the key stays refused.
TEST_F(AltTabContentTest, TheOtherWindowManagersHoldingTheKeyAreNamed)
{
    TESSARAN_UNDER_STOCK_KEYS(XSession::WindowManager::icewm, home());
    open();
    const QSet<QString> unavailable = refuseAltTab();
    ASSERT_TRUE(unavailable.contains(QStringLiteral("alttab.all")));
    shortcuts->setUnavailable(unavailable);
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("IceWM tutuyor"));

    // Fluxbox in its place; the retry finds the same keys refused.
    ASSERT_TRUE(XSession::useStockKeys(XSession::WindowManager::fluxbox, home())) << XSession::failure().toStdString();
    ASSERT_TRUE(QFile::exists(home() + QStringLiteral("/.fluxbox/keys"))) << "fluxbox copies its keys file home";
    shortcuts->setUnavailable(unavailable);
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Fluxbox tutuyor"));
}

// What a recorded key clashes with is what holds it on this desktop: openbox's own keys (as it
// ships, Alt+Tab among them) and our own shortcuts. Super+Space, which nothing here holds, clashes
// with nothing. Recorded by a click on the shown recorder and real key presses.
TEST_F(AltTabContentTest, RecordedKeysClashOnlyWithThisDesktopsHolders)
{
    TESSARAN_UNDER_SHIPPED_OPENBOX();
    AltTabContent &content = open();
    auto *all = content.findChild<AltTabShortcutRow *>(QStringLiteral("shortcutRow.alttab.all"));
    auto *app = content.findChild<AltTabShortcutRow *>(QStringLiteral("shortcutRow.alttab.app"));
    ASSERT_TRUE(all && app);
    EXPECT_EQ(all->detail(), QStringLiteral("Çakışma: Openbox — yalnız biri çalışır."));
    const QString appDetail = QStringLiteral("Öndeki uygulamanın pencereleri arasında geçiş.");
    EXPECT_EQ(app->detail(), appDetail);

    content.activateWindow();
    ASSERT_TRUE(XSession::waitUntil([&] { return QGuiApplication::focusWindow() == content.windowHandle(); }));
    auto *recorder = app->findChild<ShortcutRecorder *>();
    ASSERT_NE(recorder, nullptr);
    const auto record = [&](const char *keys) {
        const QPoint at = recorder->field()->mapToGlobal(recorder->field()->rect().center());
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        if (!XSession::waitUntil([&] { return recorder->isRecording(); }))
            return false;
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        return XSession::waitUntil([&] { return !recorder->isRecording(); });
    };
    ASSERT_TRUE(record("super+space"));
    EXPECT_EQ(shortcuts->shortcut(QStringLiteral("alttab.app")), Shortcut(KeyCode::space, Shortcut::commandMask));
    EXPECT_EQ(app->detail(), appDetail);
    // Alt+Super+E is our own file manager's.
    ASSERT_TRUE(record("alt+super+e"));
    EXPECT_EQ(shortcuts->shortcut(QStringLiteral("alttab.app")),
              Shortcut(KeyCode::e, Shortcut::optionMask | Shortcut::commandMask));
    EXPECT_EQ(app->detail(), QStringLiteral("Çakışma: Dosya Yöneticisi — yalnız biri çalışır."));
    shotsOfTheShortcuts(QStringLiteral("switcher-clashes"), *all);
}

// Super+Tab's takeover says who holds the key, as the window manager's files tell, and never
// promises a panel the key cannot open: switched on while openbox binds Super+Tab, the key is
// refused and the status names openbox; once openbox lets it go, the key is the panel's.
TEST_F(AltTabContentTest, SuperTabTakeoverSaysWhoHoldsTheKey)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the window manager of an X session";
    const XSession::RigConfigBack rigConfigBack;
    ASSERT_TRUE(XSession::setOpenboxConfig(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>1</number></desktops>
  <keyboard><keybind key="W-Tab"><action name="NextWindow"/></keybind></keyboard>
  <mouse></mouse>
</openbox_config>
)")) << XSession::failure().toStdString();
    // As on the display, where openbox's grab refuses ours.
    const Shortcut superTab(KeyCode::tab, Shortcut::commandMask);
    registrar.takeByOtherApplication(superTab.keyCode, superTab.modifiers);
    // The application's apply(): the switcher's keys, the refused ones told to the store.
    const auto apply = [this] {
        QSet<QString> unavailable;
        service->apply(true, unavailable);
        shortcuts->setUnavailable(unavailable);
    };
    service->setApplyAppState(apply);
    AltTabContent &content = open();
    apply();
    SettingRow *row = nullptr;
    for (SettingRow *each : content.findChildren<SettingRow *>())
        if (each->title() == QStringLiteral("Super+Tab'ı devral"))
            row = each;
    ASSERT_NE(row, nullptr);
    const QString held = QStringLiteral("Super+Tab'ı Openbox tutuyor: bu panel onun yerine açılamaz. Tuşu Openbox "
                                        "ayarlarından kaldırınca bu panel onu alır.");
    EXPECT_EQ(row->detail(), held);
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Hazır"));

    auto *toggle = row->findChild<SwitchToggle *>();
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(service->options().takeOverCommandTab);
    EXPECT_FALSE(hotKeys->isRegistered(HotKeyID::commandTab));
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Kısayol alınamadı"));
    EXPECT_EQ(tile("statusTile")->detail(), QStringLiteral("Super+Tab'ı Openbox tutuyor"));
    EXPECT_EQ(row->detail(), held);
    shotsOfTheShortcuts(QStringLiteral("switcher-supertab-held"), *row);

    // Openbox with the rig's configuration binds nothing; the program comes to the front again
    // and applies its switches: the key is taken.
    ASSERT_TRUE(XSession::useRigConfig()) << XSession::failure().toStdString();
    registrar.releaseByOtherApplication(superTab.keyCode, superTab.modifiers);
    apply();
    EXPECT_TRUE(hotKeys->isRegistered(HotKeyID::commandTab));
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Hazır"));
    EXPECT_EQ(row->detail(), QStringLiteral("Super+Tab'a basınca bu panel açılır. Kapatınca ya da Tessaran çıkınca "
                                            "Super+Tab yeniden boşta kalır."));
}

// The note under "Masaüstleri" asks for a screen-recording permission only where the desktop has
// one; an X server reads other windows without one (X11Desktop allows capture always), and its
// full-screen windows are listed like any other.
TEST_F(AltTabContentTest, TheDesktopsNoteNamesAPermissionOnlyWhereThereIsOne)
{
    AltTabContent &content = open();
    const auto *note = content.findChild<QLabel *>(QStringLiteral("spacesNote"));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QStringLiteral("Seçilince pencere yöneticisi o masaüstüne geçer."));
    EXPECT_FALSE(content.findChild<QWidget *>(QStringLiteral("screenRecordingCard")));

    sim.setScreenCaptureAllowed(false);
    content.refreshPermissions();
    EXPECT_EQ(note->text(), QStringLiteral("Diğer masaüstlerindeki pencerelerin başlığı için Ekran Kaydı izni gerekir. "
                                           "Seçilince pencere yöneticisi o masaüstüne geçer."));
}

TEST_F(AltTabContentTest, ExcludedApplicationsAndTheAddMenu)
{
    AltTabContent &content = open();
    EXPECT_TRUE(content.findChild<QWidget *>(QStringLiteral("noExcluded")));
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("Çalışan uygulamalar"), QStringLiteral("Notlar"),
                                        QStringLiteral("Safari"), QStringLiteral("---"), QStringLiteral("Diğer…")}));
    page->addMenu()->actions().at(2)->trigger(); // Safari
    EXPECT_EQ(service->options().excluded, QStringList{QStringLiteral("com.apple.Safari")});
    EXPECT_EQ(tile("excludedTile")->value(), QStringLiteral("1"));
    service->excludeApp(QStringLiteral("com.example.notes"));
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("---"), QStringLiteral("Diğer…")}));

    QWidget *row = content.findChild<QWidget *>(QStringLiteral("excluded.com.apple.Safari"));
    ASSERT_TRUE(row);
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    row->findChild<QPushButton *>(QStringLiteral("remove"))->click();
    clock.runPending();
    Dispatch::setMain(nullptr);
    EXPECT_EQ(service->options().excluded, QStringList{QStringLiteral("com.example.notes")});

    // "Diğer…": the installed applications are offered (desktop entries here), not a folder of
    // bundles; a chosen entry is known by its desktop file ID, as running applications are.
    const QString entry = writeFile(XdgDirs::current().applicationFolders().first() +
                                        QStringLiteral("/org.example.Witch.desktop"),
                                    "[Desktop Entry]\nType=Application\nName=Witch\nExec=witch\n");
    dialogs.queueApplicationAnswer(QStringList{entry});
    content.chooseOtherApp();
    EXPECT_TRUE(dialogs.panels().isEmpty());
    EXPECT_EQ(service->options().excluded.last(), QStringLiteral("org.example.Witch"));
    dialogs.queueApplicationAnswer(QStringList{entry});
    content.chooseOtherApp();
    EXPECT_EQ(service->options().excluded.size(), 2); // already there
    dialogs.queueApplicationAnswer(std::nullopt);
    content.chooseOtherApp();
    EXPECT_EQ(service->options().excluded.size(), 2);
    ASSERT_EQ(dialogs.applicationPanels().size(), 3);
    EXPECT_EQ(dialogs.applicationPanels().last().prompt, QStringLiteral("Hariç Tut"));
}

TEST_F(AltTabContentTest, ShortcutClashTextAndScreenshot)
{
    EXPECT_EQ(AltTabShortcutRow::detailFor({}, QStringLiteral("Kendi açıklaması")), QStringLiteral("Kendi açıklaması"));
    EXPECT_EQ(AltTabShortcutRow::detailFor({QStringLiteral("Görev Yöneticisi"), QStringLiteral("başka bir uygulama")},
                                           QStringLiteral("x")),
              QStringLiteral("Çakışma: Görev Yöneticisi, başka bir uygulama — yalnız biri çalışır."));
    AltTabContent &content = open();
    service->excludeApp(QStringLiteral("com.example.notes"));
    content.resize(760, 1700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(content.findChild<QWidget *>(QStringLiteral("excluded.com.example.notes"))->isVisible());
    content.grab().save(QStringLiteral("/tmp/alttab-page.png"));
}

TEST_F(AltTabContentTest, ShortcutRecordersShowAndChangeThePagesStore)
{
    // The user removed the switcher's shortcut in this store only.
    shortcuts->set(std::nullopt, QStringLiteral("alttab.all"));
    AltTabContent &content = open();
    auto *row = content.findChild<AltTabShortcutRow *>(QStringLiteral("shortcutRow.alttab.all"));
    ASSERT_NE(row, nullptr);
    auto *recorder = row->findChild<ShortcutRecorder *>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->label(), ShortcutRecorder::Label::empty);
    // Its way back to the default restores the store's shortcut.
    recorder->resetButton()->click();
    EXPECT_EQ(shortcuts->shortcut(QStringLiteral("alttab.all")),
              ShortcutStore::defaultShortcut(QStringLiteral("alttab.all")));
    EXPECT_EQ(recorder->label(), ShortcutRecorder::Label::caps);
}

TEST_F(AltTabContentTest, ScrollsToTheExcludedSectionWhenAsked)
{
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--scroll-to"), QStringLiteral("excluded")});
    AltTabContent &content = open();
    page->resize(760, 400);
    QCoreApplication::processEvents();
    QScrollBar *bar = content.scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    clock.advance(0.5);
    EXPECT_GT(bar->value(), 0);
    const QWidget *section = content.excludedSection();
    const int bottom = section->mapTo(content.scrollArea()->widget(), QPoint(0, section->height())).y();
    EXPECT_EQ(bottom - bar->value(), content.scrollArea()->viewport()->height());
    Dispatch::setMain(nullptr);
}

TEST_F(AltTabContentTest, PermissionGrantedWhileOpenIsSeenOnReactivation)
{
    bool trusted = false;
    service = std::make_unique<AltTabService>(sim, environment([&trusted] { return trusted; }));
    // Every other service call does nothing.
    QStringList ignored;
    QList<ModuleDescriptor> modules = loggedModules(ignored);
    for (ModuleDescriptor &m : modules)
        m.services = {.firstHotKey = m.services.firstHotKey};
    moduleIn(modules, ModuleIds::altTab).services.ownHotKeys = [this](bool on, QSet<QString> &unavailable) {
        service->apply(on, unavailable);
    };
    state->setModules(modules);
    state->setModuleEnabled(QStringLiteral("alttab"), true);

    AccessibilityTrust::setTrusted(false);
    AltTabContent &content = open();
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("İzin bekliyor"));
    trusted = true;
    AccessibilityTrust::setTrusted(true);
    content.refreshPermissions();
    EXPECT_EQ(tile("statusTile")->value(), QStringLiteral("Hazır"));
}

// The key legend is a grid of as many columns of at least 150 as the panel holds.
TEST_F(AltTabContentTest, KeyLegendFillsTheWidthItHas)
{
    AltTabContent &content = open();
    const auto rowsOfLegend = [&] {
        QCoreApplication::processEvents();
        QSet<int> tops;
        for (const auto &[keys, label] : AltTabContent::panelKeys()) {
            const QWidget *item = nullptr;
            for (const QLabel *text : content.findChildren<QLabel *>())
                if (text->text() == label && text->isVisible())
                    item = text->parentWidget();
            EXPECT_TRUE(item) << label.toStdString();
            if (!item)
                return -1;
            const QWidget *legend = item->parentWidget();
            EXPECT_LE(item->geometry().right(), legend->width()) << label.toStdString();
            tops.insert(item->y());
        }
        return int(tops.size());
    };
    content.resize(1100, 900);
    const int wide = rowsOfLegend();
    content.resize(520, 900);
    const int narrow = rowsOfLegend();
    // Seven items: two rows where four or more columns fit, more rows on a narrow page.
    EXPECT_EQ(wide, 2);
    EXPECT_GT(narrow, wide);
}
