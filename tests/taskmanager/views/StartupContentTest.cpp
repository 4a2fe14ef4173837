#include "taskmanager/views/StartupContent.h"

#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/ScopedLaunchArgs.h"
#include "../../support/TempHome.h"
#include "../../support/WindowShots.h"
#include "../../ui/UiFixture.h"
#include "../FakeLaunchctl.h"
#include "platform/AppleScript.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessTable.h"
#include "platform/SystemSettings.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "programs/views/ProgramsTabBar.h"
#include "shell/MainWindow.h"
#include "shell/ModuleServices.h"
#include "shell/PageSwitch.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/StartupUnitSource.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/views/ImpactLabel.h"
#include "taskmanager/views/StartupDetailBar.h"
#include "taskmanager/views/StartupIcon.h"
#include "taskmanager/views/StartupTableModel.h"
#include "taskmanager/views/StateLabel.h"
#include "taskmanager/views/TaskManagerPage.h"
#include "ui/KitLabel.h"
#include "ui/SearchField.h"
#include "ui/StatTile.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Records what would be shown in the file viewer, the programs started and the folders opened;
// folders open with `folderApp` when one is given.
class RevealLog : public Workspace
{
public:
    void activateFileViewerSelecting(const QStringList &paths) override { revealed << paths; }
    std::optional<QString> launch(const QStringList &argv) override
    {
        launched << argv.join(u' ');
        return std::nullopt;
    }
    std::optional<QString> defaultApplication(const QString &path) const override
    {
        if (folderApp.isEmpty() || !QFileInfo(path).isDir())
            return std::nullopt;
        return folderApp;
    }
    void open(const QStringList &paths, const QString &application, OpenCompletion completion) override
    {
        opened << application + QLatin1Char(' ') + paths.join(u' ');
        if (completion)
            completion(std::nullopt);
    }
    QStringList revealed;
    QStringList launched;
    QStringList opened;
    QString folderApp;
};

const char *const kSessionSettings[] = {"lxqt-config-session", "xfce4-session-settings", "mate-session-properties",
                                        "gnome-session-properties"};

