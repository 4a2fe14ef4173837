#pragma once

#include "ui/Panel.h"
#include "windows/SnapAction.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ConflictNotice;
class KitLabel;
class PermissionHealth;
class QPushButton;
class QScrollArea;
class ShortcutStore;
class SnapService;
class SnapTile;
class SwitchToggle;

// The warning that the system's own edge tiling competes with our drag to edge.
class MacTilingNotice : public Panel
{
    Q_OBJECT

public:
    static inline const QString settingsURL =
        QStringLiteral("x-apple.systempreferences:com.apple.Desktop-Settings.extension");

    explicit MacTilingNotice(SnapService &snap, QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }
    QPushButton *turnOffButton() const { return m_turnOff; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_open;
    QPushButton *m_turnOff;
};

// The snapping page: notices, permission card, the drag-to-edge switch with the cycle hint and
// the shortcut reset, then the 23 actions as tiles in five sections.
class SnapContent : public QWidget
{
    Q_OBJECT

public:
    static inline const QString conflictWhat =
        QStringLiteral("Pencere yaslama kısayolları ve kenara sürükleme");

    SnapContent(SnapService &snap, ShortcutStore &shortcuts,
            PermissionHealth *health = nullptr, QWidget *parent = nullptr);

    SnapTile *tile(SnapAction action) const;
    const QList<SnapTile *> &tiles() const { return m_tiles; }
    QStringList conflicts() const { return m_conflicts; }
    bool macTiling() const { return m_macTiling; }

    ConflictNotice *conflictNotice() const { return m_conflictNotice; }
    MacTilingNotice *macTilingNotice() const { return m_macTilingNotice; }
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
    QStringList m_conflicts;
    bool m_macTiling;

    QScrollArea *m_scroll = nullptr;
    ConflictNotice *m_conflictNotice = nullptr;
    MacTilingNotice *m_macTilingNotice = nullptr;
    SwitchToggle *m_dragSwitch = nullptr;
    QPushButton *m_reset = nullptr;
    QWidget *m_messageRow = nullptr;
    KitLabel *m_message = nullptr;
    QList<SnapTile *> m_tiles;
};
