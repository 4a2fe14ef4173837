#include "snapping/views/SnapPreviewWindow.h"

#include "platform/Compositor.h"
#include "ui/Appearance.h"
#include "ui/ShapedWindow.h"
#include "ui/SystemColor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <cmath>

SnapPreviewShape::SnapPreviewShape(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("snapPreviewShape"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SnapPreviewShape::setOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    update();
}

void SnapPreviewShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QColor accent = SystemColor::accent();
    QPainterPath shape;
    shape.addRoundedRect(bounds, SnapPreviewWindow::radius, SnapPreviewWindow::radius);
    if (m_opaque) {
        // The veil over nothing: the window background tinted with the accent, solid.
        painter.fillRect(rect(), SystemColor::windowBackground());
        painter.fillRect(rect(), SystemColor::withOpacity(accent, 0.16));
    } else {
        // The thin material: a light veil of the window background.
        painter.fillPath(shape, SystemColor::withOpacity(SystemColor::windowBackground(), 0.35));
        painter.fillPath(shape, SystemColor::withOpacity(accent, 0.16));
    }
    // Strokes kept inside the shape: a pen of width w on the rectangle inset by w / 2.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(SystemColor::withOpacity(accent, 0.70), 2));
    painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 11, 11);
    painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(255 * 0.35))), 1));
    painter.drawRoundedRect(bounds.adjusted(2.5, 2.5, -2.5, -2.5), 10.5, 10.5);
}

SnapPreviewWindow::SnapPreviewWindow(Desktop &desktop, Compositor *compositor)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint),
      m_desktop(desktop), m_compositor(compositor), m_shape(new SnapPreviewShape(this))
{
    setObjectName(QStringLiteral("snapPreview"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shape);
    m_opaque = ShapedWindow::applyBackground(this, m_compositor);
    m_shape->setOpaque(m_opaque);
    ShapedWindow::setRoundedMask(this, rect(), radius, m_opaque);
}

bool SnapPreviewWindow::outdated() const
{
    // A window's pixel format is chosen when it is made: one made anew shows, one changed does not.
    return m_opaque == ShapedWindow::translucencyBlended(m_compositor);
}

void SnapPreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ShapedWindow::setRoundedMask(this, rect(), radius, m_opaque);
}

SnapPreviewWindow::~SnapPreviewWindow()
{
    stopAnimations();
}

void SnapPreviewWindow::install(Desktop &desktop, Compositor *compositor)
{
    SnapPreview::setSharedSurfaceFactory(
        [&desktop, compositor] { return std::make_unique<SnapPreviewWindow>(desktop, compositor); });
    SnapPreview::setSharedReduceMotion(&Appearance::reduceMotion);
}

QRect SnapPreviewWindow::toWidgetGeometry(const QRectF &frame) const
{
    const QList<ScreenInfo> screens = m_desktop.screens();
    const double top = screens.isEmpty() ? frame.y() + frame.height()
                                         : screens.first().frame.y() + screens.first().frame.height();
    return QRect(int(std::lround(frame.x())), int(std::lround(top - frame.y() - frame.height())),
                 int(std::lround(frame.width())), int(std::lround(frame.height())));
}

void SnapPreviewWindow::stopAnimations()
{
    if (m_showing)
        m_showing->stop();
    if (m_hiding)
        m_hiding->stop();
}

void SnapPreviewWindow::animateIn(const QRectF &start, const QRectF &frame, double seconds)
{
    stopAnimations();
    m_frame = frame;
    if (!QWidget::isVisible()) {
        setGeometry(toWidgetGeometry(start));
        setWindowOpacity(0);
        show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            raise();
    }
    auto *group = new QParallelAnimationGroup(this);
    auto *move = new QPropertyAnimation(this, "geometry", group);
    move->setEndValue(toWidgetGeometry(frame));
    move->setDuration(int(std::lround(seconds * 1000)));
    move->setEasingCurve(QEasingCurve::OutCubic);
    auto *fade = new QPropertyAnimation(this, "windowOpacity", group);
    fade->setEndValue(1.0);
    fade->setDuration(int(std::lround(seconds * 1000)));
    fade->setEasingCurve(QEasingCurve::OutCubic);
    group->addAnimation(move);
    group->addAnimation(fade);
    m_showing = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnapPreviewWindow::fadeOut(double seconds)
{
    if (!QWidget::isVisible())
        return;
    stopAnimations();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setEndValue(0.0);
    fade->setDuration(int(std::lround(seconds * 1000)));
    connect(fade, &QPropertyAnimation::finished, this, [this] { hide(); });
    m_hiding = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
