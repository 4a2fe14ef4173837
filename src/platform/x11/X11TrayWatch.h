#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <functional>

// Hears a system tray start, on Qt's own xcb connection: a tray announces itself with a MANAGER
// client message on the root window, which Qt's connection receives already (it listens for it to
// follow a tray it has docked in). No connection, descriptor or timer of its own; inactive when Qt
// runs on another platform.
class X11TrayWatch final : public QAbstractNativeEventFilter
{
public:
    // `announced` runs on the main queue, while `context` lives, after each announcement of any
    // selection manager; whether that was a tray is for the caller to ask.
    X11TrayWatch(QObject *context, std::function<void()> announced);
    ~X11TrayWatch() override;
    X11TrayWatch(const X11TrayWatch &) = delete;
    X11TrayWatch &operator=(const X11TrayWatch &) = delete;

    bool isActive() const { return m_manager != 0; }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QObject> m_context;
    std::function<void()> m_announced;
    quint32 m_manager = 0; // the MANAGER atom
};
