#include "taskmanager/views/StateLabel.h"

#include "ui/SystemColor.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <QPainter>

namespace {
constexpr qreal stateDot = 7;
constexpr qreal stateGap = 5;
} // namespace

StateLabel::StateLabel(StartupState state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StateLabel::setState(StartupState state)
{
    m_state = state;
    updateGeometry();
    update();
}

QColor StateLabel::dotColor(StartupState state)
{
    switch (state) {
    case StartupState::running:
        return SystemColor::green();
    case StartupState::loaded:
        return SystemColor::blue();
    case StartupState::unknown:
        return SystemColor::withOpacity(SystemColor::blue(), 0.5);
    case StartupState::notLoaded:
        return SystemColor::red();
    case StartupState::off:
        return SystemColor::withOpacity(SystemColor::secondaryLabel(), 0.5);
    case StartupState::disabled:
        return SystemColor::orange();
    }
    return {};
}

void StateLabel::paint(QPainter &p, const QRectF &rect, StartupState state, const QFont &font, const QColor &text,
                       bool onSelection, const QString &title)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(rect.left(), rect.center().y() - stateDot / 2, stateDot, stateDot);
    if (onSelection) {
        p.setPen(Qt::NoPen);
        p.setBrush(text);
        p.drawEllipse(dot.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor(state));
    p.drawEllipse(dot);
    p.setFont(font);
    p.setPen(text);
    const QRectF textRect = rect.adjusted(stateDot + stateGap, 0, 0, 0);
    const QString shown = QFontMetricsF(font).elidedText(title.isEmpty() ? StartupStates::rawValue(state) : title,
                                                         Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    p.restore();
}

QSize StateLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(stateDot + stateGap + fm.horizontalAdvance(StartupStates::rawValue(m_state)))),
                 int(std::ceil(std::max(stateDot, fm.height()))));
}

void StateLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_state, font(), SystemColor::label());
}
