#include "switcher/AltTabPanel.h"

#include "platform/Dispatch.h"
#include "switcher/AltTabLayout.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Stands in for the window where no widget layer installed one.
class AltTabHeadlessSurface final : public AltTabPanelSurface
{
public:
    void setContent(std::shared_ptr<AltTabSession> session, std::shared_ptr<AltTabMotionState> motion,
                    const QSizeF &) override
    {
        m_session = std::move(session);
        m_motion = std::move(motion);
    }
    void setFrame(const QRectF &) override {}
    void orderFrontRegardless() override { m_visible = true; }
    void orderOut() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    std::optional<quint32> windowNumber() const override { return std::nullopt; }

private:
    std::shared_ptr<AltTabSession> m_session;
    std::shared_ptr<AltTabMotionState> m_motion;
    bool m_visible = false;
};

AltTabPanel::SurfaceFactory &panelSharedFactory()
{
    static AltTabPanel::SurfaceFactory factory;
    return factory;
}

} // namespace

AltTabPanel::SurfaceFactory AltTabPanel::installedSurfaces()
{
    return [] {
        const SurfaceFactory &factory = panelSharedFactory();
        return factory ? factory() : std::unique_ptr<AltTabPanelSurface>();
    };
}

void AltTabPanel::setSharedSurfaceFactory(SurfaceFactory factory)
{
    panelSharedFactory() = std::move(factory);
}

AltTabPanel::AltTabPanel(Desktop &desktop, SurfaceFactory factory, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_factory(std::move(factory))
{
}

AltTabPanel::~AltTabPanel()
{
    if (m_hideWork)
        *m_hideWork = true;
}

std::optional<ScreenInfo> AltTabPanel::screenUnderPointer() const
{
    const QList<ScreenInfo> screens = m_desktop.screens();
    if (screens.isEmpty())
        return std::nullopt;
    const QPointF mouse = m_desktop.mouseLocation();
    for (const ScreenInfo &screen : screens) {
        if (mouseInRect(mouse, screen.frame))
            return screen;
    }
    if (const auto main = m_desktop.mainScreenIndex())
        return screens.at(*main);
    return screens.first();
}

QSizeF AltTabPanel::panelSize(AltTabSession &session, const ScreenInfo &screen)
{
    const QRectF visible = screen.visibleFrame;
    const QSizeF card = AltTabLayout::cardSize(session.options().previewSize, session.options().iconsOnly);
    const double available = std::min(0.85 * visible.width(), 1360.0);
    const qint64 count = session.entries().size();
    const qint64 columns = AltTabLayout::columns(count, card.width(), available);
    session.columns = int(columns);
    const qint64 rows = (count + columns - 1) / columns;
    const double m = AltTabLayout::margin;
    const double s = AltTabLayout::spacing;
    const double width = std::max(2 * m + double(columns) * card.width() + double(columns - 1) * s, 460.0);
    const double height = std::min(2 * m + double(rows) * card.height() + double(std::max<qint64>(rows - 1, 0)) * s
                                       + footerHeight,
                                   0.8 * visible.height());
    return {width, height};
}

void AltTabPanel::show(std::shared_ptr<AltTabSession> session)
{
    if (m_hideWork) {
        *m_hideWork = true;
        m_hideWork.reset();
    }
    m_session = session;
    const std::optional<ScreenInfo> screen = screenUnderPointer();
    if (!screen || !session)
        return; // no screen at all: nothing to show on
    const QSizeF size = panelSize(*session, *screen);
    if (m_surface && m_surface->outdated()) {
        m_surface->orderOut();
        m_surface.reset();
    }
    if (!m_surface) {
        if (m_factory)
            adopt(m_factory());
        if (!m_surface)
            m_surface = std::make_unique<AltTabHeadlessSurface>();
    }
    m_motion = std::make_shared<AltTabMotionState>();
    m_size = size;
    m_surface->setContent(session, m_motion, size);
    const QRectF v = screen->visibleFrame;
    const double x = std::round(v.center().x() - size.width() / 2 - margin);
    const double y = std::round(v.center().y() - size.height() / 2 + 0.04 * v.height() - margin);
    m_frame = QRectF(x, y, size.width() + 2 * margin, size.height() + 2 * margin);
    m_surface->setFrame(m_frame);
    m_surface->orderFrontRegardless();
}

void AltTabPanel::adopt(std::unique_ptr<AltTabPanelSurface> surface)
{
    m_surface = std::move(surface);
    if (!m_surface)
        return;
    QPointer<AltTabPanel> self(this);
    AltTabPanelSurface *watched = m_surface.get();
    m_surface->setOutdatedHandler([self, watched] {
        // On a later turn: the window that tells it is the one let go.
        Dispatch::mainAsync([self, watched] {
            if (self && self->m_surface.get() == watched && watched->outdated())
                self->renewSurface();
        });
    });
}

void AltTabPanel::renewSurface()
{
    if (!m_factory)
        return;
    std::unique_ptr<AltTabPanelSurface> old = std::move(m_surface);
    adopt(m_factory());
    if (!m_surface) {
        m_surface = std::move(old);
        return;
    }
    const bool shown = old->isVisible();
    old->orderOut();
    old->setContent(nullptr, nullptr, {});
    old.reset();
    // An open panel goes on in the new window; one closing has nothing more to show.
    if (shown && m_session && m_motion && !m_hideWork) {
        m_surface->setContent(m_session, m_motion, m_size);
        m_surface->setFrame(m_frame);
        m_surface->orderFrontRegardless();
    }
}

void AltTabPanel::hide(bool commit)
{
    m_session.reset();
    if (m_surface && m_surface->isVisible() && m_motion) {
        const auto phase = commit ? AltTabMotionState::Phase::closingCommit : AltTabMotionState::Phase::closingCancel;
        const double duration = AltTabMotion::closeDuration(phase);
        m_motion->setPhase(phase); // the views animate the change with AltTabMotion::close(phase)
        if (m_hideWork)
            *m_hideWork = true;
        auto cancelled = std::make_shared<bool>(false);
        m_hideWork = cancelled;
        QPointer<AltTabPanel> self(this);
        Dispatch::mainAfter(duration, [self, cancelled] {
            if (*cancelled || !self)
                return;
            self->finishHide();
        });
        return;
    }
    finishHide();
}

void AltTabPanel::finishHide()
{
    m_hideWork.reset();
    if (m_surface) {
        m_surface->orderOut();
        m_surface->setContent(nullptr, nullptr, {});
    }
    m_motion.reset();
}

std::optional<quint32> AltTabPanel::windowNumber() const
{
    return m_surface ? m_surface->windowNumber() : std::nullopt;
}
