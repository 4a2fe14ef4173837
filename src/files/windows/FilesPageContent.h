#pragma once

#include "files/engine/FilesSettings.h"

#include <QWidget>

class FilesWindows;
class QButtonGroup;
class QComboBox;
class QuickAccessStore;
class ShortcutStore;
class StatTile;
class SwitchToggle;

// The file manager's page in the main window: open windows and quick-access folders counted,
// a button that opens a window, the "files.open" shortcut, the four preferences and the table
// of the window's keys. It owns no store: it shows the registry, the quick-access store and the
// settings it is handed, and follows their changes. The settings are a handle of their own, over
// the domain the page is built with.
class FilesPageContent : public QWidget
{
    Q_OBJECT

public:
    FilesPageContent(FilesWindows &windows, QuickAccessStore &quickAccess, FilesSettings settings,
                     ShortcutStore &shortcuts, QWidget *parent = nullptr);
    ~FilesPageContent() override;

    StatTile *windowsTile() const { return m_windowsTile; }
    StatTile *pinsTile() const { return m_pinsTile; }
    QComboBox *startPicker() const { return m_start; }
    QButtonGroup *viewPicker() const { return m_view; }
    SwitchToggle *hiddenSwitch() const { return m_hidden; }
    SwitchToggle *extensionsSwitch() const { return m_extensions; }

private:
    QWidget *buildCounts();
    QWidget *buildModule(ShortcutStore &shortcuts);
    QWidget *buildPreferences();
    QWidget *buildKeys();
    void wire();
    void refreshPreferences();

    FilesWindows &m_windows;
    QuickAccessStore &m_quickAccess;
    FilesSettings m_settings;
    StatTile *m_windowsTile = nullptr;
    StatTile *m_pinsTile = nullptr;
    QComboBox *m_start = nullptr;
    QButtonGroup *m_view = nullptr;
    SwitchToggle *m_hidden = nullptr;
    SwitchToggle *m_extensions = nullptr;
    QList<quint64> m_tokens;
};