QByteArray agentPlist(const QString &label, const QStringList &arguments, bool runAtLoad, bool keepAlive = false)
{
    QByteArray body = "<dict><key>Label</key><string>" + label.toUtf8() + "</string>";
    if (!arguments.isEmpty()) {
        body += "<key>ProgramArguments</key><array>";
        for (const QString &a : arguments)
            body += "<string>" + a.toUtf8() + "</string>";
        body += "</array>";
    }
    if (runAtLoad)
        body += "<key>RunAtLoad</key><true/>";
    if (keepAlive)
        body += "<key>KeepAlive</key><true/>";
    body += "</dict>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

class StartupContentTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The store's background queue posts its results from another thread: the real main
        // queue takes them, and the tests wait for them.
        Dispatch::setMain(nullptr);
        Workspace::setShared(&reveals);
        SystemSettings::reset();
        state = scratch() + QStringLiteral("/launchctl");
        ToolPaths::set(QStringLiteral("launchctl"),
                       writeScript(scratch() + QStringLiteral("/bin/launchctl"), fakeLaunchctlScript(state.toUtf8())));

        syncProgram = writeScript(scratch() + QStringLiteral("/Apps/Sync.app/Contents/MacOS/Sync"), "exit 0\n");
        const QString agents = home() + QStringLiteral("/Library/LaunchAgents/");
        writeFile(agents + "com.example.sync.plist", agentPlist("com.example.sync", {syncProgram}, true, true));
        writeFile(agents + "com.example.gone.plist",
                  agentPlist("com.example.gone", {scratch() + "/Gone.app/Contents/MacOS/Gone"}, true));
        writeFile(agents + "com.example.bare.plist", agentPlist("com.example.bare", {}, true));
        writeFile(agents + "com.tessaran.deneme.agent.plist",
                  agentPlist("com.tessaran.deneme.agent", {"/bin/sleep", "600"}, true));
        writeFile(root() + "/Library/LaunchAgents/org.example.shared.plist",
                  agentPlist("org.example.shared", {"/bin/sh"}, true));
        writeFile(root() + "/Library/LaunchDaemons/org.example.daemon.plist",
                  agentPlist("org.example.daemon", {"/bin/cat"}, false, true));
        writeFile(root() + "/Applications/Box.app/Contents/Library/LoginItems/BoxHelper.app/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>com.example.box.helper</string></dict></plist>\n");
        job("loaded/com.example.sync", "3999999");
        job("loaded/com.tessaran.deneme.agent", "0");
        job("loaded/org.example.shared", "0");
        job("loaded/com.example.box.helper", "0");
        job("disabled/com.example.bare", "");
        job("pid", "3999999"); // what a bootstrap starts
        AppleScript::setRunner([](const QString &) {
            AppleScript::Result result;
            result.answer = QStringLiteral("Notlar\t/Applications/Notlar.app\n");
            return result;
        });
        // The desktop's session settings: this machine's are never looked at; one stands in.
        for (const char *tool : kSessionSettings)
            ToolPaths::set(QLatin1String(tool), scratch() + QStringLiteral("/none/") + QLatin1String(tool));
        sessionSettings = writeScript(scratch() + QStringLiteral("/bin/xfce4-session-settings"), "exit 0\n");
        ToolPaths::set(QStringLiteral("xfce4-session-settings"), sessionSettings);
        store = std::make_unique<StartupStore>(reveals, desktop, ProcessTable::shared());
        store->setHome(home());
    }

    void TearDown() override
    {
        content.reset();
        store.reset();
        AppleScript::setRunner({});
        Workspace::setShared(nullptr);
        Appearance::apply(Appearance::Mode::light);
        UiTest::TearDown();
    }

    void job(const QString &path, const QByteArray &pid) { writeFile(state + QLatin1Char('/') + path, pid); }

    QStringList launchctlCalls() const
    {
        QFile f(state + QStringLiteral("/argv.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("print")))
                out << line;
        return out;
    }

    bool settle()
    {
        return QTest::qWaitFor([this] { return !store->scanning() && store->busy().isEmpty(); }, 20000);
    }

    StartupContent &makeContent(bool show = true)
    {
        content = std::make_unique<StartupContent>(*store, reveals, dialogs, desktop, Pasteboard::general());
        content->resize(900, 640);
        if (show) {
            content->show();
            EXPECT_TRUE(settle());
        }
        return *content;
    }

    QString idOf(const QString &label) const
    {
        for (const StartupItem &item : store->allItems())
            if (item.label == label)
                return item.id();
        return {};
    }

    QString tileValue(const char *name) const { return content->findChild<StatTile *>(name)->value(); }

    QStringList shownLabels() const
    {
        QStringList out;
        for (const StartupRow &row : content->rows())
            out << row.item.label;
        return out;
    }

    static QStringList menuTexts(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("—") : a->text());
        return out;
    }

    static QAction *menuAction(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    QString uid() const { return QString::number(store->uid()); }

    // The main window's state on the task manager's startup tab, the page built on `store`.
    AppState &stateOnTheStartupTab();

    // What this machine fills the tab with: autostart entries and systemd units, no launchd folders.
    void writeLinuxItems()
    {
        QDir(home() + QStringLiteral("/Library")).removeRecursively();
        QDir(root() + QStringLiteral("/Library")).removeRecursively();
        QDir(root() + QStringLiteral("/Applications")).removeRecursively();
        const QString tool = writeScript(scratch() + QStringLiteral("/bin/notlar"), "exit 0\n");
        const QString autostart = home() + QStringLiteral("/.config/autostart/");
        const QString system = scratch() + QStringLiteral("/root/etc/xdg/autostart/");
        writeFile(autostart + "notlar.desktop", "[Desktop Entry]\nType=Application\nName=Notlar\nIcon=accessories-text-editor\nExec=" + tool.toUtf8() + "\n");
        writeFile(system + "at-spi-dbus-bus.desktop", "[Desktop Entry]\nType=Application\nName=AT-SPI D-Bus Bus\nExec=/usr/libexec/at-spi-bus-launcher --launch-immediately\nOnlyShowIn=GNOME;\n");
        writeFile(system + "izleyici.desktop", "[Desktop Entry]\nType=Application\nName=İzleyici\nIcon=folder\nExec=" + tool.toUtf8() + "\n");
        writeFile(autostart + "izleyici.desktop", "[Desktop Entry]\nType=Application\nName=İzleyici\nIcon=folder\nExec=" + tool.toUtf8() + "\nHidden=true\n");
        const QString units = home() + QStringLiteral("/.config/systemd/user/");
        writeFile(units + "sync.service", "[Unit]\nDescription=Dosya eşitleme\n[Service]\nExecStart=" + tool.toUtf8() + " --daemon\nRestart=always\n[Install]\nWantedBy=default.target\n");
        QDir().mkpath(units + "default.target.wants");
        QFile::link(QStringLiteral("../sync.service"), units + "default.target.wants/sync.service");
        QFile::link(QStringLiteral("/dev/null"), units + "tracker-miner.service");
        const QString systemUnits = root() + QStringLiteral("/usr/lib/systemd/system/");
        writeFile(systemUnits + "cron.service", "[Unit]\nDescription=Regular background program processing daemon\n[Service]\nExecStart=/usr/sbin/cron -f\n[Install]\nWantedBy=multi-user.target\n");
        writeFile(systemUnits + "apt-daily.timer", "[Unit]\nDescription=Daily apt download activities\n[Timer]\nOnCalendar=*-*-* 6,18:00\n");
        writeFile(systemUnits + "apt-daily.service", "[Service]\nExecStart=/usr/lib/apt/apt.systemd.daily update\n");
        QDir().mkpath(root() + "/etc/systemd/system/multi-user.target.wants");
        QDir().mkpath(root() + "/etc/systemd/system/timers.target.wants");
        QFile::link(systemUnits + "cron.service", root() + "/etc/systemd/system/multi-user.target.wants/cron.service");
        QFile::link(systemUnits + "apt-daily.timer", root() + "/etc/systemd/system/timers.target.wants/apt-daily.timer");
        // A template's instance, and a socket beside its service with the same description.
        writeFile(systemUnits + "getty@.service",
                  "[Unit]\nDescription=Getty on %I\n[Service]\nExecStart=/sbin/agetty "
                  "%I\n[Install]\nWantedBy=getty.target\n");
        QDir().mkpath(root() + "/etc/systemd/system/getty.target.wants");
        QFile::link(systemUnits + "getty@.service",
                    root() + "/etc/systemd/system/getty.target.wants/getty@tty1.service");
        writeFile(systemUnits + "cups.service",
                  "[Unit]\nDescription=CUPS Scheduler\n[Service]\nExecStart=/usr/sbin/cupsd "
                  "-l\n[Install]\nWantedBy=multi-user.target\n");
        writeFile(systemUnits + "cups.socket",
                  "[Unit]\nDescription=CUPS "
                  "Scheduler\n[Socket]\nListenStream=/run/cups/cups.sock\n[Install]\nWantedBy=sockets.target\n");
        QDir().mkpath(root() + "/etc/systemd/system/sockets.target.wants");
        QFile::link(systemUnits + "cups.service",
                    root() + "/etc/systemd/system/multi-user.target.wants/cups.service");
        QFile::link(systemUnits + "cups.socket", root() + "/etc/systemd/system/sockets.target.wants/cups.socket");
    }

    ScriptedDialogs dialogs;
    QString sessionSettings;
    RevealLog reveals;
    SimDesktop desktop;
    QString state;
    QString syncProgram;
    std::unique_ptr<StartupStore> store;
    std::unique_ptr<StartupContent> content;
};

TEST_F(StartupContentTest, TilesAndOverlayFollowTheScans)
{
    StartupContent &tab = makeContent(false);
    EXPECT_EQ(tileValue("startupTotalTile"), "…");
    EXPECT_EQ(tileValue("startupRunningTile"), "…");
    EXPECT_EQ(tileValue("startupHighTile"), "…");
    EXPECT_EQ(tab.findChild<StatTile *>("startupTotalTile")->detail(), "0 oturum · 0 servis");
    EXPECT_EQ(tab.overlayText(), "");

    tab.show(); // asks for an unforced scan
    EXPECT_TRUE(store->scanning());
    EXPECT_EQ(tab.overlayText(), "Başlangıç öğeleri okunuyor…");
    EXPECT_FALSE(tab.findChild<QPushButton *>("startupRefresh")->isEnabled());
    ASSERT_TRUE(settle());
    EXPECT_EQ(tab.overlayText(), "");
    EXPECT_EQ(tileValue("startupTotalTile"), "7");
    EXPECT_EQ(tab.findChild<StatTile *>("startupTotalTile")->detail(), "1 oturum · 6 servis");
    EXPECT_EQ(tileValue("startupRunningTile"), "1");
    // Impact, highest first; equal impacts in the store's order.
    EXPECT_EQ(shownLabels(), (QStringList{"com.example.sync", "com.tessaran.deneme.agent", "org.example.shared",
                                          "com.example.box.helper", "com.example.bare", "com.example.gone",
                                          "org.example.daemon"}));
    EXPECT_EQ(tab.tableModel()->rowCount(), 7);

    tab.setQuery(QStringLiteral("nothing-like-this"));
    EXPECT_EQ(tab.overlayText(), "Öğe yok");
    tab.setQuery(QString());
    tab.findChild<QPushButton *>("startupRefresh")->click(); // a rescan over a filled list
    EXPECT_TRUE(store->scanning());
    EXPECT_EQ(tab.overlayText(), "");
    ASSERT_TRUE(settle());

    // Going off screen drops a running scan's result.
    store->scan(true);
    tab.hide();
    EXPECT_FALSE(store->scanning());
}

TEST_F(StartupContentTest, FilterAndSearchLeaveTheTilesAlone)
{
    StartupContent &tab = makeContent();
    auto *picker = tab.findChild<QComboBox *>("startupKindPicker");
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i)
        entries << picker->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Tüm türler", "", "Oturum öğesi", "Kullanıcı servisi", "Sistem servisi"}));
    picker->setCurrentIndex(4);
    EXPECT_EQ(tab.kindFilter(), StartupKind::daemon);
    EXPECT_EQ(shownLabels(), QStringList{"org.example.daemon"});
    tab.setQuery(QStringLiteral("EXAMPLE.D"));
    EXPECT_EQ(shownLabels(), QStringList{"org.example.daemon"});
    tab.setQuery(QStringLiteral("sync"));
    EXPECT_TRUE(shownLabels().isEmpty());
    EXPECT_EQ(tileValue("startupTotalTile"), "7");
    picker->setCurrentIndex(0);
    EXPECT_EQ(shownLabels(), QStringList{"com.example.sync"});
    EXPECT_EQ(tab.findChild<SearchField *>("startupSearch")->width(), 130);
}

