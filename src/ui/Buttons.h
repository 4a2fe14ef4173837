#pragma once

#include <QString>

class QAbstractButton;
class QColor;
class QPushButton;
class QWidget;

// The platform's button styles the pages use.
namespace Buttons {

enum class Size
{
    regular,
    large
};

// Accent-filled with white text ("bordered prominent").
QPushButton *prominent(const QString &title, Size size = Size::regular, QWidget *parent = nullptr);
// The default push button.
QPushButton *standard(const QString &title, QWidget *parent = nullptr);
// The standard button's look as a style sheet for buttons of `type` ("QToolButton" for a menu
// button), so buttons that are not push buttons look the same.
QString standardStyle(const QString &type);
// Borderless: just the label (and symbol).
QPushButton *plain(const QString &title, QWidget *parent = nullptr);
// A standard button that shows only a symbol (rescan, reload), with its help tag: one shape on
// every page.
QPushButton *symbolOnly(const QString &symbol, const QString &help, QWidget *parent = nullptr);

// Gap between a button's symbol and its title on every page.
inline constexpr int symbolGap = 6;
// Puts `symbol` in front of the title of `button` (a push or tool button), `symbolGap` before the
// text: the styles draw an icon nearly against its text.
void setSymbol(QAbstractButton *button, const QString &symbol, const QColor &color, qreal points = 13);

} // namespace Buttons
