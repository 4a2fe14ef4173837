#pragma once

#include <Qt>

class QAbstractScrollArea;
class QScrollArea;

// Thin overlay-like scroll bars for the pages, instead of the desktop style's wide ones.
namespace ScrollStyle {
void apply(QAbstractScrollArea *area);
// A page that scrolls vertically only: frameless, see-through, its content stretched to the width.
void setUpPage(QScrollArea *area, Qt::ScrollBarPolicy vertical);
} // namespace ScrollStyle
