#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class QVBoxLayout;
class Desktop;
class Dialogs;
class TaskModel;
class Workspace;

// The right column of the main window: the page whose id is AppState::selected. A change of
// page replaces the page (it is built anew) and fades it in.
class DetailView : public QWidget
{
    Q_OBJECT

public:
    DetailView(AppState &state, TaskModel &tasks, Workspace &workspace, Dialogs &dialogs, Desktop &desktop,
               QWidget *parent = nullptr);

    QWidget *currentPage() const { return m_page; }
    QString currentPageID() const { return m_pageID; }

private:
    void showSelected();

    QPointer<AppState> m_state;
    TaskModel &m_tasks;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_page;
    QString m_pageID;
};
