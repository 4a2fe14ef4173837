#include "taskmanager/views/ProcCells.h"

#include "taskmanager/CPUScale.h"
#include "taskmanager/TaskModel.h"
#include "ui/KitPaint.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QPainterPath>
#include <cmath>

CpuCell CpuCell::make(double cpu, bool perCore, double cores)
{
    CpuCell cell;
    cell.value = perCore ? cpu : std::min(cpu / std::max(cores, 1.0), 100.0);
    cell.fraction = cell.value / 100;
    cell.tint = cell.fraction > 0.5 ? SystemColor::orange() : SystemColor::green();
    cell.text = formatPercent(cell.value);
    return cell;
}

PortCell PortCell::make(const QList<quint16> &ports)
{
    PortCell cell;
    QStringList shown;
    QStringList all;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        if (i < 3)
            shown << QString::number(ports.at(i));
        all << QStringLiteral(":") + QString::number(ports.at(i));
    }
    cell.text = shown.join(QStringLiteral(", ")) + (ports.size() > 3 ? QStringLiteral("…") : QString());
    cell.toolTip = all.join(u' ');
    return cell;
}

// --- UsageBar ---

UsageBar::UsageBar(double fraction, const QColor &tint, QWidget *parent)
    : QWidget(parent), m_fraction(fraction), m_tint(tint)
{
    setFixedSize(int(width), int(height));
}

void UsageBar::set(double fraction, const QColor &tint)
{
    m_fraction = fraction;
    m_tint = tint;
    update();
}

qreal UsageBar::fillWidth(double fraction)
{
    if (std::isnan(fraction) || fraction <= 0)
        return 3;
    if (fraction > 1)
        return width;
    return std::max(fraction * width, 3.0);
}

void UsageBar::paint(QPainter &p, const QRectF &rect, double fraction, const QColor &tint)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect.left(), rect.center().y() - height / 2, width, height);
    p.setBrush(SystemColor::withOpacity(SystemColor::primary(), 0.10));
    p.drawRoundedRect(track, height / 2, height / 2);
    QRectF fill = track;
    fill.setWidth(fillWidth(fraction));
    p.setBrush(tint);
    p.drawRoundedRect(fill, height / 2, height / 2);
    p.restore();
}

void UsageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_fraction, m_tint);
}

// --- ProcIconView ---

ProcIconView::ProcIconView(const ProcNode::Kind &kind, const QImage &icon, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_icon(icon)
{
    setFixedSize(16, 16);
}

void ProcIconView::set(const ProcNode::Kind &kind, const QImage &icon)
{
    m_kind = kind;
    m_icon = icon;
    update();
}

void ProcIconView::paint(QPainter &p, const QRectF &rect, const ProcNode::Kind &kind, const QImage &icon)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect.left(), rect.center().y() - 8, 16, 16);
    if (kind.type == ProcNode::Kind::Type::dev) {
        const QColor base = DevKinds::color(kind.dev);
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, base.lighter(115));
        gradient.setColorAt(1, base);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(box, 4, 4);
        const QString badge = DevKinds::badge(kind.dev);
        const QFont font = KitPaint::font(badge.size() < 3 ? 8 : 6.5, QFont::Black);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, badge);
    } else if (!icon.isNull()) {
        p.drawImage(box, icon);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColor::withOpacity(SystemColor::primary(), 0.08));
        p.drawRoundedRect(box, 4, 4);
        const QPixmap symbol = Symbols::pixmap(QStringLiteral("terminal"), SystemColor::secondaryLabel(), 8.5,
                                               p.device() ? p.device()->devicePixelRatioF() : 1.0);
        const QSizeF size = symbol.deviceIndependentSize();
        p.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2),
                     symbol);
    }
    p.restore();
}

void ProcIconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_kind, m_icon);
}

ProcIcon::ProcIcon(const ProcNode &node, TaskModel &tasks, QWidget *parent)
    : ProcIconView(node.kind, tasks.icon(node), parent)
{
}

// --- NameCell ---

bool NameCell::operator==(const NameCell &o) const
{
    return id == o.id && depth == o.depth && title == o.title && project == o.project && kind == o.kind &&
           isProtected == o.isProtected && groupCount == o.groupCount && hasChildren == o.hasChildren &&
           isExpanded == o.isExpanded && icon.cacheKey() == o.icon.cacheKey();
}

