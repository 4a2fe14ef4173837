#pragma once

class QAbstractScrollArea;

// Thin overlay-like scroll bars for the pages, instead of the desktop style's wide ones.
namespace ScrollStyle {
void apply(QAbstractScrollArea *area);
}
