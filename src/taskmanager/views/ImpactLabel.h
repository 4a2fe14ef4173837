#pragma once

#include "taskmanager/StartupItem.h"

#include <QColor>
#include <QWidget>

class QPainter;

// An impact's title in its tint on a faint capsule of the same tint, for the "Etki*" column.
// Colours are read at paint time, so a change of appearance repaints "Orta" in its new colour.
class ImpactLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ImpactLabel(StartupImpact impact, QWidget *parent = nullptr);
    void setImpact(StartupImpact impact);
    StartupImpact impact() const { return m_impact; }

    // The tint of an impact in the current appearance.
    static QColor color(StartupImpact impact);
    // "Orta": the system yellow in the dark appearance, a dark yellow-brown in the light one.
    static QColor mediumColor();
    // Opacity of the capsule behind the title.
    static qreal capsuleOpacity(StartupImpact impact);
    static QFont font();
    static QSizeF size(StartupImpact impact);
    // Draws the capsule at the left edge of `rect`, centred vertically. On a selected row the
    // title and its capsule take the selection's text colour (`selectedText`), which the tints
    // would not stand out from.
    static void paint(QPainter &p, const QRectF &rect, StartupImpact impact, const QColor &selectedText = QColor());

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StartupImpact m_impact;
};
