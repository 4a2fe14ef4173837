#include "switcher/views/AltTabPanelWindow.h"

#include "platform/Compositor.h"
#include "switcher/views/AltTabPanelView.h"
#include "ui/Appearance.h"
#include "ui/ShapedWindow.h"

#include <QGuiApplication>

#include <cmath>

AltTabPanelWindow::AltTabPanelWindow(Desktop &desktop, Compositor *compositor)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint)
    , m_desktop(desktop)
    , m_compositor(compositor)
{
    setObjectName(QStringLiteral("altTabPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_opaque = ShapedWindow::applyBackground(this, m_compositor);
    ShapedWindow::onCompositorChange(m_compositor, this, [this] {
        if (m_outdatedHandler && outdated())
            m_outdatedHandler();
    });
}

bool AltTabPanelWindow::outdated() const
{
    return m_opaque == ShapedWindow::translucencyBlended(m_compositor);
}

void AltTabPanelWindow::updateShape()
{
    const int margin = int(AltTabPanel::margin);
    const QRect panel = rect().adjusted(margin, margin, -margin, -margin);
    ShapedWindow::setRoundedMask(this, panel, kRadius, m_opaque);
    // Translucent, the panel is a heads-up material: what lies behind it blurred, where the
    // compositing manager blurs only when asked (on the native window, once there is one).
    ShapedWindow::setBlurBehind(m_compositor, this, panel, kRadius, !m_opaque);
    if (m_view)
        m_view->setOpaque(m_opaque);
}

void AltTabPanelWindow::install(Desktop &desktop, Compositor *compositor)
{
    AltTabPanel::setSharedSurfaceFactory(
        [&desktop, compositor] { return std::make_unique<AltTabPanelWindow>(desktop, compositor); });
}

void AltTabPanelWindow::setContent(std::shared_ptr<AltTabSession> session, std::shared_ptr<AltTabMotionState> motion,
                                   const QSizeF &panelSize)
{
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    if (!session)
        return;
    // Read at each show: a change of the desktop's setting applies from the next panel.
    m_view = new AltTabPanelView(std::move(session), std::move(motion), panelSize, Appearance::reduceMotion(), this);
    m_view->move(0, 0);
    m_view->setOpaque(m_opaque);
    if (QWidget::isVisible())
        m_view->show();
}

void AltTabPanelWindow::setFrame(const QRectF &frame)
{
    // Screen frames count from the bottom left of the first screen; Qt counts from the top left.
    const QList<ScreenInfo> screens = m_desktop.screens();
    const double top = screens.isEmpty() ? frame.bottom() : screens.first().frame.bottom();
    const double y = top - (frame.y() + frame.height());
    setGeometry(int(std::lround(frame.x())), int(std::lround(y)), int(std::lround(frame.width())),
                int(std::lround(frame.height())));
    if (m_view)
        m_view->resize(size());
    updateShape();
}

void AltTabPanelWindow::orderFrontRegardless()
{
    updateShape();
    show();
    if (!m_opaque) {
        const int margin = int(AltTabPanel::margin);
        ShapedWindow::setBlurBehind(m_compositor, this, rect().adjusted(margin, margin, -margin, -margin), kRadius,
                                    true);
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    if (m_view && !m_view->isVisible())
        m_view->show();
}

void AltTabPanelWindow::orderOut()
{
    hide();
}

std::optional<quint32> AltTabPanelWindow::windowNumber() const
{
    if (!testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    return quint32(winId());
}
