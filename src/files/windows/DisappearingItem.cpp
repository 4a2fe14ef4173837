#include "files/windows/DisappearingItem.h"

#include "ui/Appearance.h"
#include "ui/ShapedWindow.h"
#include "ui/SystemColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {

// The puff's clouds: centre (in a unit square) and radius at the start, as a share of the side.
struct Cloud
{
    double x;
    double y;
    double r;
};

constexpr Cloud clouds[] = {
    {0.50, 0.50, 0.22}, {0.30, 0.40, 0.16}, {0.70, 0.40, 0.16}, {0.36, 0.66, 0.15}, {0.64, 0.66, 0.15},
};

QPainterPath disappearingPuff(double progress, double side)
{
    // The clouds drift apart and swell while the puff thins out.
    QPainterPath path;
    const double spread = 1.0 + 0.45 * progress;
    const double swell = 1.0 + 0.35 * progress;
    for (const Cloud &cloud : clouds) {
        const double x = 0.5 + (cloud.x - 0.5) * spread;
        const double y = 0.5 + (cloud.y - 0.5) * spread;
        const double r = std::min(cloud.r * swell, 0.5);
        path.addEllipse(QPointF(x * side, y * side), r * side, r * side);
    }
    return path.simplified();
}

} // namespace

DisappearingItem::DisappearingItem()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("files.disappearingItem"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    // Asked of the display at each puff: a puff is too short to follow the compositor through.
    m_opaque = ShapedWindow::applyBackground(this, nullptr);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(Appearance::reduceMotion() ? durationMs / 3 : durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, &QWidget::close);
    setProgress(0);
}

DisappearingItem *DisappearingItem::show(const QPoint &globalCentre)
{
    auto *puff = new DisappearingItem;
    puff->move(globalCentre - QPoint(side / 2, side / 2));
    puff->QWidget::show();
    puff->m_animation->start();
    return puff;
}

QRegion DisappearingItem::puffRegion() const
{
    return QRegion(disappearingPuff(m_progress, side).toFillPolygon().toPolygon());
}

void DisappearingItem::setProgress(double progress)
{
    m_progress = progress;
    // A plain X server cannot blend: the window is cut to the clouds instead.
    if (m_opaque)
        setMask(puffRegion());
    update();
}

void DisappearingItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor smoke = SystemColor::secondaryLabel();
    if (m_opaque) {
        // Without blending the fade is a colour moving towards the window background.
        const QColor back = SystemColor::windowBackground();
        const double t = m_progress * 0.8;
        smoke = QColor::fromRgbF(smoke.redF() + (back.redF() - smoke.redF()) * t,
                                 smoke.greenF() + (back.greenF() - smoke.greenF()) * t,
                                 smoke.blueF() + (back.blueF() - smoke.blueF()) * t);
    } else {
        smoke.setAlphaF(smoke.alphaF() * 0.85 * (1.0 - m_progress));
    }
    painter.fillPath(disappearingPuff(m_progress, side), smoke);
}
