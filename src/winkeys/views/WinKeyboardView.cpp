#include "winkeys/views/WinKeyboardView.h"

#include "ui/Appearance.h"
#include "ui/KitPaint.h"
#include "ui/SystemColor.h"
#include "winkeys/WinScanMap.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>

namespace {

const QString kbMarker = QString(QChar(0x2620));

QString kbStripped(QString text)
{
    return text.remove(kbMarker);
}

QString kbTooltipPart(const QString &text)
{
    if (text.startsWith(kbMarker))
        return text.mid(1) + QStringLiteral(" (ölü tuş)");
    return text.isEmpty() ? QStringLiteral("—") : text;
}

struct KbRowEnds
{
    QString leading;
    double leadingUnits;
    QString trailing;
};

const KbRowEnds kbRowEnds[] = {
    {QString(), 0, QStringLiteral("⌫")},
    {QStringLiteral("Tab"), 1.5, QStringLiteral("↩")},
    {QStringLiteral("Caps"), 1.75, QString()},
    {QStringLiteral("⇧"), 1.25, QStringLiteral("⇧")},
};

} // namespace

WinKeyboardView::WinKeyboardView(const KeyTable &table, bool altGr, QWidget *parent)
    : QWidget(parent), m_table(table), m_altGr(altGr), m_altGrLevel(altGr ? 1 : 0)
{
    setObjectName(QStringLiteral("winKeyboard"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(300);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_altGrLevel = value.toDouble();
        update();
    });
}

void WinKeyboardView::setTable(const KeyTable &table)
{
    if (m_table == table)
        return;
    m_table = table;
    update();
}

void WinKeyboardView::setAltGr(bool altGr)
{
    if (m_altGr == altGr)
        return;
    m_altGr = altGr;
    m_animation->stop();
    if (m_reduceMotion || Appearance::reduceMotion() || !isVisible()) {
        m_altGrLevel = altGr ? 1 : 0;
        update();
        return;
    }
    m_animation->setStartValue(m_altGrLevel);
    m_animation->setEndValue(altGr ? 1.0 : 0.0);
    m_animation->start();
}

WinKeyboardView::KeyFace WinKeyboardView::face(const KeyTable &table, int scanCode)
{
    KeyFace face;
    const auto code = WinScanMap::macKeyCode(scanCode, MacKeyboardKind::iso);
    const QMap<KeyTable::Combo, QString> texts =
        code ? table.keys.value(*code) : QMap<KeyTable::Combo, QString>();
    const QString base = texts.value(KeyTable::Combo::base);
    const QString shift = texts.value(KeyTable::Combo::shift);
    const QString alt = texts.value(KeyTable::Combo::alt);
    face.letter = base.size() == 1 && base.toLower() != base.toUpper();
    if (face.letter)
        face.main = base == QStringLiteral("i")   ? QStringLiteral("İ")
                    : base == QStringLiteral("ı") ? QStringLiteral("I")
                                                  : base.toUpper();
    else
        face.main = kbStripped(base);
    face.deadMain = base.startsWith(kbMarker);
    if (!face.letter) {
        face.top = kbStripped(shift);
        face.deadTop = shift.startsWith(kbMarker);
    }
    face.alt = kbStripped(alt);
    face.deadAlt = alt.startsWith(kbMarker);
    face.tooltip = QStringLiteral("Temel: ") + kbTooltipPart(base) + QStringLiteral("   Shift: ") +
                   kbTooltipPart(shift) + QStringLiteral("   AltGr: ") + kbTooltipPart(alt);
    return face;
}

QList<WinKeyboardView::KeySlot> WinKeyboardView::layout(double width, bool altGr)
{
    QList<KeySlot> slots;
    const double gap = 4;
    const double u = std::max(0.0, (width - 52) / 15);
    double y = 0;
    const QList<QList<int>> &rows = WinScanMap::rows();
    for (int r = 0; r < rows.size(); ++r) {
        const KbRowEnds &ends = kbRowEnds[r];
        double x = 0;
        const double leadingWidth = ends.leadingUnits * u;
        int items = int(rows[r].size()) + 1;
        if (leadingWidth > 0) {
            slots.append({QRectF(x, y, leadingWidth, u), -1, ends.leading, false});
            x += leadingWidth + gap;
            ++items;
        }
        for (int scan : rows[r]) {
            slots.append({QRectF(x, y, u, u), scan, QString(), false});
            x += u + gap;
        }
        const double trailing = std::max(0.0, width - leadingWidth - u * rows[r].size() - gap * (items - 1));
        slots.append({QRectF(x, y, trailing, u), -1, ends.trailing, false});
        y += u + gap;
    }
    const std::pair<const char *, double> bottom[] = {
        {"Ctrl", 1.5}, {"⊞", 1.25}, {"Alt", 1.5}, {"", -1}, {"AltGr", 1.75}, {"Ctrl", 1.5},
    };
    double x = 0;
    for (const auto &[label, units] : bottom) {
        const double w = units < 0 ? std::max(0.0, width - 7.5 * u - 20) : units * u;
        const QString text = QString::fromUtf8(label);
        slots.append({QRectF(x, y, w, u), -1, text, altGr && text == QStringLiteral("AltGr")});
        x += w + gap;
    }
    return slots;
}

