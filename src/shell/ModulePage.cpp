#include "shell/ModulePage.h"

#include "app/AppState.h"
#include "app/ShortcutStore.h"
#include "shell/DebugLaunch.h"
#include "ui/Appearance.h"
#include "ui/Chip.h"
#include "ui/KeyCaps.h"
#include "ui/ModuleIcon.h"
#include "ui/OffNotice.h"
#include "ui/PageHeader.h"
#include "ui/Spacing.h"
#include "ui/SwitchToggle.h"
#include "ui/SystemColor.h"

#include <QStackedLayout>
#include <QVBoxLayout>

ModulePage::ModulePage(const ModuleDescriptor &module, AppState &state, QWidget *content, QWidget *parent)
    : QWidget(parent), m_module(module), m_state(&state), m_content(content)
{
    setObjectName(QStringLiteral("modulePage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Layout::pageInsets);
    v->setSpacing(20);

    const bool dark = Appearance::isDark();
    const QColor tint = module.color(dark);
    auto *icon =
        new ModuleIcon(module.symbol, module.ready ? tint : SystemColor::gray(), Layout::headerIconSize);
    icon->setShadow(SystemColor::withOpacity(tint, module.ready ? 0.25 : 0.0), 5, QPointF(0, 2));
    QList<QWidget *> chips;
    if (!module.ready)
        chips.append(new Chip(QStringLiteral("Yakında"), SystemColor::orange(), QStringLiteral("clock")));
    const QStringList caps = module.shortcutCaps(state.shortcuts());
    m_caps = new KeyCaps(caps, true);
    m_caps->setObjectName(QStringLiteral("headerCaps"));
    if (caps.isEmpty())
        m_caps->hide(); // not setVisible(true): while parentless that would map a window
    chips.append(m_caps);
    if (module.ready) {
        m_switch = new SwitchToggle;
        m_switch->setObjectName(QStringLiteral("moduleSwitch"));
        connect(m_switch, &SwitchToggle::clicked, this, [this](bool on) {
            if (m_state)
                m_state->setModuleEnabled(m_module.id, on);
        });
    }
    m_header = new PageHeader(module.title, module.detail(), icon, chips, m_switch);
    v->addWidget(m_header);

    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("pageArea"));
    m_area = new QStackedLayout(area);
    m_area->setContentsMargins(0, 0, 0, 0);
    if (m_content)
        m_area->addWidget(m_content);
    if (module.ready) {
        m_offNotice = new OffNotice(module, state.shortcuts(), [this] {
            if (m_state)
                m_state->setModuleEnabled(m_module.id, true);
        });
        m_area->addWidget(m_offNotice);
    }
    v->addWidget(area, 1);

    connect(&state, &AppState::enabledChanged, this, &ModulePage::refresh);
    connect(&state.shortcuts(), &ShortcutStore::customChanged, this, &ModulePage::refreshCaps);
    refresh();
}

bool ModulePage::showsContent() const
{
    return m_content && m_area->currentWidget() == m_content;
}

void ModulePage::refresh()
{
    if (!m_state)
        return;
    const bool on = m_state->isEnabled(m_module.id);
    if (m_switch) {
        m_switch->setChecked(on);
        m_switch->setText(on ? QStringLiteral("Açık") : QStringLiteral("Kapalı"));
        m_switch->updateGeometry();
    }
    // A ready module that is off shows its notice, unless its content is previewed.
    const bool showPage = !m_module.ready || on || DebugLaunch::previewContent();
    if (showPage && m_content)
        m_area->setCurrentWidget(m_content);
    else if (m_offNotice)
        m_area->setCurrentWidget(m_offNotice);
}

void ModulePage::refreshCaps()
{
    if (!m_state)
        return;
    const QStringList caps = m_module.shortcutCaps(m_state->shortcuts());
    m_caps->setKeys(caps);
    m_caps->setVisible(!caps.isEmpty());
    if (m_offNotice)
        m_offNotice->refresh();
}
