#pragma once

#include <QMenu>

class WinKeysService;

// "Klavye düzeni": switches between the Mac layout and the enabled Windows layouts from the
// menu-bar menu; in an X11 session between the session's layouts, ours among them. Hidden while
// no Windows layout is enabled.
class WinKeysMenu : public QMenu
{
    Q_OBJECT

public:
    explicit WinKeysMenu(WinKeysService &service, QWidget *parent = nullptr);

    WinKeysService &service() const { return m_service; }

private:
    void rebuild();
    void addSessionLayouts();

    WinKeysService &m_service;
};
