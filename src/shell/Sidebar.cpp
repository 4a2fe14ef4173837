#include "shell/Sidebar.h"

#include "app/AppState.h"
#include "app/ModuleDescriptor.h"
#include "app/ModuleIds.h"
#include "shell/ModuleList.h"
#include "ui/AppIconView.h"
#include "ui/Appearance.h"
#include "ui/KitLabel.h"
#include "ui/ModuleIcon.h"
#include "ui/RowList.h"
#include "ui/ScrollStyle.h"
#include "ui/SystemColor.h"
#include "ui/VisualEffect.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kSidebarPageRole = Qt::UserRole + 1;
// Small enough that every row of the catalog shows at the window's minimum height of 560.
constexpr int kSidebarRowHeight = 28;
constexpr int kSidebarHeaderHeight = 26;

// The rows are widgets; under them the list draws only the highlight: a rounded tint for the
// selected row and a fainter one for the row under the pointer. Drawn here rather than by a
// style sheet, which would put every row, label and icon through its polish.
class SidebarHighlight final : public QStyledItemDelegate
{
public:
    explicit SidebarHighlight(QObject *parent)
        : QStyledItemDelegate(parent), m_selected(SystemColor::withOpacity(SystemColor::primary(), 0.10)),
          m_hovered(SystemColor::withOpacity(SystemColor::primary(), 0.04))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The section headers are disabled items: never tinted, not even under the pointer.
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered =
            (option.state & QStyle::State_MouseOver) && (option.state & QStyle::State_Enabled);
        if (!selected && !hovered)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? m_selected : m_hovered);
        painter->drawRoundedRect(QRectF(option.rect), 6, 6);
        painter->restore();
    }

    // Each row widget covers its whole item, whatever text rect the style would give an item.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    QColor m_selected;
    QColor m_hovered;
};

// The rows sit 8 in from the list's top and bottom and 10 from its sides. Not contents margins:
// the list, a frame, sets those itself from its frame's width.
class SidebarList final : public RowList
{
public:
    SidebarList() { setViewportMargins(10, 8, 10, 8); }
};

} // namespace

StatusDot::StatusDot(QWidget *parent) : QWidget(parent)
{
    setFixedSize(7, 7);
    setOn(false);
}

void StatusDot::setOn(bool on)
{
    m_on = on;
    setToolTip(on ? QStringLiteral("Açık") : QStringLiteral("Kapalı"));
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? SystemColor::green() : SystemColor::withOpacity(SystemColor::secondaryLabel(), 0.35));
    p.drawEllipse(QRectF(0, 0, 7, 7));
}

