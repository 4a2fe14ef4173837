#pragma once

#include "shared/ConflictingPrograms.h"
#include "switcher/AltTabOptions.h"
#include "ui/SettingRow.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AltTabSample;
class AltTabService;
class ConflictNotice;
class Desktop;
class Dialogs;
class KitLabel;
class PermissionHealth;
class ProcessTable;
class QButtonGroup;
class QComboBox;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ShortcutStore;
class StatTile;
class SwitchToggle;

// One switcher shortcut: its recorder, and a detail that turns into the clash text while the
// shortcut clashes with another.
class AltTabShortcutRow : public SettingRow
{
    Q_OBJECT

public:
    AltTabShortcutRow(const QString &id, const QString &title, const QString &detail, ShortcutStore &store,
                      QWidget *parent = nullptr);
    static QString detailFor(const QStringList &conflicts, const QString &detail);
    void refresh();

private:
    QString m_id;
    QString m_detail;
    ShortcutStore &m_store;
};

// The window switcher's page: conflict notice, permission cards, status, shortcuts, appearance
// with a live sample, which windows are listed and the excluded applications.
class AltTabContent : public QWidget
{
    Q_OBJECT

public:
    // `desktop` and `processes` tell which outside switchers run.
    AltTabContent(AltTabService &service, std::function<void()> applySwitches, ShortcutStore &shortcuts,
                  Dialogs &dialogs, PermissionHealth &health, Desktop &desktop, ProcessTable &processes,
                  QWidget *parent = nullptr);

    // Outside window switchers that fight for the same keys.
    static const QList<ConflictingProgram> &conflictingApps();
    static const QList<QPair<QStringList, QString>> &panelKeys();

    // The page's values, for the status row.
    bool switcherKeysRefused() const;
    QString statusValue() const;
    QString statusDetail() const;
    // Who holds Super+Tab where the panel cannot have it: the window manager whose files bind
    // it, else, when the key was refused, another program; empty while it is free.
    QString superTabHolder() const;
    QString takeOverDetail() const;
    QString previewValue() const;
    QString spacesNoteText() const;
    QString previewDetail() const;
    QStringList conflicts() const { return m_conflicts; }
    QMenu *addMenu() const { return m_addMenu; }
    QWidget *excludedSection() const { return m_excludedSection; }
    QScrollArea *scrollArea() const { return m_scroll; }

    void refreshPermissions();
    void refreshRunningApps();
    void chooseOtherApp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addNotices(QVBoxLayout *stack);
    QWidget *buildStatus();
    QWidget *buildShortcuts();
    QWidget *keyLegend();
    QWidget *buildAppearance();
    QWidget *buildWindowChoice();
    QWidget *buildExcluded();
    QWidget *buildFooter();
    void wire();
    void rebuildScreenRecordingCard();
    void rebuildExcluded();
    void refreshFromOptions();
    void scrollToRequestedSection();
    void setConflicts(const QStringList &names);

    AltTabService &m_service;
    std::function<void()> m_applySwitches;
    ShortcutStore &m_shortcuts;
    Dialogs &m_dialogs;
    PermissionHealth &m_health;
    Desktop &m_desktop;
    bool m_trusted;
    bool m_screenRecording;
    QStringList m_conflicts;

    QScrollArea *m_scroll = nullptr;
    ConflictNotice *m_conflictNotice = nullptr;
    QVBoxLayout *m_screenCardBox = nullptr;
    StatTile *m_statusTile = nullptr;
    StatTile *m_previewTile = nullptr;
    StatTile *m_excludedTile = nullptr;
    QList<AltTabShortcutRow *> m_shortcutRows;
    SwitchToggle *m_takeOver = nullptr;
    SettingRow *m_takeOverRow = nullptr;
    QButtonGroup *m_sizeGroup = nullptr;
    QWidget *m_sizePicker = nullptr;
    SwitchToggle *m_iconsOnly = nullptr;
    AltTabSample *m_sample = nullptr;
    QComboBox *m_screens = nullptr;
    SwitchToggle *m_showMinimized = nullptr;
    SwitchToggle *m_showHidden = nullptr;
    QButtonGroup *m_spacesGroup = nullptr;
    KitLabel *m_spacesNote = nullptr;
    QWidget *m_excludedSection = nullptr;
    QVBoxLayout *m_excludedList = nullptr;
    QToolButton *m_addButton = nullptr;
    QMenu *m_addMenu = nullptr;
};
