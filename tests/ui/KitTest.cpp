#include "ui/Chip.h"
#include "ui/ConflictNotice.h"
#include "ui/FormatMemory.h"
#include "ui/KeyCaps.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/KitStyle.h"
#include "ui/LayoutAudit.h"
#include "ui/Meter.h"
#include "ui/PermissionCard.h"
#include "ui/PopUpButton.h"
#include "ui/SystemColor.h"
#include "ui/Appearance.h"
#include "LookShots.h"
#include "WindowShots.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/Switch.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QStyleFactory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <QLabel>
#include <QApplication>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

TEST(FormatMemory, BinaryUnitsSwitchAtOneThousandMegabytes)
{
    const struct
    {
        std::uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 MB"},
        {524288, "0 MB"},           // half a MiB: ties go to even
        {1572864, "2 MB"},          // 1.5 MiB: ties go to even
        {1048575999ull, "1000 MB"}, // just under the switch still rounds to 1000
        {1048576000ull, "1.0 GB"},
        {1073741824ull, "1.0 GB"},
        {16ull * 1073741824ull, "16.0 GB"},
        {1610612736ull, "1.5 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatMemoryBytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(FormatMemory, IgnoresTheProcessLocale)
{
    // QApplication takes LC_NUMERIC from the environment; a comma must never appear.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "tr_TR.UTF-8")) {
        EXPECT_EQ(formatMemoryBytes(1610612736ull), QStringLiteral("1.5 GB"));
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(KitSwitch, DisabledIgnoresClicksAndSaysWhy)
{
    Switch sw(false, false);
    sw.show();
    QSignalSpy spy(&sw, &Switch::toggled);
    QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(17, 9));
    QTest::keyClick(&sw, Qt::Key_Space);
    EXPECT_FALSE(sw.isOn());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(sw.toolTip(), QStringLiteral("Bu modül henüz hazır değil"));
    EXPECT_EQ(sw.size(), QSize(34, 19));
}

TEST(KitSwitch, EnabledTapInvertsAndTooltipFollows)
{
    Switch sw(false, true);
    sw.show();
    QSignalSpy spy(&sw, &Switch::toggled);
    EXPECT_EQ(sw.toolTip(), QStringLiteral("Aç"));
    QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(17, 9));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(sw.isOn());
    EXPECT_EQ(sw.toolTip(), QStringLiteral("Kapat"));
    // The corner outside the capsule is not part of the control.
    QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(1, 1)); // (0, 0) would mean the centre
    EXPECT_EQ(spy.count(), 1);
    // The model may set it back without a signal.
    sw.setOn(false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(sw.toolTip(), QStringLiteral("Aç"));
}

TEST(KitKeyCaps, OneCapPerEntryInBothSizes)
{
    KeyCaps none({}, false);
    EXPECT_TRUE(none.capRects().isEmpty());
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));

    KeyCaps twice({QStringLiteral("K"), QStringLiteral("K")}, false);
    const auto big = twice.capRects();
    ASSERT_EQ(big.size(), 2);
    EXPECT_GE(big[0].width(), 24);
    EXPECT_GE(big[0].height(), 24);
    EXPECT_DOUBLE_EQ(big[1].left() - big[0].right(), 4);

    KeyCaps small({QStringLiteral("Ctrl"), QStringLiteral("Esc")}, true);
    const auto caps = small.capRects();
    ASSERT_EQ(caps.size(), 2);
    EXPECT_GE(caps[0].height(), 18);
    EXPECT_LT(caps[0].height(), 24);
    EXPECT_DOUBLE_EQ(caps[1].left() - caps[0].right(), 3);
}

TEST(KitMeter, BarIsAtLeastSixPointsAndNeverOverflows)
{
    EXPECT_DOUBLE_EQ(Meter::barWidth(0, 200), 6);
    EXPECT_DOUBLE_EQ(Meter::barWidth(-1, 200), 6);
    EXPECT_DOUBLE_EQ(Meter::barWidth(std::numeric_limits<double>::quiet_NaN(), 200), 6);
    EXPECT_DOUBLE_EQ(Meter::barWidth(0.5, 200), 100);
    EXPECT_DOUBLE_EQ(Meter::barWidth(1.5, 200), 200);
}

