#include "permissions/views/AccessibilityPermissionCard.h"

#include "app/Accessibility.h"
#include "permissions/PermissionHealth.h"
#include "permissions/views/StalePermissionCard.h"
#include "ui/PermissionCard.h"

#include <QGuiApplication>
#include <QVBoxLayout>

AccessibilityPermissionCard::AccessibilityPermissionCard(const QString &message, PermissionHealth *health,
                                                         QWidget *parent)
    : QWidget(parent), m_message(message), m_health(health ? health : &PermissionHealth::shared()),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("accessibilityPermissionCard"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_health, &PermissionHealth::accessibilityChanged, this, &AccessibilityPermissionCard::rebuild);
    connect(m_health, &PermissionHealth::recordsReadableChanged, this, &AccessibilityPermissionCard::rebuild);
    // Back from System Settings: look again at once, whatever the one-second limit says.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            m_health->refresh(true);
    });
    rebuild();
}

QString AccessibilityPermissionCard::shownMessage() const
{
    if (m_health->recordsReadable())
        return m_message;
    return m_message +
           QStringLiteral(
               " Ayarlar'da Tessaran zaten açık görünüyorsa izin eski bir sürüme ait olabilir: kaldırıp "
               "yeniden ekleyin.");
}

void AccessibilityPermissionCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_health->refresh(false);
}

void AccessibilityPermissionCard::rebuild()
{
    if (m_card) {
        m_layout->removeWidget(m_card);
        m_card->deleteLater();
        m_card = nullptr;
    }
    switch (m_health->accessibility()) {
    case PermHealth::ok:
        break;
    case PermHealth::missing:
        m_card = new PermissionCard(QStringLiteral("Erişilebilirlik izni gerekli"), shownMessage(),
                                    QStringLiteral("Erişilebilirlik Ayarlarını Aç"), false, [] {
                                        Accessibility::prompt();
                                        Accessibility::openSettings();
                                    });
        break;
    case PermHealth::stale:
        m_card =
            new StalePermissionCard(QStringLiteral("Erişilebilirlik"), [] { Accessibility::openSettings(); });
        break;
    }
    if (m_card)
        m_layout->addWidget(m_card);
    // Takes no room at all while the permission works.
    setSizePolicy(QSizePolicy::Preferred, m_card ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    setMaximumHeight(m_card ? QWIDGETSIZE_MAX : 0);
    updateGeometry();
}
