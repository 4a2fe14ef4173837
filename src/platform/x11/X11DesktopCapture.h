#pragma once

#include <QImage>
#include <QSize>

class X11DesktopState;

// Pictures of an X11 session's windows with their frames. With Composite every top-level window
// is drawn off screen, so covered windows draw too; with RENDER the server scales a thumbnail, so
// only the small picture travels.
class X11DesktopCapture
{
public:
    // Asks the server what it offers, and redirects the root's children when it can.
    explicit X11DesktopCapture(X11DesktopState &state);

    // A picture of the window with its frame, scaled by the server to at most `size` when given;
    // null when it cannot be taken (minimised, gone).
    QImage grabWindow(quint32 id, QSize size = {}) const;

private:
    // The window manager's frame: the ancestor that is a child of the root.
    quint32 frameOf(quint32 id) const;

    X11DesktopState &m_state;
    bool m_composite = false;
    quint32 m_rgb24 = 0; // RENDER's picture formats of 24- and 32-bit windows
    quint32 m_argb32 = 0;
    bool m_convolution = false;
};
