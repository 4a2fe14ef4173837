#include "ui/ScrollStyle.h"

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

// The bars drawn by their own style look and act as the style sheet's: same handle, same place,
// whatever the range, the page and the value, both ways, and a click beside the handle pages.
TEST(ScrollStyleTest, PaintedBarsLookLikeTheSheets)
{
    QScrollArea sheet, painted;
    ScrollStyle::apply(&sheet);
    ScrollStyle::applyPainted(&painted);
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
