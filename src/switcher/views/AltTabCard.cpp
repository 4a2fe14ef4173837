#include "switcher/views/AltTabCard.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

QColor cardPrimary(bool dark, double opacity)
{
    QColor c = dark ? QColor(Qt::white) : QColor(Qt::black);
    c.setAlphaF(float(opacity));
    return c;
}

QColor cardSecondary(bool dark)
{
    return dark ? QColor(235, 235, 245, 150) : QColor(60, 60, 67, 153);
}

QColor cardAccent()
{
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    return highlight.isValid() ? highlight : QColor(0x0a, 0x84, 0xff);
}

// A soft shadow: a few widening translucent rounded rectangles under the shape.
void cardSoftShadow(QPainter &p, const QRectF &rect, double radius, double blur, const QPointF &offset,
                    double opacity)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = std::max(3, int(blur));
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * double(i) / steps;
        QColor c(0, 0, 0);
        c.setAlphaF(float(opacity / steps * 1.6 * (1.0 - double(i - 1) / steps)));
        p.setBrush(c);
        p.drawRoundedRect(rect.translated(offset).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                          radius + grow / 2, radius + grow / 2);
    }
    p.restore();
}

// Saturation 0.25: each pixel moved three quarters of the way to its grey.
QImage cardDesaturated(const QImage &source)
{
    if (source.isNull())
        return source;
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int grey = qGray(px);
            const auto mix = [grey](int v) { return grey + (v - grey) / 4; };
            line[x] = qRgba(mix(qRed(px)), mix(qGreen(px)), mix(qBlue(px)), qAlpha(px));
        }
    }
    return image;
}

void cardDrawImage(QPainter &p, const QRectF &box, const QImage &image)
{
    if (image.isNull())
        return;
    const QSizeF fitted = image.size().scaled(box.size().toSize(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    p.drawImage(target, image);
}

// The badge glyphs, drawn as the symbols look at this size.
void cardDrawGlyph(QPainter &p, const QRectF &r, const QString &symbol)
{
    p.save();
    QPen pen(Qt::white, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const double s = r.width() * 0.22;
    if (symbol == QLatin1String("arrow.down.right.and.arrow.up.left")) {
        p.drawLine(c + QPointF(-s * 1.3, -s * 1.3), c + QPointF(-s * 0.2, -s * 0.2));
        p.drawPolyline(QPolygonF{c + QPointF(-s * 0.2, -s), c + QPointF(-s * 0.2, -s * 0.2), c + QPointF(-s, -s * 0.2)});
        p.drawLine(c + QPointF(s * 1.3, s * 1.3), c + QPointF(s * 0.2, s * 0.2));
        p.drawPolyline(QPolygonF{c + QPointF(s * 0.2, s), c + QPointF(s * 0.2, s * 0.2), c + QPointF(s, s * 0.2)});
    } else if (symbol == QLatin1String("eye.slash")) {
        QPainterPath eye;
        eye.moveTo(c + QPointF(-s * 1.5, 0));
        eye.quadTo(c + QPointF(0, -s * 1.5), c + QPointF(s * 1.5, 0));
        eye.quadTo(c + QPointF(0, s * 1.5), c + QPointF(-s * 1.5, 0));
        p.drawPath(eye);
        p.drawEllipse(c, s * 0.4, s * 0.4);
        p.drawLine(c + QPointF(-s * 1.2, -s * 1.2), c + QPointF(s * 1.2, s * 1.2));
    } else if (symbol == QLatin1String("rectangle.on.rectangle")) {
        p.drawRoundedRect(QRectF(c + QPointF(-s * 1.4, -s * 0.6), QSizeF(s * 2, s * 1.6)), 1.5, 1.5);
        p.drawPolyline(QPolygonF{c + QPointF(-s * 0.8, -s * 1.0), c + QPointF(-s * 0.8, -s * 1.2),
                                 c + QPointF(s * 1.4, -s * 1.2), c + QPointF(s * 1.4, s * 0.5),
                                 c + QPointF(s * 0.8, s * 0.5)});
    }
    p.restore();
}

void cardDrawBadge(QPainter &p, const QRectF &square, const QString &symbol)
{
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 89), 0.5));
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawEllipse(square.adjusted(0.25, 0.25, -0.25, -0.25));
    cardDrawGlyph(p, square, symbol);
    p.restore();
}

