#pragma once

#include <QScrollArea>

class PermissionsContent;
class QPushButton;
class QVBoxLayout;

// The face of the permissions page without a privacy database to read: why the list is empty,
// the program's own (simulated) permissions, and, where a settings application exists, the way to
// its Full Disk Access pane and links to the main privacy panes.
class FullDiskAccessPage : public QScrollArea
{
    Q_OBJECT

public:
    explicit FullDiskAccessPage(PermissionsContent &page, QWidget *parent = nullptr);

    // Redraws the own-permission rows from the store and the health.
    void refresh();

    QPushButton *openButton() const { return m_open; }
    QPushButton *retryButton() const { return m_retry; }

private:
    PermissionsContent &m_page;
    QPushButton *m_open = nullptr;
    QPushButton *m_retry = nullptr;
    QVBoxLayout *m_ownRows = nullptr;
};

// One link to a privacy pane of System Settings.
class PermissionSettingsTile : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionSettingsTile(const QString &serviceID, QWidget *parent = nullptr);

    QString serviceID() const { return m_serviceID; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_serviceID;
};
