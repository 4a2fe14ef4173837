#include "permissions/views/StalePermissionCard.h"

#include "app/Accessibility.h"
#include "shared/ProductName.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

StalePermissionCard::StalePermissionCard(const QString &permission, std::function<void()> action,
                                         QWidget *parent)
    : Panel(18, parent)
{
    setObjectName(QStringLiteral("stalePermissionCard"));
    if (!action)
        action = [] { Accessibility::openSettings(); };
    auto *row = new QHBoxLayout;
    row->setSpacing(Spacing::m);

    auto *image = new QLabel;
    image->setFixedWidth(28);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.lock.fill"), SystemColor::orange(), 22,
                                     devicePixelRatioF()));
    row->addWidget(image);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new KitLabel(QStringLiteral("İzin bu uygulamanın eski bir sürümüne ait"));
    title->points(13, QFont::DemiBold);
    title->setObjectName(QStringLiteral("staleTitle"));
    texts->addWidget(title);
    auto *message = new KitLabel(explanation(permission));
    message->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    message->setObjectName(QStringLiteral("staleMessage"));
    texts->addWidget(message);
    row->addLayout(texts, 1);
    row->addSpacing(Spacing::s);

    m_button = Buttons::prominent(QStringLiteral("Ayarlarda Aç"));
    m_button->setObjectName(QStringLiteral("staleButton"));
    connect(m_button, &QPushButton::clicked, this, [action] { action(); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    body()->addLayout(row);
}

QString StalePermissionCard::chipText()
{
    return QStringLiteral("Eski sürüme ait");
}

QString StalePermissionCard::explanation(const QString &permission)
{
    return QStringLiteral("Ayarlar'da ") + ProductName::genitive() + QLatin1Char(' ') + permission +
           QStringLiteral(" izni açık görünüyor ama sistem bu sürümü tanımıyor (uygulamanın imzası değişti). "
                          "Ayarlar'da ") +
           ProductName::accusative() +
           QStringLiteral(" listeden kaldırın (−), sonra yeniden ekleyin (+) ve açın.");
}
