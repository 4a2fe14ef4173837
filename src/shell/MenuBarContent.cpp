#include "shell/MenuBarContent.h"

#include "app/AppState.h"
#include "app/Module.h"
#include "files/engine/FileWindowRegistry.h"
#include "ui/MenuKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

MenuBarContent::SubmenuFactory &menuBarKeyboardFactory()
{
    static MenuBarContent::SubmenuFactory factory;
    return factory;
}

} // namespace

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

void MenuBarContent::setKeyboardMenuFactory(SubmenuFactory factory)
{
    menuBarKeyboardFactory() = std::move(factory);
}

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

    QAction *open = menu->addAction(QStringLiteral("Tessaran'i aç"), state, [state] { state->showMain(); });
    open->setObjectName(QStringLiteral("menu.open"));
    menu->addSeparator();
    if (state->isEnabled(QStringLiteral("taskmgr"))) {
        QAction *a = menu->addAction(QStringLiteral("Görev Yöneticisi"), state,
                                     [state] { state->showMain(QStringLiteral("taskmgr")); });
        a->setObjectName(QStringLiteral("menu.taskmgr"));
    }
    if (state->isEnabled(QStringLiteral("files"))) {
        QAction *a = menu->addAction(QStringLiteral("Dosya Yöneticisi'ni aç"), state, [] {
            if (FileWindowRegistry *windows = FileWindowRegistry::installed())
                windows->openNew();
        });
        a->setObjectName(QStringLiteral("menu.files"));
    }
    if (state->isEnabled(QStringLiteral("keys")) && menuBarKeyboardFactory()) {
        if (QMenu *keyboard = menuBarKeyboardFactory()(menu)) {
            keyboard->setObjectName(QStringLiteral("menu.keys"));
            menu->addMenu(keyboard);
        }
    }
    menu->addSeparator();
    for (const Module &m : Module::all()) {
        if (!m.ready)
            continue;
        QAction *toggle = menu->addAction(m.title);
        toggle->setObjectName(QStringLiteral("toggle.") + m.id);
        toggle->setCheckable(true);
        toggle->setChecked(state->isEnabled(m.id));
        const QString id = m.id;
        connect(toggle, &QAction::toggled, state, [state, id](bool on) { state->setModuleEnabled(id, on); });
    }
    menu->addSeparator();
    QAction *quit = menu->addAction(QStringLiteral("Tessaran'ten çık"), this, [this] {
        if (m_quit)
            m_quit();
    });
    quit->setObjectName(QStringLiteral("menu.quit"));
    // The desktops' quit key; Qt's standard one is empty where the platform names none.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}
