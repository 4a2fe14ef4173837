#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class ConflictNotice;
class Desktop;
class DeviceCard;
class MouseService;
class KitLabel;
class PermissionCard;
class PermissionHealth;
class ProcessTable;
class QScrollArea;
class QVBoxLayout;
class StatTile;

// The mouse and trackpad page: conflicts, the two permissions, the state of the event
// transformation, one settings card per connected device and a closing note. It stores nothing:
// the service keeps, saves and applies every setting.
class MouseContent : public QWidget
{
    Q_OBJECT

public:
    // `applyState` re-applies the module switches (the application's apply()); the page calls it
    // whenever the application becomes active, so a permission granted meanwhile takes effect.
    // `desktop` and `processes` tell which conflicting utilities run.
    MouseContent(MouseService &service, std::function<void()> applyState, PermissionHealth &health,
                 Desktop &desktop, ProcessTable &processes, QWidget *parent = nullptr);
    ~MouseContent() override;

    bool trusted() const { return m_trusted; }
    bool inputMonitoring() const { return m_inputMonitoring; }
    QStringList conflicts() const { return m_conflicts; }
    ConflictNotice *conflictNotice() const { return m_conflictNotice; }
    PermissionCard *inputMonitoringCard() const { return m_inputCard; }
    StatTile *transformTile() const { return m_transformTile; }
    StatTile *deviceTile() const { return m_deviceTile; }
    StatTile *attributionTile() const { return m_attributionTile; }
    QWidget *emptyPanel() const { return m_empty; }
    QList<DeviceCard *> cards() const;
    QScrollArea *scrollArea() const { return m_scroll; }

    // The application became active: permissions are read again, then the switches re-applied.
    void onAppActive();
    void setConflicts(const QStringList &names);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString emptyText() const;
    void setEmptyText(const QString &text);
    void refreshStatus();
    void rebuildCards();

    MouseService &m_service;
    std::function<void()> m_applyState;
    bool m_trusted;
    bool m_inputMonitoring;
    QStringList m_conflicts;
    bool m_watching = false;

    QScrollArea *m_scroll = nullptr;
    ConflictNotice *m_conflictNotice = nullptr;
    PermissionCard *m_inputCard = nullptr;
    StatTile *m_transformTile = nullptr;
    StatTile *m_deviceTile = nullptr;
    StatTile *m_attributionTile = nullptr;
    QWidget *m_empty = nullptr;
    KitLabel *m_emptyText = nullptr;
    QVBoxLayout *m_cardList = nullptr;
};
