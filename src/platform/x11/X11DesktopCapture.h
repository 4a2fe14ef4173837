#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class X11DesktopState;

// Pictures of an X11 session's windows with their frames. A covered window has a whole picture
// only where it is drawn off screen (Composite). A compositing manager has every window so;
// without one, a window's frame is redirected only while its picture is wanted (hold()): a
// redirected window costs the server a picture of its own, and the server tells its program it
// is never covered. With RENDER the server scales a thumbnail, so only the small picture travels.
class X11DesktopCapture
{
public:
    // What a window just drawn off screen is given to draw what was covered: its program hears
    // of the parts to draw and draws them a moment later.
    static constexpr std::chrono::milliseconds drawTime{70};

    // Asks the server what it offers.
    explicit X11DesktopCapture(X11DesktopState &state);
    ~X11DesktopCapture();

    // Pictures of these windows are wanted until the hold is let go. Without a compositing
    // manager each one's frame is redirected from the first hold that names it to the end of the
    // last one. The holds asked in one turn of the event loop are looked up and redirected
    // together, at the start of the next (or at the first question about them).
    std::shared_ptr<void> hold(const QList<quint32> &windows);
    // Whether the window is drawn off screen for us now (for inspection).
    bool redirecting(quint32 window);
    // How long until the window, drawn off screen for us, has had its time to draw (0 when it had
    // it or is not ours to wait for).
    std::chrono::milliseconds untilDrawn(quint32 window);

    // Takes the window's picture a moment later and hands it to `done` (null when it cannot be
    // taken), scaled to `size` when one is given. The captures asked in one turn of the event loop
    // are held together: their frames are looked up and drawn off screen at once, and taken when
    // the last one has had its time to draw. Held from the ask to the end, a capture asked while
    // the caller holds finds its window still drawn off screen however soon the caller lets go.
    void capture(quint32 id, QSize size, std::function<void(QImage)> done);

    // A picture of the window with its frame, scaled by the server to at most `size` when given;
    // null when it cannot be taken (minimised, gone). A window that is not drawn off screen (not
    // held, or a compositing manager that left it on the screen) gives the screen's pixels.
    QImage grabWindow(quint32 id, QSize size = {});

private:
    struct Asked
    {
        quint32 id = 0;
        QSize size;
        std::function<void(QImage)> done;
    };
    struct Hold
    {
        QList<quint32> windows;
        QList<quint32> frames;
        bool taken = false; // its frames looked up and held
    };
    struct Redirect
    {
        int holds = 0;
        bool ours = false;     // redirected by us
        QElapsedTimer since;   // when it was
    };

    // The window manager's frames of the windows (the ancestors that are children of the root),
    // asked in one round trip per level; 0 for a window that is gone.
    QList<quint32> framesOf(const QList<quint32> &windows);
    // One picture to take: of the frame's picture off screen, else of the screen.
    struct Shot
    {
        quint32 frame = 0;
        QSize size;
        bool offScreen = false;
        // Found to have no picture off screen though it is on the screen (it is not redirected).
        bool onScreenOnly = false;
        xcb_pixmap_t pixmap = XCB_NONE;
        int outWidth = 0;
        int outHeight = 0;
    };
    std::vector<QImage> grabWindows(const std::vector<std::pair<quint32, QSize>> &wanted);
    // The pictures of all shots in two round trips, into `images` in their order.
    void takeShots(std::vector<Shot> &shots, std::vector<QImage> &images) const;
    void takeAsked();
    // Looks the frames of the holds asked so far up in one go and holds them.
    void takePending();
    void release(const std::shared_ptr<Hold> &held);
    void redirect(quint32 frame, bool on);
    bool compositorRunning() const;

    X11DesktopState &m_state;
    bool m_composite = false;
    quint32 m_rgb24 = 0; // RENDER's picture formats of 24- and 32-bit windows
    quint32 m_argb32 = 0;
    bool m_convolution = false;
    int m_holds = 0;
    std::vector<std::shared_ptr<Hold>> m_pending;
    // Whether a compositing manager ran when the holding began: its windows are off screen.
    bool m_compositor = false;
    bool m_compositorAsked = false;
    QHash<quint32, Redirect> m_frames;
    // Frames a compositing manager left to the screen, redirected by us until the holding ends.
    QSet<quint32> m_leftOnScreen;
    std::vector<Asked> m_asked;
    // Holds may outlive this (a capture queued on a desktop going away).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
