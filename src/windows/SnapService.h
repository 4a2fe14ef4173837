#pragma once

#include "windows/SnapAction.h"

#include <QObject>

// Window snapping by shortcut and by dragging to a screen edge.
class SnapService : public QObject
{
    Q_OBJECT

public:
    explicit SnapService(QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    // Module "snap" on or off.
    void setRunning(bool running);
    // Applies an action to the focused window (the action of the snapping hot keys).
    void perform(SnapAction action);
    // The drag preview for the left half of the main screen ("--snap-preview-demo").
    void showPreviewDemo();

private:
    bool m_running = false;
};
