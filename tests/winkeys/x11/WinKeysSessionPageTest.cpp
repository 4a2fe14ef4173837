// The keyboard page when the input sources are the X11 session's layouts: what it says about them,
// and screenshots for a person to look at.
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/WindowShots.h"
#include "../../ui/UiFixture.h"
#include "XSession.h"
#include "permissions/PermissionHealth.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/x11/X11KeyboardSources.h"
#include "shell/MainWindow.h"
#include "ui/KitLabel.h"
#include "ui/StatTile.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/views/WinKeysContent.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>

namespace {

const char *const kPageSymbols = R"xkb(default partial alphanumeric_keys
xkb_symbols "turkishQ" {
    include "us(basic)"
    key <AD11> { [ gbreve, Gbreve ] };
    include "level3(ralt_switch)"
};
)xkb";

const char *const kPageRegistry = R"xkb(<?xml version="1.0" encoding="UTF-8"?>
<xkbConfigRegistry version="1.1"><layoutList><layout>
  <configItem><name>tessaran</name><description>Tessaran</description></configItem>
  <variantList><variant><configItem><name>turkishQ</name><shortDescription>TRQ</shortDescription>
    <description>Türkçe Q (Windows) — Tessaran</description></configItem></variant></variantList>
</layout></layoutList></xkbConfigRegistry>
)xkb";

class WinKeysSessionPageTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TESSARAN_REQUIRE_X11();
        int status = -1;
        XSession::run(QStringLiteral("setxkbmap"), {"-layout", "us,de", "-option", ""}, &status);
        ASSERT_EQ(status, 0);
        Desktop::setShared(&desktop);
        SessionEventStream::setShared(&taps);
        const QString config = AppPaths::configHome();
        writeFile(config + QStringLiteral("/xkb/symbols/tessaran"), kPageSymbols);
        writeFile(config + QStringLiteral("/xkb/rules/evdev.xml"), kPageRegistry);
        sources.reset(X11KeyboardSources::open(XSession::display().toLatin1(), config));
        ASSERT_TRUE(sources);
        ASSERT_TRUE(sources->select(QStringLiteral("us")));
        InputSources::setSystem(sources.get());
        service = std::make_unique<WinKeysService>(desktop, workspace, taps, Defaults::standard());
    }
    void TearDown() override
    {
        service.reset();
        InputSources::setSystem(nullptr);
        sources.reset();
        SessionEventStream::setShared(nullptr);
        Desktop::setShared(nullptr);
        UiTest::TearDown();
    }
    // The page, shown and laid out.
    std::unique_ptr<WinKeysContent> shownPage()
    {
        auto page = std::make_unique<WinKeysContent>(
            *service, [] {}, dialogs, health, desktop);
        page->resize(1000, 700);
        page->show();
        scheduler.runPending();
        return page;
    }
    bool settle(const std::function<bool()> &done)
    {
        return waitUntil(
            [this, &done] {
                scheduler.runPending();
                return done();
            },
            30000);
    }

    SimDesktop desktop;
    Workspace workspace;
    SimEventTaps taps;
    PermissionHealth health{desktop, taps};
    ScriptedDialogs dialogs;
    std::unique_ptr<X11KeyboardSources> sources;
    std::unique_ptr<WinKeysService> service;
};

TEST_F(WinKeysSessionPageTest, PageAddsOurLayoutToTheSessionAndShowsTheCurrentOne)
{
    WinKeysContent page(
        *service, [] {}, dialogs, health, desktop);
    page.resize(1000, 700);
    page.show();
    scheduler.runPending();
    auto *active = page.findChild<StatTile *>(QStringLiteral("tile.active"));
    EXPECT_EQ(active->value(), "EN"); // the indicator's short name, not "Mac"
    EXPECT_EQ(active->detail(), "English (US)");
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("keys.desktopSelects"))->isVisible());

    auto *add = page.findChild<QPushButton *>(QStringLiteral("keys.enable"));
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(
        settle([this] { return !sources->busy() && service->enabled().contains(WinLayoutID::turkishQ); }));
    ASSERT_TRUE(
        settle([&page] { return page.findChild<QPushButton *>(QStringLiteral("keys.select")) != nullptr; }));
    page.findChild<QPushButton *>(QStringLiteral("keys.select"))->click();
    ASSERT_TRUE(settle([this] { return service->currentIsOurs(); }));
    EXPECT_EQ(active->value(), "Windows");
    EXPECT_EQ(active->detail(), QString::fromUtf8("Türkçe Q (Windows) — Tessaran"));
}

// Compose keys on keysyms: the dead keys the session's German layout types as well (´ ^ `) keep
// the locale's sequences, so German types what it typed before; the page says so in one line,
// and the block installed leaves them out.
TEST_F(WinKeysSessionPageTest, DeadKeysOfTheUsersOtherLayoutsAreLeftToTheLocale)
{
    const QStringList leftOut = service->composeLeftOut();
    for (const char *keysym : {"dead_acute", "dead_circumflex", "dead_grave"})
        EXPECT_TRUE(leftOut.contains(QString::fromLatin1(keysym))) << keysym;
    EXPECT_FALSE(leftOut.contains("dead_tilde")); // neither us nor de types it

    const auto page = shownPage();
    auto *line = page->findChild<KitLabel *>(QStringLiteral("keys.composeLeftOut"));
    ASSERT_TRUE(line);
    for (const char *accent : {"´", "^", "`"})
        EXPECT_TRUE(line->text().contains(QString::fromUtf8(accent))) << line->text().toStdString();
    EXPECT_FALSE(line->text().contains(u'~'));

    // The real files: the stand-ins are not ours to write over.
    const QString xkb = AppPaths::configHome() + QStringLiteral("/xkb");
    ASSERT_TRUE(QFile::remove(xkb + QStringLiteral("/symbols/tessaran")));
    ASSERT_TRUE(QFile::remove(xkb + QStringLiteral("/rules/evdev.xml")));
    service->install();
    ASSERT_TRUE(settle([this] { return service->installed() && !sources->busy(); }));
    service->refresh();
    EXPECT_TRUE(service->installedCurrent());
    const QString written = QString::fromUtf8(*FileSystem::readAll(home() + "/.XCompose"));
    EXPECT_TRUE(WinLayoutCompose::hasCurrentBlock(written, leftOut));
    EXPECT_FALSE(written.contains("<dead_acute>"));
    EXPECT_TRUE(written.contains("<dead_tilde> <space>"));
}