QRectF NameCell::chevronRect(const QRectF &cell) const
{
    return QRectF(cell.left() + 4 + indent() + (depth >= 1 ? 6 : 0), cell.center().y() - 8, 12, 16);
}

NameCell::Placement NameCell::place(const QRectF &cell, const QFont &base) const
{
    // Icon, title, project and lock side by side, 6 points apart; the title gives way first, and
    // the lock follows the text rather than the column's edge.
    Placement out;
    out.x = chevronRect(cell).right() + 6 + 16 + 6;
    const qreal right = cell.right() - 4 - (isProtected ? 12 + 6 : 0);
    const QFont small = KitPaint::font(11);
    out.projectWidth =
        project ? std::min(QFontMetricsF(small).horizontalAdvance(*project), (right - out.x) / 2) : 0;
    out.titleSpace = std::max(0.0, right - out.x - (project ? out.projectWidth + 6 : 0));
    const QFontMetricsF fm(base);
    out.shownTitle = fm.elidedText(title, Qt::ElideMiddle, out.titleSpace);
    out.projectX = out.x + std::min(fm.horizontalAdvance(out.shownTitle), out.titleSpace) + 6;
    const qreal end = project ? out.projectX + out.projectWidth : out.projectX - 6;
    out.lock = QRectF(std::min(end + 6, cell.right() - 16), cell.center().y() - 6, 12, 12);
    return out;
}

QRectF NameCell::lockRect(const QRectF &cell, const QFont &base) const
{
    return place(cell, base).lock;
}

void NameCell::paint(QPainter &p, const QRectF &cell, const QFont &base) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QRectF chevron = chevronRect(cell);
    if (hasChildren) {
        const QPixmap symbol =
            Symbols::pixmap(QStringLiteral("chevron.right"), SystemColor::secondaryLabel(), 9.5, dpr);
        const QSizeF size = symbol.deviceIndependentSize();
        p.save();
        p.translate(chevron.center());
        if (isExpanded)
            p.rotate(90);
        p.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), symbol);
        p.restore();
    }
    qreal x = chevron.right() + 6;
    if (isGroup) {
        const QFont font = KitPaint::font(12.5, QFont::DemiBold);
        p.setFont(font);
        p.setPen(SystemColor::label());
        const qreal titleWidth = QFontMetricsF(font).horizontalAdvance(title);
        p.drawText(QRectF(x, cell.top(), titleWidth + 1, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   title);
        x += titleWidth + 6;
        const QFont small = KitPaint::font(11, QFont::Medium);
        const QString count = QString::number(groupCount);
        const qreal w = QFontMetricsF(small).horizontalAdvance(count) + 12;
        const qreal h = QFontMetricsF(small).height() + 2;
        const QRectF capsule(x, cell.center().y() - h / 2, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColor::withOpacity(SystemColor::primary(), 0.07));
        p.drawRoundedRect(capsule, h / 2, h / 2);
        p.setFont(small);
        p.setPen(SystemColor::secondaryLabel());
        p.drawText(capsule, Qt::AlignCenter, count);
        p.restore();
        return;
    }
    if (kind)
        ProcIconView::paint(p, QRectF(x, cell.top(), 16, cell.height()), *kind, icon);
    const Placement at = place(cell, base);
    p.setFont(base);
    p.setPen(SystemColor::label());
    p.drawText(QRectF(at.x, cell.top(), at.titleSpace, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
               at.shownTitle);
    if (project) {
        const QFont small = KitPaint::font(11);
        p.setFont(small);
        p.setPen(SystemColor::secondaryLabel());
        p.drawText(QRectF(at.projectX, cell.top(), at.projectWidth + 1, cell.height()),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(small).elidedText(*project, Qt::ElideRight, at.projectWidth + 1));
    }
    if (isProtected) {
        const QPixmap symbol =
            Symbols::pixmap(QStringLiteral("lock.fill"), SystemColor::tertiaryLabel(), 9, dpr);
        const QSizeF size = symbol.deviceIndependentSize();
        p.drawPixmap(
            QPointF(at.lock.center().x() - size.width() / 2, at.lock.center().y() - size.height() / 2),
            symbol);
    }
    p.restore();
}
