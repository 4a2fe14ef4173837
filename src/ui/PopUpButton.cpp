#include "ui/PopUpButton.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

PopUpButton::PopUpButton(QWidget *parent) : QComboBox(parent)
{
    setProperty("kitStyle", QStringLiteral("popUp"));
    setFont(KitPaint::font(12.5));
    setCursor(Qt::PointingHandCursor);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    restyle();
}

void PopUpButton::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        restyle();
}

void PopUpButton::restyle()
{
    const auto argb = [](const QColor &c) { return c.name(QColor::HexArgb); };
    const QString border = argb(SystemColor::withOpacity(SystemColor::primary(), 0.16));
    // The frame and padding of Buttons::standard, with room for the chevron; the desktop style's
    // own arrow is left out, as its box is drawn in the style's light grey.
    const QString style =
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 3px %4px 3px 12px; }"
                       "QComboBox:disabled { color: %5; }"
                       "QComboBox::drop-down { border: none; background: transparent; width: %4px; }"
                       "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                       " selection-background-color: %6; selection-color: #ffffff; outline: 0px; }")
            .arg(argb(SystemColor::controlBackground()), argb(SystemColor::label()), border)
            .arg(chevronRoom)
            .arg(argb(SystemColor::tertiaryLabel()), argb(SystemColor::accent()));
    if (styleSheet() != style)
        setStyleSheet(style);
}

void PopUpButton::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(isEnabled() ? SystemColor::secondaryLabel() : SystemColor::tertiaryLabel(), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const qreal cx = width() - chevronRoom / 2.0 - 1;
    const qreal cy = height() / 2.0;
    QPainterPath up;
    up.moveTo(cx - 3, cy - 1.5);
    up.lineTo(cx, cy - 4.5);
    up.lineTo(cx + 3, cy - 1.5);
    QPainterPath down;
    down.moveTo(cx - 3, cy + 1.5);
    down.lineTo(cx, cy + 4.5);
    down.lineTo(cx + 3, cy + 1.5);
    p.drawPath(up);
    p.drawPath(down);
}
