#include "ui/RebuiltBlock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QWidget>

void RebuiltBlock::clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

RebuiltBlock::KeptFocus::KeptFocus(QWidget *block) : m_block(block)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !block->isAncestorOf(focus))
        return;
    m_name = focus->objectName();
    for (QWidget *up = focus->parentWidget(); up && up != block; up = up->parentWidget())
        if (!up->objectName().isEmpty())
            m_row = up->objectName();
    m_had = true;
    focus->clearFocus();
}

RebuiltBlock::KeptFocus::~KeptFocus()
{
    if (!m_had)
        return;
    QWidget *row = nullptr;
    for (QWidget *candidate : m_block->findChildren<QWidget *>(m_row))
        if (!candidate->isHidden())
            row = candidate;
    if (!row)
        return;
    QWidget *same = nullptr;
    for (QWidget *candidate : row->findChildren<QWidget *>(m_name))
        if (!candidate->isHidden() && candidate->focusPolicy() != Qt::NoFocus)
            same = candidate;
    if (!same) {
        for (QAbstractButton *button : row->findChildren<QAbstractButton *>())
            if (!button->isHidden() && button->focusPolicy() != Qt::NoFocus) {
                same = button;
                break;
            }
    }
    if (same)
        same->setFocus(Qt::OtherFocusReason);
}
