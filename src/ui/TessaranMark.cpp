#include "ui/TessaranMark.h"

#include "app/LogoGeometry.h"

#include <QPainter>

TessaranMark::TessaranMark(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TessaranMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    LogoGeometry::draw(p, QRectF((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size), false);
}
