#pragma once

#include <QMargins>
#include <Qt>

class QAbstractScrollArea;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Thin overlay-like scroll bars for the pages, instead of the desktop style's wide ones.
namespace ScrollStyle {
// Set on the bars apply() styled, so a check can tell them from the style's own.
inline constexpr const char *kitBarProperty = "kitScrollBar";
void apply(QAbstractScrollArea *area);
// A page that scrolls vertically only: frameless, see-through, its content stretched to the width.
void setUpPage(QScrollArea *area, Qt::ScrollBarPolicy vertical);

// How a settings page's body scrolls; the defaults are those of most pages.
struct PageColumn
{
    Qt::ScrollBarPolicy vertical = Qt::ScrollBarAlwaysOn;
    Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded;
    QMargins margins;     // around the column's content
    bool thinBars = true; // the bars of apply() rather than the style's own
};
// Fills `page` edge to edge with `area` (frameless, its content stretched to the width) holding a
// column whose panels stand Spacing::m apart; returns the column's layout.
QVBoxLayout *addPageColumn(QWidget *page, QScrollArea *area, const PageColumn &how = {});
} // namespace ScrollStyle
