#include "programs/views/ProgramsWidgets.h"

#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "programs/ProgramCommands.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ProgramsWidgets {

QLabel *symbol(const QString &name, const QColor &color, qreal points, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    label->setPixmap(Symbols::pixmap(name, color, points, ratio));
    label->setFixedSize(int(std::ceil(points)), int(std::ceil(points)));
    label->setProperty("symbol", name);
    return label;
}

QPushButton *symbolButton(const QString &name, const QString &toolTip, qreal points, bool borderless,
                          QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(Symbols::icon(name, SystemColor::label(), points));
    button->setIconSize(QSize(int(points), int(points)));
    button->setToolTip(toolTip);
    button->setProperty("symbol", name);
    button->setCursor(Qt::PointingHandCursor);
    if (borderless) {
        button->setFlat(true);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
    }
    return button;
}

QPushButton *button(const QString &title, QWidget *parent)
{
    QPushButton *b = Buttons::standard(title, parent);
    b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton:disabled { color: %1; }")
                                           .arg(SystemColor::tertiaryLabel().name(QColor::HexArgb)));
    return b;
}

KitLabel *text(const QString &text, qreal points, bool secondary, QWidget *parent)
{
    auto *label = new KitLabel(text, parent);
    label->points(points);
    if (secondary)
        label->tone(KitLabel::Tone::secondary);
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(SystemColor::separator().name(QColor::HexArgb)));
    return line;
}

QFont monoFont(qreal points)
{
    return KitPaint::monospacedFont(points);
}

void sizeColumns(QTreeView *view, const QList<int> &ideals)
{
    QHeaderView *header = view->header();
    const QFontMetrics metrics(header->font());
    for (int c = 0; c < ideals.size(); ++c) {
        const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
        header->resizeSection(c, std::max(ideals.at(c), metrics.horizontalAdvance(title) + 30));
    }
}

// Refits the columns of one table whenever its visible width changes.
class ColumnFitter final : public QObject
{
public:
    ColumnFitter(QTreeView *view, QList<int> mins, QList<int> ideals, int nameRoom)
        : QObject(view), m_view(view), m_mins(std::move(mins)), m_ideals(std::move(ideals)), m_nameRoom(nameRoom)
    {
        view->viewport()->installEventFilter(this);
        fit();
    }

    void setIdeal(int column, int width, int nameRoom)
    {
        if (column <= 0 || column >= m_ideals.size() || (m_ideals.at(column) == width && m_nameRoom == nameRoom))
            return;
        m_ideals[column] = width;
        m_nameRoom = nameRoom;
        fit();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_view->viewport())
            fit();
        return false;
    }

private:
    void fit()
    {
        QHeaderView *header = m_view->header();
        const QFontMetrics metrics(header->font());
        QList<int> ideal;
        QList<int> least;
        int ideals = 0;
        int spare = 0;
        for (int c = 1; c < m_ideals.size(); ++c) {
            const int title = metrics.horizontalAdvance(m_view->model()->headerData(c, Qt::Horizontal).toString());
            ideal << std::max(m_ideals.at(c), title + 30);
            least << std::min(ideal.last(), std::max(m_mins.at(c), title + 20));
            ideals += ideal.last();
            spare += ideal.last() - least.last();
        }
        const int missing = std::max(0, m_nameRoom - (m_view->viewport()->width() - ideals));
        const int give = std::min(missing, spare);
        for (int c = 1; c < m_ideals.size(); ++c) {
            const int i = c - 1;
            const int share = spare > 0 ? (ideal.at(i) - least.at(i)) * give / spare : 0;
            header->resizeSection(c, ideal.at(i) - share);
        }
    }

    QTreeView *m_view;
    const QList<int> m_mins;
    QList<int> m_ideals;
    int m_nameRoom;
};

ColumnFitter *fitColumns(QTreeView *view, const QList<int> &mins, const QList<int> &ideals, int nameRoom)
{
    return new ColumnFitter(view, mins, ideals, nameRoom);
}

void setIdealWidth(ColumnFitter *fitter, int column, int width, int nameRoom)
{
    fitter->setIdeal(column, width, nameRoom);
}

void styleTable(QTreeView *view)
{
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(KitPaint::font(12));
    view->setTextElideMode(Qt::ElideRight);
    view->setAllColumnsShowFocus(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollStyle::apply(view);
    QPalette palette = view->palette();
    // The tab's frame paints the ground, so its rounded corners stay clear.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::AlternateBase, SystemColor::withOpacity(SystemColor::primary(), 0.035));
    view->setPalette(palette);
    QHeaderView *header = view->header();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFont(KitPaint::font(11.5, QFont::Medium));
    header->setStyleSheet(
        QStringLiteral("QHeaderView { background: transparent; }"
                       "QHeaderView::section { background: transparent; border: none;"
                       " border-bottom: 1px solid %1; border-right: 1px solid %1;"
                       " padding: 3px 6px; color: %2; }")
            .arg(SystemColor::withOpacity(SystemColor::separator(), 0.6).name(QColor::HexArgb),
                 SystemColor::secondaryLabel().name(QColor::HexArgb)));
}

} // namespace ProgramsWidgets

