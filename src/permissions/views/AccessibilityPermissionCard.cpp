#include "permissions/views/AccessibilityPermissionCard.h"

#include "app/Accessibility.h"
#include "permissions/PermissionHealth.h"
#include "permissions/views/StalePermissionCard.h"
#include "ui/PermissionCard.h"

#include <QGuiApplication>
#include <QVBoxLayout>

AccessibilityPermissionCard::AccessibilityPermissionCard(const QString &message, PermissionHealth &health,
                                                         QWidget *parent)
    : QWidget(parent), m_message(message), m_health(&health), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("accessibilityPermissionCard"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_health, &PermissionHealth::accessibilityChanged, this, &AccessibilityPermissionCard::rebuild);
    connect(m_health, &PermissionHealth::recordsReadableChanged, this, &AccessibilityPermissionCard::rebuild);
    // Back from System Settings: look again at once, whatever the one-second limit says.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && onScreen())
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
    m_appeared = true;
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
    // Takes no room at all while the permission works: hidden, so the page's stack gives it no
    // spacing either. The page's own appearance then stands for the card's (see eventFilter).
    if (!m_card)
        hide();
    else if (parentWidget())
        show();
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false); // shown with the page it goes into
}

bool AccessibilityPermissionCard::onScreen() const
{
    return isHidden() ? m_watched && m_watched->isVisible() : isVisible();
}

bool AccessibilityPermissionCard::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = parentWidget();
        if (m_watched)
            m_watched->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool AccessibilityPermissionCard::eventFilter(QObject *watched, QEvent *event)
{
    // A page shows its children before itself: a card that appeared with it has refreshed already.
    if (watched == m_watched && event->type() == QEvent::Show) {
        if (isHidden() && !m_appeared)
            m_health->refresh(false);
        m_appeared = false;
    } else if (watched == m_watched && event->type() == QEvent::Hide) {
        m_appeared = false;
    }
    return QWidget::eventFilter(watched, event);
}
