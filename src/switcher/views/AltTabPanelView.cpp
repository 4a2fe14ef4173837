#include "switcher/views/AltTabPanelView.h"

#include "app/KeyNames.h"
#include "switcher/AltTabLayout.h"
#include "switcher/AltTabPanel.h"
#include "switcher/views/AltTabCard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPanelRadius = 20;

QEasingCurve panelEasing(const AltTabAnimation &animation)
{
    switch (animation.curve) {
    case AltTabAnimation::Curve::spring: {
        // A lightly damped spring overshoots a little; OutBack with a small overshoot comes close.
        QEasingCurve curve(QEasingCurve::OutBack);
        curve.setOvershoot(std::max(0.0, (1.0 - animation.damping) * 4.0));
        return curve;
    }
    case AltTabAnimation::Curve::easeOut:
        return QEasingCurve(QEasingCurve::OutCubic);
    case AltTabAnimation::Curve::easeIn:
        return QEasingCurve(QEasingCurve::InCubic);
    }
    return QEasingCurve(QEasingCurve::Linear);
}

int panelMs(const AltTabAnimation &animation)
{
    // A spring settles in about one and a half of its responses.
    const double seconds = animation.curve == AltTabAnimation::Curve::spring ? animation.duration * 1.5
                                                                              : animation.duration;
    return std::max(1, int(std::lround(seconds * 1000)));
}

void panelShadow(QPainter &p, const QRectF &rect, double radius, double blur, double dy, double opacity)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 12;
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * double(i) / steps;
        QColor c(0, 0, 0);
        c.setAlphaF(float(opacity / steps * 1.5 * (1.0 - double(i - 1) / steps)));
        p.setBrush(c);
        p.drawRoundedRect(rect.translated(0, dy).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                          radius + grow / 2, radius + grow / 2);
    }
    p.restore();
}

QFont panelFont(double pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(std::round(pixels)));
    font.setWeight(weight);
    return font;
}

struct PanelHint
{
    QStringList keys;
    QString label;
    bool compact;
};

const QList<PanelHint> &panelHints()
{
    static const QList<PanelHint> hints{
        {{KeyNames::tab}, QStringLiteral("sonraki"), true},
        {{KeyNames::shift, KeyNames::tab}, QStringLiteral("önceki"), false},
        {{QStringLiteral("Q")}, QStringLiteral("çık"), true},
        {{QStringLiteral("W")}, QStringLiteral("kapat"), true},
        {{KeyNames::escape}, QStringLiteral("vazgeç"), true},
    };
    return hints;
}

double panelCapWidth(const QString &key)
{
    const QFontMetricsF fm(panelFont(10, QFont::Medium));
    return std::max(18.0, fm.horizontalAdvance(key) + 10);
}

double panelHintWidth(const PanelHint &hint)
{
    double width = 0;
    for (const QString &key : hint.keys)
        width += panelCapWidth(key);
    width += 3 * (hint.keys.size() - 1);
    const QFontMetricsF fm(panelFont(10.5));
    return width + 4 + fm.horizontalAdvance(hint.label);
}

} // namespace

