#include "ui/Meter.h"

#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

Meter::Meter(const QString &title, const QString &value, double fraction, const QString &symbol,
             QWidget *parent)
    : Card(nullptr, parent)
{
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);

    auto *caption = new QHBoxLayout;
    caption->setSpacing(5);
    auto *icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(symbol, SystemColor::secondaryLabel(), 11, devicePixelRatioF()));
    caption->addWidget(icon);
    auto *titleLabel = new KitLabel(title);
    titleLabel->points(11).tone(KitLabel::Tone::secondary);
    titleLabel->setObjectName(QStringLiteral("meterTitle"));
    caption->addWidget(titleLabel);
    caption->addStretch();
    stack->addLayout(caption);

    m_value = new KitLabel(value);
    m_value->points(19, QFont::DemiBold);
    m_value->setObjectName(QStringLiteral("meterValue"));
    stack->addWidget(m_value);

    m_bar = new MeterBar;
    m_bar->setFraction(fraction);
    stack->addWidget(m_bar);
    setContent(body);
}

void Meter::setValue(const QString &value, double fraction)
{
    m_value->setText(value);
    m_bar->setFraction(fraction);
}

double Meter::barWidth(double fraction, double fullWidth)
{
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    return std::max(6.0, fullWidth * f);
}

MeterBar::MeterBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeterBar::setFraction(double fraction)
{
    m_fraction = fraction;
    update();
}

void MeterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), 6);
    p.fillPath(KitPaint::capsule(track), SystemColor::withOpacity(SystemColor::gray(), 0.18));
    const QRectF fill(0, 0, Meter::barWidth(m_fraction, width()), 6);
    QLinearGradient g(fill.topLeft(), fill.topRight());
    g.setColorAt(0, SystemColor::withOpacity(SystemColor::kitAccent(), 0.75));
    g.setColorAt(1, SystemColor::kitAccent());
    p.fillPath(KitPaint::capsule(fill), g);
}