TEST_F(StartupContentTest, OldLoginItemQueryShowsInTheHint)
{
    AppleScript::setRunner([](const QString &) {
        AppleScript::Result result;
        result.error = QStringLiteral("Otomasyon izni yok");
        return result;
    });
    StartupContent &tab = makeContent();
    auto *hint = tab.detailBar()->findChild<KitLabel *>("detailHint");
    EXPECT_EQ(hint->text(), StartupDetailBar::hintText);
    QMenu *menu = tab.findChild<QToolButton *>("startupMore")->menu();
    EXPECT_EQ(menuTexts(menu), (QStringList{"Oturum Ayarlarını Aç", "—", "Eski Tip Oturum Öğelerini Oku…",
                                            "Benzetilen sisteme sorar."}));
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    QAction *read = menuAction(menu, "Eski Tip Oturum Öğelerini Oku…");
    read->trigger();
    EXPECT_EQ(hint->text(), "Eski tip oturum öğeleri soruluyor…");
    EXPECT_FALSE(read->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->legacyState().kind == StartupStore::LegacyState::failed; }));
    EXPECT_EQ(hint->text(), "Eski tip oturum öğeleri okunamadı: Otomasyon izni yok");
    EXPECT_TRUE(read->isEnabled()); // so that the user can try again
    menuAction(menu, "Oturum Ayarlarını Aç")->trigger();
    tab.detailBar()->findChild<QPushButton *>("detailSettingsButton")->click();
    EXPECT_EQ(reveals.launched, (QStringList{sessionSettings, sessionSettings}));
}

TEST_F(StartupContentTest, SelectionIsAnIdThatOutlivesRescansSortAndFilter)
{
    StartupContent &tab = makeContent();
    const QString gone = idOf("com.example.gone");
    tab.table()->selectRow(tab.tableModel()->rowOf(gone));
    EXPECT_EQ(tab.selection(), gone);
    tab.sortBy(StartupColumn::name);
    EXPECT_EQ(tab.table()->currentIndex().row(), tab.tableModel()->rowOf(gone));
    store->scan(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tab.selection(), gone);
    EXPECT_EQ(tab.table()->currentIndex().row(), tab.tableModel()->rowOf(gone));
    // Hidden by the search, the item still fills the detail bar.
    tab.setQuery(QStringLiteral("daemon"));
    EXPECT_EQ(tab.tableModel()->rowOf(gone), -1);
    ASSERT_TRUE(tab.detailBar()->item());
    EXPECT_EQ(tab.detailBar()->item()->label, "com.example.gone");
    tab.setQuery(QString());
    EXPECT_EQ(tab.table()->currentIndex().row(), tab.tableModel()->rowOf(gone));
    // Once the item leaves the store, the bar falls back to its hint.
    QFile::remove(home() + "/Library/LaunchAgents/com.example.gone.plist");
    store->scan(true);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(tab.detailBar()->item());
    EXPECT_EQ(tab.detailBar()->findChild<KitLabel *>("detailHint")->text(), StartupDetailBar::hintText);
}

TEST_F(StartupContentTest, ContextMenuAndDetailBarPerItem)
{
    StartupContent &tab = makeContent();
    store->loadLegacyItems();
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->legacyState().kind == StartupStore::LegacyState::loaded; }));
    const QString settingsMenu = "Oturum Ayarlarını Aç";
    const struct
    {
        const char *label;
        bool safe;
        QStringList menu;
        QString button;
        QString detail;
    } cases[] = {
        {"com.example.sync", false,
         {"Devre Dışı Bırak…", "—", "Dosyasını Dosya Yöneticisinde Göster", "Sahibi Uygulamayı Göster", "Etiketi Kopyala",
          "Program Yolunu Kopyala"},
         "Devre Dışı Bırak…",
         "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca, sürekli (kapanınca yeniden başlar) · "
         "PID 3999999"},
        {"com.example.gone", false, // owner deleted, program missing, off
         {"Etkinleştir", "—", "Dosyasını Dosya Yöneticisinde Göster", "Etiketi Kopyala", "Program Yolunu Kopyala"},
         "Etkinleştir", "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca · program yok"},
        {"com.example.bare", false, // disabled, no program
         {"Etkinleştir", "—", "Dosyasını Dosya Yöneticisinde Göster", "Etiketi Kopyala"},
         "Etkinleştir", "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca"},
        {"com.tessaran.deneme.agent", true, // loaded, switchable in test mode
         {"Devre Dışı Bırak…", "—", "Dosyasını Dosya Yöneticisinde Göster", "Etiketi Kopyala", "Program Yolunu Kopyala"},
         "Devre Dışı Bırak…", "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca"},
        {"com.example.sync", true, // not a test agent in test mode
         {settingsMenu, "—", "Dosyasını Dosya Yöneticisinde Göster", "Sahibi Uygulamayı Göster", "Etiketi Kopyala",
          "Program Yolunu Kopyala"},
         "Ayarlarda Aç",
         "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca, sürekli (kapanınca yeniden başlar) · "
         "PID 3999999"},
        {"org.example.shared", false,
         {settingsMenu, "—", "Dosyasını Dosya Yöneticisinde Göster", "Etiketi Kopyala", "Program Yolunu Kopyala"}, "Ayarlarda Aç",
         "Bütün kullanıcılar için ajan (/etc/xdg/autostart, /etc/systemd/user) · Çalışma: oturum açılınca"},
        {"org.example.daemon", false,
         {settingsMenu, "—", "Dosyasını Dosya Yöneticisinde Göster", "Etiketi Kopyala", "Program Yolunu Kopyala"}, "Ayarlarda Aç",
         "Sistem servisi (/etc/systemd/system, yönetici) · Çalışma: sürekli (kapanınca yeniden başlar)"},
        {"com.example.box.helper", false,
         {settingsMenu, "—", "Sahibi Uygulamayı Göster", "Etiketi Kopyala", "Program Yolunu Kopyala"}, "Ayarlarda Aç",
         "Uygulama paketinde, sistem tarafından kayıtlı (SMAppService) · Çalışma: oturum açılınca"},
        {"Notlar", false, {settingsMenu, "—", "Etiketi Kopyala", "Program Yolunu Kopyala"}, "Ayarlarda Aç",
         "Oturum açılınca açılan uygulama · Çalışma: oturum açılınca"},
    };
    for (const auto &c : cases) {
        const ScopedLaunchArgs launch(c.safe ? QStringList{"Tessaran", "--startup-safe"}
                                             : QStringList{"Tessaran"});
        const QString id = idOf(c.label);
        ASSERT_FALSE(id.isEmpty()) << c.label;
        std::unique_ptr<QMenu> menu(tab.buildContextMenu(id, nullptr));
        EXPECT_EQ(menuTexts(menu.get()), c.menu) << c.label << (c.safe ? " (safe)" : "");
        tab.setSelection(id);
        auto *button = tab.detailBar()->findChild<QPushButton *>("detailAction");
        EXPECT_EQ(button->text(), c.button) << c.label;
        EXPECT_EQ(button->toolTip(), c.button == "Ayarlarda Aç"
                                         ? StartupScopes::title(tab.selectedItem()->scope) + " — oturum ayarları"
                                         : QString())
            << c.label;
        EXPECT_EQ(tab.detailBar()->findChild<KitLabel *>("detailLine")->text(), c.detail) << c.label;
        EXPECT_EQ(tab.detailBar()->findChild<QToolButton *>("detailRevealPlist")->isVisibleTo(tab.detailBar()),
                  c.menu.contains("Dosyasını Dosya Yöneticisinde Göster"))
            << c.label;
    }
    {
        const ScopedLaunchArgs safe({QStringLiteral("Tessaran"), QStringLiteral("--startup-safe")});
        store->setMessage(std::nullopt); // any change of the store redraws the tab
        EXPECT_TRUE(tab.findChild<KitLabel *>("startupTestNotice")->isVisibleTo(&tab));
        EXPECT_EQ(tab.findChild<KitLabel *>("startupTestNotice")->text(),
                  "Deneme kipi: yalnız com.tessaran.deneme.* öğeleri değiştirilebilir.");
    }

    // Copies, reveals, double-clicks and the settings pane.
    std::unique_ptr<QMenu> menu(tab.buildContextMenu(idOf("com.example.sync"), nullptr));
    menuAction(menu.get(), "Program Yolunu Kopyala")->trigger();
    EXPECT_EQ(Pasteboard::general().string(), syncProgram);
    menuAction(menu.get(), "Etiketi Kopyala")->trigger();
    EXPECT_EQ(Pasteboard::general().string(), "com.example.sync");
    menuAction(menu.get(), "Sahibi Uygulamayı Göster")->trigger();
    tab.activate(idOf("com.example.box.helper"));
    tab.activate(idOf("Notlar")); // neither plist nor helper
    tab.activate(idOf("org.example.daemon"));
    EXPECT_EQ(reveals.revealed,
              (QStringList{scratch() + "/Apps/Sync.app",
                           root() + "/Applications/Box.app/Contents/Library/LoginItems/BoxHelper.app",
                           root() + "/Library/LaunchDaemons/org.example.daemon.plist"}));
    std::unique_ptr<QMenu> daemonMenu(tab.buildContextMenu(idOf("org.example.daemon"), nullptr));
    daemonMenu->actions().first()->trigger();
    EXPECT_EQ(reveals.launched, QStringList{sessionSettings});
    std::unique_ptr<QMenu> none(tab.buildContextMenu(QStringLiteral("userAgent:nothing:"), nullptr));
    EXPECT_TRUE(none->isEmpty());
}

