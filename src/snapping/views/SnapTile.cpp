#include "snapping/views/SnapTile.h"

#include "snapping/views/SnapMiniPreview.h"
#include "ui/Appearance.h"
#include "ui/KitLabel.h"
#include "ui/ShortcutRecorder.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

SnapTile::SnapTile(SnapAction action, const QStringList &conflicts, std::function<void()> perform,
                   ShortcutStore &store, QWidget *parent)
    : QWidget(parent), m_action(action), m_perform(std::move(perform))
{
    setObjectName(QStringLiteral("snapTile.") + SnapActions::rawValue(action));
    setToolTip(helpText);
    setAttribute(Qt::WA_Hover);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(Spacing::s + 4, Spacing::s + 4, Spacing::s + 4, Spacing::s + 4);
    stack->setSpacing(Spacing::s + 2);
    m_preview = new SnapMiniPreview(action);
    connect(m_preview, &SnapMiniPreview::clicked, this, [this] {
        if (m_perform)
            m_perform();
    });
    stack->addWidget(m_preview);

    auto *under = new QVBoxLayout;
    under->setSpacing(5);
    auto *title = new KitLabel(SnapActions::title(action));
    title->setObjectName(QStringLiteral("title"));
    title->points(12.5, QFont::Medium).maxLines(2);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    under->addWidget(title);
    m_recorder = new ShortcutRecorder(SnapActions::shortcutID(action), store, true);
    under->addWidget(m_recorder, 0, Qt::AlignHCenter);

    m_conflictLine = new QWidget;
    m_conflictLine->setObjectName(QStringLiteral("conflictLine"));
    m_conflictLine->setToolTip(conflictHelpText);
    auto *line = new QHBoxLayout(m_conflictLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(3);
    auto *warning = new QLabel;
    warning->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::orange(),
                                       10, devicePixelRatioF()));
    line->addWidget(warning, 0, Qt::AlignTop);
    m_conflictLabel = new KitLabel;
    m_conflictLabel->points(10).colorFn(&SystemColor::orange).maxLines(2);
    m_conflictLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_conflictLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(m_conflictLabel, 1);
    under->addWidget(m_conflictLine);
    stack->addLayout(under);
    stack->addStretch(1);
    setConflicts(conflicts);
}

QString SnapTile::conflictText() const
{
    return m_conflicts.isEmpty() ? QString()
                                 : QStringLiteral("Çakışma: ") + m_conflicts.join(QStringLiteral(", "));
}

void SnapTile::setConflicts(const QStringList &conflicts)
{
    m_conflicts = conflicts;
    m_conflictLabel->setText(conflictText());
    m_conflictLine->setVisible(!conflicts.isEmpty());
}

void SnapTile::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    m_preview->setHighlight(hover);
    if (m_animation)
        m_animation->stop();
    const qreal target = hover ? 1 : 0;
    if (Appearance::reduceMotion()) {
        m_progress = target;
        m_preview->setHighlightProgress(target);
        update();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_progress);
    animation->setEndValue(target);
    animation->setDuration(120);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        m_preview->setHighlightProgress(m_progress);
        update();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnapTile::enterEvent(QEnterEvent *event)
{
    setHover(true);
    QWidget::enterEvent(event);
}

void SnapTile::leaveEvent(QEvent *event)
{
    setHover(false);
    QWidget::leaveEvent(event);
}

void SnapTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColor::secondaryBackground());
    painter.drawRoundedRect(bounds, 12, 12);
    // The border blends from the separator's 1 point to teal's 1.5 points.
    const QColor rest = SystemColor::withOpacity(SystemColor::separator(), 0.6);
    const QColor lit = SystemColor::withOpacity(SystemColor::teal(), 0.7);
    const qreal t = m_progress;
    const QColor border = QColor::fromRgbF(
        rest.redF() + (lit.redF() - rest.redF()) * t, rest.greenF() + (lit.greenF() - rest.greenF()) * t,
        rest.blueF() + (lit.blueF() - rest.blueF()) * t, rest.alphaF() + (lit.alphaF() - rest.alphaF()) * t);
    const qreal width = 1 + 0.5 * t;
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), 12 - half, 12 - half);
}
