#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class QListWidget;
class QListWidgetItem;

// The left column of the main window: the overview, the ready modules under "Modüller", those
// on the way under "Yakında", and the product footer. Its highlight mirrors AppState::selected.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    explicit Sidebar(AppState &state, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The page id of the highlighted row; empty when none is.
    QString selection() const;
    QListWidgetItem *itemFor(const QString &pageID) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncFromState();
    void refreshDots();

    QPointer<AppState> m_state;
    QListWidget *m_list;
    bool m_syncing = false;
};

// The status dot of a module row: green while on, faded while off.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
};
