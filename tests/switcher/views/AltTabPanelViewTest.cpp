#include "../../support/TempHome.h"

#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "switcher/AltTabDebug.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/views/AltTabCard.h"
#include "switcher/views/AltTabPanelView.h"
#include "switcher/views/AltTabPanelWindow.h"
#include "switcher/views/AltTabSample.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct PvApp
{
    qint32 pid;
    const char *name;
    QColor color;
};

QImage pvIcon(const QColor &color, const QString &letter)
{
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 13, 13);
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, letter);
    return icon;
}

} // namespace

class AltTabPanelViewTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.addScreen(QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), 1.0);
        sim.setMouseLocation(QPointF(720, 450));
        const PvApp apps[] = {{500, "Notlar", QColor(0xf2, 0xb2, 0x2e)},
                              {600, "Safari", QColor(0x1e, 0x88, 0xe5)},
                              {700, "Terminal", QColor(0x30, 0x30, 0x30)},
                              {800, "Önizleme", QColor(0x43, 0xa0, 0x47)}};
        for (const PvApp &a : apps) {
            SimDesktop::App app;
            app.pid = a.pid;
            app.name = QString::fromUtf8(a.name);
            app.bundleID = QStringLiteral("com.example.") + QString::number(a.pid);
            app.icon = pvIcon(a.color, app.name->left(1));
            sim.addApp(app);
        }
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    AltTabEntry entry(quint32 id, qint32 pid, const QString &title, int flags = 0)
    {
        AltTabWindow w;
        w.id = id;
        w.pid = pid;
        w.appName = sim.app(pid)->name.value_or(QString());
        w.bundleID = sim.app(pid)->bundleID;
        w.title = title;
        w.isMinimized = flags == 1;
        w.isAppHidden = flags == 2;
        w.isOtherSpace = flags == 3;
        SimDesktop::Window sw;
        sw.number = id;
        sw.pid = pid;
        sw.title = title;
        sw.frame = QRectF(0, 0, 1280, 800);
        handles.insert(id, sim.addWindow(sw));
        return AltTabEntry(w);
    }
    std::shared_ptr<AltTabSession> sevenWindows(bool demo = true)
    {
        const QList<AltTabEntry> entries{entry(1, 500, QStringLiteral("Alışveriş listesi")),
                                         entry(2, 600, QStringLiteral("Haberler — Başlıklar")),
                                         entry(3, 700, QStringLiteral("~/Projeler/tessaran")),
                                         entry(4, 800, QStringLiteral("Fatura.pdf"), 1),
                                         entry(5, 600, QStringLiteral("Belgeler"), 2),
                                         entry(6, 500, QStringLiteral("Toplantı notları"), 3),
                                         entry(7, 700, QStringLiteral("   "))};
        auto session = std::make_shared<AltTabSession>(entries, AltTabOptions(), 1, sim, previews);
        if (demo) {
            for (const AltTabEntry &e : entries)
                session->demoThumbnails.insert(e.window.id, sim.drawWindow(handles.value(e.window.id), QSize(416, 260)));
        }
        return session;
    }
    AltTabPanelWindow *window() const { return static_cast<AltTabPanelWindow *>(panel.surface()); }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    AltTabPreviews previews{sim};
    AltTabPanel panel{sim, [this] { return std::make_unique<AltTabPanelWindow>(sim); }};
    QHash<quint32, quint64> handles;
};

