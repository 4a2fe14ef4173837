#include "ui/KitStyle.h"

#include "platform/Compositor.h"
#include "ui/ShapedWindow.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

bool ksIsTip(const QWidget *widget)
{
    return widget && widget->inherits("QTipLabel");
}

bool ksRounded(const QWidget *widget)
{
    return qobject_cast<const QMenu *>(widget) || ksIsTip(widget);
}

// The list a pop-up button opens: its list view paints up to the window's edges, so its corners
// are cut out of the window whether or not the display blends.
bool ksIsComboList(const QWidget *widget)
{
    return widget && widget->inherits("QComboBoxPrivateContainer");
}

int ksRadius(const QWidget *widget)
{
    return ksIsTip(widget) ? KitStyle::tipRadius : KitStyle::menuRadius;
}

// The outline of a rounded pop-up: filled with `fill`, edged faintly in the text colour.
void ksPanel(QPainter *painter, const QRect &rect, const QColor &fill, const QColor &text, int radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor edge = text;
    edge.setAlphaF(0.16);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

} // namespace

KitStyle::KitStyle(Compositor *compositor)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_compositor(compositor)
{
}

void KitStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (ksIsComboList(widget)) {
        widget->installEventFilter(this);
        return;
    }
    if (!ksRounded(widget))
        return;
    // Blended, the corners are see-through; on a plain X server they are cut out of the window.
    if (ShapedWindow::translucencyBlended(m_compositor))
        widget->setAttribute(Qt::WA_TranslucentBackground);
    else
        widget->installEventFilter(this);
}

void KitStyle::unpolish(QWidget *widget)
{
    if (ksRounded(widget) || ksIsComboList(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool KitStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && (ksRounded(widget) || ksIsComboList(widget)))
            ShapedWindow::setRoundedMask(widget, widget->rect(), ksRadius(widget), true);
    return QProxyStyle::eventFilter(watched, event);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuVMargin:
    case PM_MenuHMargin:
        // The rows keep clear of the rounded corners.
        return 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenu:
        // The desktop style's own menu ground, which its rows are drawn on.
        ksPanel(painter, option->rect, option->palette.color(QPalette::Base).lighter(108),
                option->palette.color(QPalette::Text), menuRadius);
        return;
    case PE_FrameMenu:
        return; // the panel has drawn its edge
    case PE_PanelTipLabel:
        ksPanel(painter, option->rect, option->palette.color(QPalette::ToolTipBase),
                option->palette.color(QPalette::ToolTipText), tipRadius);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    // Around the rows lies the panel already drawn; filling it square would undo the corners.
    if (element == CE_MenuEmptyArea)
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}