TEST_F(StartupContentTest, ProgramCellShowsTheHomeFolderAsTilde)
{
    writeFile(home() + "/Library/LaunchAgents/com.example.local.plist",
              agentPlist("com.example.local", {home() + "/bin/tool"}, false));
    writeFile(home() + "/Library/LaunchAgents/com.example.near.plist",
              agentPlist("com.example.near", {home() + "x/bin/tool"}, false));
    StartupContent &tab = makeContent();
    StartupTableModel *model = tab.tableModel();
    const int local = model->rowOf(idOf("com.example.local"));
    const int near = model->rowOf(idOf("com.example.near"));
    const int program = int(StartupColumn::program);
    EXPECT_EQ(model->data(model->index(local, program), Qt::DisplayRole).toString(), "~/bin/tool");
    EXPECT_EQ(model->data(model->index(local, program), Qt::ToolTipRole).toString(), home() + "/bin/tool");
    EXPECT_EQ(model->data(model->index(near, program), Qt::DisplayRole).toString(), home() + "x/bin/tool");
    const int bare = model->rowOf(idOf("com.example.bare"));
    EXPECT_EQ(model->data(model->index(bare, int(StartupColumn::developer)), Qt::DisplayRole).toString(), "—");
    EXPECT_EQ(model->data(model->index(bare, int(StartupColumn::name)), Qt::ToolTipRole).toString(),
              "com.example.bare");
    EXPECT_EQ(model->data(model->index(bare, int(StartupColumn::impact)), Qt::ToolTipRole).toString(),
              store->impactDetail(model->rows().at(bare).row.item));
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Ad", "Tür", "Geliştirici", "Durum", "Etki*", "Program"}));
}

TEST_F(StartupContentTest, SwitchingOffAsksFirstAndOnDoesNot)
{
    StartupContent &tab = makeContent();
    const QString sync = idOf("com.example.sync");
    tab.setSelection(sync);
    auto *action = tab.detailBar()->findChild<QPushButton *>("detailAction");
    ASSERT_EQ(action->text(), "Devre Dışı Bırak…");

    dialogs.queueAlertAnswer(StartupContent::DisableAnswer::cancel);
    action->click();
    ASSERT_TRUE(tab.pending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.pending(); }));
    ASSERT_EQ(dialogs.alerts().size(), 1);
    const Dialogs::Alert &alert = dialogs.alerts().first();
    EXPECT_EQ(alert.messageText, "“Sync” devre dışı bırakılsın mı?");
    EXPECT_EQ(alert.informativeText,
              "Çalışıyorsa durur ve oturum açılınca başlamaz; plist silinmez, “Etkinleştir” ile geri alınır.\n\n"
              "Çalıştırılacak komutlar:\nlaunchctl disable gui/" + uid() + "/com.example.sync\nlaunchctl bootout gui/" +
                  uid() + "/com.example.sync");
    EXPECT_EQ(alert.buttons, (QStringList{"Devre Dışı Bırak", "Vazgeç"}));
    EXPECT_TRUE(launchctlCalls().isEmpty());

    dialogs.queueAlertAnswer(StartupContent::DisableAnswer::disable);
    action->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.pending(); }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->message().has_value(); }, 20000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(launchctlCalls(),
              (QStringList{"disable gui/" + uid() + "/com.example.sync", "bootout gui/" + uid() + "/com.example.sync"}));
    auto *banner = tab.findChild<KitLabel *>("startupBannerText");
    EXPECT_TRUE(tab.findChild<QWidget *>("startupBanner")->isVisibleTo(&tab));
    EXPECT_EQ(banner->text(), "“Sync” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile geri alınır.");
    ASSERT_TRUE(tab.selectedItem());
    EXPECT_EQ(tab.selectedItem()->state, StartupState::disabled);
    EXPECT_EQ(action->text(), "Etkinleştir");

    tab.findChild<QToolButton *>("startupBannerClose")->click();
    EXPECT_FALSE(store->message());
    EXPECT_FALSE(tab.findChild<QWidget *>("startupBanner")->isVisibleTo(&tab));

    action->click(); // no question on the way back
    EXPECT_TRUE(store->busy().contains(sync));
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(tab.detailBar()->findChild<QWidget *>("detailBusy")->isVisibleTo(tab.detailBar()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->message().has_value(); }, 20000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dialogs.alerts().size(), 2);
    EXPECT_EQ(launchctlCalls().mid(2),
              (QStringList{"enable gui/" + uid() + "/com.example.sync",
                           "bootstrap gui/" + uid() + " " + home() + "/Library/LaunchAgents/com.example.sync.plist"}));
    EXPECT_EQ(banner->text(), "“Sync” etkinleştirildi; oturum açılınca yeniden başlar.");
    EXPECT_EQ(tab.selectedItem()->state, StartupState::running);
    EXPECT_EQ(action->text(), "Devre Dışı Bırak…");
}

