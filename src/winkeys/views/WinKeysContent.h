#pragma once

#include "winkeys/KeyTable.h"
#include "winkeys/WinLayoutID.h"
#include "winkeys/WinShortcutOptions.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

class Chip;
class Desktop;
class Dialogs;
class KitLabel;
class PermissionHealth;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StatTile;
class SwitchToggle;
class WinKeyboardView;
class WinKeysService;

// The page of the module "keys": state of the generated layouts, installation, preview and
// symbol comparison, and the Windows-style shortcut settings with their exceptions.
class WinKeysContent : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on removing the layouts, by its buttons.
    enum class UninstallAnswer
    {
        moveToTrash,
        cancel,
    };

    WinKeysContent(WinKeysService &service, std::function<void()> applySwitches, Dialogs &dialogs,
                   PermissionHealth &health, Desktop &desktop, QWidget *parent = nullptr);
    ~WinKeysContent() override;

    static const QHash<QString, QString> &knownAppNames();

    int activeShortcutCount() const;
    WinLayoutID preview() const { return m_preview; }
    void setPreview(WinLayoutID layout);
    bool altGrLatched() const { return m_altGrLatched; }
    void setAltGrLatched(bool on);
    bool optionHeld() const { return m_optionHeld; }
    const std::optional<std::pair<QString, KeyTable>> &mac() const { return m_mac; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QMenu *addMenu() const { return m_addMenu; }

    // Texts the page shows, for its rows.
    QString layoutsValue() const;
    QString layoutsDetail() const;
    QString layoutStatus(WinLayoutID layout) const; // chip text, or "" for the switch button
    // The status of an installed layout the X11 session does not use yet: an add button.
    static QString addToSessionStatus();
    QString currentShortName() const; // what a layout indicator shows for the current layout
    struct SymbolRow
    {
        QString windows;
        QString mac;
        QString generated;
        bool same = true;
    };
    SymbolRow symbolRow(const QString &symbol) const;
    QString symbolSummary() const;

    void confirmUninstall();
    void loadRunningApps();
    void addFromApplicationsFolder();
    void addException(const QString &bundleID);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *layoutsBlock();
    QWidget *installControls();
    QWidget *keyboardBlock();
    QWidget *symbolsBlock();
    QWidget *shortcutsBlock();
    QWidget *exceptionsBlock();
    void refresh();
    void refreshLayouts();
    void refreshSymbols();
    void refreshExceptions();
    void refreshPreview();
    void reloadMac();

    WinKeysService &m_service;
    std::function<void()> m_applySwitches;
    Dialogs &m_dialogs;
    PermissionHealth &m_health;
    Desktop &m_desktop;
    WinLayoutID m_preview = WinLayoutID::turkishQ;
    bool m_altGrLatched = false;
    bool m_optionHeld = false;
    bool m_monitoring = false;
    std::optional<std::pair<QString, KeyTable>> m_mac;

    QScrollArea *m_scroll = nullptr;
    StatTile *m_layoutsTile = nullptr;
    StatTile *m_activeTile = nullptr;
    StatTile *m_shortcutsTile = nullptr;
    QVBoxLayout *m_layoutRows = nullptr;
    QStringList m_shownStatuses; // of the rows shown, in layout order
    KitLabel *m_kindDetail = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_settings = nullptr;
    QPushButton *m_reveal = nullptr;
    QPushButton *m_remove = nullptr;
    KitLabel *m_error = nullptr;
    KitLabel *m_desktopSelects = nullptr;
    QWidget *m_errorRow = nullptr;
    QButtonGroup *m_previewGroup = nullptr;
    QPushButton *m_altGrToggle = nullptr;
    WinKeyboardView *m_keyboard = nullptr;
    QGridLayout *m_symbolGrid = nullptr;
    KitLabel *m_macHeader = nullptr;
    KitLabel *m_summary = nullptr;
    QList<SwitchToggle *> m_switches;
    QComboBox *m_winKeyPicker = nullptr;
    QComboBox *m_altGrPicker = nullptr;
    QGridLayout *m_exceptionGrid = nullptr;
    QToolButton *m_addButton = nullptr;
    QMenu *m_addMenu = nullptr;
    QPushButton *m_resetExceptions = nullptr;
};
