#include "../ui/UiFixture.h"
#include "ModuleCounts.h"
#include "app/ModuleDescriptor.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "shell/ModuleList.h"
#include "shell/ModuleTile.h"
#include "shell/OverviewPage.h"
#include "ui/Appearance.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class OverviewTest : public UiTest
{
};

TEST_F(OverviewTest, CountsFollowTheSwitches)
{
    AppState &s = makeState();
    OverviewPage page(s, store.get());
    page.resize(1000, 800);
    page.show();
    const ModuleCounts counts = moduleCounts();
    const auto open = [&counts](qsizetype on) { return QStringLiteral("%1 / %2").arg(on).arg(counts.ready); };
    EXPECT_EQ(page.openModulesTile()->value(), open(counts.onByDefault));
    EXPECT_EQ(page.openModulesTile()->detail(), QStringLiteral("%1 modül yolda").arg(counts.soon.size()));

    for (const ModuleDescriptor &m : ModuleList::all())
        if (m.ready)
            s.setModuleEnabled(m.id, true);
    EXPECT_EQ(page.openModulesTile()->value(), open(counts.ready));

    // Switching one off from its tile lowers the count at once.
    ModuleTile *files = page.findChild<ModuleTile *>(QStringLiteral("tile.files"));
    ASSERT_NE(files, nullptr);
    log.clear();
    files->moduleSwitch()->click();
    EXPECT_FALSE(s.isEnabled(QStringLiteral("files")));
    EXPECT_EQ(page.openModulesTile()->value(), open(counts.ready - 1));
    EXPECT_TRUE(log.contains(QStringLiteral("files off")));
    // The switch does not open the page.
    EXPECT_EQ(s.selected(), QStringLiteral("overview"));
}

TEST_F(OverviewTest, ShortcutCountIsTheActiveShortcuts)
{
    AppState &s = makeState();
    OverviewPage page(s, store.get());
    EXPECT_EQ(page.shortcutsTile()->value(), QString::number(store->activeShortcuts().size()));
    const auto before = store->activeShortcuts().size();
    store->set(std::nullopt, QStringLiteral("files.open"));
    EXPECT_EQ(page.shortcutsTile()->value(), QString::number(before - 1));
}

// A key the system refused (another program holds it) works nowhere: it is not counted, and
// counts again once it is taken after its holder let go.
TEST_F(OverviewTest, ShortcutCountLeavesOutRefusedKeys)
{
    AppState &s = makeState();
    const Shortcut open = *store->shortcut(QStringLiteral("files.open"));
    registrar.takeByOtherApplication(open.keyCode, open.modifiers);
    QSet<QString> failed;
    store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
    store->setUnavailable(failed);
    ASSERT_EQ(store->unavailable(), QSet<QString>{QStringLiteral("files.open")});
    OverviewPage page(s, store.get());
    const auto active = store->activeShortcuts().size();
    EXPECT_EQ(page.shortcutsTile()->value(), QString::number(active - 1));
    registrar.releaseByOtherApplication(open.keyCode, open.modifiers);
    store->retryNow();
    scheduler.runPending();
    ASSERT_TRUE(store->unavailable().isEmpty());
    EXPECT_EQ(page.shortcutsTile()->value(), QString::number(active));
}

TEST_F(OverviewTest, TilesReadyFirstAndAClickOpensThePage)
{
    AppState &s = makeState();
    OverviewPage page(s, store.get());
    page.resize(1000, 900);
    page.show();
    QStringList order;
    for (ModuleTile *tile : page.tiles())
        order << tile->module().id;
    EXPECT_EQ(order.mid(moduleCounts().ready), moduleCounts().soon);
    EXPECT_EQ(order.first(), QStringLiteral("taskmgr"));

    ModuleTile *mixer = page.tiles().last();
    EXPECT_EQ(mixer->moduleSwitch(), nullptr);
    EXPECT_NE(mixer->findChild<Chip *>(QStringLiteral("tileSoon")), nullptr);
    QTest::mouseClick(mixer, Qt::LeftButton, {}, QPoint(60, mixer->height() - 10));
    EXPECT_EQ(s.selected(), QStringLiteral("mixer"));
}

TEST_F(OverviewTest, TileOutlineEasesInOnHoverAndAtOnceWithReducedMotion)
{
    AppState &s = makeState();
    OverviewPage page(s, store.get());
    page.resize(1000, 900);
    page.show();
    ModuleTile *files = page.findChild<ModuleTile *>(QStringLiteral("tile.files"));
    ASSERT_NE(files, nullptr);
    const auto enter = [files] {
        QEnterEvent event(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(files, &event);
    };
    const auto leave = [files] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(files, &event);
    };

    Appearance::setReduceMotion(false);
    enter();
    EXPECT_TRUE(files->isHovered());
    EXPECT_LT(files->hoverProgress(), 1.0) << "the outline eases in, it does not jump";
    EXPECT_TRUE(QTest::qWaitFor([files] { return files->hoverProgress() == 1.0; }, 1000));
    leave();
    EXPECT_GT(files->hoverProgress(), 0.0);
    EXPECT_TRUE(QTest::qWaitFor([files] { return files->hoverProgress() == 0.0; }, 1000));

    Appearance::setReduceMotion(true);
    enter();
    EXPECT_EQ(files->hoverProgress(), 1.0);
    leave();
    EXPECT_EQ(files->hoverProgress(), 0.0);
}