TEST(KitStatTile, BarWinsOverDetail)
{
    StatTile both(QStringLiteral("CPU"), QStringLiteral("%12"), QStringLiteral("ayrıntı"), 1.7);
    EXPECT_TRUE(both.showsBar());
    EXPECT_TRUE(both.detail().isEmpty());

    StatTile detailOnly(QStringLiteral("Açık modül"), QStringLiteral("8 / 12"),
                        QStringLiteral("2 modül yolda"));
    EXPECT_FALSE(detailOnly.showsBar());
    EXPECT_EQ(detailOnly.detail(), QStringLiteral("2 modül yolda"));

    StatTile bare(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_FALSE(bare.showsBar());
    EXPECT_TRUE(bare.detail().isEmpty());
    EXPECT_GE(bare.minimumSizeHint().width(), 140);
    EXPECT_GE(bare.minimumSizeHint().height(), 72);
}

TEST(KitStatRow, FallsBackToTwoColumnsWhenTilesDoNotFit)
{
    StatRow row;
    StatTile *tiles[3];
    for (auto &t : tiles) {
        t = new StatTile(QStringLiteral("T"), QStringLiteral("1"));
        row.addTile(t);
    }
    row.resize(3 * 170 + 2 * 16, 200);
    row.show();
    QApplication::processEvents();
    EXPECT_TRUE(row.isSingleRow());
    EXPECT_EQ(tiles[0]->geometry().top(), tiles[2]->geometry().top());

    row.resize(3 * 170 + 2 * 16 - 1, 400);
    QApplication::processEvents();
    EXPECT_FALSE(row.isSingleRow());
    EXPECT_EQ(tiles[0]->geometry().top(), tiles[1]->geometry().top());
    EXPECT_GT(tiles[2]->geometry().top(), tiles[0]->geometry().bottom());
    EXPECT_EQ(tiles[2]->geometry().left(), tiles[0]->geometry().left());

    // Ideal widths decide, not texts: a long detail stays in its column of two and is cut.
    tiles[1]->setDetail(QStringLiteral("0 oturum · 3 ajan · 0 servis · 12 uzantı"));
    row.resize(420, 600);
    QApplication::processEvents();
    EXPECT_EQ(tiles[0]->geometry().top(), tiles[1]->geometry().top());
    EXPECT_GT(tiles[1]->geometry().left(), tiles[0]->geometry().right());
    EXPECT_GT(tiles[2]->geometry().top(), tiles[0]->geometry().bottom());
}

// The value shrinks down to 70 % before it is cut; the detail is cut at once. What a tile cuts
// reads whole in its tip.
TEST(KitStatTile, ValueShrinksToFiftyFivePercentDetailTakesASecondLine)
{
    const QString value = QStringLiteral("13.2 GB / 23.5 GB");
    const QString detail = QStringLiteral("2 oturum · 5 ajan · 1 servis");
    StatTile tile(QStringLiteral("Bellek"), value, detail);
    auto *valueLabel = tile.findChild<KitLabel *>(QStringLiteral("statValue"));
    auto *detailLabel = tile.findChild<KitLabel *>(QStringLiteral("statDetail"));
    const int valueNeeds = valueLabel->fontMetrics().horizontalAdvance(value);
    const int detailNeeds = detailLabel->fontMetrics().horizontalAdvance(detail);
    tile.show();
    const int margins = tile.width() - valueLabel->width();
    const auto at = [&](int textWidth) {
        tile.resize(textWidth + margins, 120);
        QApplication::processEvents();
    };

    at(std::max(int(valueNeeds * 0.6), detailNeeds + 4));
    EXPECT_EQ(valueLabel->shownText(), value);
    EXPECT_EQ(detailLabel->shownText(), detail);
    EXPECT_EQ(tile.cutTexts(), QString());

    // Too long for one line, the detail takes a second, whole.
    at(detailNeeds - 10);
    EXPECT_EQ(detailLabel->shownText(), detail);
    EXPECT_GE(detailLabel->height(), 2 * detailLabel->fontMetrics().lineSpacing());
    EXPECT_EQ(tile.cutTexts(), QString());

    // Beyond two lines it ends in "…", and the tip gives it whole.
    at(int(valueNeeds * 0.45));
    EXPECT_TRUE(valueLabel->shownText().endsWith(QChar(0x2026))) << qPrintable(valueLabel->shownText());
    at(detailNeeds / 3);
    EXPECT_TRUE(detailLabel->shownText().endsWith(QChar(0x2026))) << qPrintable(detailLabel->shownText());
    EXPECT_EQ(tile.cutTexts().split(QLatin1Char('\n')), (QStringList{value, detail}));
    EXPECT_EQ(tile.sizeHint().width(), 170);
}

// Live pages set their tiles on every sample: only a text that changed, or a bar that comes or
// goes, asks the row to lay out again.
TEST(KitStatRow, LiveTilesRelayoutOnlyWhenTheirTextsChange)
{
    StatRow row;
    auto *tile = new StatTile(QStringLiteral("CPU"), QStringLiteral("%12"), QStringLiteral("ayrıntı"), 0.5);
    row.addTile(tile);
    row.resize(400, 200);
    row.show();
    QApplication::processEvents();

    struct Counter : QObject
    {
        int layoutRequests = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            layoutRequests += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter;
    row.installEventFilter(&counter);
    auto requestsAfter = [&](const std::function<void()> &change) {
        counter.layoutRequests = 0;
        change();
        QApplication::processEvents();
        return counter.layoutRequests;
    };

    EXPECT_EQ(requestsAfter([&] { tile->setValue(QStringLiteral("%12")); }), 0);
    EXPECT_EQ(requestsAfter([&] { tile->setFraction(0.5); }), 0);
    EXPECT_EQ(requestsAfter([&] { tile->setFraction(0.75); }), 0);
    EXPECT_TRUE(tile->showsBar());
    EXPECT_GT(requestsAfter([&] { tile->setValue(QStringLiteral("%100")); }), 0);
    EXPECT_EQ(tile->value(), QStringLiteral("%100"));
    EXPECT_GT(requestsAfter([&] { tile->setFraction(std::nullopt); }), 0);
    EXPECT_EQ(tile->detail(), QStringLiteral("ayrıntı"));
    row.removeEventFilter(&counter);
}

TEST(KitPermissionCard, OptionalAndRequiredLooks)
{
    PermissionCard required(QStringLiteral("Erişilebilirlik izni gerekli"), QStringLiteral("…"));
    EXPECT_EQ(required.button()->text(), QStringLiteral("Erişilebilirlik Ayarlarını Aç"));
    EXPECT_EQ(required.symbol(), QStringLiteral("lock.shield.fill"));
    EXPECT_EQ(required.findChild<Chip *>(QStringLiteral("optionalChip")), nullptr);
    EXPECT_EQ(required.button()->property("kitStyle").toString(), QStringLiteral("prominent"));

    int pressed = 0;
    PermissionCard optional(QStringLiteral("Ekran Kaydı"), QStringLiteral("…"), QStringLiteral("Ayarları Aç"),
                            true, [&] { ++pressed; });
    EXPECT_EQ(optional.symbol(), QStringLiteral("hand.raised.fill"));
    auto *chip = optional.findChild<Chip *>(QStringLiteral("optionalChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("İsteğe bağlı"));
    EXPECT_EQ(optional.button()->property("kitStyle").toString(), QStringLiteral("standard"));
    optional.button()->click();
    EXPECT_EQ(pressed, 1);
}

TEST(KitChip, ChipAndPillLooks)
{
    Chip chip(QStringLiteral("Beta"), SystemColor::purple(), QStringLiteral("clock"));
    Chip plain(QStringLiteral("Beta"), SystemColor::purple());
    std::unique_ptr<Chip> pill(Chip::pill(QStringLiteral("Beta"), SystemColor::purple()));
    EXPECT_EQ(chip.look(), Chip::Look::chip);
    EXPECT_EQ(pill->look(), Chip::Look::pill);
    EXPECT_TRUE(pill->symbol().isEmpty());
    // The symbol takes room; the pill is the smaller tag.
    EXPECT_GT(chip.sizeHint().width(), plain.sizeHint().width());
    EXPECT_LT(pill->sizeHint().width(), plain.sizeHint().width());
    EXPECT_LT(pill->sizeHint().height(), plain.sizeHint().height());
    pill->setColor(SystemColor::green());
    EXPECT_EQ(pill->color(), SystemColor::green());
}

TEST(KitConflictNotice, Texts)
{
    ConflictNotice two({QStringLiteral("AltTab"), QStringLiteral("Witch")}, QStringLiteral("Pencere geçişi"));
    EXPECT_EQ(two.headlineText(), QStringLiteral("AltTab, Witch açık"));
    EXPECT_EQ(two.explanationText(),
              QStringLiteral(
                  "Pencere geçişi aynı anda iki uygulamada açıkken birbirini bozar; çakışmayı önlemek için "
                  "birini kapatın."));
    two.setApps({QStringLiteral("Rectangle")});
    EXPECT_EQ(two.headlineText(), QStringLiteral("Rectangle açık"));
}

TEST(KitSymbols, EveryThemeBackedSymbolIsInstalled)
{
    for (const QString &symbol : Symbols::knownSymbols()) {
        if (Symbols::themeName(symbol).isEmpty())
            continue; // drawn here
        const QString file = Symbols::themeFile(symbol, 22);
        EXPECT_TRUE(QFileInfo::exists(file))
            << symbol.toStdString() << " -> " << Symbols::themeName(symbol).toStdString();
    }
}

TEST(KitSymbols, TintedAndDrawnSymbolsHaveInk)
{
    for (const QString &symbol : {QStringLiteral("folder"), QStringLiteral("circle.fill"),
                                  QStringLiteral("chart.bar.xaxis"), QStringLiteral("no.such.symbol")}) {
        const QImage img = Symbols::pixmap(symbol, QColor(255, 0, 0), 24, 1.0).toImage();
        ASSERT_EQ(img.size(), QSize(24, 24));
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 128) {
                    ++inked;
                    EXPECT_GT(c.red(), 200);
                    EXPECT_LT(c.green(), 40);
                }
            }
        EXPECT_GT(inked, 10) << symbol.toStdString();
    }
}

TEST(KitLabel, CutInTheMiddleKeepsBothEnds)
{
    struct Case
    {
        QString text;
        QString head; // what the shown text starts with
        QString tail; // and ends with
    };
    const Case cases[] = {
        {QStringLiteral("Çok uzun bir sunum şablonunun adı, üç aylık rapor için.pptx"), QStringLiteral("Ço"),
         QStringLiteral(".pptx")},
        {QStringLiteral("com.example.a-very-long-company-name.helper-application.agent"), QStringLiteral("com"),
         QStringLiteral("agent")},
        {QStringLiteral("/usr/local/Cellar/some-formula/1.2.3/libexec/bin/a-tool-with-a-long-name"),
         QStringLiteral("/us"), QStringLiteral("name")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        KitLabel label(c.text);
        label.points(11).cutInMiddle();
        label.resize(label.fontMetrics().horizontalAdvance(c.text) / 2, label.sizeHint().height());
        const QString shown = label.shownText();
        EXPECT_LT(shown.size(), c.text.size());
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_TRUE(shown.startsWith(c.head));
        EXPECT_TRUE(shown.endsWith(c.tail));
        // Wide enough: the whole text.
        label.resize(label.sizeHint());
        EXPECT_EQ(label.shownText(), c.text);
    }
}

TEST(KitPageColumn, FillsThePageAndScrollsAColumnStretchedToTheWidth)
{
    QWidget page;
    auto *area = new QScrollArea;
    QVBoxLayout *column = ScrollStyle::addPageColumn(&page, area);
    ASSERT_TRUE(page.layout());
    EXPECT_EQ(page.layout()->contentsMargins(), QMargins());
    EXPECT_EQ(page.layout()->itemAt(0)->widget(), area);
    EXPECT_EQ(column->parentWidget(), area->widget());
    EXPECT_EQ(column->spacing(), Spacing::m);
    EXPECT_EQ(column->contentsMargins(), QMargins());
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(area->verticalScrollBar()->property(ScrollStyle::kitBarProperty).toBool())
        << "the kit's thin bars";
    EXPECT_EQ(area->verticalScrollBar()->sizeHint().width(), 10) << "the kit's thin bars";

    auto *tall = new QWidget;
    tall->setMinimumHeight(900);
    column->addWidget(tall);
    page.resize(400, 300);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->widget()->width(), area->viewport()->width());
}

// A page's bar is always there, but with nothing to scroll it draws no handle (the sheet would
// draw one along the whole bar); once the page outgrows its window, the handle shows.
TEST(KitPageColumn, DrawsNoHandleWithNothingToScroll)
{
    QWidget page;
    auto *area = new QScrollArea;
    QVBoxLayout *column = ScrollStyle::addPageColumn(&page, area);
    auto *body = new QWidget;
    body->setMinimumHeight(100);
    column->addWidget(body);
    page.resize(400, 300);
    page.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->maximum(), 0);
    const auto inked = [bar] {
        const QImage shot = bar->grab().toImage();
        const QColor corner = shot.pixelColor(0, 0);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixelColor(x, y) != corner;
        return count;
    };
    EXPECT_EQ(inked(), 0) << "a handle with nothing to scroll";
    body->setMinimumHeight(900);
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->maximum() > 0; }, 2000));
    EXPECT_GT(inked(), 0) << "no handle on a page that scrolls";
}

