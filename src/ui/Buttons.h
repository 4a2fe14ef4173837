#pragma once

#include <QString>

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
// Borderless: just the label (and symbol).
QPushButton *plain(const QString &title, QWidget *parent = nullptr);

} // namespace Buttons