TEST_F(AltTabPanelViewTest, FloatingWindowThatNeverTakesFocus)
{
    auto session = sevenWindows();
    panel.show(session);
    AltTabPanelWindow *w = window();
    ASSERT_TRUE(w && w->view());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(session->columns, 5);
    const QSizeF size(36 + 5 * 224 + 40, 36 + 2 * 176 + 10 + 38);
    EXPECT_EQ(w->size(), (size + QSizeF(56, 56)).toSize());
    // Centred, raised by 4 % of the visible height (Qt counts y from the top).
    EXPECT_EQ(w->x(), int(std::round(720 - size.width() / 2 - 28)));
    const double nsY = std::round(437.5 - size.height() / 2 + 0.04 * 875 - 28);
    EXPECT_EQ(w->y(), int(900 - (nsY + size.height() + 56)));
    EXPECT_EQ(w->view()->footerText(), QStringLiteral("Safari  —  Haberler — Başlıklar"));

    w->view()->settle();
    EXPECT_EQ(w->view()->appearance(), (AltTabAppearance{1.0, 1.0}));
    w->grab().save(QStringLiteral("/tmp/alttab-panel.png"));

    // Closing with a chosen window: the panel fades; it leaves after the close motion.
    panel.hide(true);
    w->view()->settle();
    EXPECT_EQ(w->view()->appearance().opacity, 0.0);
    clock.advance(0.2);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AltTabPanelViewTest, ClicksHoverAndFooter)
{
    auto session = sevenWindows();
    int clicked = -1;
    session->onClick = [&clicked](int index) { clicked = index; };
    panel.show(session);
    AltTabPanelView *view = window()->view();
    const QPointF inside = view->cardRect(3).center();
    QMouseEvent press(QEvent::MouseButtonPress, inside, view->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(clicked, 3);
    EXPECT_EQ(view->cardAt(view->cardRect(6).center()), 6);
    EXPECT_EQ(view->cardAt(QPointF(2, 2)), -1);

    session->setSelected(6); // a blank title shows the name once
    EXPECT_EQ(view->footerText(), QStringLiteral("Terminal"));
    session->setSelected(9); // outside the entries: no line, no highlight
    EXPECT_EQ(view->footerText(), QString());
    EXPECT_EQ(AltTabCard::tooltipText(session->entries()[0].window), QStringLiteral("Notlar — Alışveriş listesi"));
    AltTabWindow same = session->entries()[0].window;
    same.title = same.appName;
    EXPECT_EQ(AltTabCard::tooltipText(same), QStringLiteral("Notlar"));
    EXPECT_EQ(AltTabCard::badgeSymbol(session->entries()[3].window), QStringLiteral("arrow.down.right.and.arrow.up.left"));
    EXPECT_EQ(AltTabCard::badgeSymbol(session->entries()[4].window), QStringLiteral("eye.slash"));
    EXPECT_EQ(AltTabCard::badgeSymbol(session->entries()[5].window), QStringLiteral("rectangle.on.rectangle"));
}

TEST_F(AltTabPanelViewTest, NarrowPanelDropsHintsInOrder)
{
    auto wide = sevenWindows();
    panel.show(wide);
    EXPECT_EQ(window()->view()->hints(), AltTabPanelView::Hints::full);

    auto one = std::make_shared<AltTabSession>(QList<AltTabEntry>{entry(20, 500, QStringLiteral("Rapor"))},
                                               AltTabOptions(), 0, sim, previews);
    panel.show(one);
    EXPECT_EQ(window()->view()->hints(), AltTabPanelView::Hints::compact);
    window()->grab().save(QStringLiteral("/tmp/alttab-panel-narrow.png"));

    auto longTitle = std::make_shared<AltTabSession>(
        QList<AltTabEntry>{entry(21, 500, QStringLiteral("Çok uzun bir belge başlığı ki alt satıra sığmaz, kesilir"))},
        AltTabOptions(), 0, sim, previews);
    panel.show(longTitle);
    EXPECT_EQ(window()->view()->hints(), AltTabPanelView::Hints::none);
}

TEST_F(AltTabPanelViewTest, ScrollsToTheSelectionAndAsksOnlyVisibleCardsForPictures)
{
    QList<AltTabEntry> many;
    for (quint32 id = 100; id < 150; ++id)
        many.append(entry(id, 600, QStringLiteral("Sekme %1").arg(id)));
    auto session = std::make_shared<AltTabSession>(many, AltTabOptions(), 1, sim, previews);
    sim.setManualCaptureCompletion(true);
    panel.show(session);
    AltTabPanelView *view = window()->view();
    EXPECT_EQ(sim.contentRequestCount(), 1);
    const int asked = int(previews.inflight().size());
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 50);

    session->setSelected(49);
    EXPECT_GT(view->scrollOffset(), 0);
    EXPECT_TRUE(view->gridRect().contains(view->cardRect(49)));
    EXPECT_GT(int(previews.inflight().size()), asked); // cards that came into view asked too
    view->settle();
    window()->grab().save(QStringLiteral("/tmp/alttab-panel-scrolled.png"));
}