TEST(KitPageColumn, KeepsAPagesOwnScrollingAndMargins)
{
    QWidget page;
    auto *area = new QScrollArea;
    const QMargins margins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    QVBoxLayout *column = ScrollStyle::addPageColumn(&page, area,
                                                     {.vertical = Qt::ScrollBarAsNeeded,
                                                      .horizontal = Qt::ScrollBarAlwaysOff,
                                                      .margins = margins,
                                                      .thinBars = false});
    EXPECT_EQ(column->contentsMargins(), margins);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area->verticalScrollBar()->styleSheet().isEmpty()) << "the style's own bars";
}

TEST(KitLayoutAudit, ReportsCutTextsAndControlsOutsideThePage)
{
    QWidget page;
    page.resize(300, 200);
    auto *cut = new QLabel(QStringLiteral("Yönetici Olarak Düzenle ve kaydet"), &page);
    cut->setGeometry(10, 10, 60, 20);
    auto *elided = new KitLabel(QStringLiteral("Yönetici Olarak Düzenle ve kaydet"), &page);
    elided->singleLine();
    elided->setGeometry(10, 40, 60, 20);
    auto *button = new QPushButton(QStringLiteral("Aç"), &page);
    button->setGeometry(280, 60, 80, 26); // runs past the right edge
    auto *wrapped = new KitLabel(QStringLiteral("Bir satıra sığmayan, alta geçmesi gereken uzun bir açıklama."), &page);
    wrapped->wrap();
    wrapped->setGeometry(10, 100, 120, 16); // one line's height for several lines
    auto *fine = new QLabel(QStringLiteral("Tamam"), &page);
    fine->setGeometry(10, 150, 100, 24);
    page.show();
    QApplication::processEvents();
    const QStringList faults = LayoutAudit::problems(&page);
    const QString all = faults.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("'Yönetici Olarak Düzenle ve kaydet': text cut"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("'Aç': lies outside"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("needs"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("px high"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("'Tamam'"))) << all.toStdString();
    EXPECT_EQ(faults.size(), 3) << all.toStdString(); // the "…" line is no fault
}

// The application's style draws a pop-up menu rounded: its corners are left clear (see-through
// where the display blends, cut out of the window where it does not), its rows drawn as ever.
TEST(KitStyleTest, MenusAreRounded)
{
    KitStyle style;
    LookShots::eachLook([&](Appearance::Mode mode) {
        QMenu menu;
        menu.setStyle(&style);
        menu.addAction(QStringLiteral("Aç"));
        menu.addAction(QStringLiteral("Dosya yöneticisinde göster"));
        menu.popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QImage shot = menu.grab().toImage();
        const QColor corner = shot.pixelColor(0, 0);
        const QColor middle = shot.pixelColor(shot.width() / 2, 2);
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_TRUE(corner.alpha() == 0 || (!menu.mask().isEmpty() && !menu.mask().contains(QPoint(0, 0))))
            << "a square corner: " << corner.name(QColor::HexArgb).toStdString();
        shot.save(WindowShots::path(mode == Appearance::Mode::dark ? QStringLiteral("kit-menu-dark.png")
                                                                   : QStringLiteral("kit-menu.png")));
        menu.close();
    });
}

// As the application's style, it cuts the list a pop-up button opens to rounded corners too.
TEST(KitStyleTest, PopUpListsAreRounded)
{
    const QString before = QApplication::style()->name();
    QApplication::setStyle(new KitStyle);
    {
        PopUpButton picker;
        for (const QString &choice : {QStringLiteral("Ev"), QStringLiteral("Masaüstü"), QStringLiteral("Belgeler")})
            picker.addItem(choice);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        picker.showPopup();
        QWidget *list = picker.view()->window();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible() && !list->mask().isEmpty(); }, 2000));
        EXPECT_FALSE(list->mask().contains(QPoint(0, 0))) << "a square corner";
        EXPECT_TRUE(list->mask().contains(list->rect().center()));
        picker.hidePopup();
    }
    QApplication::setStyle(QStyleFactory::create(before.isEmpty() ? QStringLiteral("Fusion") : before));
}

