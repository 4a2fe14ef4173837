#include "winkeys/views/WinKeysMenu.h"

#include "winkeys/WinKeysService.h"
#include "winkeys/WinLayoutIcon.h"

#include <QIcon>
#include <QPixmap>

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
    if (m_service.sessionLayouts()) {
        // The session's own layouts are switched here too, ours among them or not; one layout
        // alone leaves nothing to switch to.
        const QList<InputSource> layouts = m_service.enabledLayouts();
        const bool shown = !m_service.enabled().isEmpty() || layouts.size() > 1;
        menuAction()->setVisible(shown);
        if (shown)
            addSessionLayouts(layouts);
        return;
    }
    menuAction()->setVisible(!m_service.enabled().isEmpty());
    if (m_service.enabled().isEmpty())
        return;

    QAction *mac = addAction(m_service.lastMacLayoutName());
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

void WinKeysMenu::addSessionLayouts(const QList<InputSource> &layouts)
{
    // While one of ours is in use: first the way back to the layout used before it.
    if (m_service.currentIsOurs()) {
        QAction *back = addAction(m_service.lastMacLayoutName() + QStringLiteral(" (önceki düzen)"));
        back->setObjectName(QStringLiteral("winkeys.menu.back"));
        connect(back, &QAction::triggered, this, [this] { m_service.restoreMacLayout(); });
        addSeparator();
    }
    // Every layout of the session, in its order, each marked with the short name a desktop's
    // layout indicator shows.
    for (const InputSource &source : layouts) {
        const auto ours = WinKeysService::ourLayout(source.id);
        QAction *item = addAction(ours ? WinLayouts::displayName(*ours) : source.localizedName);
        item->setObjectName(ours ? QStringLiteral("winkeys.menu.") + WinLayouts::toString(*ours)
                                 : QStringLiteral("winkeys.menu.source.") + source.id);
        const QString label = ours ? WinLayoutIcon::groupShortName(*ours) : source.shortName;
        if (!label.isEmpty()) {
            QImage image = WinLayoutIcon::render(32, label);
            image.setDevicePixelRatio(2);
            item->setIcon(QIcon(QPixmap::fromImage(image)));
        }
        item->setCheckable(true);
        const bool current = m_service.currentSourceID() == source.id;
        item->setChecked(current);
        const QString id = source.id;
        connect(item, &QAction::triggered, this, [this, id, current](bool) {
            if (!current)
                m_service.selectSource(id);
            else
                rebuild();
        });
    }
}
