#include "ui/PendingPageContent.h"

#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PendingPageContent::PendingPageContent(const ModuleDescriptor &module, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *panel = new Panel(Layout::contentPadding);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 22,
                                    devicePixelRatioF()));
    icon->setFixedWidth(28);
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *heading = new KitLabel(headingText());
    heading->setObjectName(QStringLiteral("pendingHeading"));
    heading->points(14, QFont::DemiBold);
    texts->addWidget(heading);
    auto *message = new KitLabel(messageFor(module));
    message->setObjectName(QStringLiteral("pendingMessage"));
    message->points(12).tone(KitLabel::Tone::secondary).wrap();
    texts->addWidget(message);
    row->addLayout(texts, 1);
    panel->body()->addLayout(row);
    v->addWidget(panel);
    v->addStretch(1);
}

QString PendingPageContent::headingText()
{
    return QStringLiteral("Bu sayfa henüz hazır değil");
}

QString PendingPageContent::messageFor(const ModuleDescriptor &module)
{
    return module.title +
           QStringLiteral(
               " ayarları bu sürümde henüz yok. Modülü yukarıdaki anahtarla açıp kapatabilirsiniz; "
               "ayarlar hazır olunca burada görünecek.");
}