// A picker is the kit's pop-up: a desktop-style one (square, a grey gradient in dark) is a fault.
TEST(KitLayoutAudit, ReportsAPickerNotInThePagesStyle)
{
    QWidget page;
    page.resize(300, 100);
    auto *plain = new QComboBox(&page);
    plain->setObjectName(QStringLiteral("plainPicker"));
    plain->addItem(QStringLiteral("Ev"));
    plain->setGeometry(10, 10, 120, 26);
    auto *kit = new PopUpButton(&page);
    kit->setObjectName(QStringLiteral("kitPicker"));
    kit->addItem(QStringLiteral("Ev"));
    kit->setGeometry(10, 50, 120, 26);
    page.show();
    QApplication::processEvents();
    const QString all = LayoutAudit::problems(&page).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("plainPicker"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("kitPicker"))) << all.toStdString();
}

// An empty list's hint laid over it is the page's text: cut, it is reported; the list's own
// cells are not looked at.
TEST(KitLayoutAudit, LooksAtATextLaidOverAList)
{
    QWidget page;
    page.resize(400, 200);
    auto *list = new QListWidget(&page);
    list->setGeometry(0, 0, 400, 200);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->addItem(QStringLiteral("Bir satıra sığmayan, kesilmesi listenin işi olan çok uzun bir hücre metni"));
    auto *hint = new QLabel(QStringLiteral("Giriş yok — “Gözat…” ile klasör ekle"), list->viewport());
    hint->setAlignment(Qt::AlignCenter);
    hint->resize(100, 30); // sized before the list had its room
    page.show();
    QApplication::processEvents();
    QString all = LayoutAudit::problems(&page).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("'Giriş yok — “Gözat…” ile klasör ekle': text cut"))) << all.toStdString();
    hint->resize(list->viewport()->size());
    all = LayoutAudit::problems(&page).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.isEmpty()) << all.toStdString();
}

