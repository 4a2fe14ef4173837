#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class QWindow;

// Reports whether the window that hosts a widget is visible (shown, not minimised, exposed and
// the application not hidden) and whether it is the key (active) window, whenever either
// changes and once as soon as the widget is in a window.
//
// The callback is never called once the reader is destroyed: an owner whose callback uses its own
// members deletes the reader in its destructor, before Qt's widget destructor hides (and so
// reports on) the half-destroyed owner.
class VisibilityReader : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(bool visible, bool key)>;

    VisibilityReader(QWidget *observed, Callback onChange);
    ~VisibilityReader() override;

    // The window currently observed (nullptr when none).
    QWidget *observedWindow() const { return m_window; }
    // Runs the report now.
    void report();

    // The application's hidden state (the platform's "hide application"); read by every reader.
    static void setApplicationHidden(bool hidden);
    static bool applicationHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();

    QPointer<QWidget> m_observed;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle; // exposure is reported to the native window, not the widget
    Callback m_onChange;
    bool m_hasReported = false;
    bool m_lastVisible = false;
    bool m_lastKey = false;
};
