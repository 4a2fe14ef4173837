#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;

// Pieces the context-menu panels share.
namespace PanelParts {

// The tinted rounded rectangle behind a row of the panels.
class TintedRow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override;
};

// A panel's heading: the title over its wrapped detail, stretched, then a gap; the caller adds
// its buttons on the right.
QHBoxLayout *heading(const QString &title, const QString &detail);

// Hides now and deletes once control is back in the event loop: the widget may hold the button
// whose signal brought us here, which must return first. Null is allowed.
void retireLater(QWidget *widget);

} // namespace PanelParts
