#pragma once

#include <QObject>

// The task manager's process model. Sampling runs only while asked to (the main window shows
// the processes tab); the interval follows whether the window is in front.
class TaskModel : public QObject
{
    Q_OBJECT

public:
    explicit TaskModel(QObject *parent = nullptr);

    bool running() const { return m_running; }
    bool foreground() const { return m_foreground; }

    void setRunning(bool running);
    void setForeground(bool foreground);

Q_SIGNALS:
    void runningChanged(bool running);

private:
    bool m_running = false;
    bool m_foreground = false;
};