void cardDrawTitle(QPainter &p, const QRectF &rect, const QString &text, double pointSize, bool bold, bool dimmed,
                   bool dark, int lines)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::round(pointSize)));
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    p.setFont(font);
    p.setPen(dimmed ? cardSecondary(dark) : cardPrimary(dark, 0.88));
    const QFontMetricsF fm(font);
    if (lines <= 1) {
        p.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    // Two lines at most: break by words, the rest elided at the end.
    QString first = text;
    QString rest;
    if (fm.horizontalAdvance(text) > rect.width()) {
        const QStringList words = text.split(u' ');
        first.clear();
        int used = 0;
        for (; used < words.size(); ++used) {
            const QString candidate = first.isEmpty() ? words[used] : first + u' ' + words[used];
            if (fm.horizontalAdvance(candidate) > rect.width() && !first.isEmpty())
                break;
            first = candidate;
        }
        rest = words.mid(used).join(u' ');
    }
    const double lh = fm.height();
    p.drawText(QRectF(rect.left(), rect.top(), rect.width(), lh), Qt::AlignHCenter,
               fm.elidedText(first, Qt::ElideRight, rect.width()));
    if (!rest.isEmpty())
        p.drawText(QRectF(rect.left(), rect.top() + lh, rect.width(), lh), Qt::AlignHCenter,
                   fm.elidedText(rest, Qt::ElideRight, rect.width()));
}

} // namespace

AltTabCard::AltTabCard(const AltTabWindow &window, const QImage &icon, const QImage &thumbnail, bool selected,
                       const QSizeF &size, bool iconsOnly, bool zoom, QWidget *parent)
    : QWidget(parent)
{
    m_look.window = window;
    m_look.icon = icon;
    m_look.thumbnail = thumbnail;
    m_look.selected = selected;
    m_look.size = size;
    m_look.iconsOnly = iconsOnly;
    m_look.zoom = zoom;
    setObjectName(QStringLiteral("altTabCard"));
    setFixedSize(size.toSize());
    setToolTip(tooltipText(window));
}

void AltTabCard::setSelected(bool selected)
{
    m_look.selected = selected;
    update();
}

bool AltTabCard::isDark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void AltTabCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    Look look = m_look;
    look.dark = isDark();
    paint(p, QRectF(QPointF(0, 0), m_look.size), look);
}

AltTabPreviewSize AltTabCard::previewSizeFor(const QSizeF &cardSize)
{
    for (AltTabPreviewSize size : allAltTabPreviewSizes()) {
        if (AltTabLayout::cardSize(size, false) == cardSize)
            return size;
    }
    return AltTabPreviewSize::medium;
}

int AltTabCard::iconSide(AltTabPreviewSize size)
{
    switch (size) {
    case AltTabPreviewSize::small:
        return 22;
    case AltTabPreviewSize::medium:
        return 28;
    case AltTabPreviewSize::large:
        return 34;
    }
    return 28;
}

QString AltTabCard::tooltipText(const AltTabWindow &window)
{
    const QString title = window.displayTitle();
    return title == window.appName ? window.appName : window.appName + QStringLiteral(" — ") + title;
}

QString AltTabCard::badgeSymbol(const AltTabWindow &window)
{
    if (window.isMinimized)
        return QStringLiteral("arrow.down.right.and.arrow.up.left");
    if (window.isAppHidden)
        return QStringLiteral("eye.slash");
    if (window.isOtherSpace)
        return QStringLiteral("rectangle.on.rectangle");
    return {};
}

void AltTabCard::paintHighlight(QPainter &p, const QRectF &rect, bool dark, const QColor &accent)
{
    // The fill is nearly clear, so its shadow must not darken what lies under it.
    p.save();
    QPainterPath outside;
    outside.addRect(rect.adjusted(-30, -30, 30, 30));
    QPainterPath shape;
    shape.addRoundedRect(rect, 14, 14);
    p.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
    cardSoftShadow(p, rect, 14, 8, QPointF(0, 3), dark ? 0.35 : 0.16);
    p.restore();
    p.save();
    p.setBrush(cardPrimary(dark, dark ? 0.16 : 0.08));
    p.setPen(QPen(accent, 2.5));
    p.drawRoundedRect(rect.adjusted(1.25, 1.25, -1.25, -1.25), 12.75, 12.75);
    p.restore();
}

