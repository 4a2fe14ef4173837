#include "ui/ScrollStyle.h"

#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

void ScrollStyle::apply(QAbstractScrollArea *area)
{
    const QColor handle = SystemColor::withOpacity(SystemColor::primary(), 0.22);
    const QColor hover = SystemColor::withOpacity(SystemColor::primary(), 0.38);
    const auto rgba = [](const QColor &c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    const QString sheet =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0px; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; margin: 0px "
            "1px; }"
            "QScrollBar::handle:vertical:hover { background: %2; }"
            "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
            "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px 2px 2px 2px; }"
            "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 30px; margin: "
            "1px 0px; }")
            .arg(rgba(handle), rgba(hover));
    for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyleSheet(sheet);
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
