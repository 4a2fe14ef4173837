#include "mouse/views/SpeedSlider.h"

#include "ui/KitLabel.h"
#include "ui/Spacing.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

SpeedSlider::SpeedSlider(double minimum, double maximum, std::function<QString(double)> label, QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum), m_label(std::move(label))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("speedSlider"));
    // Fine enough to read as continuous.
    m_slider->setRange(0, steps);
    m_slider->setFixedWidth(180);
    m_slider->setAttribute(Qt::WA_MacSmallSize);
    row->addWidget(m_slider, 0, Qt::AlignVCenter);
    m_text = new KitLabel;
    m_text->setObjectName(QStringLiteral("speedLabel"));
    m_text->points(11.5).tone(KitLabel::Tone::secondary).tabularDigits();
    m_text->setFixedWidth(36);
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        m_value = m_minimum + (m_maximum - m_minimum) * position / steps;
        m_text->setText(m_label(m_value));
        Q_EMIT valueChanged(m_value);
    });
    setValue(minimum);
}

void SpeedSlider::setValue(double value)
{
    m_value = value;
    const double share = m_maximum > m_minimum ? (value - m_minimum) / (m_maximum - m_minimum) : 0;
    const int position = std::isfinite(share) ? int(std::lround(std::clamp(share, 0.0, 1.0) * steps)) : 0;
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }
    m_text->setText(m_label(value));
}

QString SpeedSlider::labelText() const
{
    return m_text->text();
}