// An autostart entry for another desktop says in its row where it starts, and offers no switch
// that cannot act here; switching it on says nothing happened here when the entry, read back, still
// would not start in this desktop. An entry whose TryExec program is missing is read back by the
// same rules the row uses. A plain entry switched on is read back before it is called on.
TEST_F(StartupContentTest, EntriesForAnotherDesktopSayWhereTheyStart)
{
    // This session's desktop is XFCE (XDG_CURRENT_DESKTOP as the folders read it).
    struct Desktop
    {
        XdgDirs before = XdgDirs::current();
        Desktop()
        {
            XdgDirs xfce = before;
            xfce.desktops = {QStringLiteral("XFCE")};
            XdgDirs::setOverride(xfce);
        }
        ~Desktop() { XdgDirs::setOverride(before); }
    } xfce;
    const QString tool = writeScript(scratch() + QStringLiteral("/bin/masaustu"), "exit 0\n");
    const QString autostart = home() + QStringLiteral("/.config/autostart/");
    const QByteArray head = "[Desktop Entry]\nType=Application\nExec=" + tool.toUtf8() + "\n";
    const QByteArray lxqt = head + "Name=Masaüstü\nOnlyShowIn=LXQt;\n";
    writeFile(autostart + "masaustu.desktop", lxqt);
    writeFile(autostart + "disinda.desktop", head + "Name=Dışında\nNotShowIn=GNOME;XFCE;\n");
    writeFile(autostart + "gizli.desktop", head + "Name=Gizli\nHidden=true\nOnlyShowIn=LXQt;\n");
    writeFile(autostart + "olagan.desktop", head + "Name=Olağan\nHidden=true\n");
    const QString missing = scratch() + QStringLiteral("/yok/eksik-arac");
    writeFile(autostart + "eksik.desktop", head + "Name=Eksik\nHidden=true\nTryExec=" + missing.toUtf8() + "\n");
    StartupContent &tab = makeContent();
    QTableView *table = tab.table();
    auto *detail = tab.detailBar()->findChild<KitLabel *>("detailLine");
    auto *action = tab.detailBar()->findChild<QPushButton *>("detailAction");
    ASSERT_TRUE(table && detail && action);
    auto select = [&](const QString &label) {
        const int row = tab.tableModel()->rowOf(idOf(label));
        ASSERT_GE(row, 0) << label.toStdString();
        table->scrollTo(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
        ASSERT_EQ(tab.selection(), idOf(label));
    };
    auto stateCell = [&](const QString &label) {
        const int row = tab.tableModel()->rowOf(idOf(label));
        return tab.tableModel()->data(tab.tableModel()->index(row, int(StartupColumn::state)), Qt::DisplayRole).toString();
    };
    auto enable = [&] {
        store->setMessage(std::nullopt);
        ASSERT_EQ(action->text(), "Etkinleştir");
        QTest::mouseClick(action, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return store->message().has_value(); }, 20000));
        ASSERT_TRUE(settle());
    };
    auto *banner = tab.findChild<KitLabel *>("startupBannerText");
    auto readFile = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // On in its file, but for LXQt alone: the row says so, and "Etkinleştir", which could change
    // nothing, is offered nowhere; switching it off for every desktop is.
    select("masaustu");
    EXPECT_EQ(tab.selectedItem()->state, StartupState::off);
    EXPECT_EQ(stateCell("masaustu"), "Yalnız LXQt");
    EXPECT_TRUE(detail->text().contains("yalnız LXQt masaüstünde başlar")) << detail->text().toStdString();
    EXPECT_EQ(action->text(), "Devre Dışı Bırak…");
    {
        std::unique_ptr<QMenu> menu(tab.buildContextMenu(idOf("masaustu"), nullptr));
        EXPECT_FALSE(menuAction(menu.get(), "Etkinleştir"));
        EXPECT_TRUE(menuAction(menu.get(), "Devre Dışı Bırak…"));
    }
    EXPECT_EQ(readFile(autostart + "masaustu.desktop"), lxqt);

    select("disinda");
    EXPECT_EQ(stateCell("disinda"), "XFCE hariç");
    EXPECT_TRUE(detail->text().contains("XFCE masaüstünde başlamaz")) << detail->text().toStdString();
    EXPECT_FALSE(detail->text().contains("GNOME masaüstünde"));

    // Switched on it is, but only for LXQt: said so, not called on.
    select("gizli");
    EXPECT_EQ(tab.selectedItem()->state, StartupState::disabled);
    EXPECT_EQ(stateCell("gizli"), "Devre dışı");
    enable();
    EXPECT_EQ(banner->text(), "“Gizli” bu oturumda başlamaz — yalnız LXQt masaüstünde başlar.");
    EXPECT_FALSE(readFile(autostart + "gizli.desktop").contains("Hidden"));
    EXPECT_EQ(stateCell("gizli"), "Yalnız LXQt");

    // systemd's autostart generator skips an entry whose TryExec program is not there.
    select("eksik");
    enable();
    EXPECT_EQ(banner->text(), "“Eksik” bu oturumda başlamaz — TryExec programı yok: " + missing + ".");
    EXPECT_EQ(tab.selectedItem()->state, StartupState::off);
    EXPECT_EQ(action->text(), "Devre Dışı Bırak…");

    select("olagan");
    enable();
    EXPECT_EQ(banner->text(), "“Olağan” etkinleştirildi; oturum açılınca yeniden başlar.");
    EXPECT_EQ(tab.selectedItem()->state, StartupState::loaded);
}

// The result banner takes room from the table: the row the user acted on stays in sight.
TEST_F(StartupContentTest, BannerNeverHidesTheSelectedRow)
{
    const QString tool = writeScript(scratch() + QStringLiteral("/bin/cok"), "exit 0\n");
    const QString autostart = home() + QStringLiteral("/.config/autostart/");
    for (int i = 0; i < 30; ++i)
        writeFile(autostart + QStringLiteral("oge%1.desktop").arg(i, 2, 10, QLatin1Char('0')),
                  "[Desktop Entry]\nType=Application\nName=Öğe " + QByteArray::number(i) + "\nHidden=true\nExec=" +
                      tool.toUtf8() + "\n");
    StartupContent &tab = makeContent();
    tab.resize(860, 480);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    QTableView *table = tab.table();
    // By name, so that switching the row on does not move it.
    QHeaderView *header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(int(StartupColumn::name)) + 20, header->height() / 2));
    ASSERT_EQ(tab.sortOrder().first().column, StartupColumn::name);
    // The last row in sight at the bottom of the table.
    const QPoint bottom(table->viewport()->width() / 2, table->viewport()->height() - 4);
    const QModelIndex last = table->indexAt(bottom);
    ASSERT_TRUE(last.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(last).center());
    const QString id = tab.selection().value_or(QString());
    ASSERT_FALSE(id.isEmpty());
    auto *action = tab.detailBar()->findChild<QPushButton *>("detailAction");
    ASSERT_EQ(action->text(), "Etkinleştir");
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->message().has_value(); }, 20000));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(QTest::qWaitFor([&tab] { return tab.findChild<QWidget *>("startupBanner")->isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    const QRect shown = table->visualRect(tab.tableModel()->index(tab.tableModel()->rowOf(id), 0));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), table->viewport()->height()) << shown.bottom() << " of " << table->viewport()->height();
}

