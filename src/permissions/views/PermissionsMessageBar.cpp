#include "permissions/views/PermissionsMessageBar.h"

#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QPushButton>

PermissionsMessageBar::PermissionsMessageBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("messageBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    auto *symbol = new QLabel;
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 14,
                                      devicePixelRatioF()));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *text = new KitLabel;
    text->points(11.5).maxLines(2);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("messageText"));
    m_text = text;
    row->addWidget(m_text, 1);
    m_close = Buttons::plain(QString());
    m_close->setObjectName(QStringLiteral("messageClose"));
    m_close->setIcon(Symbols::icon(QStringLiteral("xmark"), SystemColor::secondaryLabel(), 12));
    m_close->setToolTip(QStringLiteral("Kapat"));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QPushButton::clicked, this, &PermissionsMessageBar::dismissed);
    setVisible(false);
}

void PermissionsMessageBar::setMessage(const std::optional<QString> &message)
{
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString PermissionsMessageBar::text() const
{
    return m_text->text();
}
