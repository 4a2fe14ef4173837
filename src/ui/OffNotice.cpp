#include "ui/OffNotice.h"

#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/ModuleIcon.h"
#include "ui/SystemColor.h"

#include <QPushButton>
#include <QVBoxLayout>

OffNotice::OffNotice(const ModuleDescriptor &module, const ShortcutStore &shortcuts,
                     std::function<void()> enable, QWidget *parent)
    : QWidget(parent), m_module(module), m_shortcuts(shortcuts)
{
    setObjectName(QStringLiteral("offNotice"));
    auto *v = new QVBoxLayout(this);
    v->setSpacing(12);
    v->addStretch(1);
    auto *icon = new ModuleIcon(module.symbol, SystemColor::gray(), 54);
    icon->setOpacity(0.5);
    v->addWidget(icon, 0, Qt::AlignHCenter);
    m_heading = new KitLabel(module.title + QStringLiteral(" kapalı"));
    m_heading->setObjectName(QStringLiteral("offNoticeHeading"));
    m_heading->points(17, QFont::DemiBold);
    m_heading->setAlignment(Qt::AlignCenter);
    v->addWidget(m_heading, 0, Qt::AlignHCenter);
    m_message = new KitLabel;
    m_message->setObjectName(QStringLiteral("offNoticeMessage"));
    m_message->tone(KitLabel::Tone::secondary).points(13);
    m_message->setAlignment(Qt::AlignCenter);
    v->addWidget(m_message, 0, Qt::AlignHCenter);
    m_button = Buttons::prominent(QStringLiteral("Aç"), Buttons::Size::large);
    m_button->setObjectName(QStringLiteral("offNoticeEnable"));
    m_button->setMinimumWidth(72);
    connect(m_button, &QPushButton::clicked, this, [enable] {
        if (enable)
            enable();
    });
    v->addSpacing(2);
    v->addWidget(m_button, 0, Qt::AlignHCenter);
    v->addStretch(1);
    refresh();
}

QString OffNotice::messageFor(bool hasShortcut)
{
    return hasShortcut ? QStringLiteral("Kapalıyken kısayolu kayıtlı değil, hiç çalışmaz ve pil harcamaz.")
                       : QStringLiteral("Kapalıyken hiç çalışmaz ve pil harcamaz.");
}

void OffNotice::refresh()
{
    m_message->setText(messageFor(!m_module.shortcutCaps(m_shortcuts).isEmpty()));
}

QString OffNotice::heading() const
{
    return m_heading->text();
}
QString OffNotice::message() const
{
    return m_message->text();
}