TEST_F(StartupContentTest, StartupSelectPicksTheFirstScannedLabelOnce)
{
    const struct
    {
        std::optional<QString> value;
        QString selected; // label, "" for none
    } cases[] = {
        {QStringLiteral("com.tessaran.deneme."), "com.tessaran.deneme.agent"},
        {QStringLiteral(""), "com.example.bare"}, // the first scanned item
        {QStringLiteral("Notlar"), ""},           // legacy items are not searched
        {QStringLiteral("COM.example"), ""},
        {std::nullopt, ""},
    };
    for (const auto &c : cases) {
        // A fresh store, so that the first scan brings a new list.
        store = std::make_unique<StartupStore>(reveals, desktop, ProcessTable::shared());
        store->setHome(home());
        store->loadLegacyItems();
        ASSERT_TRUE(QTest::qWaitFor([this] { return store->legacyState().kind == StartupStore::LegacyState::loaded; }));
        content = std::make_unique<StartupContent>(*store, reveals, dialogs, desktop, Pasteboard::general());
        content->setSelectArgument(c.value);
        content->show();
        ASSERT_TRUE(settle());
        const auto selected = content->selectedItem();
        EXPECT_EQ(selected ? selected->label : QString(), c.selected) << c.value.value_or("(none)").toStdString();
        content->setSelection(std::nullopt);
        store->scan(true); // applied once per view
        ASSERT_TRUE(settle());
        EXPECT_FALSE(content->selection()) << c.value.value_or("(none)").toStdString();
        content.reset();
    }
}

// "Oturum Ayarları…" opens the session settings of this desktop when they are installed, else
// the autostart folder with the folder application, else nothing offers it.
TEST_F(StartupContentTest, SettingsOpenWhatThisDesktopHas)
{
    const QString lxqt = writeScript(scratch() + QStringLiteral("/bin/lxqt-config-session"), "exit 0\n");
    ToolPaths::set(QStringLiteral("lxqt-config-session"), lxqt);
    const QByteArray desktopBefore = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    {
        // Both installed: the current desktop's own.
        StartupContent &tab = makeContent();
        auto *button = tab.detailBar()->findChild<QPushButton *>("detailSettingsButton");
        EXPECT_EQ(button->text(), "Oturum Ayarları…");
        button->click();
        EXPECT_EQ(reveals.launched, QStringList{sessionSettings});
        content.reset();
    }
    qputenv("XDG_CURRENT_DESKTOP", "LXQt");
    {
        StartupContent &tab = makeContent();
        tab.detailBar()->findChild<QPushButton *>("detailSettingsButton")->click();
        EXPECT_EQ(reveals.launched.last(), lxqt);
        content.reset();
    }
    qputenv("XDG_CURRENT_DESKTOP", desktopBefore);
    for (const char *tool : kSessionSettings)
        ToolPaths::set(QLatin1String(tool), scratch() + QStringLiteral("/none/") + QLatin1String(tool));
    reveals.launched.clear();
    {
        // None installed: the user's autostart folder, made when missing, in the folder application.
        reveals.folderApp = QStringLiteral("dosyalar.desktop");
        StartupContent &tab = makeContent();
        auto *button = tab.detailBar()->findChild<QPushButton *>("detailSettingsButton");
        EXPECT_TRUE(button->isVisibleTo(tab.detailBar()));
        EXPECT_EQ(button->text(), "Otomatik Başlatma Klasörü…");
        QMenu *menu = tab.findChild<QToolButton *>("startupMore")->menu();
        EXPECT_EQ(menuTexts(menu).first(), "Otomatik Başlatma Klasörünü Aç");
        button->click();
        const QString folder = store->userAutostartFolder();
        EXPECT_EQ(reveals.opened, QStringList{"dosyalar.desktop " + folder});
        EXPECT_TRUE(QFileInfo(folder).isDir());
        content.reset();
    }
    {
        // Nothing opens folders either, and nothing answers for old login items: nothing offers them.
        reveals.folderApp.clear();
        AppleScript::setRunner({});
        StartupContent &tab = makeContent();
        EXPECT_FALSE(tab.detailBar()->findChild<QPushButton *>("detailSettingsButton")->isVisibleTo(tab.detailBar()));
        EXPECT_FALSE(tab.findChild<QToolButton *>("startupMore")->isVisibleTo(&tab));
        std::unique_ptr<QMenu> daemonMenu(tab.buildContextMenu(idOf("org.example.daemon"), nullptr));
        EXPECT_FALSE(menuTexts(daemonMenu.get()).contains("Oturum Ayarlarını Aç"));
        tab.setSelection(idOf("org.example.daemon"));
        EXPECT_FALSE(tab.detailBar()->findChild<QPushButton *>("detailAction")->isVisibleTo(tab.detailBar()));
        EXPECT_TRUE(reveals.launched.isEmpty());
    }
}

// The row a launch argument chooses is scrolled into view; a search that matches nothing says so.
TEST_F(StartupContentTest, ChosenRowIsShownAndNoMatchSaysSo)
{
    for (int i = 0; i < 60; ++i) {
        const QString label = QStringLiteral("com.example.zz%1").arg(i, 2, 10, QLatin1Char('0'));
        writeFile(home() + "/Library/LaunchAgents/" + label + ".plist", agentPlist(label, {"/bin/true"}, true));
    }
    content = std::make_unique<StartupContent>(*store, reveals, dialogs, desktop, Pasteboard::general());
    content->resize(900, 640);
    content->setSelectArgument(QStringLiteral("com.example.zz59"));
    content->show();
    ASSERT_TRUE(settle());
    StartupContent &tab = *content;
    ASSERT_TRUE(tab.selectedItem());
    EXPECT_EQ(tab.selectedItem()->label, "com.example.zz59");
    QTableView *table = tab.table();
    const QModelIndex chosen = table->currentIndex();
    ASSERT_TRUE(chosen.isValid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->viewport()->rect().contains(table->visualRect(chosen)); }))
        << table->visualRect(chosen).y() << " in " << table->viewport()->height();

    tab.setQuery(QStringLiteral("hiçbir öğede olmayan"));
    EXPECT_EQ(tab.tableModel()->rowCount(), 0);
    EXPECT_EQ(tab.overlayText(), "Öğe yok");
    const auto *overlay = tab.findChild<QWidget *>("startupOverlay");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(table->rect().contains(overlay->geometry())) << overlay->geometry().x() << "," << overlay->geometry().y();
}

// The blue "Yüklü" dot on a selected row, whose selection is the blue accent, keeps a ring of the
// selection's text colour around it, so it is still seen.
TEST_F(StartupContentTest, StateDotStaysVisibleOnASelectedRow)
{
    const QColor selection = QApplication::palette().color(QPalette::Highlight);
    const QColor selectedText = QApplication::palette().color(QPalette::HighlightedText);
    const auto distinct = [&](bool onSelection) {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(selection);
        QPainter painter(&image);
        // No room for the title: only the dot is drawn.
        StateLabel::paint(painter, QRectF(4, 0, 9, 20), StartupState::loaded, QApplication::font(), selectedText,
                          onSelection);
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - selection.red()) + std::abs(c.green() - selection.green()) +
                                     std::abs(c.blue() - selection.blue()) > 90;
            }
        return count;
    };
    EXPECT_GE(distinct(true), 12);
}

