#include "ui/LayoutAudit.h"

#include "ui/KitLabel.h"
#include "ui/ScrollStyle.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>

#include <optional>

namespace {

constexpr int kSlack = 1; // rounding of fractional fonts and borders

const char *const kElidesProperty = "layoutAuditElides";

QString laName(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (const auto *combo = qobject_cast<const QComboBox *>(w))
        text = combo->currentText();
    text = text.simplified();
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    if (!text.isEmpty())
        name += QStringLiteral(" '") + text + QLatin1Char('\'');
    return name;
}

QString laCut(const QWidget *w, int needs, int has, const char *what = "wide")
{
    return QStringLiteral("%1: text cut (needs %2 px %3, has %4)").arg(laName(w)).arg(needs).arg(QLatin1String(what)).arg(has);
}

QString laVisibleText(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('&')); // mnemonics draw as an underline
    return out;
}

std::optional<QString> laLabel(const QLabel *label)
{
    if (label->text().isEmpty())
        return std::nullopt;
    // A line that cuts with "…" does so by design (a statistic tile then shows it whole in its tip).
    if (const auto *kit = qobject_cast<const KitLabel *>(label); kit && kit->cutsWithEllipsis())
        return std::nullopt;
    if (label->wordWrap()) {
        const int needs = label->heightForWidth(label->width());
        if (label->width() <= 0)
            return laCut(label, label->minimumSizeHint().width(), 0);
        if (needs > label->height() + kSlack)
            return laCut(label, needs, label->height(), "high");
        return std::nullopt;
    }
    const QSize needs = label->QLabel::sizeHint();
    if (needs.width() > label->width() + kSlack)
        return laCut(label, needs.width(), label->width());
    if (needs.height() > label->height() + kSlack + 2) // the font's leading may go
        return laCut(label, needs.height(), label->height(), "high");
    return std::nullopt;
}

std::optional<QString> laPushButton(const QPushButton *button)
{
    const QString text = laVisibleText(button->text());
    if (text.isEmpty())
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int needs = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull())
        needs += button->iconSize().width() + 4;
    if (needs > contents.width() + kSlack)
        return laCut(button, needs, contents.width());
    return std::nullopt;
}

std::optional<QString> laCombo(const QComboBox *combo)
{
    const QString text = combo->currentText();
    if (text.isEmpty() || combo->isEditable())
        return std::nullopt;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = text;
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int needs = combo->fontMetrics().horizontalAdvance(text);
    if (!option.currentIcon.isNull())
        needs += option.iconSize.width() + 4;
    if (needs > field.width() + kSlack)
        return laCut(combo, needs, field.width());
    return std::nullopt;
}

bool laHasVisibleChildWidgets(const QWidget *w)
{
    for (const QObject *child : w->children())
        if (const auto *cw = qobject_cast<const QWidget *>(child); cw && !cw->isWindow() && cw->isVisible())
            return true;
    return false;
}

// A text cut without "…", or a piece squeezed below the least room it asks for.
std::optional<QString> laTextFault(const QWidget *w)
{
    if (w->property(kElidesProperty).toBool())
        return std::nullopt;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return laLabel(label);
    if (const auto *button = qobject_cast<const QPushButton *>(w))
        return laPushButton(button);
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w) ||
        qobject_cast<const QToolButton *>(w)) {
        const auto *button = static_cast<const QAbstractButton *>(w);
        if (button->text().isEmpty())
            return std::nullopt;
        const int needs = button->sizeHint().width();
        if (needs > button->width() + kSlack)
            return laCut(button, needs, button->width());
        return std::nullopt;
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return laCombo(combo);
    if (qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QProgressBar *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
        qobject_cast<const QAbstractSpinBox *>(w) || laHasVisibleChildWidgets(w))
        return std::nullopt;
    // A leaf the kit paints itself (key caps, pills, chips): it must get the room it asks for.
    const QSize least = w->minimumSizeHint();
    if (least.isValid() && (least.width() > w->width() + kSlack || least.height() > w->height() + kSlack))
        return QStringLiteral("%1: squeezed to %2×%3 below its least %4×%5")
            .arg(laName(w))
            .arg(w->width())
            .arg(w->height())
            .arg(least.width())
            .arg(least.height());
    return std::nullopt;
}

bool laIsControl(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractScrollArea *>(w) ||
           !laHasVisibleChildWidgets(w);
}

// The viewport a scroll area scrolls `w` in; null when `w` is not a scrolled viewport.
const QAbstractScrollArea *laScrolledBy(const QWidget *viewport)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget());
    return area && area->viewport() == viewport ? area : nullptr;
}

// Where `w` leaves the room its ancestors give it, up to `page`.
std::optional<QString> laOutside(const QWidget *w, const QWidget *page)
{
    if (w->width() <= 0 || w->height() <= 0)
        return std::nullopt;
    QRect r = w->rect();
    const QWidget *current = w;
    while (current != page) {
        const QWidget *parent = current->parentWidget();
        if (!parent)
            break;
        r.translate(current->pos());
        const QRect room = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        const bool sideways = r.left() < room.left() || r.right() > room.right();
        const bool upDown = r.top() < room.top() || r.bottom() > room.bottom();
        // A scrolling page may run on below its bottom edge, never past its sides.
        const bool scrolls = laScrolledBy(parent) != nullptr;
        if (sideways || (upDown && !scrolls))
            return QStringLiteral("%1: lies outside %2 (%3,%4 %5×%6 in %7×%8)")
                .arg(laName(w), laName(parent))
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(parent->width())
                .arg(parent->height());
        current = parent;
    }
    return std::nullopt;
}

void laWalk(const QWidget *w, const QWidget *page, QStringList &out)
{
    for (const QObject *child : w->children()) {
        const auto *cw = qobject_cast<const QWidget *>(child);
        if (!cw || cw->isWindow() || !cw->isVisible() || cw->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(cw))
            for (const QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                if (bar->isVisible() && !bar->property(ScrollStyle::kitBarProperty).toBool())
                    out << QStringLiteral("%1: a scroll bar not in the pages' style").arg(laName(area));
        if (qobject_cast<const QComboBox *>(cw) && cw->property("kitStyle").toString() != QLatin1String("popUp"))
            out << QStringLiteral("%1: a picker not in the pages' style").arg(laName(cw));
        if (laIsControl(cw)) {
            if (const auto fault = laTextFault(cw))
                out << *fault;
            if (const auto fault = laOutside(cw, page))
                out << *fault;
        }
        // A text laid over a list (its empty-state hint) is the page's, not a cell of the list.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(cw))
            for (const QObject *over : view->viewport()->children())
                if (const auto *label = qobject_cast<const QLabel *>(over); label && label->isVisible()) {
                    if (const auto fault = laTextFault(label))
                        out << *fault;
                    if (const auto fault = laOutside(label, page))
                        out << *fault;
                }
        // Inside these the pieces belong to the control (cells, arrows, its own editor).
        if (qobject_cast<const QAbstractItemView *>(cw) || qobject_cast<const QComboBox *>(cw) ||
            qobject_cast<const QAbstractSpinBox *>(cw) || qobject_cast<const QScrollBar *>(cw) ||
            qobject_cast<const QTabBar *>(cw))
            continue;
        laWalk(cw, page, out);
    }
}

} // namespace

QStringList LayoutAudit::problems(const QWidget *page)
{
    QStringList out;
    if (page && page->isVisible())
        laWalk(page, page, out);
    return out;
}

void LayoutAudit::markElides(QWidget *widget)
{
    widget->setProperty(kElidesProperty, true);
}
