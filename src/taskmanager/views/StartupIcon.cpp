#include "taskmanager/views/StartupIcon.h"

#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QPaintDevice>
#include <QPainter>

StartupIcon::StartupIcon(const StartupItem &item, const QImage &icon, QWidget *parent)
    : QWidget(parent), m_kind(item.kind), m_icon(icon)
{
    setFixedSize(side, side);
}

void StartupIcon::set(const StartupItem &item, const QImage &icon)
{
    m_kind = item.kind;
    m_icon = icon;
    update();
}

QString StartupIcon::symbol(StartupKind kind)
{
    switch (kind) {
    case StartupKind::daemon:
        return QStringLiteral("gearshape.2");
    case StartupKind::agent:
        return QStringLiteral("person.crop.circle.badge.clock");
    case StartupKind::loginItem:
        return QStringLiteral("power");
    }
    return {};
}

void StartupIcon::paint(QPainter &p, const QRectF &rect, StartupKind kind, const QImage &icon)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    if (!icon.isNull()) {
        p.drawImage(box, icon);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColor::withOpacity(SystemColor::primary(), 0.08));
        p.drawPath(KitPaint::roundedRect(box, 4));
        const QPixmap mark = Symbols::pixmap(symbol(kind), SystemColor::secondaryLabel(), 8.5,
                                             p.device() ? p.device()->devicePixelRatioF() : 1.0);
        const QSizeF size = mark.deviceIndependentSize();
        p.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), mark);
    }
    p.restore();
}

void StartupIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_kind, m_icon);
}
