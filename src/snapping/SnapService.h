#pragma once

#include "platform/AXElement.h"
#include "platform/Desktop.h"
#include "snapping/SnapAction.h"
#include "snapping/SnapLayout.h"
#include "snapping/SnapPreview.h"

#include <QMap>
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class EventMonitor;
class SessionEventStream;
struct SessionEvent;

// Window snapping by shortcut and by dragging to a screen edge: moves and resizes the focused
// window of another application through accessibility, remembers each window's frame from before
// its first snap for "restore", keeps the repeat-press cycle and moves windows between displays.
// Main thread only.
class SnapService : public QObject
{
    Q_OBJECT

public:

    struct Environment
    {
        std::function<bool()> isTrusted;      // Accessibility trust; default: Accessibility::isTrusted
        std::function<void()> prompt;         // the system's permission prompt
        SnapPreview::SurfaceFactory previewSurface;
        std::function<bool()> reduceMotion;
    };

    // The drag in progress.
    struct DragState
    {
        std::optional<AXElement> window;
        std::optional<QRectF> start; // none when unreadable
        bool moved = false;
        int events = 0;
        std::optional<SnapAction> zone;
    };

    // Watches drags to the screen edges through `events`; keeps its switch in `defaults`.
    SnapService(Desktop &desktop, SessionEventStream &events, Defaults &defaults, QObject *parent = nullptr);
    SnapService(Desktop &desktop, SessionEventStream &events, Defaults &defaults, Environment environment,
                QObject *parent = nullptr);
    ~SnapService() override;

    bool dragToEdge() const { return m_dragToEdge; }
    // Stores the switch and re-evaluates the drag monitor.
    void setDragToEdge(bool on);
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    bool isRunning() const { return m_running; }
    const SnapCycle &cycle() const { return m_cycle; }
    const QMap<QString, QRectF> &previous() const { return m_previous; }
    // The window manager's states each of those windows was in then, given back with the frame.
    const QMap<QString, WindowHeldStates> &previousStates() const { return m_previousStates; }
    std::optional<qint32> lastExternalPID() const { return m_lastExternalPID; }
    const std::optional<DragState> &drag() const { return m_drag; }
    bool hasDragMonitor() const { return bool(m_dragMonitor); }
    SnapPreview &preview() { return m_preview; }

    // Module "snap" on or off.
    void setRunning(bool running);
    // Applies an action to the focused window of the application in front, or of the one used
    // last when this program is in front (the action of the snapping hot keys and page tiles).
    void perform(SnapAction action);
    // The drag preview for the left half of the main screen ("--snap-preview-demo").
    void showPreviewDemo();

    // A window's frame in screen coordinates; none when unreadable.
    std::optional<QRectF> frame(const AXElement &window) const;
    void setFrame(const QRectF &frame, const AXElement &window);
    // Process id, "-", the element's hash.
    static QString windowKey(const AXElement &window);

    void updateDragMonitor();
    void handleDrag(const SessionEvent &event);
    std::optional<AXElement> window(const QPointF &at);
    std::optional<ScreenInfo> screen(const QPointF &containing) const;

    // The desktop whose windows it moves.
    Desktop &desktop() const { return m_desktop; }

Q_SIGNALS:
    void dragToEdgeChanged(bool on);
    void lastMessageChanged();

private:
    bool trusted() const;
    double primaryMaxY() const;
    void setLastMessage(std::optional<QString> message);
    void onActivated(const RunningApplication &app);

    Desktop &m_desktop;
    SessionEventStream &m_events;
    Defaults &m_defaults;
    Environment m_env;
    bool m_dragToEdge = true;
    std::optional<QString> m_lastMessage;
    bool m_running = false;
    SnapCycle m_cycle;
    QMap<QString, QRectF> m_previous;
    QMap<QString, WindowHeldStates> m_previousStates;
    std::optional<qint32> m_lastExternalPID;
    QMetaObject::Connection m_activationObserver;
    std::shared_ptr<EventMonitor> m_dragMonitor;
    std::optional<DragState> m_drag;
    SnapPreview m_preview;
};