// The kit's pop-up: the standard button's frame in the look's own colours (never the desktop
// style's light grey in dark mode), with its chevron.
TEST(KitPopUpButton, FollowsTheLookWithAChevron)
{
    LookShots::eachLook([&](Appearance::Mode mode) {
        PopUpButton popUp;
        popUp.addItem(QStringLiteral("Tüm türler"));
        popUp.addItem(QStringLiteral("Sistem servisi"));
        popUp.resize(popUp.sizeHint());
        popUp.show();
        QApplication::processEvents();
        const QImage image = popUp.grab().toImage();
        const QColor inside = image.pixelColor(6, image.height() / 2);
        const QColor expected = SystemColor::controlBackground();
        EXPECT_LT(std::abs(inside.red() - expected.red()) + std::abs(inside.green() - expected.green()) +
                      std::abs(inside.blue() - expected.blue()),
                  24)
            << (mode == Appearance::Mode::dark ? "dark " : "light ") << inside.name().toStdString();
        // The chevron has ink in the trailing room.
        int ink = 0;
        for (int x = image.width() - PopUpButton::chevronRoom; x < image.width() - 4; ++x)
            for (int y = 4; y < image.height() - 4; ++y)
                ink += image.pixelColor(x, y) != inside ? 1 : 0;
        EXPECT_GT(ink, 6);
        EXPECT_EQ(popUp.property("kitStyle").toString(), "popUp");
    });
}

