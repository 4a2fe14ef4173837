#pragma once

#include "snapping/SystemTiling.h"
#include "snapping/SnapAction.h"
#include "ui/Panel.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ConflictNotice;
class Desktop;
class Dialogs;
class KitLabel;
class PermissionHealth;
class ProcessTable;
class QPushButton;
class QScrollArea;
class ShortcutStore;
class SnapService;
class SnapTile;
class SwitchToggle;
class Workspace;

// The warning that the window manager's own edge behaviour competes with our drag to edge: what
// it does and where to switch it off.
class EdgeTilingNotice : public Panel
{
    Q_OBJECT

public:
    EdgeTilingNotice(SnapService &snap, Workspace &workspace, QWidget *parent = nullptr);

    void setCompetitor(const SystemTiling::Competitor &competitor);
    QString titleText() const;
    QString explanationText() const;
    QPushButton *turnOffButton() const { return m_turnOff; }
    QPushButton *openButton() const { return m_open; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    KitLabel *m_title;
    KitLabel *m_explanation;
    QPushButton *m_open;
    QPushButton *m_turnOff;
    QStringList m_settingsProgram;
    QString m_settingsFile;
    Workspace &m_workspace;

    void openSettings();
};

// The snapping page: notices, permission card, the drag-to-edge switch with the cycle hint and
// the shortcut reset, then the 23 actions as tiles in five sections.
class SnapContent : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on resetting the shortcuts, by its buttons.
    enum class ResetAnswer
    {
        cancel,
        reset,
    };

    static inline const QString conflictWhat =
        QStringLiteral("Pencere yaslama kısayolları ve kenara sürükleme");

    // `workspace` opens the window manager's settings; `desktop` and `processes` tell which
    // competing helpers run.
    SnapContent(SnapService &snap, ShortcutStore &shortcuts, Dialogs &dialogs, PermissionHealth &health,
                Workspace &workspace, Desktop &desktop, ProcessTable &processes, QWidget *parent = nullptr);

    SnapTile *tile(SnapAction action) const;
    const QList<SnapTile *> &tiles() const { return m_tiles; }
    QStringList conflicts() const { return m_conflicts; }
    const std::optional<SystemTiling::Competitor> &systemTiling() const { return m_systemTiling; }

    ConflictNotice *conflictNotice() const { return m_conflictNotice; }
    EdgeTilingNotice *edgeTilingNotice() const { return m_edgeTilingNotice; }
    SwitchToggle *dragSwitch() const { return m_dragSwitch; }
    QPushButton *resetButton() const { return m_reset; }
    KitLabel *messageLabel() const { return m_message; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // Asks before putting every snap shortcut back to its default.
    void confirmReset();
    void refreshOnAppear();
    void refreshOnActivate();
    // Also when modules are switched on or off: the application connects it.
    void refreshShortcuts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshNotices();
    void refreshMessage();

    SnapService &m_snap;
    ShortcutStore &m_shortcuts;
    Dialogs &m_dialogs;
    QStringList m_conflicts;
    std::optional<SystemTiling::Competitor> m_systemTiling;

    QScrollArea *m_scroll = nullptr;
    ConflictNotice *m_conflictNotice = nullptr;
    EdgeTilingNotice *m_edgeTilingNotice = nullptr;
    SwitchToggle *m_dragSwitch = nullptr;
    QPushButton *m_reset = nullptr;
    QWidget *m_messageRow = nullptr;
    KitLabel *m_message = nullptr;
    QList<SnapTile *> m_tiles;
};