void AltTabCard::paint(QPainter &p, const QRectF &rect, const Look &look, bool withHighlight)
{
    p.save();
    const double scale = look.scale >= 0 ? look.scale : scaleFor(look.selected, look.zoom);
    const QPointF c = rect.center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    if (look.selected && withHighlight)
        paintHighlight(p, rect, look.dark, cardAccent());

    const AltTabWindow &w = look.window;
    const bool dimmed = w.isDimmed();
    const QString symbol = badgeSymbol(w);
    if (look.iconsOnly) {
        const QRectF icon(c.x() - 32, rect.top() + 10, 64, 64);
        cardSoftShadow(p, icon.adjusted(8, 8, -8, -8), 10, 3, QPointF(0, 1.5), 0.18);
        p.save();
        if (dimmed)
            p.setOpacity(0.5);
        p.drawImage(icon, dimmed ? cardDesaturated(look.icon) : look.icon);
        p.restore();
        if (!symbol.isEmpty())
            cardDrawBadge(p, QRectF(icon.right() - 20 + 8, icon.top() - 4, 20, 20), symbol);
        cardDrawTitle(p, QRectF(rect.left() + 7, icon.bottom() + 6, rect.width() - 14, 34), w.displayTitle(), 11,
                      look.selected, dimmed, look.dark, 2);
        p.restore();
        return;
    }

    const AltTabPreviewSize preview = previewSizeFor(look.size);
    const QSizeF boxSize = AltTabLayout::thumbnailSize(preview);
    const QRectF box(c.x() - boxSize.width() / 2, rect.top() + 8, boxSize.width(), boxSize.height());
    const bool hasThumbnail = !look.thumbnail.isNull();
    p.save();
    if (dimmed)
        p.setOpacity(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(cardPrimary(look.dark, hasThumbnail ? 0.0 : (look.dark ? 0.07 : 0.05)));
    p.drawRoundedRect(box, 9, 9);
    if (hasThumbnail) {
        const QRectF inner = box.adjusted(6, 4, -6, -8);
        const QSizeF fitted = look.thumbnail.size().scaled(inner.size().toSize(), Qt::KeepAspectRatio);
        const QRectF shot(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                          fitted.width(), fitted.height());
        if (!dimmed)
            cardSoftShadow(p, shot, 7, 3, QPointF(0, 1.5), 0.22);
        QPainterPath clip;
        clip.addRoundedRect(shot, 7, 7);
        p.save();
        p.setClipPath(clip);
        p.drawImage(shot, dimmed ? cardDesaturated(look.thumbnail) : look.thumbnail);
        p.restore();
        p.setPen(QPen(cardPrimary(look.dark, look.dark ? 0.22 : 0.14), 0.75));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(shot.adjusted(0.375, 0.375, -0.375, -0.375), 7, 7);
    } else {
        const double side = std::min(0.62 * boxSize.height(), 84.0);
        const QRectF icon(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        if (!dimmed)
            cardSoftShadow(p, icon.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12), side * 0.2, 3,
                           QPointF(0, 1.5), 0.18);
        cardDrawImage(p, icon, dimmed ? cardDesaturated(look.icon) : look.icon);
    }
    p.restore();
    if (!symbol.isEmpty())
        cardDrawBadge(p, QRectF(box.right() - 6 - 20, box.top() + 6, 20, 20), symbol);
    if (hasThumbnail) {
        const int side = iconSide(preview);
        const QRectF icon(box.left() - 2, box.bottom() - side + 4, side, side);
        cardSoftShadow(p, icon.adjusted(side * 0.15, side * 0.15, -side * 0.15, -side * 0.15), side * 0.2, 2,
                       QPointF(0, 1), 0.3);
        cardDrawImage(p, icon, look.icon);
    }
    cardDrawTitle(p, QRectF(c.x() - (boxSize.width() - 8) / 2, box.bottom() + 8, boxSize.width() - 8, 18),
                  w.displayTitle(), 11.5, look.selected, dimmed, look.dark, 1);
    p.restore();
}