TEST(KitLabelShrink, AShrinkingLineShowsWholeDownToItsFloor)
{
    KitLabel label(QStringLiteral("13.2 GB / 23.5 GB"));
    label.points(22, QFont::DemiBold).singleLine(0.6);
    const int natural = label.sizeHint().width();
    label.show();
    // Glyph sizes snap to whole pixels: every width above the floor still shows the whole line.
    for (int percent = 70; percent <= 100; percent += 3) {
        label.resize(natural * percent / 100, label.sizeHint().height());
        EXPECT_EQ(label.shownText(), label.text()) << percent << "%";
    }
    label.resize(natural * 40 / 100, label.sizeHint().height());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))); // below the floor it cuts with "…"
}

// The screen-recording service's symbol pictures a screen: drawn as the theme's record button it
// was a plain round dot on the permission tiles, telling nothing.
TEST(KitSymbols, ScreenRecordingIsNotAPlainDot)
{
    const QImage image = Symbols::pixmap(QStringLiteral("rectangle.dashed.badge.record"), Qt::white, 26, 1)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QRect box;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                ++inked;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_GT(inked, 0);
    // A filled disc covers about 79 % of its box; a screen's outline and stand far less.
    EXPECT_LT(double(inked) / (box.width() * box.height()), 0.7)
        << inked << " of " << box.width() << "x" << box.height();
}

