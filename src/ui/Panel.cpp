#include "ui/Panel.h"

#include "ui/KitPaint.h"
#include "ui/SystemColor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

Panel::Panel(int padding, QWidget *parent)
    : QWidget(parent), m_padding(padding), m_body(new QVBoxLayout(this))
{
    m_body->setContentsMargins(padding, padding, padding, padding);
    m_body->setSpacing(0);
    // Panels keep to their content's height (wrapped texts included); a page's own stretch
    // takes what is left.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Panel::addWidget(QWidget *w, int stretch)
{
    m_body->addWidget(w, stretch);
}

QWidget *Panel::rowDivider(int inset)
{
    auto *holder = new QWidget;
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(inset, 0, 0, 0);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(SystemColor::separator().name(QColor::HexArgb)));
    h->addWidget(line);
    return holder;
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitPaint::roundedRect(r, 12);
    p.fillPath(shape, SystemColor::secondaryBackground());
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::separator(), 0.6), 1));
    p.drawPath(shape);
}