TEST_F(StartupContentTest, IconsAndLabelsFollowTheAppearance)
{
    EXPECT_EQ(ImpactLabel::color(StartupImpact::medium), QColor::fromRgbF(0.7f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(ImpactLabel::color(StartupImpact::none), SystemColor::secondaryLabel());
    EXPECT_EQ(ImpactLabel::capsuleOpacity(StartupImpact::none), 0.08);
    EXPECT_EQ(ImpactLabel::capsuleOpacity(StartupImpact::high), 0.15);
    EXPECT_EQ(StateLabel::dotColor(StartupState::disabled), SystemColor::orange());
    EXPECT_EQ(StateLabel::dotColor(StartupState::off), SystemColor::withOpacity(SystemColor::secondaryLabel(), 0.5));
    EXPECT_EQ(StartupIcon::symbol(StartupKind::daemon), "gearshape.2");
    EXPECT_EQ(StartupIcon::symbol(StartupKind::agent), "person.crop.circle.badge.clock");
    EXPECT_EQ(StartupIcon::symbol(StartupKind::loginItem), "power");

    // One label, repainted in the new appearance without being rebuilt.
    ImpactLabel medium(StartupImpact::medium);
    medium.resize(medium.sizeHint());
    const auto textColor = [&medium] {
        const QImage img = medium.grab().toImage();
        // The most saturated pixel is on the title's strokes.
        QColor best;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 200 && (!best.isValid() || c.hsvSaturation() > best.hsvSaturation()))
                    best = c;
            }
        return best;
    };
    const QColor light = textColor();
    Appearance::apply(Appearance::Mode::dark);
    EXPECT_EQ(ImpactLabel::color(StartupImpact::medium), SystemColor::yellow());
    const QColor dark = textColor();
    EXPECT_GT(dark.green(), light.green() + 40) << light.name().toStdString() << " " << dark.name().toStdString();
    Appearance::apply(Appearance::Mode::light);

    StartupItem item;
    item.kind = StartupKind::agent;
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    StartupIcon withImage(item, red);
    EXPECT_EQ(withImage.size(), QSize(16, 16));
    EXPECT_EQ(withImage.grab().toImage().pixelColor(8, 8), QColor(Qt::red));
    StartupIcon fallback(item, QImage());
    EXPECT_NE(fallback.grab().toImage().pixelColor(1, 8), QColor(Qt::red));
}

// The main window's task page shows this store.
void showInTaskPage(StartupStore &store)
{
    PageSwitch::registerPage(QStringLiteral("taskmgr"), [&store](const ModuleDescriptor &, PageContext &context) {
        return new TaskManagerPage(context.tasks, store, ModuleServices::shared().taskTab(), context.workspace,
                                   context.dialogs, context.desktop, context.pasteboard, context.defaults);
    });
}

AppState &StartupContentTest::stateOnTheStartupTab()
{
    showInTaskPage(*store);
    AppState &s = makeState();
    s.setSelected(QStringLiteral("taskmgr"));
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::startup);
    return s;
}

QString startupShotPath(const QString &name)
{
    return WindowShots::path(name);
}

// Until the window is at `size` and a turn of the event loop (after `step`) moves nothing in it:
// the layouts have taken the size and what it wraps or hides.
bool layoutAtRest(QWidget &window, QSize size, const std::function<void()> &step = {})
{
    const auto places = [&window] {
        QList<QRect> out{window.geometry()};
        for (const QWidget *child : window.findChildren<QWidget *>())
            out << (child->isVisible() ? child->geometry() : QRect());
        return out;
    };
    QList<QRect> before;
    return QTest::qWaitFor(
        [&] {
            if (step)
                step();
            if (window.size() != size)
                window.resize(size);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QList<QRect> now = places();
            const bool still = window.size() == size && now == before;
            before = now;
            return still;
        },
        10000);
}

// The main window on the startup tab at each look and size: settled, `prepare` run on the tab
// before the size settles, then `look` at the window.
template <class Prepare, class Look>
void atEachLookAndSize(AppState &s, const std::function<bool()> &settle, Prepare prepare, Look look)
{
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        MainWindow window(&s);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(size);
        window.show();
        auto *tab = window.findChild<StartupContent *>();
        ASSERT_TRUE(tab);
        ASSERT_TRUE(settle());
        prepare(*tab);
        ASSERT_TRUE(layoutAtRest(window, size));
        look(window, size, LookShots::suffix(mode));
        window.close();
    });
}

TEST_F(StartupContentTest, PageShowsTheSharedStoreAndScreenshots)
{
    TESSARAN_PAGE_PLATFORM();
    store->loadLegacyItems();
    AppState &s = stateOnTheStartupTab();
    atEachLookAndSize(
        s, [this] { return settle(); },
        [this](StartupContent &tab) {
            store->setMessage(QStringLiteral("“Sync” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile "
                                             "geri alınır."));
            tab.setSelection(idOf(QStringLiteral("com.example.sync")));
        },
        [this](MainWindow &window, QSize size, const QString &dark) {
            const QImage img = window.grab().toImage();
            // Title and controls share a row at the default size and stack at the minimum one.
            EXPECT_EQ(window.findChild<QWidget *>("startupTitleBar")->property("sideBySide").toBool(),
                      size.width() == 1100);
            ASSERT_EQ(img.size(), size);
            // Its buttons and pop-ups are the kit's; the rescan button has the programs page's shape.
            auto *tab = window.findChild<StartupContent *>();
            ASSERT_TRUE(tab);
            PageAudit::expectKitControls(*tab, QStringLiteral("startup tab") + dark);
            // The detail bar's button for no selection too, hidden here.
            auto *settings = tab->findChild<QPushButton *>(QStringLiteral("detailSettingsButton"));
            ASSERT_TRUE(settings);
            EXPECT_EQ(settings->property("kitStyle").toString(), "standard");
            ProgramsTabBar programs;
            auto *reference = programs.findChild<QPushButton *>(QStringLiteral("rescan"));
            auto *rescan = tab->findChild<QAbstractButton *>(QStringLiteral("startupRefresh"));
            ASSERT_TRUE(reference && rescan);
            EXPECT_EQ(rescan->size(), reference->sizeHint());
            EXPECT_EQ(rescan->property("kitStyle"), reference->property("kitStyle"));
            if (size == PageAudit::minimumWindow)
                PageAudit::expectFits(window, QStringLiteral("startup tab"));
            // The processes tab in the same window: at the minimum size its subtitle has room and
            // its tiles show whole.
            ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
            ASSERT_TRUE(layoutAtRest(window, size, [this] { scheduler.runPending(); }));
            if (size == PageAudit::minimumWindow) {
                auto *subtitle = window.findChild<KitLabel *>(QStringLiteral("processesSubtitle"));
                ASSERT_TRUE(subtitle);
                EXPECT_EQ(subtitle->shownText(), subtitle->text());
                PageAudit::expectFits(window, QStringLiteral("processes tab"));
            }
            window.grab().save(startupShotPath(QStringLiteral("processes-%1%2.png").arg(size.width()).arg(dark)));
            ModuleServices::shared().taskTab().setTab(TaskManagerTab::startup);
            ASSERT_TRUE(settle());
            img.save(startupShotPath(QStringLiteral("startup-%1%2.png").arg(size.width()).arg(dark)));
        });
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
    PageSwitch::resetPages();
}