AltTabPanelView::AltTabPanelView(std::shared_ptr<AltTabSession> session, std::shared_ptr<AltTabMotionState> motion,
                                 const QSizeF &panelSize, bool reduceMotion, QWidget *parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_motion(std::move(motion))
    , m_panelSize(panelSize)
    , m_reduceMotion(reduceMotion)
{
    setObjectName(QStringLiteral("altTabPanelView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    resize((panelSize + QSizeF(2 * AltTabPanel::margin, 2 * AltTabPanel::margin)).toSize());
    m_appearance = AltTabMotion::appearance(m_motion ? m_motion->phase() : AltTabMotionState::Phase::open,
                                            m_reduceMotion);

    connect(&m_appearanceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        m_appearance.scale = m_appearanceFrom.scale + (m_appearanceTo.scale - m_appearanceFrom.scale) * t;
        m_appearance.opacity =
            std::clamp(m_appearanceFrom.opacity + (m_appearanceTo.opacity - m_appearanceFrom.opacity) * t, 0.0, 1.0);
        if (m_motion && m_motion->phase() == AltTabMotionState::Phase::closingCommit && !m_reduceMotion)
            m_zoom = std::clamp(t, 0.0, 1.0);
        update();
    });
    m_appearanceAnimation.setStartValue(0.0);
    m_appearanceAnimation.setEndValue(1.0);
    connect(&m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlightProgress = value.toDouble();
        update();
    });
    m_highlightAnimation.setStartValue(0.0);
    m_highlightAnimation.setEndValue(1.0);

    if (m_session) {
        connect(m_session.get(), &AltTabSession::selectedChanged, this, &AltTabPanelView::selectionChanged);
        connect(m_session.get(), &AltTabSession::entriesChanged, this, [this] {
            setScroll(m_scroll);
            requestVisibleThumbnails();
            update();
        });
        connect(m_session.get(), &AltTabSession::thumbnailsChanged, this, qOverload<>(&QWidget::update));
    }
    if (m_motion)
        connect(m_motion.get(), &AltTabMotionState::phaseChanged, this, &AltTabPanelView::phaseChanged);
}

bool AltTabPanelView::isDark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void AltTabPanelView::settle()
{
    for (QVariantAnimation *animation : {&m_appearanceAnimation, &m_highlightAnimation}) {
        if (animation->state() == QAbstractAnimation::Running) {
            animation->setCurrentTime(animation->duration());
            animation->stop();
        }
    }
}

void AltTabPanelView::setOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    update();
}

QRectF AltTabPanelView::panelRect() const
{
    return QRectF(QPointF(AltTabPanel::margin, AltTabPanel::margin), m_panelSize);
}

QRectF AltTabPanelView::gridRect() const
{
    const QRectF panel = panelRect();
    return QRectF(panel.left(), panel.top(), panel.width(), panel.height() - AltTabPanel::footerHeight - 1);
}

QRectF AltTabPanelView::unscrolledCardRect(int index) const
{
    if (!m_session)
        return {};
    const QSizeF card = AltTabLayout::cardSize(m_session->options().previewSize, m_session->options().iconsOnly);
    const int columns = std::max(m_session->columns, 1);
    const double gridWidth = columns * card.width() + (columns - 1) * AltTabLayout::spacing;
    const QRectF grid = gridRect();
    const double x0 = grid.left() + (grid.width() - gridWidth) / 2;
    const double y0 = grid.top() + AltTabLayout::margin;
    const int row = index / columns;
    const int column = index % columns;
    return QRectF(x0 + column * (card.width() + AltTabLayout::spacing), y0 + row * (card.height() + AltTabLayout::spacing),
                  card.width(), card.height());
}

QRectF AltTabPanelView::cardRect(int index) const
{
    return unscrolledCardRect(index).translated(0, -m_scroll);
}

int AltTabPanelView::cardAt(const QPointF &point) const
{
    if (!m_session || !gridRect().contains(point))
        return -1;
    for (int i = 0; i < m_session->entries().size(); ++i) {
        if (cardRect(i).contains(point))
            return i;
    }
    return -1;
}

double AltTabPanelView::maxScroll() const
{
    if (!m_session || m_session->entries().isEmpty())
        return 0;
    const double bottom = unscrolledCardRect(int(m_session->entries().size()) - 1).bottom() + AltTabLayout::margin;
    return std::max(0.0, bottom - gridRect().bottom());
}

void AltTabPanelView::setScroll(double scroll)
{
    m_scroll = std::clamp(scroll, 0.0, maxScroll());
    requestVisibleThumbnails();
    update();
}

void AltTabPanelView::scrollToShow(int index)
{
    const QRectF card = unscrolledCardRect(index);
    const QRectF grid = gridRect();
    if (card.top() - m_scroll < grid.top())
        setScroll(card.top() - grid.top() - AltTabLayout::spacing);
    else if (card.bottom() - m_scroll > grid.bottom())
        setScroll(card.bottom() - grid.bottom() + AltTabLayout::spacing);
}

void AltTabPanelView::requestVisibleThumbnails()
{
    if (!m_session || !isVisible())
        return;
    // A card asks for its picture each time it comes into view.
    QSet<quint32> visible;
    const QRectF grid = gridRect();
    const QList<AltTabEntry> entries = m_session->entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (!cardRect(i).intersects(grid))
            continue;
        const quint32 id = entries[i].window.id;
        visible.insert(id);
        if (!m_visible.contains(id))
            m_session->requestThumbnail(entries[i].window);
    }
    m_visible = visible;
}

void AltTabPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestVisibleThumbnails();
    if (!m_motion || m_motion->phase() != AltTabMotionState::Phase::opening)
        return;
    const AltTabAnimation opening =
        m_reduceMotion ? AltTabMotion::openReduced() : AltTabMotion::open();
    m_motion->setPhase(AltTabMotionState::Phase::open);
    animateAppearance(AltTabMotion::appearance(AltTabMotionState::Phase::open, m_reduceMotion), opening);
}

void AltTabPanelView::phaseChanged(AltTabMotionState::Phase phase)
{
    if (phase == AltTabMotionState::Phase::closingCommit || phase == AltTabMotionState::Phase::closingCancel)
        animateAppearance(AltTabMotion::appearance(phase, m_reduceMotion), AltTabMotion::close(phase));
}

void AltTabPanelView::animateAppearance(const AltTabAppearance &to, const AltTabAnimation &animation)
{
    m_appearanceAnimation.stop();
    m_appearanceFrom = m_appearance;
    m_appearanceTo = to;
    m_appearanceAnimation.setDuration(panelMs(animation));
    m_appearanceAnimation.setEasingCurve(panelEasing(animation));
    m_appearanceAnimation.start();
}

void AltTabPanelView::selectionChanged(int selected)
{
    if (!m_session || selected < 0 || selected >= m_session->entries().size()) {
        update();
        return;
    }
    if (!m_reduceMotion && !m_highlightFrom.isNull()) {
        // Slide the one highlight from where it is now.
        const AltTabAnimation select = AltTabMotion::select();
        m_highlightAnimation.stop();
        m_highlightAnimation.setDuration(panelMs(select));
        m_highlightAnimation.setEasingCurve(panelEasing(select));
        m_highlightProgress = 0;
        m_highlightAnimation.start();
    }
    scrollToShow(selected);
    update();
}

void AltTabPanelView::mouseMoveEvent(QMouseEvent *event)
{
    const int index = cardAt(event->position());
    if (index != m_hover) {
        m_hover = index;
        if (index >= 0 && m_session)
            m_session->hover(index);
    }
    setToolTip(index >= 0 ? AltTabCard::tooltipText(m_session->entries()[index].window) : QString());
}

void AltTabPanelView::leaveEvent(QEvent *event)
{
    m_hover = -1;
    QWidget::leaveEvent(event);
}

void AltTabPanelView::mousePressEvent(QMouseEvent *event)
{
    const int index = cardAt(event->position());
    if (index >= 0 && m_session && m_session->onClick)
        m_session->onClick(index);
}

void AltTabPanelView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const double dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 48;
    setScroll(m_scroll - dy);
}

QString AltTabPanelView::footerText() const
{
    if (!m_session || !m_session->hasValidSelection())
        return {};
    const AltTabWindow &w = m_session->entries()[m_session->selected()].window;
    const QString title = w.displayTitle();
    return title == w.appName ? w.appName : w.appName + QStringLiteral("  —  ") + title;
}

double AltTabPanelView::hintRowWidth(bool compact) const
{
    double width = 0;
    int count = 0;
    for (const PanelHint &hint : panelHints()) {
        if (compact && !hint.compact)
            continue;
        width += panelHintWidth(hint);
        ++count;
    }
    return width + 12 * (count - 1);
}

AltTabPanelView::Hints AltTabPanelView::hints() const
{
    const double footerWidth = m_panelSize.width() - 2 * AltTabLayout::margin;
    double left = 0;
    if (m_session && m_session->hasValidSelection()) {
        const QFontMetricsF fm(panelFont(12, QFont::DemiBold));
        left = 16 + 8 + fm.horizontalAdvance(footerText());
        if (const auto badge = m_session->entries()[m_session->selected()].window.badge())
            left += 8 + QFontMetricsF(panelFont(10.5, QFont::Medium)).horizontalAdvance(*badge) + 16;
        // The line gives way (it truncates in the middle) before the hints do, down to half.
        left = std::min(left, footerWidth * 0.5);
    }
    const double room = footerWidth - left - 16;
    if (hintRowWidth(false) <= room)
        return Hints::full;
    if (hintRowWidth(true) <= room)
        return Hints::compact;
    return Hints::none;
}

