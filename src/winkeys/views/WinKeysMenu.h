#pragma once

#include <QMenu>

class WinKeysService;

// "Klavye düzeni": switches between the layout used before ours and the enabled Windows layouts
// from the menu-bar menu. Hidden while no Windows layout is enabled.
class WinKeysMenu : public QMenu
{
    Q_OBJECT

public:
    explicit WinKeysMenu(WinKeysService &service, QWidget *parent = nullptr);

    WinKeysService &service() const { return m_service; }

private:
    void rebuild();

    WinKeysService &m_service;
};