// Installing writes the files and adds nothing to the session: each layout goes in by its own row,
// so only the one the user picks takes one of the keymap's four groups. A full session says which
// layout stayed out and why.
TEST_F(WinKeysSessionPageTest, InstallingAddsOnlyTheLayoutThePickedRowAdds)
{
    // The real files this time: the stand-ins are not ours to write over.
    const QString xkb = AppPaths::configHome() + QStringLiteral("/xkb");
    ASSERT_TRUE(QFile::remove(xkb + QStringLiteral("/symbols/tessaran")));
    ASSERT_TRUE(QFile::remove(xkb + QStringLiteral("/rules/evdev.xml")));
    service->refresh();
    WinKeysContent page(
        *service, [] {}, dialogs, health, desktop);
    page.resize(1000, 700);
    page.show();
    scheduler.runPending();
    auto *error = page.findChild<KitLabel *>(QStringLiteral("keys.error"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(page.findChild<KitLabel *>(QStringLiteral("keys.step.2"))->text().contains("\"Bu oturuma ekle\""));

    page.findChild<QPushButton *>(QStringLiteral("keys.install"))->click();
    ASSERT_TRUE(settle([this] { return service->installed() && !sources->busy(); }));
    scheduler.runPending();
    EXPECT_EQ(service->enabledLayouts().size(), 2); // us, de: none of ours
    EXPECT_TRUE(service->enabled().isEmpty());
    EXPECT_FALSE(error->isVisibleTo(&page));
    QList<QPushButton *> adds;
    ASSERT_TRUE(settle([&page, &adds] {
        adds = page.findChildren<QPushButton *>(QStringLiteral("keys.enable"));
        return adds.size() == 3;
    }));
    page.grab().save(WindowShots::path(QStringLiteral("keys-session-installed.png")));

    // The F row's button adds Türkçe F alone.
    QPushButton *addF = nullptr;
    for (QPushButton *add : adds)
        if (add->parentWidget()->objectName() == QStringLiteral("keys.layout.turkishF"))
            addF = add;
    ASSERT_TRUE(addF);
    addF->click();
    ASSERT_TRUE(settle([this] { return !sources->busy() && service->enabled().contains(WinLayoutID::turkishF); }))
        << sources->lastFailure().toStdString();
    EXPECT_EQ(service->enabled(), QSet<WinLayoutID>{WinLayoutID::turkishF});
    EXPECT_EQ(service->enabledLayouts().size(), 3);

    // A fourth layout fills the session; the next one is refused with the reason.
    ASSERT_TRUE(service->enable(WinLayoutID::turkishQ));
    ASSERT_TRUE(settle([this] { return !sources->busy() && service->enabledLayouts().size() == 4; }));
    EXPECT_FALSE(service->enable(WinLayoutID::usEnglish));
    scheduler.runPending();
    EXPECT_TRUE(error->isVisibleTo(&page));
    EXPECT_EQ(error->text(), QString::fromUtf8("Oturuma eklenmedi: İngilizce ABD. Bir X11 oturumu en çok 4 klavye düzeni "
                                               "tutar; oturumun düzenlerinden birini masaüstünün klavye "
                                               "ayarlarında çıkarınca eklenebilir."));
}

TEST_F(WinKeysSessionPageTest, Screenshots)
{
    WinKeysService *keys = service.get();
    PageSwitch::registerPage(QStringLiteral("keys"), [this, keys](const ModuleDescriptor &, PageContext &context) {
        AppState &state = context.state;
        return new WinKeysContent(
            *keys, [&state] { state.apply(); }, context.dialogs, health, context.desktop);
    });
    ASSERT_TRUE(service->enable(WinLayoutID::turkishQ));
    ASSERT_TRUE(settle([this] { return !sources->busy(); }));
    AppState &s = makeState();
    s.setModuleEnabled(QStringLiteral("keys"), true);
    s.setSelected(QStringLiteral("keys"));
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        const QString dark = LookShots::suffix(mode);
        MainWindow window(&s);
        WindowShots::showSettled(window, size, [this] {
            for (int i = 0; i < 3; ++i) {
                scheduler.runPending();
                QApplication::processEvents();
            }
        });
        if (size == PageAudit::minimumWindow) {
            PageAudit::expectFits(window, QStringLiteral("keys-session") + dark);
            // The page is no wider than the window leaves it: no content cut at the right.
            auto *symbols = window.findChild<QWidget *>(QStringLiteral("keys.symbols"));
            ASSERT_TRUE(symbols);
            for (QWidget *up = symbols->parentWidget(); up; up = up->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << dark.toStdString();
                    break;
                }
        }
        window.grab().save(
            WindowShots::path(QStringLiteral("keys-session-%1%2.png").arg(size.width()).arg(dark)));
        window.close();
    });
}

} // namespace
