#include "winkeys/views/WinKeysMenu.h"

#include "winkeys/WinKeysService.h"

WinKeysMenu::WinKeysMenu(WinKeysService &service, QWidget *parent)
    : QMenu(QStringLiteral("Klavye düzeni"), parent), m_service(service)
{
    setObjectName(QStringLiteral("winkeys.menu"));
    // Input sources change elsewhere too (system menu, keyboard shortcut).
    connect(this, &QMenu::aboutToShow, this, [this] { m_service.refresh(); });
    connect(&m_service, &WinKeysService::changed, this, &WinKeysMenu::rebuild);
    rebuild();
}

void WinKeysMenu::rebuild()
{
    clear();
    menuAction()->setVisible(!m_service.enabled().isEmpty());
    if (m_service.enabled().isEmpty())
        return;

    QAction *mac = addAction(m_service.lastMacLayoutName() + QStringLiteral(" (Mac)"));
    mac->setObjectName(QStringLiteral("winkeys.menu.mac"));
    mac->setCheckable(true);
    mac->setChecked(!m_service.currentIsOurs());
    connect(mac, &QAction::triggered, this, [this](bool) {
        if (m_service.currentIsOurs())
            m_service.restoreMacLayout();
        else
            rebuild(); // choosing the checked item changes nothing
    });

    for (WinLayoutID id : WinLayouts::allCases) {
        if (!m_service.enabled().contains(id))
            continue;
        QAction *item = addAction(WinLayouts::displayName(id));
        item->setObjectName(QStringLiteral("winkeys.menu.") + WinLayouts::toString(id));
        item->setCheckable(true);
        const bool current = m_service.currentSourceID() == WinLayouts::inputSourceID(id);
        item->setChecked(current);
        connect(item, &QAction::triggered, this, [this, id, current](bool) {
            if (!current)
                m_service.select(id);
            else
                rebuild();
        });
    }
}
