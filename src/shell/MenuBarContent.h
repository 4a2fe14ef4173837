#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AppState;
class QMenu;
class QWidget;

// The pull-down menu of the menu-bar icon: open the main window, the entries of the modules that
// are on (task manager, file manager, the keyboard-layout submenu: their descriptors' tray
// entries), one switch per ready module, and quit. It is rebuilt
// from the state every time it opens, so it can be built and tested without a tray.
class MenuBarContent : public QObject
{
    Q_OBJECT

public:
    explicit MenuBarContent(AppState &state, QObject *parent = nullptr);
    ~MenuBarContent() override;

    QMenu *menu() const { return m_menu.get(); }
    void rebuild();

    // What "Tessaran'dan çık" does; the application's quit by default.
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

private:
    QPointer<AppState> m_state;
    std::unique_ptr<QMenu> m_menu;
    std::function<void()> m_quit;
};
