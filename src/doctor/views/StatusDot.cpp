#include "doctor/views/StatusDot.h"

#include "ui/Appearance.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

QColor doctorTintColor(DoctorPageModel::Tint tint)
{
    switch (tint) {
    case DoctorPageModel::Tint::red:
        return SystemColor::red();
    case DoctorPageModel::Tint::orange:
        return SystemColor::orange();
    case DoctorPageModel::Tint::green:
        return SystemColor::green();
    case DoctorPageModel::Tint::gray:
        return SystemColor::gray();
    case DoctorPageModel::Tint::secondary:
        return SystemColor::secondaryLabel();
    }
    return SystemColor::gray();
}

DoctorSpinner::DoctorSpinner(int side, QWidget *parent)
    : QWidget(parent), m_side(side), m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(90);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 8;
        update();
    });
    // The desktop's setting can change while the spinner turns.
    connect(&Appearance::notifier(), &AppearanceNotifier::reduceMotionChanged, this, [this](bool reduce) {
        if (reduce)
            m_timer->stop();
        else if (isVisible())
            m_timer->start();
    });
}

void DoctorSpinner::paint(QPainter &p, const QRectF &r, const QColor &color, int phase)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    const qreal outer = r.width() / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 8; ++i) {
        const qreal angle = (i * 45.0 - 90.0) * M_PI / 180.0;
        const int age = (phase - i + 8) % 8;
        QColor spoke = color;
        spoke.setAlphaF(color.alphaF() * (1.0 - age * 0.1));
        p.setPen(QPen(spoke, std::max<qreal>(1.2, outer * 0.28), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                   c + QPointF(std::cos(angle) * (outer - 1), std::sin(angle) * (outer - 1)));
    }
    p.restore();
}

void DoctorSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), SystemColor::secondaryLabel(), m_phase);
}

void DoctorSpinner::showEvent(QShowEvent *)
{
    if (!Appearance::reduceMotion())
        m_timer->start();
}

void DoctorSpinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

namespace DoctorViews {

StatusDot::StatusDot(DoctorStatus status, QWidget *parent)
    : QWidget(parent), m_status(status), m_spinner(new DoctorSpinner(12, this))
{
    setFixedSize(18, 18);
    m_spinner->move(3, 3);
    setStatus(status);
}

void StatusDot::setStatus(DoctorStatus status)
{
    m_status = status;
    m_spinner->setVisible(status == DoctorStatus::pending);
    setToolTip(DoctorStatuses::title(status));
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    const DoctorPageModel::DotLook look = DoctorPageModel::dot(m_status);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(SystemColor::withOpacity(doctorTintColor(look.tint), look.opacity));
    p.drawEllipse(QRectF(rect()));
    if (look.symbol.isEmpty())
        return;
    const qreal side = 10;
    const QPixmap glyph = Symbols::pixmap(look.symbol, Qt::white, side, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - side) / 2, (height() - side) / 2), glyph);
}

} // namespace DoctorViews
