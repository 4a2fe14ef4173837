#include "ui/SwitchToggle.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QPainter>

namespace {

QSizeF switchToggleTrack(SwitchToggle::ControlSize size)
{
    return size == SwitchToggle::ControlSize::small ? QSizeF(32, 18) : QSizeF(38, 22);
}

constexpr int kSwitchToggleGap = 8;

} // namespace

SwitchToggle::SwitchToggle(const QString &label, ControlSize size, QWidget *parent)
    : QAbstractButton(parent), m_size(size)
{
    setCheckable(true);
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(KitPaint::font(12.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

QSize SwitchToggle::sizeHint() const
{
    const QSizeF track = switchToggleTrack(m_size);
    int w = int(track.width());
    int h = int(track.height());
    if (!text().isEmpty()) {
        const QFontMetrics fm(font());
        w += fm.horizontalAdvance(text()) + kSwitchToggleGap;
        h = std::max(h, fm.height());
    }
    return {w + 1, h};
}

QRectF SwitchToggle::trackRect() const
{
    const QSizeF track = switchToggleTrack(m_size);
    return QRectF(width() - track.width() - 1, (height() - track.height()) / 2.0, track.width(),
                  track.height());
}

bool SwitchToggle::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void SwitchToggle::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF track = trackRect();
    if (!text().isEmpty()) {
        p.setPen(SystemColor::secondaryLabel());
        p.setFont(font());
        p.drawText(QRectF(0, 0, track.left() - kSwitchToggleGap, height()), Qt::AlignVCenter | Qt::AlignRight,
                   text());
    }
    const bool on = isChecked();
    const QPainterPath capsule = KitPaint::capsule(track);
    p.fillPath(capsule, on ? SystemColor::accent() : SystemColor::withOpacity(SystemColor::primary(), 0.09));
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::primary(), on ? 0.0 : 0.10), 1));
    p.drawPath(KitPaint::capsule(track.adjusted(0.5, 0.5, -0.5, -0.5)));
    const qreal d = track.height() - 4;
    const QRectF knob(on ? track.right() - 2 - d : track.left() + 2, track.top() + 2, d, d);
    QPainterPath knobPath;
    knobPath.addEllipse(knob);
    KitPaint::drawShadow(p, knobPath, QColor(0, 0, 0, 60), 1.5, QPointF(0, 0.5));
    p.fillPath(knobPath, Qt::white);
    if (hasFocus()) {
        p.setPen(QPen(SystemColor::withOpacity(SystemColor::accent(), 0.5), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPaint::capsule(track.adjusted(-1.5, -1.5, 1.5, 1.5)));
    }
}
