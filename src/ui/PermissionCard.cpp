#include "ui/PermissionCard.h"

#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

PermissionCard::PermissionCard(const QString &title, const QString &message, const QString &button,
                               bool optional, std::function<void()> action, QWidget *parent)
    : Panel(18, parent), m_optional(optional)
{
    setObjectName(QStringLiteral("permissionCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    m_symbol = optional ? QStringLiteral("hand.raised.fill") : QStringLiteral("lock.shield.fill");
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("permissionSymbol"));
    image->setFixedWidth(28);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(Symbols::pixmap(
        m_symbol, optional ? SystemColor::secondaryLabel() : SystemColor::orange(), 22, devicePixelRatioF()));
    row->addWidget(image);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *titleLabel = new KitLabel(title);
    titleLabel->points(13, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("permissionTitle"));
    titleRow->addWidget(titleLabel);
    if (optional) {
        auto *chip = new Chip(QStringLiteral("İsteğe bağlı"), SystemColor::secondaryLabel());
        chip->setObjectName(QStringLiteral("optionalChip"));
        titleRow->addWidget(chip);
    }
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto *messageLabel = new KitLabel(message);
    messageLabel->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    messageLabel->setObjectName(QStringLiteral("permissionMessage"));
    texts->addWidget(messageLabel);
    row->addLayout(texts, 1);

    m_button = optional ? Buttons::standard(button) : Buttons::prominent(button);
    m_button->setObjectName(QStringLiteral("permissionButton"));
    if (action)
        connect(m_button, &QPushButton::clicked, this, [action] { action(); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    body()->addLayout(row);
}
