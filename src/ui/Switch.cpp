#include "ui/Switch.h"

#include "ui/Appearance.h"
#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

Switch::Switch(bool isOn, bool enabled, QWidget *parent)
    : QWidget(parent), m_on(isOn), m_enabled(enabled), m_knob(isOn ? 1 : 0)
{
    setFixedSize(34, 19);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_animation = new QVariantAnimation(this);
    // A light spring: quick, with a small overshoot.
    m_animation->setDuration(280);
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.9);
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_knob = v.toReal();
        update();
    });
    refreshToolTip();
}

void Switch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    m_animation->stop();
    m_knob = on ? 1 : 0;
    refreshToolTip();
    update();
}

void Switch::setSwitchEnabled(bool enabled)
{
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refreshToolTip();
    update();
}

void Switch::tap()
{
    if (!m_enabled)
        return;
    m_on = !m_on;
    refreshToolTip();
    m_animation->stop();
    if (Appearance::reduceMotion() || !isVisible()) {
        m_knob = m_on ? 1 : 0;
        update();
    } else {
        m_animation->setStartValue(m_knob);
        m_animation->setEndValue(m_on ? 1.0 : 0.0);
        m_animation->start();
    }
    Q_EMIT toggled(m_on);
}

void Switch::refreshToolTip()
{
    if (!m_enabled)
        setToolTip(QStringLiteral("Bu modül henüz hazır değil"));
    else
        setToolTip(m_on ? QStringLiteral("Kapat") : QStringLiteral("Aç"));
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_enabled ? 1.0 : 0.45);
    const QRectF track(0, 0, 34, 19);
    const qreal t = std::clamp(m_knob, 0.0, 1.0);
    const QColor off = SystemColor::withOpacity(SystemColor::gray(), 0.35);
    const QColor on = SystemColor::kitAccent();
    QColor fill;
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * t, off.greenF() + (on.greenF() - off.greenF()) * t,
                 off.blueF() + (on.blueF() - off.blueF()) * t,
                 off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    p.fillPath(KitPaint::capsule(track), fill);
    // Knob: 15 across, 2 from every edge; the spring may carry it slightly past its end.
    const qreal x = 2 + m_knob * (34 - 4 - 15);
    const QRectF knob(x, 2, 15, 15);
    QPainterPath knobPath;
    knobPath.addEllipse(knob);
    KitPaint::drawShadow(p, knobPath, QColor(0, 0, 0, int(255 * 0.18)), 1, QPointF(0, 0.5));
    p.fillPath(knobPath, Qt::white);
    if (hasFocus()) {
        p.setPen(QPen(SystemColor::withOpacity(SystemColor::accent(), 0.5), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPaint::capsule(track.adjusted(1, 1, -1, -1)));
    }
}

void Switch::mousePressEvent(QMouseEvent *event)
{
    // Only the capsule answers.
    m_pressed = event->button() == Qt::LeftButton &&
                KitPaint::capsule(QRectF(0, 0, 34, 19)).contains(event->position());
    event->accept();
}

void Switch::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = KitPaint::capsule(QRectF(0, 0, 34, 19)).contains(event->position());
    if (m_pressed && inside && event->button() == Qt::LeftButton)
        tap();
    m_pressed = false;
    event->accept();
}

void Switch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
