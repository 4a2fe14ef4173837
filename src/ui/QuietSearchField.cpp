#include "ui/QuietSearchField.h"

#include <QFocusEvent>
#include <QMouseEvent>

QuietSearchField::QuietSearchField(QWidget *parent) : QLineEdit(parent)
{
    // Out of the focus chain: the window's first focus and Tab pass it by.
    setFocusPolicy(Qt::NoFocus);
}

void QuietSearchField::mousePressEvent(QMouseEvent *event)
{
    if (!m_userActivated) {
        m_userActivated = true;
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::MouseFocusReason);
    }
    QLineEdit::mousePressEvent(event);
}

void QuietSearchField::focusInEvent(QFocusEvent *event)
{
    if (!m_userActivated) {
        // A programmatic attempt before the first click: refuse it.
        clearFocus();
        return;
    }
    QLineEdit::focusInEvent(event);
}
