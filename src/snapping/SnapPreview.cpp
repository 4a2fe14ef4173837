#include "snapping/SnapPreview.h"

namespace {

SnapPreview::SurfaceFactory &snapSharedSurfaceFactory()
{
    static SnapPreview::SurfaceFactory factory;
    return factory;
}

std::function<bool()> &snapSharedReduceMotion()
{
    static std::function<bool()> reduce;
    return reduce;
}

// Keeps the state a window would have; no motion.
class SnapStateSurface final : public SnapPreviewSurface
{
public:
    void animateIn(const QRectF &start, const QRectF &frame, double seconds) override
    {
        Q_UNUSED(start);
        Q_UNUSED(seconds);
        m_frame = frame;
        m_visible = true;
    }
    void fadeOut(double seconds) override
    {
        Q_UNUSED(seconds);
        m_visible = false;
    }
    bool isVisible() const override { return m_visible; }
    QRectF frame() const override { return m_frame; }

private:
    QRectF m_frame;
    bool m_visible = false;
};

} // namespace

void SnapPreview::setSharedSurfaceFactory(SurfaceFactory factory)
{
    snapSharedSurfaceFactory() = std::move(factory);
}

void SnapPreview::setSharedReduceMotion(std::function<bool()> reduceMotion)
{
    snapSharedReduceMotion() = std::move(reduceMotion);
}

SnapPreview::SnapPreview(SurfaceFactory factory, std::function<bool()> reduceMotion)
    : m_factory(std::move(factory)), m_reduceMotion(std::move(reduceMotion))
{
}

QRectF SnapPreview::finalFrame(const QRectF &target)
{
    return target.adjusted(inset, inset, -inset, -inset);
}

QRectF SnapPreview::startFrame(const QRectF &final, bool reduceMotion)
{
    if (reduceMotion)
        return final;
    const double dx = final.width() * 0.04;
    const double dy = final.height() * 0.04;
    return final.adjusted(dx, dy, -dx, -dy);
}

void SnapPreview::show(const QRectF &target)
{
    if (m_surface && !m_surface->isVisible() && m_surface->outdated())
        m_surface.reset();
    if (!m_surface) {
        SurfaceFactory factory = m_factory ? m_factory : snapSharedSurfaceFactory();
        m_surface = factory ? factory() : nullptr;
        if (!m_surface)
            m_surface = std::make_unique<SnapStateSurface>();
    }
    const std::function<bool()> &reduceMotion = m_reduceMotion ? m_reduceMotion : snapSharedReduceMotion();
    const bool reduce = reduceMotion && reduceMotion();
    const QRectF final = finalFrame(target);
    m_surface->animateIn(startFrame(final, reduce), final, showSeconds(reduce));
    ++m_shows;
}

void SnapPreview::hide()
{
    if (m_surface && m_surface->isVisible())
        m_surface->fadeOut(hideSeconds);
}
