#pragma once

#include <QStringList>

class QWidget;

// What a person would see as broken on a laid-out page: a text cut off without an ellipsis (a
// label, button or picker narrower or shorter than its text) and a control that lies partly or
// wholly outside the page (beyond its parent's edges, or beyond a scrolling page's sides), and a
// shown scroll bar or picker in another style than the pages' own (thin bars, the kit's pop-up).
// Only what is shown is looked at; a hidden tab or a closed section is not.
namespace LayoutAudit {

// One line per fault, naming the widget ("KitLabel 'Bellek': text cut (needs 120 px, has 80)").
QStringList problems(const QWidget *page);

// Marks a widget that draws its own text and ends it with "…" when it runs out of room, or a label
// of names the user or the machine chose (an application's id), so a narrow width is not a fault.
void markElides(QWidget *widget);

} // namespace LayoutAudit
