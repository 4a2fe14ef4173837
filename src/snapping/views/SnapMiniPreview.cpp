#include "snapping/views/SnapMiniPreview.h"

#include "snapping/SnapLayout.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

QRectF miniFillRect(const QRectF &r)
{
    return QRectF(r.x(), r.y(), std::max(r.width(), 1.0), std::max(r.height(), 1.0));
}

// The teal fill of a target area: a rounded rectangle with a soft top-to-bottom gradient.
void miniFill(QPainter &painter, const QRectF &r, qreal opacity)
{
    const QRectF f = miniFillRect(r);
    const QColor teal = SystemColor::teal();
    QLinearGradient gradient(f.topLeft(), f.bottomLeft());
    gradient.setColorAt(0, teal.lighter(108));
    gradient.setColorAt(1, teal.darker(106));
    painter.save();
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const qreal radius = std::min<qreal>(4, std::min(f.width(), f.height()) / 2);
    painter.drawRoundedRect(f, radius, radius);
    painter.restore();
}

// A dashed outline kept inside the rectangle.
void miniDashed(QPainter &painter, const QRectF &r, const QColor &color, qreal width)
{
    const QRectF f = miniFillRect(r);
    QPen pen(color, width);
    pen.setDashPattern({3 / width, 2 / width});
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawRoundedRect(f.adjusted(half, half, -half, -half), 4 - half, 4 - half);
    painter.restore();
}

void miniSymbol(QPainter &painter, const QString &symbol, const QRectF &around, qreal points)
{
    const QPixmap pixmap = Symbols::pixmap(symbol, Qt::white, points, painter.device()->devicePixelRatioF());
    const QSizeF size = pixmap.deviceIndependentSize();
    painter.drawPixmap(
        QPointF(around.center().x() - size.width() / 2, around.center().y() - size.height() / 2), pixmap);
}

} // namespace

SnapMiniPreview::SnapMiniPreview(SnapAction action, QWidget *parent) : QWidget(parent), m_action(action)
{
    setObjectName(QStringLiteral("miniPreview.") + SnapActions::rawValue(action));
    setFixedHeight(70);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SnapMiniPreview::setHighlight(bool on)
{
    m_highlight = on;
    setHighlightProgress(on ? 1 : 0);
}

void SnapMiniPreview::setHighlightProgress(qreal progress)
{
    m_progress = progress;
    update();
}

QRectF SnapMiniPreview::workArea(const QSizeF &size)
{
    return QRectF(4, 9, size.width() - 8, size.height() - 13);
}

std::pair<QRectF, QRectF> SnapMiniPreview::displays(const QRectF &s, bool stacked)
{
    if (stacked) {
        const qreal w = s.width() / 2;
        const qreal h = s.height() / 2 - 2;
        const qreal x = s.center().x() - w / 2;
        return {QRectF(x, s.y(), w, h), QRectF(x, s.y() + h + 4, w, h)};
    }
    const qreal w = s.width() / 2 - 3;
    return {QRectF(s.x(), s.y(), w, s.height()), QRectF(s.x() + w + 6, s.y(), w, s.height())};
}

void SnapMiniPreview::paint(QPainter &painter, const QSizeF &size, SnapAction action, qreal highlight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = SystemColor::primary();
    const QRectF screen(QPointF(0, 0), size);
    // The screen and its border (kept inside the edge).
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColor::withOpacity(primary, 0.05));
    painter.drawRoundedRect(screen, 7, 7);
    painter.setPen(QPen(SystemColor::withOpacity(primary, 0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(screen.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    // The menu bar, clipped to the screen's rounded top corners.
    QPainterPath top;
    top.addRoundedRect(QRectF(0, 0, size.width(), 12), 6, 6);
    top.addRect(QRectF(0, 6, size.width(), 6));
    top.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setClipPath(top);
    painter.fillRect(QRectF(1, 1, size.width() - 2, 5), SystemColor::withOpacity(primary, 0.08));
    painter.restore();

    const QRectF s = workArea(size);
    const qreal opacity = 0.88 + 0.12 * highlight;
    switch (action) {
    case SnapAction::restore: {
        const QRectF w1(s.x() + 0.22 * s.width(), s.y() + 0.18 * s.height(), 0.5 * s.width(),
                        0.6 * s.height());
        const QRectF w2 = w1.translated(0.06 * s.width(), 0.08 * s.height());
        miniDashed(painter, w2, SystemColor::withOpacity(SystemColor::teal(), 0.6), 1.2);
        miniFill(painter, w1, opacity);
        miniSymbol(painter, QStringLiteral("arrow.uturn.backward"), w1, 13);
        break;
    }
    case SnapAction::nextDisplay:
    case SnapAction::previousDisplay:
    case SnapAction::displayLeft:
    case SnapAction::displayRight:
    case SnapAction::displayUp:
    case SnapAction::displayDown: {
        const bool stacked = action == SnapAction::displayUp || action == SnapAction::displayDown;
        const auto [a, b] = displays(s, stacked);
        miniDashed(painter, a, SystemColor::withOpacity(primary, 0.2), 1);
        miniDashed(painter, b, SystemColor::withOpacity(primary, 0.2), 1);
        const bool second = action == SnapAction::nextDisplay || action == SnapAction::displayRight ||
                            action == SnapAction::displayDown;
        const QRectF d = second ? b : a;
        const QRectF target = stacked ? d.adjusted(4, 3, -4, -3) : d.adjusted(5, 6, -5, -6);
        miniFill(painter, target, opacity);
        QString arrow = QStringLiteral("arrow.left");
        if (action == SnapAction::nextDisplay || action == SnapAction::displayRight)
            arrow = QStringLiteral("arrow.right");
        else if (action == SnapAction::displayUp)
            arrow = QStringLiteral("arrow.up");
        else if (action == SnapAction::displayDown)
            arrow = QStringLiteral("arrow.down");
        miniSymbol(painter, arrow, d, stacked ? 9 : 12);
        break;
    }
    default: {
        const QList<QRectF> &units = SnapLayout::unitRects(action);
        if (units.isEmpty())
            break;
        const QRectF u = units.first();
        miniFill(painter,
                 QRectF(s.x() + u.x() * s.width() + 1, s.y() + u.y() * s.height() + 1,
                        u.width() * s.width() - 2, u.height() * s.height() - 2),
                 opacity);
        break;
    }
    }
    painter.restore();
}

void SnapMiniPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QSizeF(size()), m_action, m_progress);
}

void SnapMiniPreview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}
