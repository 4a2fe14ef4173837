#pragma once

#include "switcher/AltTabPanel.h"

#include <QPointer>
#include <QWidget>

#include "switcher/views/AltTabPanelView.h"

class Compositor;

// The switcher's floating window: frameless, transparent around the panel view, above all other
// windows, never focused and never activating the program. Without a compositing manager it is
// opaque and cut to the panel's rounded outline. Made for the display as it is when made: when a
// compositing manager comes or goes it is outdated, and the panel makes another.
class AltTabPanelWindow final : public QWidget, public AltTabPanelSurface
{
    Q_OBJECT

public:
    // `compositor` tells whether a compositing manager blends the window's transparent pixels, and
    // when one comes or goes; without one the display is asked afresh and no change is heard.
    explicit AltTabPanelWindow(Desktop &desktop, Compositor *compositor = nullptr);

    // Makes this, on `desktop`, the window of the shared panel.
    static void install(Desktop &desktop, Compositor *compositor);

    void setContent(std::shared_ptr<AltTabSession> session, std::shared_ptr<AltTabMotionState> motion,
                    const QSizeF &panelSize) override;
    void setFrame(const QRectF &frame) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    std::optional<quint32> windowNumber() const override;
    bool outdated() const override;
    void setOutdatedHandler(std::function<void()> handler) override { m_outdatedHandler = std::move(handler); }

    AltTabPanelView *view() const { return m_view; }
    bool isOpaque() const { return m_opaque; }

private:
    static constexpr double kRadius = 20; // the panel's corners
    void updateShape();

    Desktop &m_desktop;
    QPointer<Compositor> m_compositor;
    QPointer<AltTabPanelView> m_view;
    bool m_opaque = false;
    std::function<void()> m_outdatedHandler;
};
