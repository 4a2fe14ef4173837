#pragma once

#include "platform/KeyboardLayout.h"

#include <QMenu>

class WinKeysService;

// "Klavye düzeni": switches between the Mac layout and the enabled Windows layouts from the
// menu-bar menu; in an X11 session between the session's layouts, ours among them. Hidden while
// there is nothing to switch: no Windows layout enabled, and in an X11 session also fewer than two
// layouts.
class WinKeysMenu : public QMenu
{
    Q_OBJECT

public:
    explicit WinKeysMenu(WinKeysService &service, QWidget *parent = nullptr);

    WinKeysService &service() const { return m_service; }

private:
    void rebuild();
    void addSessionLayouts(const QList<InputSource> &layouts);

    WinKeysService &m_service;
};