TEST_F(OverviewTest, CpuScalePickerStoresTheRawValue)
{
    AppState &s = makeState();
    OverviewPage page(s, store.get());
    page.show();
    QApplication::processEvents();
    QComboBox *picker = page.cpuScalePicker();
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Windows usulü (toplam)"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("top usulü (çekirdek başına)"));
    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    EXPECT_EQ(Defaults::standard().value(QStringLiteral("cpuScale")).toString(), QStringLiteral("perCore"));
    OverviewPage again(s, store.get());
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.cpuScalePicker()->currentIndex(), 1);
}

// The settings part waits for the page's first show: shown with its window, it comes at the next
// turn of the event loop (still before the window's first paint); in a window already on screen,
// as a page picked in the sidebar is, it comes with the page. Once only, however often shown.
TEST_F(OverviewTest, TheSettingsComeWhenThePageFirstShows)
{
    AppState &s = makeState();
    const auto panels = [](const QWidget &page) {
        return page.findChildren<QWidget *>(QStringLiteral("overviewSettings")).size();
    };
    OverviewPage page(s, store.get());
    EXPECT_EQ(page.loginSwitch(), nullptr);
    EXPECT_EQ(panels(page), 0);
    page.show();
    EXPECT_EQ(page.loginSwitch(), nullptr);
    QApplication::processEvents();
    ASSERT_NE(page.loginSwitch(), nullptr);
    ASSERT_NE(page.cpuScalePicker(), nullptr);
    // In place within that same turn: the window's first paint may be the next thing to happen.
    const QWidget *panel = page.findChild<QWidget *>(QStringLiteral("overviewSettings"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(&page));
    // Here the program lives in the system tray: no page line speaks of a menu bar.
    QStringList texts;
    for (const QLabel *label : page.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tessaran sistem tepsisinde sessizce çalışır.")));
    for (const QString &text : std::as_const(texts))
        EXPECT_FALSE(text.contains(QStringLiteral("menü çubuğu"))) << text.toStdString();
    EXPECT_GT(panel->height(), 0);
    EXPECT_GT(panel->y(), 0);
    page.hide();
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(panels(page), 1);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *picked = new OverviewPage(s, store.get());
    layout->addWidget(picked);
    picked->show();
    EXPECT_NE(picked->loginSwitch(), nullptr);
    EXPECT_EQ(panels(*picked), 1);
}

// The page ends where its settings end: no blank area to scroll into below "Ayarlar" (the module
// grid counted as one column high); and no tile's description is cut at either window size.
TEST_F(OverviewTest, ThePageEndsWithItsSettingsAndNoDescriptionIsCut)
{
    AppState &s = makeState();
    for (const QSize size : {QSize(880, 720), QSize(640, 560)}) {
        OverviewPage page(s, store.get());
        page.resize(size);
        page.show();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        const QWidget *panel = page.findChild<QWidget *>(QStringLiteral("overviewSettings"));
        ASSERT_NE(panel, nullptr);
        const int end = panel->mapTo(page.widget(), QPoint(0, panel->height())).y();
        EXPECT_LE(page.widget()->height(), end + 24 + 2) << size.width();
        for (const KitLabel *detail : page.findChildren<KitLabel *>(QStringLiteral("tileDetail"))) {
            // The lines its text needs at its width all fit in its height.
            const QFontMetrics metrics(detail->font());
            const int needed = metrics
                                   .boundingRect(QRect(0, 0, detail->contentsRect().width(), 10000),
                                                 Qt::TextWordWrap, detail->text())
                                   .height();
            EXPECT_LE(needed, detail->contentsRect().height() + 1)
                << size.width() << " " << detail->text().toStdString();
        }
    }
}

} // namespace

namespace {

class OverviewAccessibilityTest : public UiTest
{
};

// X11 asks for no Accessibility permission: the overview claims none, granted or missing. Where a
// system asks (the simulated world), its answer and the button to ask are shown.
TEST_F(OverviewAccessibilityTest, ClaimsNoPermissionTheSystemDoesNotAsk)
{
    AppState &s = makeState();
    const auto shown = [](OverviewPage &page, const char *name) {
        auto *w = page.findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(&page);
    };
    {
        OverviewPage page(s, store.get());
        page.show();
        QApplication::processEvents();
        EXPECT_TRUE(shown(page, "accessibilityNotNeeded"));
        EXPECT_FALSE(shown(page, "accessibilityGranted"));
        EXPECT_FALSE(shown(page, "accessibilityGrant"));
    }
    AccessibilityTrust::setPermissionExists(true);
    AccessibilityTrust::setTrusted(false);
    OverviewPage page(s, store.get());
    page.show();
    QApplication::processEvents();
    EXPECT_FALSE(shown(page, "accessibilityNotNeeded"));
    EXPECT_FALSE(shown(page, "accessibilityGranted"));
    EXPECT_TRUE(shown(page, "accessibilityGrant"));
}

} // namespace
