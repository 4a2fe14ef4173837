#include "ui/KeyCaps.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QPainter>

namespace {

struct KeyCapsMetrics
{
    qreal fontSize, padding, minSide, radius, shadowDown, spacing;
};

KeyCapsMetrics keyCapsMetrics(bool small)
{
    return small ? KeyCapsMetrics{10, 5, 18, 4, 1, 3} : KeyCapsMetrics{12, 7, 24, 6, 1.5, 4};
}

} // namespace

KeyCaps::KeyCaps(const QStringList &keys, bool small, QWidget *parent)
    : QWidget(parent), m_keys(keys), m_small(small)
{
    setFont(KitPaint::font(keyCapsMetrics(small).fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCaps::setKeys(const QStringList &keys)
{
    if (keys == m_keys)
        return;
    m_keys = keys;
    updateGeometry();
    update();
}

QList<QRectF> KeyCaps::capRects() const
{
    const KeyCapsMetrics m = keyCapsMetrics(m_small);
    const QFontMetricsF fm(font());
    QList<QRectF> rects;
    qreal x = 0;
    for (const QString &key : m_keys) {
        const qreal w = std::max(m.minSide, fm.horizontalAdvance(key) + 2 * m.padding);
        const qreal h = std::max(m.minSide, fm.height());
        rects.append(QRectF(x, 0, w, h));
        x += w + m.spacing;
    }
    return rects;
}

QSize KeyCaps::sizeHint() const
{
    const QList<QRectF> rects = capRects();
    if (rects.isEmpty())
        return {0, 0};
    const KeyCapsMetrics m = keyCapsMetrics(m_small);
    return {int(std::ceil(rects.last().right())), int(std::ceil(rects.last().height() + m.shadowDown))};
}

void KeyCaps::paintEvent(QPaintEvent *)
{
    const KeyCapsMetrics m = keyCapsMetrics(m_small);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QList<QRectF> rects = capRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r = rects[i].adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = KitPaint::roundedRect(r, m.radius);
        // A hard shadow (radius 0) one step below gives the cap its edge.
        p.fillPath(shape.translated(0, m.shadowDown), QColor(0, 0, 0, int(255 * 0.25)));
        p.fillPath(shape, SystemColor::controlBackground());
        p.setPen(QPen(SystemColor::withOpacity(SystemColor::primary(), 0.12), 1));
        p.drawPath(shape);
        p.setPen(SystemColor::withOpacity(SystemColor::primary(), 0.8));
        p.drawText(rects[i], Qt::AlignCenter, m_keys[i]);
    }
}

void KeyCaps::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
