#include "shell/MenuBarContent.h"

#include "app/AppState.h"
#include "app/ModuleDescriptor.h"
#include "shared/ProductName.h"
#include "shell/ModuleList.h"
#include "ui/MenuKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

MenuBarContent::MenuBarContent(AppState &state, QObject *parent)
    : QObject(parent), m_state(&state), m_menu(std::make_unique<QMenu>()),
      m_quit([] { QCoreApplication::quit(); })
{
    m_menu->setObjectName(QStringLiteral("menuBarMenu"));
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarContent::rebuild);
    // Later, not inside the change: the toggle that made it may still be delivering its signal.
    connect(
        &state, &AppState::enabledChanged, this,
        [this] {
            if (!m_menu->isVisible())
                rebuild();
        },
        Qt::QueuedConnection);
    rebuild();
    MenuKeys::answerWhileOpen(m_menu.get());
}

MenuBarContent::~MenuBarContent() = default;

void MenuBarContent::rebuild()
{
    QMenu *menu = m_menu.get();
    for (QAction *action : menu->actions())
        if (QMenu *sub = action->menu())
            sub->deleteLater();
    menu->clear();
    if (!m_state)
        return;
    AppState *state = m_state;

    QAction *open = menu->addAction(ProductName::accusative() + QStringLiteral(" aç"), state,
                                    [state] { state->showMain(); });
    open->setObjectName(QStringLiteral("menu.open"));
    menu->addSeparator();
    // The entries of the modules that are on: actions that open them, the keyboard's submenu.
    for (const ModuleDescriptor &m : ModuleList::all()) {
        if (!state->isEnabled(m.id))
            continue;
        const QString name = QStringLiteral("menu.") + m.id;
        if (m.tray.submenu) {
            if (QMenu *sub = m.tray.submenu(menu)) {
                sub->setObjectName(name);
                menu->addMenu(sub);
            }
        } else if (!m.tray.title.isEmpty()) {
            const auto trigger = m.tray.trigger;
            QAction *a = menu->addAction(m.tray.title, state, [state, trigger] {
                if (trigger)
                    trigger(*state);
            });
            a->setObjectName(name);
        }
    }
    menu->addSeparator();
    // The switches under a submenu of their own: a tray menu shows checkable items without a
    // visible state on many panels, and beside the actions above they read as the same entries twice.
    auto *modules = new QMenu(QStringLiteral("Modüller"), menu);
    modules->setObjectName(QStringLiteral("menu.modules"));
    menu->addMenu(modules);
    for (const ModuleDescriptor &m : ModuleList::all()) {
        if (!m.ready)
            continue;
        QAction *toggle = modules->addAction(m.title);
        toggle->setObjectName(QStringLiteral("toggle.") + m.id);
        toggle->setCheckable(true);
        toggle->setChecked(state->isEnabled(m.id));
        const QString id = m.id;
        connect(toggle, &QAction::toggled, state, [state, id](bool on) { state->setModuleEnabled(id, on); });
    }
    menu->addSeparator();
    QAction *quit = menu->addAction(ProductName::ablative() + QStringLiteral(" çık"), this, [this] {
        if (m_quit)
            m_quit();
    });
    quit->setObjectName(QStringLiteral("menu.quit"));
    // The desktops' quit key; Qt's standard one is empty where the platform names none.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}