int WinKeyboardView::heightForWidth(int width) const
{
    return int(std::ceil(width / aspectRatio));
}

QSize WinKeyboardView::sizeHint() const
{
    return QSize(750, heightForWidth(750));
}

void WinKeyboardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double width = std::min<double>(this->width(), height() * aspectRatio);
    const double u = std::max(0.0, (width - 52) / 15);
    const bool dark = Appearance::isDark();
    const QColor accent = SystemColor::accent();
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor orange(255, 149, 0);
    const double radius = 0.14 * u;
    const double altLevel = m_altGrLevel;

    for (const KeySlot &slot : layout(width, m_altGr)) {
        if (slot.rect.width() <= 0)
            continue;
        QPainterPath shape;
        shape.addRoundedRect(slot.rect, radius, radius);
        if (slot.scanCode < 0) {
            QColor fill = primary;
            fill.setAlphaF(dark ? 0.08 : 0.06);
            if (slot.highlighted) {
                fill = accent;
                fill.setAlphaF(0.85 * altLevel + fill.alphaF() * (1 - altLevel));
            }
            p.fillPath(shape, fill);
            p.setFont(KitPaint::font(std::max(0.24 * u, 8.5), QFont::Medium));
            p.setPen(slot.highlighted ? Qt::white : secondary);
            p.drawText(slot.rect.adjusted(4, 0, -4, 0), Qt::AlignCenter, slot.label);
            continue;
        }
        const KeyFace f = face(m_table, slot.scanCode);
        const bool active = m_altGr && !f.alt.isEmpty();
        p.save();
        p.setOpacity(m_altGr && f.alt.isEmpty() ? 1 - 0.6 * altLevel : 1);
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(dark ? 0.5 : 0.18);
        p.fillPath(shape.translated(0, 1.2), shadow);
        QColor fill = palette().color(QPalette::Base);
        if (active) {
            QColor tint = accent;
            tint.setAlphaF((dark ? 0.32 : 0.16) * altLevel);
            p.fillPath(shape, fill);
            fill = tint;
        }
        p.fillPath(shape, fill);
        QColor border = active ? accent : primary;
        border.setAlphaF(active ? 0.7 : 0.12);
        p.setPen(QPen(border, active ? 1.2 : 0.75));
        p.drawPath(shape);

        const double s = std::max(0.3 * u, 9.0);
        const QRectF inner = slot.rect.adjusted(0.13 * u, 0.08 * u, -0.13 * u, -0.08 * u);
        if (!f.top.isEmpty()) {
            p.setFont(KitPaint::font(s, QFont::Medium));
            QColor c = f.deadTop ? orange : primary;
            if (!f.deadTop)
                c.setAlphaF(0.8);
            p.setPen(c);
            p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, f.top);
        }
        p.setFont(KitPaint::font(f.letter ? 1.15 * s : s, f.letter ? QFont::DemiBold : QFont::Medium));
        p.setPen(f.deadMain ? orange : primary);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, f.main);
        if (!f.alt.isEmpty()) {
            p.setFont(KitPaint::font(m_altGr ? 1.25 * s : 0.95 * s, m_altGr ? QFont::Bold : QFont::Medium));
            p.setPen(f.deadAlt ? orange : accent);
            p.drawText(inner, Qt::AlignRight | Qt::AlignBottom, f.alt);
        }
        p.restore();
    }
}

bool WinKeyboardView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const double width = std::min<double>(this->width(), height() * aspectRatio);
        for (const KeySlot &slot : layout(width, m_altGr))
            if (slot.scanCode >= 0 && slot.rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), face(m_table, slot.scanCode).tooltip, this);
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
