#include "taskmanager/TaskModel.h"

TaskModel::TaskModel(QObject *parent) : QObject(parent) {}

void TaskModel::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

void TaskModel::setForeground(bool foreground)
{
    m_foreground = foreground;
}
