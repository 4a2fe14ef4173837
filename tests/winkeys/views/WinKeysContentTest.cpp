#include "winkeys/views/WinKeysContent.h"

#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/ScopedLaunchArgs.h"
#include "../../support/WindowShots.h"
#include "../../support/XSession.h"
#include "../../ui/UiFixture.h"
#include "../WinKeysTestSupport.h"
#include "permissions/PermissionHealth.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/x11/X11KeyboardSources.h"
#include "shell/MainWindow.h"
#include "ui/PageHeader.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/SettingRow.h"
#include "ui/StatTile.h"
#include "ui/SystemColor.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/WinKeysSimulation.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/WinLayoutXkb.h"
#include "winkeys/views/WinKeyboardView.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

class WinKeysContentTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Desktop::setShared(&desktop);
        SessionEventStream::setShared(&taps);
        WinKeysSimulation::seedMacLayouts();
    }
    void TearDown() override
    {
        page.reset();
        service.reset();
        SessionEventStream::setShared(nullptr);
        Desktop::setShared(nullptr);
        InputSources::reset();
        UiTest::TearDown();
    }
    WinKeysContent &show(int width = 900, int height = 700)
    {
        service = std::make_unique<WinKeysService>(desktop, workspace, taps, Defaults::standard());
        AppState &state = makeState();
        page = std::make_unique<WinKeysContent>(
            *service, [&state] { state.apply(); }, dialogs, health, desktop);
        page->resize(width, height);
        page->show();
        scheduler.runPending();
        return *page;
    }
    QString tile(const char *name, bool detail = false) const
    {
        auto *t = page->findChild<StatTile *>(QString::fromLatin1(name));
        return detail ? t->detail() : t->value();
    }
    // The main window's state with the keys page chosen, its page built on `service`.
    AppState &keysPageInMainWindow()
    {
        WinKeysService *keys = service.get();
        PageSwitch::registerPage(QStringLiteral("keys"), [this, keys](const ModuleDescriptor &, PageContext &context) {
            AppState &state = context.state;
            return new WinKeysContent(
                *keys, [&state] { state.apply(); }, context.dialogs, health, context.desktop);
        });
        AppState &s = makeState();
        s.setModuleEnabled(QStringLiteral("keys"), true);
        s.setSelected(QStringLiteral("keys"));
        return s;
    }
    void screenshot(const QString &name)
    {
        if (qEnvironmentVariableIsSet("TESSARAN_SCREENSHOTS"))
            page->grab().save(qEnvironmentVariable("TESSARAN_SCREENSHOTS") + "/" + name + ".png");
    }

    SimDesktop desktop;
    Workspace workspace;
    SimEventTaps taps;
    PermissionHealth health{desktop, taps};
    ScriptedDialogs dialogs;
    std::unique_ptr<WinKeysService> service;
    std::unique_ptr<WinKeysContent> page;
};

TEST_F(WinKeysContentTest, HeaderAndInstallationFlow)
{
    WinKeysContent &p = show();
    screenshot("keys-light");
    EXPECT_EQ(tile("tile.layouts"), "Kurulmadı");
    EXPECT_EQ(tile("tile.layouts", true), "Düğmeyle kurulur");
    EXPECT_EQ(tile("tile.active"), "Sistemin");
    EXPECT_EQ(tile("tile.shortcuts"), "Kapalı");
    EXPECT_EQ(tile("tile.shortcuts", true), "Dinleyici yok");
    auto *install = p.findChild<QPushButton *>("keys.install");
    EXPECT_EQ(install->text(), "Düzenleri Kur");
    EXPECT_FALSE(p.findChild<QPushButton *>("keys.remove")->isVisible());
    EXPECT_EQ(p.layoutStatus(WinLayoutID::turkishQ), "Kurulmadı");

    install->click();
    EXPECT_EQ(tile("tile.layouts"), "Eklendi");
    EXPECT_EQ(tile("tile.layouts", true), "3 / 3 giriş kaynağı");
    EXPECT_FALSE(install->isVisible());
    EXPECT_TRUE(p.findChild<QPushButton *>("keys.remove")->isVisible());
    EXPECT_EQ(p.layoutStatus(WinLayoutID::turkishF), ""); // the switch button

    InputSources::disable(WinLayouts::inputSourceID(WinLayoutID::turkishF));
    InputSources::disable(WinLayouts::inputSourceID(WinLayoutID::turkishQ));
    InputSources::disable(WinLayouts::inputSourceID(WinLayoutID::usEnglish));
    service->refresh();
    EXPECT_EQ(tile("tile.layouts"), "Kurulu");
    EXPECT_EQ(tile("tile.layouts", true), "0 / 3 giriş kaynağı");
    EXPECT_EQ(p.layoutStatus(WinLayoutID::turkishF), "Giriş Kaynakları'na eklenebilir");

    // Rules that lost our entry offer the update.
    writeFile(home() + "/.config/xkb/rules/evdev.xml", WinLayoutXkb::emptyRules().toUtf8());
    service->refresh();
    EXPECT_EQ(install->text(), "Güncelle");
    EXPECT_TRUE(install->isVisible());
    install->click();
    EXPECT_FALSE(install->isVisible());

    // A file nested past anything the list needs: the page says why before anything is tried.
    auto *error = p.findChild<KitLabel *>("keys.error");
    EXPECT_FALSE(error->isVisible());
    writeFile(home() + "/.config/xkb/rules/evdev.xml",
              "<xkbConfigRegistry><layoutList>" + QByteArray("<a>").repeated(300) +
                  QByteArray("</a>").repeated(300) + "</layoutList></xkbConfigRegistry>\n");
    service->refresh();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Kurulamaz: “~/.config/xkb/rules/evdev.xml” öğeler 256 düzeyden derin iç içe, "
                             "satır 1; dosyaya dokunulmadı.");
    writeFile(home() + "/.config/xkb/rules/evdev.xml", WinLayoutXkb::emptyRules().toUtf8());
    install->click();
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(install->isVisible());

    dialogs.queueAlertAnswer(WinKeysContent::UninstallAnswer::cancel);
    p.findChild<QPushButton *>("keys.remove")->click();
    EXPECT_TRUE(service->installed());
    ASSERT_EQ(dialogs.alerts().size(), 1);
    // The file goes to the Trash, as the button and the text say.
    EXPECT_EQ(dialogs.alerts().at(0).buttons, (QStringList{"Çöp Sepeti'ne Taşı", "Vazgeç"}));
    EXPECT_TRUE(dialogs.alerts().at(0).informativeText.contains("symbols/tessaran Çöp Sepeti'ne taşınır"))
        << dialogs.alerts().at(0).informativeText.toStdString();
    dialogs.queueAlertAnswer(WinKeysContent::UninstallAnswer::moveToTrash);
    p.findChild<QPushButton *>("keys.remove")->click();
    EXPECT_FALSE(service->installed());
}

