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
    // Nothing to switch while none of ours is enabled, whatever the session's own layouts.
    menuAction()->setVisible(!m_service.enabled().isEmpty());
    if (m_service.enabled().isEmpty())
        return;

    // The way back to the layout used before ours: in use while none of ours is.
    const QString previous = m_service.lastMacLayoutName();
    QAction *back = addAction(previous == WinKeysService::unknownLayoutName()
                                  ? previous
                                  : previous + QStringLiteral(" (önceki düzen)"));
    back->setObjectName(QStringLiteral("winkeys.menu.back"));
    back->setCheckable(true);
    back->setChecked(!m_service.currentIsOurs());
    connect(back, &QAction::triggered, this, [this](bool) {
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
