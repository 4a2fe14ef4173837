#include "ui/StatTile.h"

#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QProgressBar>
#include <QToolTip>
#include <cmath>

namespace {

QString statTileBarStyle(const QColor &tint)
{
    const QColor track = SystemColor::withOpacity(SystemColor::gray(), 0.2);
    return QStringLiteral("QProgressBar { border: none; border-radius: 2px; background: rgba(%1,%2,%3,%4); }"
                          "QProgressBar::chunk { border-radius: 2px; background: rgba(%5,%6,%7,%8); }")
        .arg(track.red())
        .arg(track.green())
        .arg(track.blue())
        .arg(track.alpha())
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue())
        .arg(tint.alpha());
}

// A text, or a bar or detail line that comes or goes: the row lays out its tiles again.
void statTileTextsChanged(QWidget *tile)
{
    tile->updateGeometry();
    if (tile->parentWidget())
        tile->parentWidget()->updateGeometry();
}

} // namespace

StatTile::StatTile(const QString &title, const QString &value, const std::optional<QString> &detail,
                   std::optional<double> fraction, const QColor &tint, QWidget *parent)
    : Panel(Layout::contentPadding, parent), m_detailText(detail), m_fraction(fraction)
{
    body()->setSpacing(8);
    m_title = new KitLabel(title);
    m_title->points(11.5, QFont::Medium).tone(KitLabel::Tone::secondary).singleLine();
    m_title->setObjectName(QStringLiteral("statTitle"));
    m_value = new KitLabel(value);
    // A long value ("13.2 GB / 23.5 GB", "Pencere görüntüsü" in a third of the smallest window)
    // shrinks to 55 % before it is cut.
    m_value->points(22, QFont::DemiBold).tabularDigits().singleLine(0.55);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_detail = new KitLabel;
    m_detail->points(11).tone(KitLabel::Tone::secondary).maxLines(2);
    m_detail->setObjectName(QStringLiteral("statDetail"));
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("statBar"));
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 1000);
    m_bar->setFixedHeight(4);
    m_bar->setStyleSheet(statTileBarStyle(tint.isValid() ? tint : SystemColor::accent()));
    addWidget(m_title);
    addWidget(m_value);
    addWidget(m_detail);
    addWidget(m_bar);
    body()->addStretch(1);
    setMinimumHeight(72);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    refreshLast();
}

// Live pages set their tiles on every sample: an unchanged text or fraction costs no relayout.
void StatTile::setValue(const QString &value)
{
    if (value == m_value->text())
        return;
    m_value->setText(value);
    statTileTextsChanged(this);
}

void StatTile::setDetail(const std::optional<QString> &detail)
{
    m_detailText = detail;
    refreshLast();
}

void StatTile::setFraction(std::optional<double> fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    refreshLast();
}

QString StatTile::title() const
{
    return m_title->text();
}
QString StatTile::value() const
{
    return m_value->text();
}
QString StatTile::detail() const
{
    return m_detail->isHidden() ? QString() : m_detail->text();
}
bool StatTile::showsBar() const
{
    return !m_bar->isHidden();
}

void StatTile::refreshLast()
{
    const bool barWasShown = !m_bar->isHidden();
    const QString detailWas = detail();
    // A bar wins over the detail line.
    if (m_fraction) {
        const double f = std::isnan(*m_fraction) ? 0.0 : std::clamp(*m_fraction, 0.0, 1.0);
        const int value = int(std::lround(f * 1000));
        if (value != m_bar->value()) {
            // The bar would repaint at once, and the window a second time for the other
            // changes of the same sample: an update joins that one paint.
            m_bar->setUpdatesEnabled(false);
            m_bar->setValue(value);
            m_bar->setUpdatesEnabled(true);
        }
        m_bar->show();
        m_detail->hide();
    } else {
        m_bar->hide();
        m_detail->setText(m_detailText.value_or(QString()));
        m_detail->setVisible(m_detailText.has_value());
    }
    // A bar that only moved, or a detail that only changed its words, needs no new layout.
    if (barWasShown != !m_bar->isHidden() || detailWas.isEmpty() != detail().isEmpty())
        statTileTextsChanged(this);
}

QSize StatTile::sizeHint() const
{
    // The row decides by this ideal width alone: a long text is cut, not given a wider tile.
    return {Layout::tileIdealWidth, std::max(72, Panel::sizeHint().height())};
}

QString StatTile::cutTexts() const
{
    QStringList whole;
    for (const KitLabel *label : {m_title, m_value, m_detail})
        if (!label->isHidden() && label->shownText() != label->text())
            whole << label->text();
    return whole.join(QLatin1Char('\n'));
}

bool StatTile::event(QEvent *event)
{
    // What a narrow tile cuts reads whole under the pointer; a tile that shows all has no tip.
    if (event->type() == QEvent::ToolTip) {
        const QString whole = cutTexts();
        if (whole.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole, this);
        }
        return true;
    }
    return Panel::event(event);
}

QSize StatTile::minimumSizeHint() const
{
    return {140, std::max(72, Panel::minimumSizeHint().height())};
}
