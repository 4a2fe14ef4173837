#include "shell/ModuleTile.h"

#include "app/AppState.h"
#include "ui/Appearance.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/ModuleIcon.h"
#include "ui/SwitchToggle.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

ModuleTile::ModuleTile(const ModuleDescriptor &module, AppState &state, QWidget *parent)
    : QWidget(parent), m_module(module), m_state(&state)
{
    setObjectName(QStringLiteral("tile.") + module.id);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 18);
    v->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    auto *icon = new ModuleIcon(module.symbol,
                                module.ready ? module.color(Appearance::isDark()) : SystemColor::gray(), 34);
    icon->setOpacity(module.ready ? 1.0 : 0.65);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addStretch(1);
    if (module.ready) {
        m_switch = new SwitchToggle(QString(), SwitchToggle::ControlSize::small);
        m_switch->setObjectName(QStringLiteral("tileSwitch"));
        connect(m_switch, &SwitchToggle::clicked, this, [this](bool on) {
            if (m_state)
                m_state->setModuleEnabled(m_module.id, on);
        });
        top->addWidget(m_switch, 0, Qt::AlignTop);
    } else {
        auto *soon = new Chip(QStringLiteral("Yakında"), SystemColor::orange());
        soon->setObjectName(QStringLiteral("tileSoon"));
        top->addWidget(soon, 0, Qt::AlignTop);
    }
    v->addLayout(top);
    auto *title = new KitLabel(module.title);
    title->setObjectName(QStringLiteral("tileTitle"));
    title->points(13.5, QFont::DemiBold).singleLine();
    v->addWidget(title);
    auto *detail = new KitLabel(module.detail());
    detail->setObjectName(QStringLiteral("tileDetail"));
    // As many lines as it takes: this desktop's font is wider than the one two lines were counted
    // for, and in three columns the longest description takes four. The row's tiles line up at
    // its tallest; the limit only guards against a description that would never end.
    detail->points(11.5).tone(KitLabel::Tone::secondary).maxLines(6);
    v->addWidget(detail);
    // A description shorter than its row's longest keeps its place under the title.
    v->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(&state, &AppState::enabledChanged, this, &ModuleTile::refresh);
    refresh();
}

void ModuleTile::refresh()
{
    if (m_switch && m_state)
        m_switch->setChecked(m_state->isEnabled(m_module.id));
}

void ModuleTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_hoverProgress;
    const qreal width = 1.0 + 0.5 * t;
    const qreal inset = width / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath shape = KitPaint::roundedRect(r, 12);
    p.fillPath(shape, SystemColor::secondaryBackground());
    const QColor from = SystemColor::separator();
    const QColor to = m_module.color(Appearance::isDark());
    const QColor stroke = QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
    p.setPen(QPen(SystemColor::withOpacity(stroke, 0.6), width));
    p.drawPath(shape);
}

void ModuleTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHover(true);
}

void ModuleTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHover(false);
}

void ModuleTile::setHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    const qreal target = hover ? 1.0 : 0.0;
    if (Appearance::reduceMotion() || !isVisible()) {
        if (m_hoverAnimation)
            m_hoverAnimation->stop();
        m_hoverProgress = target;
        update();
        return;
    }
    if (!m_hoverAnimation) {
        m_hoverAnimation = new QVariantAnimation(this);
        m_hoverAnimation->setDuration(120);
        m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_hoverProgress = v.toReal();
            update();
        });
    }
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}

void ModuleTile::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ModuleTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The switch takes its own clicks; everything else on the tile opens the page.
    if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_state)
        m_state->setSelected(m_module.id);
    m_pressed = false;
    event->accept();
}