TEST_F(AltTabPanelViewTest, IconsOnlyCards)
{
    AltTabOptions options;
    options.iconsOnly = true;
    auto session = std::make_shared<AltTabSession>(sevenWindows(false)->entries(), options, 2, sim, previews);
    panel.show(session);
    EXPECT_EQ(session->columns, 7);
    EXPECT_EQ(sim.contentRequestCount(), 0);
    window()->view()->settle();
    window()->grab().save(QStringLiteral("/tmp/alttab-panel-icons.png"));
}

TEST_F(AltTabPanelViewTest, DemoPanelWithSampleWindows)
{
    AltTabDebug::Context context{sim, panel, previews};
    QByteArray errors;
    context.writeError = [&errors](const QByteArray &bytes) { errors += bytes; };
    const auto session = AltTabDebug::run(QStringLiteral("fake"), AltTabOptions(), 1, {}, context);
    ASSERT_TRUE(session);
    EXPECT_TRUE(errors.startsWith("alttab-demo pencere: "));
    EXPECT_FALSE(errors.startsWith("alttab-demo pencere: -1 "));
    window()->view()->settle();
    window()->grab().save(QStringLiteral("/tmp/alttab-demo.png"));

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    window()->view()->setPalette(dark);
    window()->grab().save(QStringLiteral("/tmp/alttab-demo-dark.png"));
}

TEST_F(AltTabPanelViewTest, SampleShowsAsManyCardsAsFit)
{
    AltTabSample sample{AltTabOptions()};
    const struct
    {
        int width;
        int cards;
    } widths[] = {{800, 3}, {720, 3}, {719, 2}, {486, 2}, {485, 1}, {100, 1}};
    for (const auto &c : widths) {
        sample.resize(c.width, sample.sizeHint().height());
        EXPECT_EQ(sample.visibleCards(), c.cards) << c.width;
    }
    AltTabOptions icons;
    icons.iconsOnly = true;
    sample.setOptions(icons);
    sample.resize(400, sample.sizeHint().height());
    EXPECT_EQ(sample.visibleCards(), 3); // 3 x 112 + 20 + 28
    EXPECT_EQ(sample.sizeHint().height(), 118 + 28);

    sample.setOptions(AltTabOptions());
    sample.resize(760, sample.sizeHint().height());
    sample.grab().save(QStringLiteral("/tmp/alttab-sample.png"));
}

TEST_F(AltTabPanelViewTest, FollowsTheDesktopsReduceMotionFromTheNextShow)
{
    struct Restore
    {
        ~Restore() { Appearance::setReduceMotion(false); }
    } restore;
    // A cancel shrinks the panel as it fades, unless the desktop asks for reduced motion.
    for (const bool reduce : {false, true, false}) {
        SCOPED_TRACE(reduce ? "reduced" : "full motion");
        Appearance::setReduceMotion(reduce);
        panel.show(sevenWindows());
        window()->view()->settle();
        panel.hide(false);
        window()->view()->settle();
        EXPECT_EQ(window()->view()->appearance().scale, reduce ? 1.0 : 0.98);
        clock.advance(0.2);
    }
}
