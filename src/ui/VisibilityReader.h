#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;
class QWindow;
class Compositor;
class CoverWatch;

// Reports whether the window that hosts a widget is visible (shown, not minimised, exposed, not
// wholly covered by other windows and the application not hidden) and whether it is the key
// (active) window, whenever either changes and once as soon as the widget is in a window.
//
// The callback is never called once the reader is destroyed: an owner whose callback uses its own
// members deletes the reader in its destructor, before Qt's widget destructor hides (and so
// reports on) the half-destroyed owner.
class VisibilityReader : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(bool visible, bool key)>;

    // `compositor` tells whether other windows' covering is to be read from their stacking
    // (with a compositing manager) or from the server; without one that is asked afresh.
    VisibilityReader(QWidget *observed, Callback onChange, Compositor *compositor = nullptr);
    ~VisibilityReader() override;

    // The window currently observed (nullptr when none).
    QWidget *observedWindow() const { return m_window; }
    // Runs the report now.
    void report();
    // Whether other windows' covering is followed (the default). Off, a covered window counts as
    // visible and nothing is asked of the server: each window that comes or goes over ours would
    // wake the program for an answer nobody reads.
    void setFollowsCovering(bool follows);
    // Whether the covering is being read from the server now.
    bool readsCovering() const { return m_cover != nullptr; }

    // The application's hidden state (the platform's "hide application"); read by every reader.
    static void setApplicationHidden(bool hidden);
    static bool applicationHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    // Follows the covering of the native window the observed window has now.
    void followCovering(QWindow *handle);

    QPointer<QWidget> m_observed;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle; // exposure is reported to the native window, not the widget
    std::unique_ptr<CoverWatch> m_cover;
    QPointer<Compositor> m_compositor;
    Callback m_onChange;
    bool m_followsCovering = true;
    bool m_hasReported = false;
    bool m_lastVisible = false;
    bool m_lastKey = false;
};