// The page names the files it writes and where, and promises only what holds here.
TEST_F(WinKeysContentTest, TextsTellWhatHappensHere)
{
    WinKeysContent &p = show();
    const auto text = [&p](const char *name) { return p.findChild<KitLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_TRUE(text("keys.step.1").contains("~/.config/xkb/symbols/tessaran")) << text("keys.step.1").toStdString();
    EXPECT_TRUE(text("keys.step.1").contains("~/.config/xkb/rules/evdev.xml"));
    EXPECT_TRUE(text("keys.step.2").contains("\"Bu düzene geç\""));
    EXPECT_TRUE(text("keys.step.3").contains("klavye ayarlarında"));
    // XKB keeps one name per layout and no icon: which name the desktop shows, and whose mark "W" is.
    EXPECT_TRUE(text("keys.step.3").contains("tek adıyla, Türkçe adıyla")) << text("keys.step.3").toStdString();
    EXPECT_TRUE(text("keys.step.3").contains("\"W\" işareti yalnızca bu sayfadadır"));
    // Where the dead keys' sequences go, who reads them and when.
    EXPECT_TRUE(text("keys.compose").contains("~/.XCompose")) << text("keys.compose").toStdString();
    EXPECT_TRUE(text("keys.compose").contains("X11, GTK ve Qt programları"));
    EXPECT_TRUE(text("keys.compose").contains("yeniden başlatılınca"));
    for (const char *name : {"keys.step.1", "keys.step.2", "keys.step.3", "keys.compose", "keys.footer"})
        for (const char *mac : {"Library", "Sistem Ayarları", "Metin Girişi", "Option", "Finder"})
            EXPECT_FALSE(text(name).contains(QString::fromUtf8(mac))) << name << " " << mac;
    EXPECT_TRUE(text("keys.footer").startsWith("Kurulan düzen masaüstünün klavye ayarlarında listelendikten sonra"));
    EXPECT_TRUE(text("keys.simulated").contains("X11"));
    // The preview's legend names the key AltGr is here.
    QStringList legend;
    for (const KitLabel *label : p.findChildren<KitLabel *>())
        if (label->text().startsWith("AltGr ="))
            legend << label->text();
    EXPECT_EQ(legend, QStringList{"AltGr = sağ Alt"});
    auto *altGr = p.findChild<SettingRow *>("keys.altGrRow");
    EXPECT_EQ(altGr->control(), p.findChild<QComboBox *>("keys.altGrMode"));
    EXPECT_TRUE(altGr->detail().startsWith("Sağ Alt tuşu AltGr'dir")) << altGr->detail().toStdString();
    // The keyboard kind changes nothing in an XKB layout: no control that does nothing, and the
    // row says why.
    auto *kind = p.findChild<SettingRow *>("keys.kindRow");
    EXPECT_EQ(kind->control(), nullptr);
    EXPECT_TRUE(kind->detail().startsWith("Algılanan: ISO.")) << kind->detail().toStdString();
    EXPECT_TRUE(kind->detail().endsWith("burada seçilecek bir şey yok.")) << kind->detail().toStdString();
    QApplication::processEvents();
    p.scrollArea()->ensureWidgetVisible(p.findChild<QWidget *>("keys.footer"), 0, 0);
    QApplication::processEvents();
    screenshot("keys-bottom");
}

// The settings button is there only where a desktop's keyboard settings program is.
TEST_F(WinKeysContentTest, SettingsButtonOnlyWithASettingsProgram)
{
    WinKeysTest::StandInPrograms programs;
    for (const bool found : {false, true}) {
        SCOPED_TRACE(found);
        programs.use(scratch() + "/bin", "XFCE", found ? QStringList{"xfce4-keyboard-settings"} : QStringList{});
        WinKeysContent &p = show();
        EXPECT_EQ(p.findChild<QPushButton *>("keys.openSettings")->isVisible(), found);
        page.reset();
        service.reset();
    }
}

TEST_F(WinKeysContentTest, ShortcutTileAndSwitches)
{
    AccessibilityTrust::setTrusted(true);
    WinKeysContent &p = show();
    WinShortcutOptions options;
    options.winKey = WinKeyAction::spotlight;
    service->setOptions(options);
    EXPECT_EQ(tile("tile.shortcuts"), "1 açık");
    EXPECT_EQ(tile("tile.shortcuts", true), "Dinleyici yok"); // follows the tap, not the options
    service->setWanted(true);
    EXPECT_EQ(tile("tile.shortcuts", true), "Yalnız tuş olayları");
    p.findChild<QAbstractButton *>("keys.swapCtrlCmd")->click();
    p.findChild<QAbstractButton *>("keys.homeEnd")->click();
    p.findChild<QAbstractButton *>("keys.ctrlBackspace")->click();
    EXPECT_EQ(tile("tile.shortcuts"), "4 açık");
    EXPECT_TRUE(service->options().swapCtrlCmd && service->options().homeEnd &&
                service->options().ctrlBackspace);
}

TEST_F(WinKeysContentTest, SymbolComparison)
{
    InputSources::select(InputSources::usID);
    WinKeysContent &p = show();
    ASSERT_TRUE(p.mac());
    const auto at = p.symbolRow("@");
    EXPECT_EQ(at.windows, "AltGr+Q");
    EXPECT_EQ(at.mac, QString::fromUtf8("Shift+2"));
    EXPECT_EQ(at.generated, QString::fromUtf8("AltGr+Q"));
    EXPECT_FALSE(at.same);
    EXPECT_TRUE(p.symbolSummary().startsWith("ABD ile farklı: @ #"));

    InputSources::select(InputSources::turkishPCID);
    service->refresh();
    p.hide();
    p.show(); // comes on screen again: the Mac layout is read again
    EXPECT_TRUE(p.symbolSummary().startsWith(QString::fromUtf8("Türkçe Q bu sembollerde")));

    InputSources::setLayoutData(InputSources::turkishPCID, {});
    p.hide();
    p.show();
    EXPECT_EQ(p.symbolSummary(), "Oturumun düzeni okunamadı.");
    EXPECT_EQ(p.symbolRow("@").mac, QString::fromUtf8("—"));
    EXPECT_FALSE(p.symbolRow("@").same);
}

TEST_F(WinKeysContentTest, LaunchFlags)
{
    const QString folder = scratch() + "/layouts";
    ScopedLaunchArgs launch({"Tessaran", "--winkeys-folder", folder, "--winkeys-autoinstall",
                             "--winkeys-preview", "usEnglish", "--winkeys-altgr", "--scroll-to", "symbols"});
    WinKeysContent &p = show(900, 560);
    EXPECT_TRUE(WinLayoutXkb::installed(folder));
    EXPECT_TRUE(service->registered().isEmpty());
    EXPECT_EQ(p.layoutStatus(WinLayoutID::turkishQ), "Kuruldu · oturum açılışı bekliyor");
    EXPECT_EQ(p.preview(), WinLayoutID::usEnglish);
    EXPECT_TRUE(p.altGrLatched());
    EXPECT_TRUE(p.findChild<WinKeyboardView *>()->altGr());
    EXPECT_EQ(p.scrollArea()->verticalScrollBar()->value(), 0);
    scheduler.advance(0.5);
    QWidget *symbols = p.scrollArea()->widget()->findChild<QWidget *>("symbols");
    EXPECT_EQ(p.scrollArea()->verticalScrollBar()->value(),
              std::min(symbols->y(), p.scrollArea()->verticalScrollBar()->maximum()));
    EXPECT_GT(p.scrollArea()->verticalScrollBar()->value(), 0);
    screenshot("keys-min");

    page.reset();
    launch.set({"Tessaran", "--winkeys-autoinstall", "--winkeys-preview", "bogus", "--scroll-to"});
    WinKeysContent &q = show();
    EXPECT_FALSE(service->installed());
    EXPECT_EQ(q.preview(), WinLayoutID::turkishQ);
    scheduler.advance(1);
    EXPECT_EQ(q.scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(WinKeysContentTest, ExceptionsList)
{
    desktop.addApp({.pid = 7, .bundleID = QString("com.example.Editor"), .name = QString("Editor")});
    desktop.addApp({.pid = 8, .bundleID = QString("com.apple.Terminal"), .name = QString("Terminal")});
    WinKeysContent &p = show();
    auto *reset = p.findChild<QPushButton *>("keys.resetExceptions");
    EXPECT_FALSE(reset->isEnabled());
    // The other system's terminals are not offered where they are not installed.
    EXPECT_FALSE(p.findChild<QWidget *>("keys.exception.net.kovidgoyal.kitty"));
    EXPECT_FALSE(p.findChild<QWidget *>("keys.exception.com.googlecode.iterm2"));

    p.loadRunningApps();
    QStringList items;
    for (QAction *a : p.addMenu()->actions())
        items << (a->isSeparator() ? (a->text().isEmpty() ? QString("---") : QString("[" + a->text() + "]"))
                                   : a->text());
    EXPECT_EQ(items, (QStringList{"[Çalışan uygulamalar]", "Editor", "---", "Diğer…"}));
    p.addMenu()->actions().at(1)->trigger();
    EXPECT_EQ(service->options().exceptions.last(), "com.example.Editor");
    EXPECT_TRUE(reset->isEnabled());

    QWidget *editorCell = p.findChild<QWidget *>("keys.exception.com.example.Editor");
    ASSERT_TRUE(editorCell);
    editorCell->findChild<QToolButton *>("remove")->click();
    scheduler.runPending();
    EXPECT_EQ(service->options().exceptions, WinShortcutOptions::defaultExceptions());

    dialogs.queueApplicationAnswer(std::nullopt);
    p.addFromApplicationsFolder();
    EXPECT_TRUE(dialogs.panels().isEmpty());
    ASSERT_EQ(dialogs.applicationPanels().size(), 1);
    EXPECT_EQ(dialogs.applicationPanels().at(0).prompt, "Ekle");
    EXPECT_EQ(service->options().exceptions, WinShortcutOptions::defaultExceptions());
}

// The symbol table spans its panel and its headers stand whole on one line, also with a session
// layout's long name, in the default and the smallest window's widths.
// How often a file was opened, by anyone (inotify).
class OpenCount
{
public:
    explicit OpenCount(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenCount() { ::close(m_fd); }
    int take()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(at)->len)
                m_count += (reinterpret_cast<inotify_event *>(at)->mask & IN_OPEN) ? 1 : 0;
        const int count = m_count;
        m_count = 0;
        return count;
    }

private:
    int m_fd;
    int m_count = 0;
};

// A large evdev.xml is read on the worker once per change of the files, however often the page,
// the menu or the desktop ask again; the worker's answer sets off no further read.
TEST_F(WinKeysContentTest, LargeRulesAreReadOncePerChange)
{
    const QString root = home() + "/.config/xkb";
    const QString rules = WinLayoutXkb::rulesPath(root);
    // The user's own layouts, more than is read on the main thread.
    QByteArray layouts;
    for (int i = 0; layouts.size() <= 4 * WinLayoutXkb::rulesReadOnCaller; ++i)
        layouts += "    <layout><configItem><name>benim" + QByteArray::number(i) + "</name></configItem></layout>\n";
    writeFile(rules, WinLayoutXkb::emptyRules().toUtf8().replace("  </layoutList>", QByteArray(layouts + "  </layoutList>")));
    ASSERT_EQ(WinLayoutXkb::install(root, WinKeysTest::isoRight, WinLayoutCompose::targets()), std::nullopt);
    OpenCount opens(rules);
    const auto settled = [this] {
        return waitUntil(
            [this] {
                scheduler.runPending();
                QApplication::processEvents();
                return !service->readingFiles() && scheduler.pendingCount() == 0;
            },
            30000);
    };

    show();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(service->installedCurrent());
    EXPECT_EQ(opens.take(), 1);

    // Asked again with the files as they were: the page shown again, the menu opened, the
    // program activated.
    page->hide();
    page->show();
    service->refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(opens.take(), 0);

    // The file changed: one read, and the page follows it.
    QFile file(rules);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("<!-- düzenlendi -->\n");
    file.close();
    opens.take();
    service->refresh();
    EXPECT_TRUE(service->readingFiles());
    ASSERT_TRUE(settled());
    EXPECT_EQ(opens.take(), 1);
    EXPECT_TRUE(service->installedCurrent());
    writeFile(WinLayoutXkb::symbolsPath(root), "// başkasının\n");
    opens.take();
    service->refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(opens.take(), 1);
    EXPECT_FALSE(service->installed());
}

TEST_F(WinKeysContentTest, SymbolTableSpansItsPanel)
{
    InputSources::select(InputSources::usID);
    for (const int width : {640}) {
        WinKeysContent &p = show(width, 700);
        QWidget *grid = p.findChild<QWidget *>("keys.symbols");
        ASSERT_TRUE(grid);
        ASSERT_TRUE(grid->parentWidget());
        EXPECT_GE(grid->width(), grid->parentWidget()->contentsRect().width() * 9 / 10) << width;
        auto *layout = qobject_cast<QGridLayout *>(grid->layout());
        ASSERT_TRUE(layout);
        // Each header one line high; the session layout's may take a second in a narrow page.
        for (int c = 0; c < 4; ++c) {
            auto *header = qobject_cast<QLabel *>(layout->itemAtPosition(0, c)->widget());
            ASSERT_TRUE(header);
            EXPECT_GE(header->height(), header->fontMetrics().height()) << header->text().toStdString();
            EXPECT_LE(header->height(), header->fontMetrics().lineSpacing() * (c == 2 ? 2 : 1) + 4)
                << header->text().toStdString();
        }
    }
}

// The symbol table's keys are set in the fixed-width font, so "AltGr+Q" and "Shift+2" line up
// from row to row; the layout badges carry a 13-point bold W.
TEST_F(WinKeysContentTest, SymbolKeysInTheFixedWidthFontAndBadgeLetterAtItsSize)
{
    InputSources::select(InputSources::usID);
    WinKeysContent &p = show();
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    auto *grid = qobject_cast<QGridLayout *>(p.findChild<QWidget *>("keys.symbols")->layout());
    ASSERT_TRUE(grid);
    ASSERT_GT(grid->rowCount(), 2);
    for (int r = 2; r < grid->rowCount(); ++r) {
        QWidget *macCell = grid->itemAtPosition(r, 2)->widget();
        const QList<QLabel *> cells{qobject_cast<QLabel *>(grid->itemAtPosition(r, 0)->widget()),
                                    qobject_cast<QLabel *>(grid->itemAtPosition(r, 1)->widget()),
                                    macCell->findChildren<QLabel *>().value(0),
                                    qobject_cast<QLabel *>(grid->itemAtPosition(r, 3)->widget())};
        for (int c = 0; c < cells.size(); ++c) {
            ASSERT_TRUE(cells[c]) << r << "," << c;
            EXPECT_EQ(cells[c]->font().family(), fixed) << cells[c]->text().toStdString() << " column " << c;
        }
        EXPECT_NEAR(cells[0]->font().pointSizeF(), KitPaint::font(14).pointSizeF(), 0.01);
        EXPECT_NEAR(cells[1]->font().pointSizeF(), KitPaint::font(12).pointSizeF(), 0.01);
    }
    for (const char *id : {"turkishQ", "turkishF", "usEnglish"}) {
        auto *row = p.findChild<QWidget *>(QStringLiteral("keys.layout.") + QLatin1String(id));
        ASSERT_TRUE(row) << id;
        QLabel *badge = nullptr;
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == "W")
                badge = label;
        ASSERT_TRUE(badge) << row->objectName().toStdString();
        EXPECT_NEAR(badge->fontInfo().pointSizeF(), KitPaint::font(13).pointSizeF(), 0.5);
        EXPECT_TRUE(badge->fontInfo().bold());
    }
}

// Holding Alt or AltGr shows the preview's AltGr layer while held. X11 gives a modifier key's own
// press without its modifier, and AltGr (the right Alt of these layouts) as the group switch.
TEST_F(WinKeysContentTest, HeldAltOrAltGrShowsTheAltGrLayer)
{
    WinKeysContent &p = show();
    auto *keyboard = p.findChild<WinKeyboardView *>(QStringLiteral("winKeyboard"));
    ASSERT_TRUE(keyboard);
    struct Step
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool shown;
    };
    const QList<QList<Step>> cases{
        {{QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, true},
         {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, false}},
        {{QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier, true},
         {QEvent::KeyPress, Qt::Key_Q, Qt::GroupSwitchModifier, true},
         {QEvent::KeyRelease, Qt::Key_Q, Qt::GroupSwitchModifier, true},
         {QEvent::KeyRelease, Qt::Key_AltGr, Qt::GroupSwitchModifier, false}},
        {{QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, false}},
    };
    for (const QList<Step> &steps : cases)
        for (const Step &step : steps) {
            QKeyEvent event(step.type, step.key, step.modifiers);
            QApplication::sendEvent(&p, &event);
            EXPECT_EQ(keyboard->altGr(), step.shown) << step.key << " " << int(step.type);
        }
    p.setAltGrLatched(true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_AltGr, Qt::GroupSwitchModifier);
    QApplication::sendEvent(&p, &release);
    EXPECT_TRUE(keyboard->altGr()) << "the toggle keeps it on";
}