namespace ProgramActions {

void copyStringToPasteboard(Pasteboard &pasteboard, const QString &text)
{
    pasteboard.clearContents();
    pasteboard.setString(text);
}

void copyCaskUninstallCommand(Pasteboard &pasteboard, const QString &token)
{
    copyStringToPasteboard(pasteboard, ProgramCommands::caskUninstall(token));
}

void openApplication(Workspace &workspace, const QString &path)
{
    workspace.openApplication(path);
}

void revealInFinder(Workspace &workspace, const QString &path)
{
    workspace.activateFileViewerSelecting({path});
}

} // namespace ProgramActions

ProgramsSpinner::ProgramsSpinner(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(16, 16);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ProgramsSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void ProgramsSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void ProgramsSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::secondaryLabel(), 0.25), 2));
    p.drawEllipse(r);
    p.setPen(QPen(SystemColor::secondaryLabel(), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

TableOverlay::TableOverlay(QWidget *view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("tableOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::s, Spacing::s, Spacing::s, Spacing::s);
    row->setSpacing(6);
    m_spinner = new ProgramsSpinner(this);
    m_label = new KitLabel(QString(), this);
    m_label->points(12).wrap();
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_spinner);
    row->addWidget(m_label);
    view->installEventFilter(this);
    hide();
}

void TableOverlay::set(const ProgramsPageModel::Overlay &overlay)
{
    using ProgramsPageModel::OverlayKind;
    m_overlay = overlay;
    m_spinner->setVisible(overlay.kind == OverlayKind::spinner);
    if (overlay.kind == OverlayKind::warning)
        m_label->color(SystemColor::orange());
    else
        m_label->tone(overlay.kind == OverlayKind::spinner ? KitLabel::Tone::primary
                                                           : KitLabel::Tone::secondary);
    m_label->setText(overlay.text);
    setVisible(overlay.kind != OverlayKind::none);
    place();
}

bool TableOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void TableOverlay::place()
{
    // As wide as the message on one line where the table allows; it wraps only when it must
    // (a wrapping label's own width hint would break short messages in a wide table).
    const QMargins margins = layout()->contentsMargins();
    int natural = margins.left() + margins.right() + 2;
    int widest = 0;
    for (const QString &line : m_label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, m_label->fontMetrics().horizontalAdvance(line));
    natural += widest;
    if (!m_spinner->isHidden())
        natural += m_spinner->width() + layout()->spacing();
    const int width = std::min(m_view->width() - 2 * Spacing::m, std::max(120, natural));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((m_view->width() - width) / 2, (m_view->height() - height) / 2, width, height);
    raise();
}

ProgramsTabFrame::ProgramsTabFrame(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);
}

QTreeWidget *ProgramsTabFrame::addTable(const QString &name, const QStringList &titles)
{
    auto *table = new QTreeWidget;
    table->setObjectName(name);
    table->setHeaderLabels(titles);
    ProgramsWidgets::styleTable(table);
    table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->header()->setSortIndicatorShown(true);
    m_column->addWidget(table, 1);
    return table;
}

TableRowSync::TableRowSync(QTreeWidget *table, const QStringList &ids)
    : m_table(table), m_ids(ids), m_scroll(table->verticalScrollBar()->value())
{
    bool same = table->topLevelItemCount() == ids.size();
    for (int i = 0; same && i < ids.size(); ++i)
        same = table->topLevelItem(i)->data(0, Qt::UserRole).toString() == ids.at(i);
    m_new = !same;
    if (m_new)
        table->clear();
}

QTreeWidgetItem *TableRowSync::item(int row)
{
    if (!m_new)
        return m_table->topLevelItem(row);
    auto *item = new QTreeWidgetItem(m_table);
    item->setData(0, Qt::UserRole, m_ids.at(row));
    return item;
}

void TableRowSync::finish(const std::optional<QString> &selected)
{
    const qsizetype row = selected ? m_ids.indexOf(*selected) : -1;
    QTreeWidgetItem *current = row >= 0 ? m_table->topLevelItem(int(row)) : nullptr;
    if (current && m_table->currentItem() != current)
        m_table->setCurrentItem(current);
    if (m_new)
        m_table->verticalScrollBar()->setValue(m_scroll);
}

void ProgramsTabFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = KitPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    p.fillPath(shape, SystemColor::controlBackground());
    p.setPen(QPen(SystemColor::withOpacity(SystemColor::separator(), 0.6), 1));
    p.drawPath(shape);
}
