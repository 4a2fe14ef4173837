#include "doctor/views/DoctorText.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QPainter>
#include <QTextLayout>

namespace {

QTextOption doctorWrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

DoctorText::DoctorText(QString text, qreal points, bool monospaced, Tone tone, QWidget *parent, int maxLines)
    : QWidget(parent), m_text(std::move(text)), m_tone(tone), m_maxLines(std::max(1, maxLines))
{
    setFont(monospaced ? KitPaint::monospacedFont(points) : KitPaint::font(points));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DoctorText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

int DoctorText::linesAt(const QString &text, int width) const
{
    QTextLayout layout(text, font());
    layout.setTextOption(doctorWrapping());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString DoctorText::shownText(int width) const
{
    if (linesAt(m_text, width) <= m_maxLines)
        return m_text;
    const QFontMetrics fm(font());
    // The longest middle cut that still fits the lines.
    int budget = width * m_maxLines;
    QString cut = fm.elidedText(m_text, Qt::ElideMiddle, budget);
    while (budget > fm.averageCharWidth() && linesAt(cut, width) > m_maxLines) {
        budget -= std::max(1, fm.averageCharWidth());
        cut = fm.elidedText(m_text, Qt::ElideMiddle, budget);
    }
    return cut;
}

int DoctorText::heightForWidth(int width) const
{
    const int lines = std::clamp(linesAt(m_text, width), 1, m_maxLines);
    return lines * QFontMetrics(font()).lineSpacing();
}

QSize DoctorText::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 1, fm.lineSpacing()};
}

QSize DoctorText::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).lineSpacing()};
}

void DoctorText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_tone == Tone::primary ? SystemColor::label() : SystemColor::secondaryLabel());
    QTextLayout layout(shownText(width()), font());
    layout.setTextOption(doctorWrapping());
    layout.beginLayout();
    qreal y = 0;
    int count = 0;
    while (count < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += QFontMetrics(font()).lineSpacing();
        ++count;
    }
    layout.endLayout();
    layout.draw(&p, QPointF(0, 0));
}