void AltTabPanelView::paintHints(QPainter &p, const QRectF &area, bool compact)
{
    const bool dark = isDark();
    const QColor secondary = dark ? QColor(235, 235, 245, 150) : QColor(60, 60, 67, 153);
    double x = area.right() - hintRowWidth(compact);
    const double cy = area.center().y();
    for (const PanelHint &hint : panelHints()) {
        if (compact && !hint.compact)
            continue;
        for (const QString &key : hint.keys) {
            const double w = panelCapWidth(key);
            const QRectF cap(x, cy - 9, w, 18);
            p.setPen(QPen(dark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 40), 0.75));
            p.setBrush(dark ? QColor(255, 255, 255, 28) : QColor(255, 255, 255, 200));
            p.drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.setFont(panelFont(10, QFont::Medium));
            p.setPen(dark ? QColor(255, 255, 255, 220) : QColor(0, 0, 0, 200));
            p.drawText(cap, Qt::AlignCenter, key);
            x += w + 3;
        }
        x += 4 - 3;
        p.setFont(panelFont(10.5));
        p.setPen(secondary);
        const double labelWidth = QFontMetricsF(p.font()).horizontalAdvance(hint.label);
        p.drawText(QRectF(x, area.top(), labelWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, hint.label);
        x += labelWidth + 12;
    }
}

