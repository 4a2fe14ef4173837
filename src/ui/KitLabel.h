#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <array>
#include <functional>
#include <utility>

// A text of the kit: a font in points, a colour that follows the appearance, and on request a
// single line cut with an ellipsis or shrunk (down to a floor) before it is cut.
class KitLabel : public QLabel
{
    Q_OBJECT

public:
    enum class Tone
    {
        primary,
        secondary,
        tertiary,
        custom
    };

    explicit KitLabel(const QString &text = {}, QWidget *parent = nullptr);

    KitLabel &points(qreal size, QFont::Weight weight = QFont::Normal);
    KitLabel &tone(Tone tone);
    KitLabel &color(const QColor &color);             // Tone::custom
    KitLabel &colorFn(std::function<QColor()> color); // evaluated at each appearance change
    KitLabel &wrap();
    // One line; when too long it ends in "…". With `minimumScale` < 1 the font first shrinks.
    KitLabel &singleLine(qreal minimumScale = 1.0);
    // One line; when too long the middle gives way to "…", so both ends stay (file names keep
    // their extension, identifiers their last part).
    KitLabel &cutInMiddle();
    KitLabel &tabularDigits();
    // Wraps over at most `lines` lines, as high as the lines it takes at its width; the last
    // ends in "…" when the text goes on.
    KitLabel &maxLines(int lines);

    // The text as drawn at the label's current width.
    QString shownText() const;
    // True when a text too long for the label ends in (or gives way in the middle to) "…".
    bool cutsWithEllipsis() const { return m_singleLine || m_maxLines > 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshColor();
    void keepAccentRoom();
    QFont lineFont() const; // the font of a single line, shrunk as far as allowed
    int linesAt(int width) const; // of a text of at most m_maxLines lines

    Tone m_tone = Tone::primary;
    std::function<QColor()> m_colorFn;
    bool m_singleLine = false;
    qreal m_minimumScale = 1.0;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    int m_maxLines = 0;
    bool m_refreshing = false;
    int m_accentRoom = 0; // of the top margin, kept for the marks of capitals
    // The last few widths' line counts, for the text, font and limit they were counted with.
    struct LinesKnown
    {
        QString text;
        QFont font;
        int maxLines = 0;
        std::array<std::pair<int, int>, 4> byWidth{};
        int count = 0;
        int next = 0;
    };
    mutable LinesKnown m_linesKnown;
};