// The terminals installed here are the default exceptions, by their desktop-file ids.
TEST_F(WinKeysContentTest, InstalledTerminalsAreTheExceptions)
{
    const QString apps = XdgDirs::current().dataHome + "/applications";
    const QString program = writeScript(scratch() + "/bin/uc", "exit 0\n");
    writeFile(apps + "/org.ornek.Uc.desktop",
              "[Desktop Entry]\nType=Application\nName=Uç\nExec=" + program.toUtf8() +
                  "\nCategories=System;TerminalEmulator;\n");
    writeFile(apps + "/yazi.desktop",
              "[Desktop Entry]\nType=Application\nName=Yazı\nExec=" + program.toUtf8() + "\nCategories=Office;\n");
    writeFile(apps + "/gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + scratch().toUtf8() +
                                          "/bin/nothing\nCategories=TerminalEmulator;\n");
    EXPECT_EQ(WinShortcutOptions::installedTerminals(), QStringList{"org.ornek.Uc"});
}

TEST(WinKeyboardView, FacesAndGeometry)
{
    const KeyTable q(WinLayouts::source(WinLayoutID::turkishQ), MacKeyboardKind::iso);
    const auto i = WinKeyboardView::face(q, 0x28); // the i key
    EXPECT_EQ(i.main, QString::fromUtf8("İ"));
    EXPECT_TRUE(i.top.isEmpty());
    EXPECT_EQ(WinKeyboardView::face(q, 0x17).main, "I");
    const auto three = WinKeyboardView::face(q, 0x04);
    EXPECT_EQ(three.main, "3");
    EXPECT_EQ(three.top, "^");
    EXPECT_TRUE(three.deadTop);
    EXPECT_EQ(three.tooltip, QString::fromUtf8("Temel: 3   Shift: ^ (ölü tuş)   AltGr: #"));
    const auto nothing = WinKeyboardView::face(KeyTable(), 0x10);
    EXPECT_EQ(nothing.tooltip, QString::fromUtf8("Temel: —   Shift: —   AltGr: —"));
    EXPECT_EQ(WinKeyboardView::face(q, 0x56).main, "<"); // key code 50 on ISO positions
    EXPECT_EQ(WinKeyboardView::face(q, 0x29).main, "\"");

    const double w = 752; // u = 46.67
    const auto slots = WinKeyboardView::layout(w, true);
    const double u = (w - 52) / 15;
    EXPECT_NEAR(slots.at(13).rect.width(), 2 * u, 0.01); // "⌫"
    const auto altGr =
        std::find_if(slots.begin(), slots.end(), [](const auto &s) { return s.label == "AltGr"; });
    EXPECT_TRUE(altGr->highlighted);
    const auto space = std::find_if(slots.begin(), slots.end(), [u](const auto &s) {
        return s.scanCode < 0 && s.label.isEmpty() && s.rect.y() > 3 * u;
    });
    EXPECT_NEAR(space->rect.width(), w - 7.5 * u - 20, 0.01);
    for (const auto &slot : WinKeyboardView::layout(10, false))
        EXPECT_GE(slot.rect.width(), 0);
}

} // namespace