// The dots of a capital Ö or Ü reach above the font's ascent at the kit's small sizes: a label one
// font-height tall cut them off, so "Önizleme" read "Onizleme".
TEST(KitLabelLook, CapitalsKeepTheirMarks)
{
    // The topmost row with ink in the first letter's columns of `text` drawn as a label.
    const auto firstInk = [](const QString &text, qreal points, int lines, QSize size) {
        KitLabel label(text);
        label.setFont(KitPaint::font(points));
        if (lines > 0)
            label.maxLines(lines);
        if (!size.isValid())
            size = QSize(label.sizeHint().width() + 4, label.sizeHint().height());
        label.resize(size);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        label.render(&image);
        const int letter = QFontMetrics(label.font()).horizontalAdvance(text.left(1));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < letter; ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    return std::pair{y, size};
        return std::pair{image.height(), size};
    };
    for (const qreal points : {10.5, 12.0, 13.0, 15.0}) {
        for (const int lines : {0, 2}) {
            const auto [marked, size] = firstInk(QStringLiteral("Önizleme"), points, lines, {});
            const int plain = firstInk(QStringLiteral("Onizleme"), points, lines, size).first;
            EXPECT_LT(marked, plain) << points << " pt, " << lines << " lines: the dots of Ö are not drawn";
        }
    }
}

