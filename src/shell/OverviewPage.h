#pragma once

#include <QPointer>
#include <QScrollArea>

class AppState;
class ShortcutStore;
class ModuleTile;
class PageHeader;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class StatTile;
class SwitchToggle;
class Chip;

// The "overview" page: product header, three statistics, a tile per module with its switch,
// and the general settings (start at login, CPU percentage, Accessibility), which are built when
// the page first shows.
class OverviewPage : public QScrollArea
{
    Q_OBJECT

public:
    // `shortcuts` nullptr: the state's.
    explicit OverviewPage(AppState &state, ShortcutStore *shortcuts = nullptr, QWidget *parent = nullptr);

    // "n / r" and "m modül yolda" of the first tile for the given state.
    static QString openModulesValue(const AppState &state);
    static QString modulesOnTheWayText();

    PageHeader *header() const { return m_header; }
    StatTile *openModulesTile() const { return m_openModules; }
    StatTile *shortcutsTile() const { return m_shortcuts; }
    QList<ModuleTile *> tiles() const { return m_tiles; }
    SwitchToggle *loginSwitch() const { return m_login; }
    QComboBox *cpuScalePicker() const { return m_cpuScale; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addSettings();
    QWidget *buildSettings();
    void refreshStats();
    void refreshAccessibility();

    QPointer<AppState> m_state;
    QPointer<ShortcutStore> m_shortcutStore;
    PageHeader *m_header = nullptr;
    StatTile *m_openModules = nullptr;
    StatTile *m_shortcuts = nullptr;
    QList<ModuleTile *> m_tiles;
    QVBoxLayout *m_settings = nullptr;
    SwitchToggle *m_login = nullptr;
    QComboBox *m_cpuScale = nullptr;
    Chip *m_granted = nullptr;
    Chip *m_notNeeded = nullptr;
    QPushButton *m_grant = nullptr;
};