namespace {

// `top` laid over the opaque `bottom`.
QColor winKeysOver(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// The contrast ratio of two opaque colours (1 to 21), as the accessibility guidelines measure it.
qreal winKeysContrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// The page of an X11 session, in the main window, driven through the server as a user drives it:
// our layout chosen with its row's button, the page scrolled with the wheel to the keyboard, Alt
// held there shows the AltGr layer and leaves the page where it is; a row's "Bu oturuma ekle"
// leaves the page where it is too. At the least window size the symbol table's headers and the
// page's subtitle read whole.
TEST_F(WinKeysContentTest, KeysAndRowButtonsLeaveThePageWhereItIs)
{
    TESSARAN_PAGE_PLATFORM();
    if (PageAudit::platform() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 session's keyboard";
    int status = -1;
    XSession::run(QStringLiteral("setxkbmap"), {"-layout", "us", "-option", ""}, &status);
    ASSERT_EQ(status, 0);
    std::unique_ptr<X11KeyboardSources> sources(
        X11KeyboardSources::open(XSession::display().toLatin1(), AppPaths::configHome()));
    ASSERT_TRUE(sources);
    InputSources::setSystem(sources.get());
    struct SystemBack
    {
        ~SystemBack() { InputSources::setSystem(nullptr); }
    } systemBack;
    service = std::make_unique<WinKeysService>(desktop, workspace, taps, Defaults::standard());
    // A terminal of this machine among the exceptions, as on a user's page.
    desktop.addInstalledApp(QStringLiteral("org.ornek.Uc"), QStringLiteral("/usr/share/applications/org.ornek.Uc.desktop"));
    WinShortcutOptions options = service->options();
    options.exceptions = {QStringLiteral("org.ornek.Uc")};
    service->setOptions(options);
    const auto pump = [this] {
        for (int i = 0; i < 3; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
        }
    };
    const auto settle = [&](const std::function<bool()> &done) {
        return XSession::waitUntil([&] {
            scheduler.runPending();
            return done();
        });
    };
    service->install();
    ASSERT_TRUE(settle([&] { return service->installed() && !sources->busy(); }));
    ASSERT_TRUE(service->enable(WinLayoutID::turkishQ));
    ASSERT_TRUE(settle([&] { return !sources->busy() && service->enabled().contains(WinLayoutID::turkishQ); }));
    AppState &s = keysPageInMainWindow();
    MainWindow window(&s);
    WindowShots::showSettled(window, QSize(1100, 720), pump);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *page = window.findChild<WinKeysContent *>();
    auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("keys.scroll"));
    auto *keyboard = window.findChild<WinKeyboardView *>(QStringLiteral("winKeyboard"));
    ASSERT_TRUE(page && scroll && keyboard);
    QScrollBar *bar = scroll->verticalScrollBar();
    const auto xdotool = [](const QStringList &arguments) {
        int code = -1;
        XSession::run(QStringLiteral("xdotool"), arguments, &code);
        return code == 0;
    };
    // A press and release of the left button at the middle of a widget, through the server.
    const auto click = [&](QWidget *widget) {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
               xdotool({"click", "1"});
    };
    // The row as shown: a rebuilt row's old widgets wait hidden for their deletion.
    const auto rowButton = [&](const char *layout, const char *name) -> QPushButton * {
        for (QWidget *row : page->findChildren<QWidget *>(QStringLiteral("keys.layout.") + QLatin1String(layout)))
            if (!row->isHidden())
                return row->findChild<QPushButton *>(QLatin1String(name));
        return nullptr;
    };

    // Our layout chosen on its row.
    QPushButton *choose = rowButton("turkishQ", "keys.select");
    ASSERT_TRUE(choose);
    ASSERT_TRUE(click(choose));
    ASSERT_TRUE(settle([&] { return service->currentIsOurs(); }));
    pump();

    // Down to the keyboard with the wheel, then Alt held there.
    const int keyboardTop = keyboard->mapTo(scroll->widget(), QPoint()).y();
    const QPoint middle = scroll->viewport()->mapToGlobal(scroll->viewport()->rect().center());
    ASSERT_TRUE(xdotool({"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y())}));
    for (int i = 0; i < 40 && bar->value() < std::min(keyboardTop - 40, bar->maximum()); ++i) {
        ASSERT_TRUE(xdotool({"click", "5"}));
        XSession::waitUntil([] { return false; }, 20);
    }
    pump();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 100);
    // Where a widget is in the scroll area's view: what a jump of the page moves.
    const auto inViewY = [&](QWidget *widget) { return widget->mapTo(scroll->viewport(), QPoint()).y(); };
    const int keyboardY = inViewY(keyboard);
    const QRect inView(QPoint(), scroll->viewport()->size());
    ASSERT_TRUE(inView.intersects(QRect(keyboard->mapTo(scroll->viewport(), QPoint()), keyboard->size())));
    // Alt held there, while another window takes the focus and gives it back (as Alt+Tab away
    // and back does): the page reads the session again when it is active again.
    XSession::Client other;
    ASSERT_TRUE(other.waitReady());
    const auto activate = [&](quint32 id) {
        return xdotool({"windowactivate", "--sync", QString::number(id)});
    };
    ASSERT_TRUE(activate(quint32(window.winId())));
    ASSERT_TRUE(settle([&] { return window.isActiveWindow(); }));
    pump();
    ASSERT_EQ(bar->value(), scrolled);
    ASSERT_TRUE(xdotool({"keydown", "alt"}));
    EXPECT_TRUE(settle([&] { return keyboard->altGr(); }));
    pump();
    EXPECT_EQ(bar->value(), scrolled) << "holding Alt";
    EXPECT_EQ(inViewY(keyboard), keyboardY) << "holding Alt";
    ASSERT_TRUE(activate(other.windows().first()));
    ASSERT_TRUE(settle([&] { return !window.isActiveWindow(); }));
    ASSERT_TRUE(activate(quint32(window.winId())));
    ASSERT_TRUE(settle([&] { return window.isActiveWindow(); }));
    pump();
    EXPECT_EQ(bar->value(), scrolled) << "holding Alt, the window active again";
    EXPECT_EQ(inViewY(keyboard), keyboardY) << "holding Alt, the window active again";
    ASSERT_TRUE(xdotool({"keyup", "alt"}));
    EXPECT_TRUE(settle([&] { return !keyboard->altGr(); }));
    pump();
    EXPECT_EQ(bar->value(), scrolled) << "after Alt";
    EXPECT_EQ(inViewY(keyboard), keyboardY) << "after Alt";

    // "Bu oturuma ekle" on the F row, the rows in view.
    QPushButton *add = rowButton("turkishF", "keys.enable");
    ASSERT_TRUE(add);
    bar->setValue(add->mapTo(scroll->widget(), QPoint()).y() - 150);
    pump();
    const int before = bar->value();
    ASSERT_GT(before, 0);
    QWidget *rowF = add->parentWidget();
    const int rowY = inViewY(rowF);
    ASSERT_TRUE(click(add));
    ASSERT_TRUE(settle([&] { return !sources->busy() && service->enabled().contains(WinLayoutID::turkishF); }));
    ASSERT_TRUE(settle([&] { return rowButton("turkishF", "keys.select") != nullptr; }));
    pump();
    EXPECT_EQ(bar->value(), before) << "after \"Bu oturuma ekle\"";
    QWidget *rowNow = rowButton("turkishF", "keys.select")->parentWidget();
    EXPECT_EQ(inViewY(rowNow), rowY) << "after \"Bu oturuma ekle\"";

    // The least window: the session layout's column header and the subtitle whole.
    WindowShots::showSettled(window, PageAudit::minimumWindow, pump);
    auto *symbols = qobject_cast<QGridLayout *>(window.findChild<QWidget *>(QStringLiteral("keys.symbols"))->layout());
    ASSERT_TRUE(symbols);
    for (int c = 0; c < 4; ++c) {
        auto *header = qobject_cast<KitLabel *>(symbols->itemAtPosition(0, c)->widget());
        ASSERT_TRUE(header);
        // Every word of it inside the label, every line of it within the label's height.
        const QRect area = header->contentsRect();
        const QRect needed =
            header->fontMetrics().boundingRect(QRect(0, 0, area.width(), 10000), Qt::TextWordWrap, header->text());
        EXPECT_LE(needed.width(), area.width()) << c << " " << header->text().toStdString();
        EXPECT_LE(needed.height(), area.height()) << c << " " << header->text().toStdString();
        EXPECT_EQ(header->shownText(), header->text()) << c;
    }
    EXPECT_TRUE(qobject_cast<KitLabel *>(symbols->itemAtPosition(0, 2)->widget())->text().startsWith("English (US)"));
    auto *subtitle = window.findChild<KitLabel *>(QStringLiteral("pageSubtitle"));
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->shownText(), subtitle->text());
    bar->setValue(symbols->parentWidget()->mapTo(scroll->widget(), QPoint()).y() - 40);
    pump();
    window.grab().save(WindowShots::path(QStringLiteral("keys-x11-symbols-860.png")));
    window.close();
}

TEST_F(WinKeysContentTest, PageFitsTheSmallestWindowInBothLooks)
{
    TESSARAN_PAGE_PLATFORM();
    service = std::make_unique<WinKeysService>(desktop, workspace, taps, Defaults::standard());
    AppState &s = keysPageInMainWindow();
    // The page in a new window, light and dark, at the usual and the smallest size.
    const auto eachLookAndSize = [&](const std::function<void(MainWindow &, QSize, const QString &)> &check) {
        LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
            const QString dark = LookShots::suffix(mode);
            MainWindow window(&s);
            WindowShots::showSettled(window, size, [this] {
                for (int i = 0; i < 3; ++i) {
                    scheduler.runPending();
                    QApplication::processEvents();
                }
            });
            check(window, size, dark);
        });
    };
    eachLookAndSize([&](MainWindow &window, QSize size, const QString &dark) {
        if (size == PageAudit::minimumWindow)
            PageAudit::expectFits(window, QStringLiteral("keys") + dark);
        auto *page = window.findChild<WinKeysContent *>();
        ASSERT_TRUE(page);
        PageAudit::expectKitControls(*page, QStringLiteral("keys") + dark);
        // The symbol table's own headers are whole ("Sembol" was cut to "S…"); only the
        // session layout's name may be shortened.
        auto *symbols = qobject_cast<QGridLayout *>(window.findChild<QWidget *>(QStringLiteral("keys.symbols"))->layout());
        ASSERT_TRUE(symbols);
        for (const int c : {0, 1, 3}) {
            auto *header = qobject_cast<KitLabel *>(symbols->itemAtPosition(0, c)->widget());
            ASSERT_TRUE(header);
            EXPECT_EQ(header->shownText(), header->text()) << size.width() << dark.toStdString();
        }
        auto *install = window.findChild<QPushButton *>(QStringLiteral("keys.install"));
        ASSERT_TRUE(install && install->isVisible());
        EXPECT_EQ(install->text(), "Düzenleri Kur");
        EXPECT_EQ(install->property("kitStyle").toString(), "prominent");
        // The page keeps the frame's margins, as every page does: its first row lines up with
        // the page header on both sides.
        const QWidget *header = window.findChild<QWidget *>(QStringLiteral("pageHeader"));
        const QWidget *firstTile = window.findChild<QWidget *>(QStringLiteral("tile.layouts"));
        const QWidget *lastTile = window.findChild<QWidget *>(QStringLiteral("tile.shortcuts"));
        EXPECT_EQ(firstTile->mapTo(&window, QPoint()).x(), header->mapTo(&window, QPoint()).x());
        const int tileRight = lastTile->mapTo(&window, QPoint(lastTile->width(), 0)).x();
        const int headerRight = header->mapTo(&window, QPoint(header->width(), 0)).x();
        // The scroll bar runs in the column's right edge.
        EXPECT_NEAR(tileRight, headerRight, 12) << dark.toStdString();
        // "Kurulmadı" reads on its chip over the panel, light and dark.
        int notInstalled = 0;
        for (const Chip *chip : window.findChildren<Chip *>(QStringLiteral("keys.status"))) {
            if (!chip->isVisible() || chip->text() != QStringLiteral("Kurulmadı"))
                continue;
            ++notInstalled;
            const QColor under = winKeysOver(SystemColor::withOpacity(chip->color(), 0.14),
                                             SystemColor::secondaryBackground());
            EXPECT_GE(winKeysContrast(winKeysOver(chip->color(), under), under), 4.5) << dark.toStdString();
        }
        EXPECT_EQ(notInstalled, 3);
        // The column is no wider than its scroll area, so every card keeps its right edge, and
        // a column taller than the window scrolls.
        const std::string at = std::to_string(size.width()) + dark.toStdString();
        auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("keys.scroll"));
        ASSERT_TRUE(scroll);
        const QWidget *column = scroll->widget();
        EXPECT_LE(column->minimumSizeHint().width(), scroll->viewport()->width()) << at;
        for (const QWidget *card : column->findChildren<QWidget *>()) {
            if (!card->isVisible() || !(qobject_cast<const StatTile *>(card) || card->inherits("Panel")))
                continue;
            EXPECT_LE(card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x(), scroll->viewport()->width())
                << at << " " << card->metaObject()->className() << " " << card->objectName().toStdString();
        }
        if (column->height() > scroll->viewport()->height()) {
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << at;
            EXPECT_GE(scroll->verticalScrollBar()->maximum(), column->height() - scroll->viewport()->height()) << at;
        }
        // The symbol table's headers stand apart, each whole but the session layout's.
        for (int c = 0; c + 1 < 4; ++c) {
            const QWidget *left = symbols->itemAtPosition(0, c)->widget();
            const QWidget *right = symbols->itemAtPosition(0, c + 1)->widget();
            EXPECT_LE(left->geometry().right() + symbols->horizontalSpacing(), right->geometry().left() + 1)
                << at << " column " << c;
            const auto *header = static_cast<const KitLabel *>(left);
            if (c != 2) {
                EXPECT_GE(header->contentsRect().width(), header->fontMetrics().horizontalAdvance(header->text()))
                    << at << " " << header->text().toStdString();
            }
        }
        window.grab().save(WindowShots::path(QStringLiteral("keys-%1%2.png").arg(size.width()).arg(dark)));
        {
            const QWidget *table = symbols->parentWidget();
            scroll->verticalScrollBar()->setValue(table->mapTo(column, QPoint()).y() - 40);
            QApplication::processEvents();
            window.grab().save(
                WindowShots::path(QStringLiteral("keys-symbols-%1%2.png").arg(size.width()).arg(dark)));
        }
        window.close();
    });
    // Installed with other options than the chosen ones, on a desktop with keyboard settings of its
    // own: every installation button is shown ("Güncelle", the settings, the folder, removal), and
    // the column still fits.
    const QByteArray savedPath = qgetenv("PATH");
    writeScript(scratch() + QStringLiteral("/bin/xfce4-keyboard-settings"), "exit 0\n");
    qputenv("PATH", TestSupport::sealedPath({scratch() + QStringLiteral("/bin")}));
    service->install();
    ASSERT_TRUE(service->installed());
    WinLayoutBuildOptions other = service->build();
    other.altGr = other.altGr == AltGrMode::bothOptions ? AltGrMode::rightOptionOnly : AltGrMode::bothOptions;
    service->setBuild(other);
    ASSERT_FALSE(service->installedCurrent());
    eachLookAndSize([&](MainWindow &window, QSize size, const QString &dark) {
        const std::string at = "installed " + std::to_string(size.width()) + dark.toStdString();
        for (const char *name : {"keys.install", "keys.openSettings", "keys.reveal", "keys.remove"})
            EXPECT_TRUE(window.findChild<QPushButton *>(name)->isVisible()) << at << " " << name;
        auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("keys.scroll"));
        ASSERT_TRUE(scroll);
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width()) << at;
        for (const QPushButton *button : scroll->widget()->findChildren<QPushButton *>()) {
            if (button->isVisible()) {
                EXPECT_LE(button->mapTo(scroll->viewport(), QPoint(button->width(), 0)).x(),
                          scroll->viewport()->width())
                    << at << " " << button->text().toStdString();
            }
        }
        if (size == PageAudit::minimumWindow)
            PageAudit::expectFits(window, QString::fromStdString(at));
        if (QWidget *row = window.findChild<QPushButton *>("keys.install")->parentWidget()) {
            scroll->ensureWidgetVisible(row);
            QApplication::processEvents();
        }
        window.grab().save(WindowShots::path(QStringLiteral("keys-installed-%1%2.png").arg(size.width()).arg(dark)));
    });
    qputenv("PATH", savedPath);
    Appearance::apply(Appearance::Mode::light);
}
