#include "contextmenu/views/ExtensionStatusCard.h"

#include "contextmenu/ContextMenuPageModel.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/PanelParts.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
int g_statusCardSystemVersion = 15;
} // namespace

int ExtensionStatusCard::systemMajorVersion()
{
    return g_statusCardSystemVersion;
}

void ExtensionStatusCard::setSystemMajorVersion(int version)
{
    g_statusCardSystemVersion = version;
}

ExtensionStatusCard::ExtensionStatusCard(ContextMenuStore &store, QWidget *parent)
    : Panel(18, parent), m_store(store), m_icon(new QLabel), m_title(new KitLabel), m_detail(new KitLabel)
{
    setObjectName(QStringLiteral("contextmenu.status"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    m_icon->setFixedWidth(28);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->points(13, QFont::DemiBold);
    m_detail->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addSpacing(Spacing::s);
    body()->addLayout(row);
    connect(&m_store, &ContextMenuStore::changed, this, &ExtensionStatusCard::refresh);
    refresh();
}

QString ExtensionStatusCard::titleText() const
{
    return m_title->text();
}

QString ExtensionStatusCard::detailText() const
{
    return m_detail->text();
}

void ExtensionStatusCard::refresh()
{
    const ContextMenuPageModel::StatusCard card =
        ContextMenuPageModel::statusCard(m_store.extensionState(), systemMajorVersion());
    m_icon->setPixmap(Symbols::pixmap(
        card.ok ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("puzzlepiece.extension.fill"),
        card.ok ? SystemColor::green() : SystemColor::orange(), 22, devicePixelRatioF()));
    m_title->setText(card.title);
    m_detail->setText(card.detail);
    const QString key = card.button + (card.prominent ? QStringLiteral("!") : QString());
    if (key == m_buttonKey)
        return;
    m_buttonKey = key;
    // It may be the very button whose signal brought us here.
    PanelParts::retireLater(m_button);
    m_button = card.prominent ? Buttons::prominent(card.button) : Buttons::standard(card.button);
    m_button->setObjectName(QStringLiteral("contextmenu.status.button"));
    static_cast<QHBoxLayout *>(body()->itemAt(0)->layout())->addWidget(m_button, 0, Qt::AlignVCenter);
    const bool registers = card.action == ContextMenuPageModel::StatusCard::Action::registerExtension;
    connect(m_button, &QPushButton::clicked, this, [this, registers] {
        if (registers)
            m_store.registerExtension();
        else
            m_store.openExtensionSettings();
    });
}
