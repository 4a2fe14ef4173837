#pragma once

#include "platform/Desktop.h"
#include "snapping/SnapPreview.h"

#include <QPointer>
#include <QWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;
class Compositor;

// What the preview draws: a rounded pane of the accent colour with a bright inner edge.
class SnapPreviewShape : public QWidget
{
    Q_OBJECT

public:
    explicit SnapPreviewShape(QWidget *parent = nullptr);
    // Solid colours on an opaque window (no compositing manager to blend the veil).
    void setOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_opaque = false;
};

// The floating window of the drag preview: frameless, above other windows, never activating the
// program and transparent to the mouse. Without a compositing manager it is opaque and cut to its
// rounded outline; when one comes or goes, the preview makes another window.
class SnapPreviewWindow : public QWidget, public SnapPreviewSurface
{
    Q_OBJECT

public:
    // `compositor` tells whether a compositing manager blends the window's transparent pixels;
    // without one the display is asked afresh.
    explicit SnapPreviewWindow(Desktop &desktop, Compositor *compositor = nullptr);
    ~SnapPreviewWindow() override;

    // Makes this, on `desktop`, the window of every preview.
    static void install(Desktop &desktop, Compositor *compositor);

    void animateIn(const QRectF &start, const QRectF &frame, double seconds) override;
    void fadeOut(double seconds) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    QRectF frame() const override { return m_frame; }
    bool outdated() const override;

    // Screen coordinates (y up from the bottom of the first screen) to the widget's.
    QRect toWidgetGeometry(const QRectF &frame) const;
    bool isOpaque() const { return m_opaque; }
    static constexpr double radius = 12;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void stopAnimations();

    Desktop &m_desktop;
    QPointer<Compositor> m_compositor;
    SnapPreviewShape *m_shape;
    QRectF m_frame;
    bool m_opaque = false;
    QPointer<QParallelAnimationGroup> m_showing;
    QPointer<QPropertyAnimation> m_hiding;
};
