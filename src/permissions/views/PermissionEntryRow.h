#pragma once

#include "permissions/TCCEntry.h"
#include "permissions/TCCServiceInfo.h"

#include <QWidget>

class PermissionsContent;
class QMenu;
class QToolButton;

// One database row in the detail pane: the service (or, in the service view, the application),
// when it changed, its state and a menu to open the settings, reset, or copy.
class PermissionEntryRow : public QWidget
{
    Q_OBJECT

public:
    PermissionEntryRow(PermissionsContent &page, const TCCEntry &entry, bool showsApp,
                       QWidget *parent = nullptr);

    static QString detailText(PermissionsContent &page, const TCCEntry &entry, const TCCServiceInfo &info,
                              bool showsApp);
    static QString detailHelp(const TCCEntry &entry, const TCCServiceInfo &info);
    // The program's own granted row that macOS no longer honours.
    static bool showsStaleChip(PermissionsContent &page, const TCCEntry &entry);

    const TCCEntry &entry() const { return m_entry; }
    QMenu *menu() const { return m_menu; }
    QToolButton *menuButton() const { return m_menuButton; }

private:
    void buildMenu(const TCCServiceInfo &info);

    PermissionsContent &m_page;
    TCCEntry m_entry;
    QMenu *m_menu = nullptr;
    QToolButton *m_menuButton = nullptr;
};
