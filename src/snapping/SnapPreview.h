#pragma once

#include <QRectF>
#include <functional>
#include <memory>

// The window that shows where a dragged window will go. The widget layer installs the real one;
// without it (engine tests, runs without a display) a surface that only keeps its state stands in.
class SnapPreviewSurface
{
public:
    virtual ~SnapPreviewSurface() = default;
    // Shows the preview at `frame` (screen coordinates, already inset), growing in from `start`
    // when it was hidden, over `seconds`; when visible it glides from where it is.
    virtual void animateIn(const QRectF &start, const QRectF &frame, double seconds) = 0;
    // Fades out over `seconds`, then orders the window out.
    virtual void fadeOut(double seconds) = 0;
    virtual bool isVisible() const = 0;
    // The frame it shows (or moves to).
    virtual QRectF frame() const = 0;
    // Made for a display that has changed since (a compositing manager came or went): the next
    // showing makes another.
    virtual bool outdated() const { return false; }
};

// The preview's motion: inset, growth and timing, with the surface created on the first show.
class SnapPreview
{
public:
    using SurfaceFactory = std::function<std::unique_ptr<SnapPreviewSurface>()>;

    static constexpr double inset = 6;
    static constexpr double hideSeconds = 0.12;

    // The widget layer's window for every preview; set before the first show.
    static void setSharedSurfaceFactory(SurfaceFactory factory);
    // The reduce-motion setting the widget layer reads for every preview without its own.
    static void setSharedReduceMotion(std::function<bool()> reduceMotion);

    // `reduceMotion` is read at each show; nullptr: never reduced.
    explicit SnapPreview(SurfaceFactory factory = {}, std::function<bool()> reduceMotion = {});

    void show(const QRectF &target);
    void hide();
    bool isVisible() const { return m_surface && m_surface->isVisible(); }

    // The frame shown for a target, and where a hidden preview starts from.
    static QRectF finalFrame(const QRectF &target);
    static QRectF startFrame(const QRectF &final, bool reduceMotion);
    static double showSeconds(bool reduceMotion) { return reduceMotion ? 0.08 : 0.16; }

    SnapPreviewSurface *surface() const { return m_surface.get(); }
    int showCount() const { return m_shows; }

private:
    SurfaceFactory m_factory;
    std::function<bool()> m_reduceMotion;
    std::unique_ptr<SnapPreviewSurface> m_surface;
    int m_shows = 0;
};