Sidebar::Sidebar(AppState &state, QWidget *parent) : QWidget(parent), m_state(&state)
{
    setObjectName(QStringLiteral("sidebar"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    m_list = new SidebarList; // rows follow the column width
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setSpacing(0);
    ScrollStyle::apply(m_list);
    m_list->setItemDelegate(new SidebarHighlight(m_list));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setAttribute(Qt::WA_Hover);

    auto addRow = [this](const QString &pageID, QWidget *row) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(kSidebarPageRole, pageID);
        item->setSizeHint(QSize(0, kSidebarRowHeight));
        m_list->setItemWidget(item, row);
    };
    auto addHeader = [this](const QString &text) {
        auto *item = new QListWidgetItem(m_list);
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(QSize(0, kSidebarHeaderHeight));
        auto *label = new KitLabel(text);
        label->points(11, QFont::DemiBold).tone(KitLabel::Tone::secondary);
        label->setContentsMargins(8, 8, 0, 2);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_list->setItemWidget(item, label);
    };
    auto makeRow = [](ModuleIcon *icon, const QString &title, bool primary, StatusDot *dot) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 0, 10, 0);
        // 8 after the icon and only 4 before the dot: the layout's spacing would add 8 on each
        // side of the dot's gap as well and cut the longest titles at the smallest window.
        h->setSpacing(0);
        h->addWidget(icon, 0, Qt::AlignVCenter);
        h->addSpacing(8);
        auto *label = new KitLabel(title);
        label->setObjectName(QStringLiteral("rowTitle"));
        label->points(13).tone(primary ? KitLabel::Tone::primary : KitLabel::Tone::secondary).singleLine();
        h->addWidget(label, 1);
        h->addSpacing(4);
        if (dot)
            h->addWidget(dot, 0, Qt::AlignVCenter);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        return row;
    };

    const bool dark = Appearance::isDark();
    addRow(ModuleIds::overview,
           makeRow(new ModuleIcon(QStringLiteral("square.grid.2x2.fill"), SystemColor::blue(), 22),
                   QStringLiteral("Genel Bakış"), true, nullptr));
    addHeader(QStringLiteral("Modüller"));
    for (const ModuleDescriptor &m : ModuleList::all()) {
        if (!m.ready)
            continue;
        auto *dot = new StatusDot;
        dot->setObjectName(QStringLiteral("dot.") + m.id);
        addRow(m.id, makeRow(new ModuleIcon(m.symbol, m.color(dark), 22), m.title, true, dot));
    }
    const bool anyComing =
        std::any_of(ModuleList::all().cbegin(), ModuleList::all().cend(), [](const ModuleDescriptor &m) { return !m.ready; });
    if (anyComing)
        addHeader(QStringLiteral("Yakında"));
    for (const ModuleDescriptor &m : ModuleList::all()) {
        if (m.ready)
            continue;
        auto *icon = new ModuleIcon(m.symbol, SystemColor::gray(), 22);
        icon->setOpacity(0.6);
        addRow(m.id, makeRow(icon, m.title, false, nullptr));
    }
    v->addWidget(m_list, 1);

    // Footer: the product and its promise.
    auto *footer = new VisualEffect(VisualEffect::Material::sidebar);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto *fh = new QHBoxLayout(footer);
    fh->setContentsMargins(16, 12, 16, 12);
    fh->setSpacing(8);
    fh->addWidget(new AppIconView(20), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new KitLabel(QStringLiteral("Tessaran"));
    name->points(11.5, QFont::DemiBold);
    auto *tagline = new KitLabel(QStringLiteral("Arka planda · çok düşük enerji"));
    tagline->points(10).tone(KitLabel::Tone::secondary);
    texts->addWidget(name);
    texts->addWidget(tagline);
    fh->addLayout(texts, 1);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, SystemColor::separator());
    rule->setPalette(pal);
    v->addWidget(rule);
    v->addWidget(footer);

    // Rows let clicks through to the list; the dots' tooltips are answered here.
    m_list->viewport()->installEventFilter(this);

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (m_syncing || !current || !m_state)
            return; // a change to no selection is ignored
        const QString id = current->data(kSidebarPageRole).toString();
        if (!id.isEmpty() && id != m_state->selected())
            m_state->setSelected(id);
    });
    connect(&state, &AppState::selectedChanged, this, &Sidebar::syncFromState);
    connect(&state, &AppState::enabledChanged, this, &Sidebar::refreshDots);
    syncFromState();
    refreshDots();
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), SystemColor::sidebarMaterial());
    p.fillRect(QRect(width() - 1, 0, 1, height()), SystemColor::separator());
}

bool Sidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
        for (StatusDot *dot : findChildren<StatusDot *>()) {
            const QRect r(dot->mapTo(m_list->viewport(), QPoint(0, 0)), dot->size());
            if (r.adjusted(-4, -4, 4, 4).contains(pos)) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), dot->toolTip(), dot);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QListWidgetItem *Sidebar::itemFor(const QString &pageID) const
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(kSidebarPageRole).toString() == pageID)
            return m_list->item(i);
    return nullptr;
}

QString Sidebar::selection() const
{
    const auto items = m_list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(kSidebarPageRole).toString();
}

void Sidebar::syncFromState()
{
    if (!m_state)
        return;
    m_syncing = true;
    if (QListWidgetItem *item = itemFor(m_state->selected())) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    } else {
        // A page id without a row highlights nothing. Set through the view, so the view counts
        // "no current row" as chosen and does not make the first row current when it gains focus.
        m_list->clearSelection();
        m_list->setCurrentIndex(QModelIndex());
    }
    m_syncing = false;
}

void Sidebar::refreshDots()
{
    if (!m_state)
        return;
    for (const ModuleDescriptor &m : ModuleList::all())
        if (auto *dot = findChild<StatusDot *>(QStringLiteral("dot.") + m.id))
            dot->setOn(m_state->isEnabled(m.id));
}
