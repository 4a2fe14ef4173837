#include "ui/ScrollStyle.h"

#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor handleColour(bool hover)
{
    return SystemColor::withOpacity(SystemColor::primary(), hover ? 0.38 : 0.22);
}

// The pages' thin bars: no arrows, a transparent groove inset 2 points from the outer edges, and a
// rounded handle (radius 3, at least 30 long) 1 point inside the groove, in the primary colour,
// darker under the pointer, and none when there is nothing to scroll.
class ThinBarStyle final : public QProxyStyle
{
public:
    // Over the application's style by name; a style of our own (a proxy) has none, and Fusion is
    // what it builds on.
    ThinBarStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name().isEmpty() ? QStringLiteral("Fusion")
                                                                                      : QApplication::style()->name()))
    {
    }

    static constexpr int extent = 10;
    static constexpr int minimumHandle = 30;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return extent;
        if (metric == PM_ScrollBarSliderMin)
            return minimumHandle;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_ScrollBar)
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // The handle darkens under the pointer.
        if (qobject_cast<QScrollBar *>(widget))
            widget->setAttribute(Qt::WA_Hover);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRect groove = vertical ? bar->rect.adjusted(0, 2, -2, -2) : bar->rect.adjusted(2, 0, -2, -2);
        const int length = vertical ? groove.height() : groove.width();
        int handle = length;
        if (bar->maximum != bar->minimum) {
            const qint64 range = qint64(bar->maximum) - bar->minimum;
            handle = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
            handle = std::min(std::max(handle, minimumHandle), length);
        }
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - handle, bar->upsideDown);
        const QRect slider = vertical ? QRect(groove.left() + 1, groove.top() + start, groove.width() - 2, handle)
                                      : QRect(groove.left() + start, groove.top() + 1, handle, groove.height() - 2);
        switch (part) {
        case SC_ScrollBarGroove:
            return groove;
        case SC_ScrollBarSlider:
            return slider;
        case SC_ScrollBarSubPage:
            return vertical ? QRect(groove.left(), groove.top(), groove.width(), start)
                            : QRect(groove.left(), groove.top(), start, groove.height());
        case SC_ScrollBarAddPage:
            return vertical ? QRect(groove.left(), groove.top() + start + handle, groove.width(),
                                    length - start - handle)
                            : QRect(groove.left() + start + handle, groove.top(), length - start - handle,
                                    groove.height());
        default:
            return QRect(); // no arrows, no first/last buttons
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The groove is transparent: only the handle is drawn, in bands short enough that the
        // painter fills each on this thread.
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (slider.isEmpty() || bar->minimum == bar->maximum)
            return;
        const bool hover = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(handleColour(hover));
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? slider.height() : slider.width();
        constexpr int band = 32;
        for (int from = 0; from < length; from += band) {
            painter->setClipRect(vertical ? QRect(slider.left(), slider.top() + from, slider.width(), band)
                                          : QRect(slider.left() + from, slider.top(), band, slider.height()));
            painter->drawRoundedRect(QRectF(slider), 3, 3);
        }
        painter->restore();
    }
};

} // namespace

void ScrollStyle::apply(QAbstractScrollArea *area)
{
    // A style of their own rather than a style sheet: a sheet set on the bars re-polishes them
    // through the style-sheet machinery (a twentieth of the first window's start went there) and
    // fills their whole length at every repaint, a fill the painter splits across threads.
    static ThinBarStyle *const style = new ThinBarStyle; // for the whole run: bars may outlive any owner
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyle(style);
        bar->setProperty(kitBarProperty, true);
    }
}

namespace {

void framelessPageArea(QScrollArea *area, Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical)
{
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(horizontal);
    area->setVerticalScrollBarPolicy(vertical);
}

// A page column's content. Its least height is left to the scroll area's height-for-width when
// its layout has one: the sum of its wrapped texts' least heights (each as if one word wide) is
// far taller than the column, and the area would scroll on into empty space below it.
class PageColumnContent : public QWidget
{
public:
    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (layout() && layout()->hasHeightForWidth())
            least.setHeight(0);
        return least;
    }
};

} // namespace

void ScrollStyle::setUpPage(QScrollArea *area, Qt::ScrollBarPolicy vertical)
{
    framelessPageArea(area, Qt::ScrollBarAlwaysOff, vertical);
    area->viewport()->setAutoFillBackground(false);
    apply(area);
}

QVBoxLayout *ScrollStyle::addPageColumn(QWidget *page, QScrollArea *area, const PageColumn &how)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    framelessPageArea(area, how.horizontal, how.vertical);
    if (how.thinBars)
        apply(area);
    outer->addWidget(area);
    auto *content = new PageColumnContent;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(how.margins);
    column->setSpacing(Spacing::m);
    area->setWidget(content);
    return column;
}
