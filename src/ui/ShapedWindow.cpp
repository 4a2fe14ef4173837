#include "ui/ShapedWindow.h"

#include "platform/Compositor.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <QWidget>
#include <QWindow>

namespace ShapedWindow {

bool translucencyBlended(Compositor *compositor)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return (compositor ? compositor->running() : Compositor::runningNow()).value_or(true);
}

void onCompositorChange(Compositor *compositor, QObject *context, std::function<void()> changed)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !compositor)
        return;
    QObject::connect(compositor, &Compositor::changed, context, [changed = std::move(changed)] { changed(); });
    compositor->follows();
}

bool applyBackground(QWidget *window, Compositor *compositor)
{
    const bool opaque = !translucencyBlended(compositor);
    const bool wasOpaque = !window->testAttribute(Qt::WA_TranslucentBackground);
    if (opaque == wasOpaque || window->isVisible())
        return wasOpaque;
    // The attribute sets the pixel format of the window's surface; a native window already made
    // is let go, to be made again with it at the next showing.
    window->setAttribute(Qt::WA_TranslucentBackground, !opaque);
    // Opaque, the window paints its own ground; translucent, nothing under the drawing.
    window->setAttribute(Qt::WA_NoSystemBackground, !opaque);
    window->setAutoFillBackground(opaque);
    if (QWindow *handle = window->windowHandle(); handle && handle->handle())
        handle->destroy();
    return opaque;
}

void setBlurBehind(Compositor *compositor, QWidget *window, const QRect &rect, double radius, bool on)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->testAttribute(Qt::WA_WState_Created) ||
        !compositor)
        return;
    QList<QRect> rects;
    if (on && !rect.isEmpty()) {
        // In the window's own pixels, as the server counts them.
        const double scale = window->devicePixelRatioF();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect), radius, radius);
        QTransform toPixels;
        toPixels.scale(scale, scale);
        const QRegion region(toPixels.map(path).toFillPolygon().toPolygon());
        rects = QList<QRect>(region.begin(), region.end());
    }
    compositor->setBlurBehind(quint32(window->winId()), rects);
}

void setRoundedMask(QWidget *window, const QRect &rect, double radius, bool on)
{
    if (!on || rect.isEmpty()) {
        window->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace ShapedWindow
