#include "ui/KitLabel.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// The lines a label of at most `maxLines` lines draws at `width`: the last ends in "…" when the
// text goes on.
QStringList klShownLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = i == maxLines - 1;
        const bool more = line.textStart() + line.textLength() < text.size();
        lines << (last && more ? fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width)
                               : text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Room above the font's ascent that a capital's marks need: this desktop's DejaVu Sans at 12 pixels
// sets the dots of Ö and Ü two pixels above its ascent, where a line of the font's height cut them
// off.
int accentRoom(const QFont &font)
{
    static const QString capitals = QStringLiteral("ÖÜİÇŞĞÂ");
    // Shaping the capitals costs each label a few hundred microseconds, and a window holds
    // dozens of labels in a handful of fonts (labels live on the GUI thread only).
    static QHash<QFont, int> rooms;
    const auto known = rooms.constFind(font);
    if (known != rooms.constEnd())
        return *known;
    const QFontMetrics fm(font);
    const int room = std::max(0, -fm.tightBoundingRect(capitals).top() - fm.ascent());
    rooms.insert(font, room);
    return room;
}

// The lines the text takes at the width, at most `maxLines`.
int countLines(const QString &shown, const QFont &shownFont, int width, int maxLines)
{
    QTextLayout layout(shown, shownFont);
    layout.beginLayout();
    int lines = 0;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

} // namespace

KitLabel::KitLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    // A text is as tall as its lines; extra room goes to the layout's stretch, not between lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshColor();
    keepAccentRoom();
}

void KitLabel::keepAccentRoom()
{
    // Above whatever margin the label was given: every way of drawing it (Qt's, the single line,
    // the wrapped lines) starts at the contents' top.
    const int room = accentRoom(font());
    if (room == m_accentRoom)
        return;
    QMargins m = contentsMargins();
    m.setTop(std::max(0, m.top() - m_accentRoom) + room);
    m_accentRoom = room;
    setContentsMargins(m);
}

KitLabel &KitLabel::points(qreal size, QFont::Weight weight)
{
    setFont(KitPaint::font(size, weight));
    return *this;
}

KitLabel &KitLabel::tone(Tone tone)
{
    m_tone = tone;
    m_colorFn = nullptr;
    refreshColor();
    return *this;
}

KitLabel &KitLabel::color(const QColor &color)
{
    return colorFn([color] { return color; });
}

KitLabel &KitLabel::colorFn(std::function<QColor()> color)
{
    m_tone = Tone::custom;
    m_colorFn = std::move(color);
    refreshColor();
    return *this;
}

KitLabel &KitLabel::wrap()
{
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    return *this;
}

KitLabel &KitLabel::singleLine(qreal minimumScale)
{
    m_singleLine = true;
    m_minimumScale = minimumScale;
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    updateGeometry();
    return *this;
}

KitLabel &KitLabel::cutInMiddle()
{
    singleLine();
    m_elide = Qt::ElideMiddle;
    return *this;
}

QString KitLabel::shownText() const
{
    if (m_maxLines > 0) {
        const QStringList lines = klShownLines(text(), font(), contentsRect().width(), m_maxLines);
        // Whole unless its last line gave way to "…".
        if (lines.isEmpty() || !lines.last().endsWith(QChar(0x2026)) || text().endsWith(QChar(0x2026)))
            return text();
        return lines.join(QLatin1Char(' '));
    }
    if (!m_singleLine)
        return text();
    return QFontMetrics(lineFont()).elidedText(text(), m_elide, contentsRect().width());
}

KitLabel &KitLabel::tabularDigits()
{
    // The system font here already sets its digits at one width; Qt 6.4 cannot ask for it.
    return *this;
}

KitLabel &KitLabel::maxLines(int lines)
{
    m_maxLines = lines;
    setWordWrap(false);
    // As many lines as the text takes at the label's width, up to `lines`.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
    return *this;
}

