#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class DetailView;
class Sidebar;
class TaskModel;
class VisibilityReader;
enum class TaskManagerTab;

// The root of the main window: sidebar and detail side by side. It also decides when the task
// manager samples processes (only while its processes tab is really on screen), and switches
// the activation policy as the window comes and goes.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    // `state` nullptr: the application's (AppCore). The task model is always the shell's (ModuleServices).
    explicit ContentView(AppState *state = nullptr, QWidget *parent = nullptr);
    ~ContentView() override;

    Sidebar *sidebar() const { return m_sidebar; }
    DetailView *detail() const { return m_detail; }
    bool windowVisible() const { return m_windowVisible; }
    bool windowKey() const { return m_windowKey; }

    // The window's content came on screen / went away.
    void appear();
    void disappear();

    // Visibility as the window reports it (the reader calls this).
    void setWindowState(bool visible, bool key);
    // The task page's Processes tab is the page shown: the one that samples.
    bool showsSampledTab(TaskManagerTab tab) const;
    void updateSampler(TaskManagerTab tab);

private:
    QPointer<AppState> m_state;
    TaskModel &m_tasks;
    Sidebar *m_sidebar;
    DetailView *m_detail;
    VisibilityReader *m_reader = nullptr;
    bool m_windowVisible = true;
    bool m_windowKey = true;
};