// A text of at most two lines is as high as the lines it takes: a short title kept a blank second
// line above what follows it.
TEST(KitLabelLook, AtMostLinesTakesOnlyTheLinesItNeeds)
{
    KitLabel label;
    label.setFont(KitPaint::font(12.5));
    label.maxLines(2);
    const int line = QFontMetrics(label.font()).lineSpacing();
    const QMargins m = label.contentsMargins();
    const struct
    {
        const char *text;
        int lines;
    } cases[] = {
        {"Sol yarı", 1},
        {"Ekranın sol üçte ikisi ve biraz daha", 2},
        {"Ekranın sol üçte ikisi ve biraz daha uzun bir başlık ki iki satıra da sığmaz", 2},
    };
    for (const auto &c : cases) {
        label.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(label.heightForWidth(140), m.top() + m.bottom() + c.lines * line) << c.text;
    }
    label.resize(140, label.heightForWidth(140));
    EXPECT_TRUE(label.hasHeightForWidth());
    EXPECT_EQ(label.minimumSizeHint().height(), m.top() + m.bottom() + line);

    // Asked again at widths it was asked before, one label answers for its text, font and limit
    // as they are now, as a new label made so answers.
    const struct
    {
        const char *text;
        qreal points;
        int lines;
    } changes[] = {
        {"Ekranın sol üçte ikisi ve biraz daha uzun bir başlık ki iki satıra da sığmaz", 12.5, 2},
        {"Ekranın sol üçte ikisi ve biraz daha uzun bir başlık ki iki satıra da sığmaz", 12.5, 4},
        {"Ekranın sol üçte ikisi ve biraz daha uzun bir başlık ki iki satıra da sığmaz", 8.0, 4},
        {"Ekranın sol üçte ikisi ve biraz daha uzun bir başlık ki iki satıra da sığmaz", 18.0, 4},
        {"Sol yarı", 18.0, 4},
    };
    for (const auto &c : changes) {
        label.setText(QString::fromUtf8(c.text));
        label.setFont(KitPaint::font(c.points));
        label.maxLines(c.lines);
        KitLabel fresh(QString::fromUtf8(c.text));
        fresh.setFont(KitPaint::font(c.points));
        fresh.maxLines(c.lines);
        for (const int width : {140, 90, 400, 140, 260, 90, 33, 140})
            EXPECT_EQ(label.heightForWidth(width), fresh.heightForWidth(width))
                << c.text << ", " << c.points << " pt, " << c.lines << " lines, " << width << " px";
    }
    label.setText(QStringLiteral("Sol yarı"));
    label.setFont(KitPaint::font(12.5));
    label.maxLines(2);

    // Its lines follow the label's alignment: a centred title was drawn at the left edge.
    label.setText(QStringLiteral("Sol yarı"));
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.resize(200, label.heightForWidth(200));
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR(left, image.width() - 1 - right, 4) << "ink from " << left << " to " << right;
}

// Shadows are kept once blurred: each shape, colour, radius and pixel ratio still gets its own,
// wherever it is drawn, and drawn again it is the one blurred for it.
TEST(KitShadow, KeptShadowsAreEachShapesOwnWhereverDrawn)
{
    struct Variant
    {
        QRectF rect;
        qreal corner;
        QColor color;
        qreal radius;
        qreal ratio;
    };
    const Variant variants[] = {
        {{0, 0, 40, 24}, 6, QColor(0, 0, 0, 60), 6, 1},     {{0, 0, 40, 24}, 6, QColor(0, 0, 0, 61), 6, 1},
        {{0, 0, 40, 24}, 6, QColor(200, 0, 0, 60), 6, 1},   {{0, 0, 40, 24}, 6, QColor(0, 0, 0, 60), 3, 1},
        {{0, 0, 40, 24}, 6, QColor(0, 0, 0, 60), 6, 2},     {{0, 0, 40, 25}, 6, QColor(0, 0, 0, 60), 6, 1},
        {{0, 0, 40, 24}, 12, QColor(0, 0, 0, 60), 6, 1},
    };
    // Each at a place of its own, with a fraction, so that a shadow kept from another place shows.
    const auto draw = [](const Variant &v, QPointF at) {
        QImage image(QSize(80, 64) * v.ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(v.ratio);
        image.fill(Qt::white);
        QPainter p(&image);
        KitPaint::drawShadow(p, KitPaint::roundedRect(v.rect.translated(at), v.corner), v.color, v.radius,
                             QPointF(0, 2));
        return image;
    };
    std::vector<QImage> first;
    for (const Variant &v : variants)
        first.push_back(draw(v, {20.25, 18.5}));
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << i << " drawn as " << j;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(draw(variants[i], {20.25, 18.5}), first[i]) << i;
        // The same shadow one pixel further: the same picture, moved.
        const QImage moved = draw(variants[i], {21.25, 18.5});
        const int ratio = int(variants[i].ratio);
        EXPECT_EQ(moved.copy(ratio, 0, moved.width() - ratio, moved.height()),
                  first[i].copy(0, 0, first[i].width() - ratio, first[i].height()))
            << i;
    }
}