int KitLabel::linesAt(int width) const
{
    // Layouts ask a label the same few widths again and again while a page settles, and shaping
    // the text is the cost: the last answers are kept while the text, font and limit stay.
    LinesKnown &known = m_linesKnown;
    const QString shown = text();
    const QFont shownFont = font();
    if (known.text != shown || known.maxLines != m_maxLines || known.font != shownFont) {
        known.text = shown;
        known.font = shownFont;
        known.maxLines = m_maxLines;
        known.count = 0;
        known.next = 0;
    }
    for (int i = 0; i < known.count; ++i)
        if (known.byWidth[size_t(i)].first == width)
            return known.byWidth[size_t(i)].second;
    const int lines = countLines(shown, shownFont, width, m_maxLines);
    known.byWidth[size_t(known.next)] = {width, lines};
    known.next = (known.next + 1) % int(known.byWidth.size());
    known.count = std::min(known.count + 1, int(known.byWidth.size()));
    return lines;
}

bool KitLabel::hasHeightForWidth() const
{
    return m_maxLines > 0 || QLabel::hasHeightForWidth();
}

int KitLabel::heightForWidth(int width) const
{
    if (m_maxLines <= 0)
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    return m.top() + m.bottom() + linesAt(width - m.left() - m.right()) * QFontMetrics(font()).lineSpacing();
}

QSize KitLabel::sizeHint() const
{
    if (m_maxLines > 0) {
        const QFontMetrics fm(font());
        const QMargins m = contentsMargins();
        const int ideal = fm.horizontalAdvance(text()) + 1 + m.left() + m.right();
        return {ideal, heightForWidth(width() > 0 ? width() : ideal)};
    }
    if (!m_singleLine)
        return QLabel::sizeHint();
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 1, fm.height() + m_accentRoom};
}

QSize KitLabel::minimumSizeHint() const
{
    if (m_maxLines > 0)
        return {0, heightForWidth(QWIDGETSIZE_MAX)};
    if (!m_singleLine)
        return QLabel::minimumSizeHint();
    return {0, QFontMetrics(font()).height() + m_accentRoom};
}

void KitLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        keepAccentRoom();
        if (m_maxLines > 0)
            maxLines(m_maxLines);
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        refreshColor();
}

void KitLabel::paintEvent(QPaintEvent *event)
{
    if (m_maxLines > 0) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QFontMetrics fm(font());
        const QRect area = contentsRect();
        int y = 0;
        for (const QString &shown : klShownLines(text(), font(), area.width(), m_maxLines)) {
            p.drawText(QRect(area.left(), area.top() + y, area.width(), fm.lineSpacing()),
                       int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            y += fm.lineSpacing();
        }
        return;
    }
    if (!m_singleLine) {
        QLabel::paintEvent(event);
        return;
    }
    const QString t = text();
    const int available = contentsRect().width();
    // A selectable text that fits is drawn by the label itself, so a selection shows.
    if (textInteractionFlags() & Qt::TextSelectableByMouse && fontMetrics().horizontalAdvance(t) <= available) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFont f = lineFont();
    p.setFont(f);
    p.drawText(contentsRect(), int(alignment() | Qt::TextSingleLine),
               QFontMetrics(f).elidedText(t, m_elide, available));
}

QFont KitLabel::lineFont() const
{
    QFont f = font();
    if (m_minimumScale < 1.0) {
        const int natural = QFontMetrics(f).horizontalAdvance(text());
        const int available = contentsRect().width();
        if (natural > available && natural > 0) {
            const qreal base = f.pointSizeF();
            qreal scale = std::max(m_minimumScale, qreal(available) / natural);
            f.setPointSizeF(base * scale);
            // Glyphs snap to whole pixels, so the proportional size can still come out a few
            // pixels too wide: step down until the line fits or the floor is reached.
            while (scale > m_minimumScale && QFontMetrics(f).horizontalAdvance(text()) > available) {
                scale = std::max(m_minimumScale, scale - 0.02);
                f.setPointSizeF(base * scale);
            }
        }
    }
    return f;
}

void KitLabel::refreshColor()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    QColor c;
    switch (m_tone) {
    case Tone::primary:
        c = SystemColor::label();
        break;
    case Tone::secondary:
        c = SystemColor::secondaryLabel();
        break;
    case Tone::tertiary:
        c = SystemColor::tertiaryLabel();
        break;
    case Tone::custom:
        c = m_colorFn ? m_colorFn() : SystemColor::label();
        break;
    }
    QPalette pal = palette();
    if (pal.color(QPalette::WindowText) != c) {
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        setPalette(pal);
    }
    m_refreshing = false;
}
