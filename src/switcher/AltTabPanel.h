#pragma once

#include "platform/Desktop.h"
#include "switcher/AltTabMotion.h"
#include "switcher/AltTabSession.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>

// The window the panel is drawn in. The widget layer provides the real one; without it (engine
// tests, a run without a display) a surface that only keeps its state stands in.
class AltTabPanelSurface
{
public:
    virtual ~AltTabPanelSurface() = default;
    // Replaces the content; a null session empties the window.
    virtual void setContent(std::shared_ptr<AltTabSession> session, std::shared_ptr<AltTabMotionState> motion,
                            const QSizeF &panelSize) = 0;
    // The window frame in screen coordinates (origin at the bottom left of the first screen).
    virtual void setFrame(const QRectF &frame) = 0;
    // Shown above every other window without activating the program or taking the keyboard.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual std::optional<quint32> windowNumber() const = 0;
    // Whether the window was made for a display unlike the one now (a compositing manager came or
    // went since): its pixel format and outline are fixed when it is made, so the panel makes a
    // new one in its place.
    virtual bool outdated() const { return false; }
    // `handler` runs when the window becomes outdated while it exists.
    virtual void setOutdatedHandler(std::function<void()> handler) { Q_UNUSED(handler) }
};

// Owns the one floating panel that shows an open switcher: picks the screen under the pointer,
// sizes the panel, shows it and plays the close motion before ordering it out.
class AltTabPanel : public QObject
{
    Q_OBJECT

public:
    using SurfaceFactory = std::function<std::unique_ptr<AltTabPanelSurface>()>;

    static constexpr double margin = 28;
    static constexpr double footerHeight = 38;

    // The widget layer's window for the application's panel; set before the first show.
    static void setSharedSurfaceFactory(SurfaceFactory factory);
    // Makes the window set above, looked up at each show; none while unset.
    static SurfaceFactory installedSurfaces();

    explicit AltTabPanel(Desktop &desktop, SurfaceFactory factory = {}, QObject *parent = nullptr);
    ~AltTabPanel() override;

    void show(std::shared_ptr<AltTabSession> session);
    void hide(bool commit);
    std::optional<quint32> windowNumber() const;
    // The panel view's size; stores the grid's column count in the session.
    static QSizeF panelSize(AltTabSession &session, const ScreenInfo &screen);
    std::optional<ScreenInfo> screenUnderPointer() const;

    // For inspection.
    AltTabPanelSurface *surface() const { return m_surface.get(); }
    const std::shared_ptr<AltTabSession> &session() const { return m_session; }
    const std::shared_ptr<AltTabMotionState> &motion() const { return m_motion; }
    bool hidePending() const { return bool(m_hideWork); }

private:
    void finishHide();
    // Puts a new window in place of an outdated one, showing what the old one showed.
    void renewSurface();
    void adopt(std::unique_ptr<AltTabPanelSurface> surface);

    Desktop &m_desktop;
    SurfaceFactory m_factory;
    std::unique_ptr<AltTabPanelSurface> m_surface;
    std::shared_ptr<AltTabSession> m_session;
    std::shared_ptr<AltTabMotionState> m_motion;
    QSizeF m_size;  // of the panel view at the last show
    QRectF m_frame; // of the window at the last show
    // The pending end of a close motion; setting the flag cancels it.
    std::shared_ptr<bool> m_hideWork;
};
