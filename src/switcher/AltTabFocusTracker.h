#pragma once

#include "platform/AXElement.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class Desktop;
class WindowObserver;
struct RunningApplication;

// Learns which window the user works in: one window observer per regular application for
// focus changes, plus the workspace's activation notices.
class AltTabFocusTracker : public QObject
{
    Q_OBJECT

public:
    explicit AltTabFocusTracker(Desktop &desktop, QObject *parent = nullptr);
    ~AltTabFocusTracker() override;

    std::function<void(quint32)> onFocus;

    bool running() const { return m_running; }
    void setRunning(bool running);
    void refreshFrontmost();
    void reportFocus(qint32 pid);
    void observe(const RunningApplication &app);

    // For inspection: the applications observed now and the workspace registrations.
    QList<qint32> observedPids() const;
    int workspaceObserverCount() const { return int(m_workspaceObservers.size()); }

private:
    void focusChanged(const AXElement &window);
    void forget(qint32 pid);

    Desktop &m_desktop;
    bool m_running = false;
    QList<QMetaObject::Connection> m_workspaceObservers;
    std::map<qint32, std::shared_ptr<WindowObserver>> m_observers;
};
