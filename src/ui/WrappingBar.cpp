#include "ui/WrappingBar.h"

#include "ui/Spacing.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The width the row gives a piece: its ideal width within its limits.
int rowWidth(const QWidget *piece)
{
    return qBound(piece->minimumWidth(), piece->sizeHint().width(), piece->maximumWidth());
}

} // namespace

WrappingBar::WrappingBar(QWidget *parent) : QWidget(parent) {}

void WrappingBar::setPieces(const QList<QWidget *> &leading, QWidget *trailing, int spare)
{
    m_leading = leading;
    m_trailing = trailing;
    m_spare = spare;
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Spacing::s);
    m_top = new QHBoxLayout;
    m_bottom = new QHBoxLayout;
    rows->addLayout(m_top);
    rows->addLayout(m_bottom);
    arrange(true);
}

void WrappingBar::refit()
{
    arrange(fitsOnOneRow(width()));
}

bool WrappingBar::fitsOnOneRow(int width) const
{
    // The leading pieces, a space of at least Spacing::s, the trailing group, with the row's
    // spacing between the pieces and before the group.
    int needed = rowWidth(m_trailing) + Spacing::s + m_spare;
    for (const QWidget *piece : m_leading)
        needed += rowWidth(piece) + Spacing::s;
    return width >= needed;
}

void WrappingBar::arrange(bool wide)
{
    if (wide == m_wide && m_arranged)
        return;
    m_arranged = true;
    m_wide = wide;
    while (m_top->count())
        delete m_top->takeAt(0);
    while (m_bottom->count())
        delete m_bottom->takeAt(0);
    m_top->setSpacing(Spacing::s);
    m_bottom->setSpacing(Spacing::s);
    for (QWidget *piece : m_leading)
        m_top->addWidget(piece);
    if (wide) {
        m_top->addSpacing(Spacing::s);
        m_top->addStretch(1);
        m_top->addWidget(m_trailing);
    } else {
        m_top->addStretch(1);
        m_bottom->addStretch(1);
        m_bottom->addWidget(m_trailing);
    }
}

void WrappingBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_top)
        arrange(fitsOnOneRow(event->size().width()));
}
