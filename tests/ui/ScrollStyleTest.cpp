#include "ui/ScrollStyle.h"
#include "ui/SystemColor.h"

#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pixels of two pictures that differ by more than an edge's shading.
int differentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48 || std::abs(qAlpha(p) - qAlpha(q)) > 48)
                ++different;
        }
    return different;
}

QImage picture(QScrollBar *bar)
{
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    bar->render(&image);
    return image;
}

// The thin bars as a style sheet draws them (the pages' look before the bars had a style of their
// own): the reference the drawn bars are held to.
void applyReferenceSheet(QScrollArea *area)
{
    const QColor handle = SystemColor::withOpacity(SystemColor::primary(), 0.22);
    const QString sheet =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0px; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; margin: 0px "
            "1px; }"
            "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
            "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px 2px 2px 2px; }"
            "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 30px; margin: "
            "1px 0px; }"
            "QScrollBar[kitNothingToScroll=\"true\"]::handle { background: transparent; }")
            .arg(handle.name(QColor::HexArgb));
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyleSheet(sheet);
        const auto mark = [bar] {
            bar->setProperty("kitNothingToScroll", bar->minimum() == bar->maximum());
            bar->style()->unpolish(bar);
            bar->style()->polish(bar);
        };
        QObject::connect(bar, &QAbstractSlider::rangeChanged, bar, mark);
        mark();
    }
}

// The pages' bars, drawn by a style of their own, look and act as a style sheet's thin bars: same
// handle, same place, whatever the range, the page and the value, both ways, and a click beside
// the handle pages.
TEST(ScrollStyleTest, BarsLookLikeThinSheetBars)
{
    QScrollArea sheet, painted;
    applyReferenceSheet(&sheet);
    ScrollStyle::apply(&painted);
    EXPECT_TRUE(painted.verticalScrollBar()->styleSheet().isEmpty());
    EXPECT_TRUE(painted.verticalScrollBar()->property(ScrollStyle::kitBarProperty).toBool());
    EXPECT_EQ(painted.verticalScrollBar()->sizeHint().width(), sheet.verticalScrollBar()->sizeHint().width());
    EXPECT_EQ(painted.horizontalScrollBar()->sizeHint().height(), sheet.horizontalScrollBar()->sizeHint().height());

    const struct
    {
        int maximum, page, value;
    } cases[] = {{0, 10, 0}, {1000, 100, 0}, {1000, 100, 1000}, {1000, 100, 437}, {50, 400, 20}, {90000, 20, 45000}};
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal})
        for (const auto &c : cases) {
            const auto bar = [&](QScrollArea &area) {
                QScrollBar *b = orientation == Qt::Vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
                b->setRange(0, c.maximum);
                b->setPageStep(c.page);
                b->setValue(c.value);
                b->resize(orientation == Qt::Vertical ? QSize(10, 300) : QSize(300, 10));
                return b;
            };
            const QImage a = picture(bar(sheet)), b = picture(bar(painted));
            EXPECT_LE(differentPixels(a, b), 4) << orientation << " " << c.maximum << " " << c.value;
            // A handle shows wherever there is something to scroll.
            QImage blank(a.size(), a.format());
            blank.fill(Qt::white);
            EXPECT_EQ(differentPixels(b, blank) > 100, c.maximum > 0) << orientation << " " << c.maximum;
        }

    // A click below the handle moves one page, as on the sheet's bar.
    for (QScrollArea *area : {&sheet, &painted}) {
        QScrollBar *b = area->verticalScrollBar();
        b->setRange(0, 1000);
        b->setPageStep(100);
        b->setValue(0);
        b->resize(10, 300);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 250));
        EXPECT_EQ(b->value(), 100) << (area == &sheet ? "sheet" : "painted");
    }
}

} // namespace