void AltTabPanelView::paintFooter(QPainter &p, const QRectF &footer)
{
    const bool dark = isDark();
    const QColor primary = dark ? QColor(255, 255, 255, 235) : QColor(0, 0, 0, 225);
    const QColor secondary = dark ? QColor(235, 235, 245, 150) : QColor(60, 60, 67, 153);
    const Hints shown = hints();
    const double hintWidth = shown == Hints::none ? 0 : hintRowWidth(shown == Hints::compact);
    if (shown != Hints::none)
        paintHints(p, footer, shown == Hints::compact);
    if (!m_session || !m_session->hasValidSelection())
        return;
    AltTabWindow w = m_session->entries()[m_session->selected()].window;
    const QImage icon = m_session->icon(w);
    double x = footer.left();
    p.drawImage(QRectF(x, footer.center().y() - 8, 16, 16), icon);
    x += 16 + 8;
    const std::optional<QString> badge = w.badge();
    const QFont chipFont = panelFont(10.5, QFont::Medium);
    const double chipWidth = badge ? QFontMetricsF(chipFont).horizontalAdvance(*badge) + 16 : 0;
    const double textRoom = footer.right() - hintWidth - 16 - x - (badge ? chipWidth + 8 : 0);
    const QFont nameFont = panelFont(12, QFont::DemiBold);
    const QFont restFont = panelFont(12);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF restMetrics(restFont);
    QString name = w.appName;
    const QString title = w.displayTitle();
    QString rest = title == w.appName ? QString() : QStringLiteral("  —  ") + title;
    double nameWidth = nameMetrics.horizontalAdvance(name);
    if (nameWidth > textRoom) {
        name = nameMetrics.elidedText(name, Qt::ElideMiddle, std::max(0.0, textRoom));
        nameWidth = nameMetrics.horizontalAdvance(name);
        rest.clear();
    } else if (!rest.isEmpty()) {
        rest = restMetrics.elidedText(rest, Qt::ElideMiddle, textRoom - nameWidth);
    }
    p.setFont(nameFont);
    p.setPen(primary);
    p.drawText(QRectF(x, footer.top(), nameWidth + 1, footer.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    x += nameWidth;
    if (!rest.isEmpty()) {
        const double restWidth = restMetrics.horizontalAdvance(rest);
        p.setFont(restFont);
        p.setPen(secondary);
        p.drawText(QRectF(x, footer.top(), restWidth + 1, footer.height()), Qt::AlignVCenter | Qt::AlignLeft, rest);
        x += restWidth;
    }
    if (badge) {
        x += 8;
        const QRectF chip(x, footer.center().y() - 9, chipWidth, 18);
        QColor fill = secondary;
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(chip, 9, 9);
        p.setFont(chipFont);
        p.setPen(secondary);
        p.drawText(chip, Qt::AlignCenter, *badge);
    }
}

void AltTabPanelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const bool dark = isDark();
    const QRectF panel = panelRect();

    // The ground: translucent where a compositing manager blends it, else solid.
    const QColor ground = dark ? QColor(30, 30, 34, m_opaque ? 255 : 232) : QColor(244, 244, 247, m_opaque ? 255 : 236);
    if (m_opaque)
        p.fillRect(rect(), ground);
    p.setOpacity(m_appearance.opacity);
    const QPointF centre = panel.center();
    p.translate(centre);
    p.scale(m_appearance.scale, m_appearance.scale);
    p.translate(-centre);

    if (!m_opaque)
        panelShadow(p, panel, kPanelRadius, 18, 8, dark ? 0.5 : 0.28);
    QPainterPath shape;
    shape.addRoundedRect(panel, kPanelRadius, kPanelRadius);
    // The heads-up material: a dark or light translucent ground (the window system here blurs
    // nothing behind a window).
    p.fillPath(shape, ground);

    p.save();
    p.setClipPath(shape);
    const QRectF grid = gridRect();
    if (m_session) {
        p.save();
        p.setClipRect(grid);
        const QList<AltTabEntry> &entries = m_session->entries();
        const int selected = m_session->hasValidSelection() ? m_session->selected() : -1;
        const QSizeF cardSize =
            AltTabLayout::cardSize(m_session->options().previewSize, m_session->options().iconsOnly);
        const QColor accent = QApplication::palette().color(QPalette::Highlight);
        // The one highlight, sliding from the previous card unless motion is reduced.
        if (selected >= 0) {
            const QRectF target = cardRect(selected);
            QRectF at = target;
            if (!m_reduceMotion && !m_highlightFrom.isNull() && m_highlightProgress < 1) {
                const double t = m_highlightProgress;
                at = QRectF(m_highlightFrom.topLeft() + (target.topLeft() - m_highlightFrom.topLeft()) * t,
                            target.size());
            }
            if (m_highlightProgress >= 1 || m_highlightFrom.isNull())
                m_highlightFrom = target;
            const double scale = AltTabCard::scaleFor(true, false) + (1.07 - 1.03) * m_zoom;
            p.save();
            p.translate(at.center());
            p.scale(scale, scale);
            p.translate(-at.center());
            AltTabCard::paintHighlight(p, at, dark, accent.isValid() ? accent : QColor(0x0a, 0x84, 0xff));
            p.restore();
        }
        // The selected card is drawn last, above its neighbours.
        QList<int> order;
        for (int i = 0; i < entries.size(); ++i) {
            if (i != selected)
                order.append(i);
        }
        if (selected >= 0)
            order.append(selected);
        for (int i : order) {
            const QRectF rect = cardRect(i);
            if (!rect.intersects(grid))
                continue;
            AltTabCard::Look look;
            look.window = entries[i].window;
            look.icon = m_session->icon(look.window);
            look.thumbnail = m_session->thumbnail(look.window.id);
            look.selected = i == selected;
            look.size = cardSize;
            look.iconsOnly = m_session->options().iconsOnly;
            look.dark = dark;
            look.scale = i == selected ? AltTabCard::scaleFor(true, false) + (1.07 - 1.03) * m_zoom : 1.0;
            AltTabCard::paint(p, rect, look, false);
        }
        p.restore();
    }
    // Divider and footer.
    QColor divider = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
    divider.setAlphaF(divider.alphaF() * 0.5f * 2);
    p.fillRect(QRectF(panel.left(), grid.bottom(), panel.width(), 1), divider);
    paintFooter(p, QRectF(panel.left() + AltTabLayout::margin, panel.bottom() - AltTabPanel::footerHeight,
                          panel.width() - 2 * AltTabLayout::margin, AltTabPanel::footerHeight));
    p.restore();

    p.setPen(QPen(dark ? QColor(255, 255, 255, 36) : QColor(255, 255, 255, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius - 0.5, kPanelRadius - 0.5);
}
