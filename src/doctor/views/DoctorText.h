#pragma once

#include <QWidget>

// A text of the page that wraps over at most a few lines (breaking inside long paths too) and,
// when it goes on beyond them, gives way in the middle so both ends stay.
class DoctorText : public QWidget
{
    Q_OBJECT

public:
    enum class Tone
    {
        primary,
        secondary
    };

    DoctorText(QString text, qreal points, bool monospaced, Tone tone, QWidget *parent = nullptr,
               int maxLines = 2);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The text as drawn at a width: itself when it fits, else cut in the middle.
    QString shownText(int width) const;
    int maxLines() const { return m_maxLines; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int linesAt(const QString &text, int width) const;

    QString m_text;
    Tone m_tone;
    int m_maxLines;
};