// The tab as this machine fills it: autostart entries and systemd units, no launchd folders.
TEST_F(StartupContentTest, LinuxItemsScreenshots)
{
    TESSARAN_PAGE_PLATFORM();
    writeLinuxItems();
    AppState &s = stateOnTheStartupTab();
    atEachLookAndSize(
        s, [this] { return settle(); },
        [this](StartupContent &tab) {
            EXPECT_EQ(store->items().size(), 10);
            tab.setSelection(idOf(QStringLiteral("izleyici")));
        },
        [](MainWindow &window, QSize size, const QString &dark) {
            if (size == PageAudit::minimumWindow)
                PageAudit::expectFits(window, QStringLiteral("startup tab, this machine's items"));
            // Every name up to a fair length reads whole, the window's least size too; the
            // short columns give way before it does.
            auto *tab = window.findChild<StartupContent *>();
            ASSERT_TRUE(tab);
            QHeaderView *header = tab->table()->horizontalHeader();
            QStringList names;
            int needed = 0;
            for (const StartupTableRow &row : tab->tableModel()->rows()) {
                names << row.row.name;
                needed = std::max(needed, StartupCellDelegate::nameCellWidth(row, tab->table()->font()));
            }
            EXPECT_GE(header->sectionSize(int(StartupColumn::name)), std::min(needed, 200)) << size.width();
            EXPECT_TRUE(names.contains("Getty on tty1")) << names.join(", ").toStdString();
            EXPECT_TRUE(names.contains("CUPS Scheduler") && names.contains("CUPS Scheduler (soket)"))
                << names.join(", ").toStdString();
            int sum = 0;
            for (int section = 0; section < header->count(); ++section)
                sum += header->sectionSize(section);
            EXPECT_LE(sum, tab->table()->viewport()->width()) << "no column runs out of sight";
            window.grab().save(startupShotPath(QStringLiteral("startup-linux-%1%2.png").arg(size.width()).arg(dark)));
        });
    // The question before switching one off names the file each kind keeps; no plist here.
    const StartupContent &tab = makeContent(false);
    for (const auto &[label, kept] : {std::pair{"notlar", "girdinin dosyası silinmez"},
                                      std::pair{"sync.service", "birim dosyası silinmez"}}) {
        const auto items = store->allItems();
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const StartupItem &i) { return i.label == QLatin1String(label); });
        ASSERT_NE(item, items.end()) << label;
        const QString message = tab.confirmMessage(*item);
        EXPECT_TRUE(message.contains(QString::fromUtf8(kept))) << message.toStdString();
        // Only what a switch stops is said to stop: the session's entry only misses the next
        // login, and a unit stops only where its manager answers ("--now").
        const bool stops =
            QLatin1String(label) == QLatin1String("sync.service") && StartupUnitSource::userManagerAnswers();
        EXPECT_EQ(message.startsWith("Çalışıyorsa durur"), stops) << message.toStdString();
        if (!stops) {
            EXPECT_TRUE(message.startsWith("Oturum açılınca başlamaz; şu an çalışıyorsa durdurulmaz"))
                << message.toStdString();
        }
        EXPECT_FALSE(message.contains(QLatin1String("plist"))) << message.toStdString();
    }
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
    PageSwitch::resetPages();
}

// This desktop's own items in its own words: system units start at boot, units are services, and
// the desktop's session settings go by their own name. At the least window size the first tile and
// the hint under the table read whole.
TEST_F(StartupContentTest, LinuxItemsSayWhenAndWhereTheyStart)
{
    TESSARAN_PAGE_PLATFORM();
    writeLinuxItems();
    AppState &s = stateOnTheStartupTab();
    {
        MainWindow window(&s);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(PageAudit::minimumWindow);
        window.show();
        auto *tab = window.findChild<StartupContent *>();
        ASSERT_TRUE(tab);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(layoutAtRest(window, PageAudit::minimumWindow));
        auto *total = tab->findChild<StatTile *>("startupTotalTile");
        ASSERT_TRUE(total);
        for (const KitLabel *label : total->findChildren<KitLabel *>())
            EXPECT_EQ(label->shownText(), label->text());
        auto *hint = tab->detailBar()->findChild<KitLabel *>("detailHint");
        ASSERT_TRUE(hint && hint->isVisible());
        EXPECT_EQ(hint->shownText(), hint->text());

        QStringList words;
        for (const KitLabel *label : tab->findChildren<KitLabel *>())
            words << label->text();
        for (QAction *action : tab->findChild<QToolButton *>("startupMore")->menu()->actions())
            words << action->text();
        const StartupTableModel &model = *tab->tableModel();
        auto *detail = tab->detailBar()->findChild<KitLabel *>("detailLine");
        auto *action = tab->detailBar()->findChild<QPushButton *>("detailAction");
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                    words << model.data(model.index(row, column), role).toString();
            const QString id = model.data(model.index(row, 0), StartupTableModel::RowIdRole).toString();
            std::unique_ptr<QMenu> menu(tab->buildContextMenu(id, nullptr));
            for (QAction *entry : menu->actions())
                words << entry->text();
            tab->setSelection(id);
            words << detail->text() << action->text() << action->toolTip();
            const StartupItem item = *tab->selectedItem();
            if (item.label == QLatin1String("cron.service")) {
                EXPECT_TRUE(detail->text().contains("Çalışma: açılışta")) << detail->text().toStdString();
                EXPECT_TRUE(store->impactDetail(item).contains("açılışta başlar"));
            }
            if (item.label == QLatin1String("sync.service")) {
                EXPECT_TRUE(detail->text().contains("Çalışma: oturum açılınca")) << detail->text().toStdString();
            }
        }
        for (const QString &word : std::as_const(words)) {
            EXPECT_FALSE(word.contains(QLatin1String("ajan"))) << word.toStdString();
            EXPECT_FALSE(word.contains(QLatin1String("Oturum Açma Öğeleri"))) << word.toStdString();
        }
        window.close();
    }
    ModuleServices::shared().taskTab().setTab(TaskManagerTab::processes);
    PageSwitch::resetPages();
}

} // namespace

TEST(ImpactLabelTest, ASelectedRowLettersTheImpactInTheSelectionTextColour)
{
    const auto paint = [](const QColor &selectedText) {
        QImage image(80, 20, QImage::Format_ARGB32);
        image.fill(SystemColor::accent());
        QPainter p(&image);
        ImpactLabel::paint(p, QRectF(0, 0, 80, 20), StartupImpact::medium, selectedText);
        return image;
    };
    const auto count = [](const QImage &image, auto near) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += near(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const QColor medium = ImpactLabel::mediumColor();
    const auto isMedium = [&](const QColor &c) {
        return std::abs(c.red() - medium.red()) + std::abs(c.green() - medium.green()) +
                   std::abs(c.blue() - medium.blue()) < 40;
    };
    const auto isWhite = [](const QColor &c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; };
    EXPECT_GT(count(paint(QColor()), isMedium), 0); // unselected: the tint
    const QImage selected = paint(Qt::white);
    EXPECT_EQ(count(selected, isMedium), 0);
    EXPECT_GT(count(selected, isWhite), 0);
}
