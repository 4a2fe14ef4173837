#include "programs/views/ProgramsAppsTab.h"

#include "programs/ProgramsStore.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using ProgramsPageModel::AppColumn;
using ProgramsPageModel::ProgramRow;

namespace {

constexpr int kPathRole = Qt::UserRole; // set by TableRowSync
constexpr int kProtectedRole = Qt::UserRole + 1;

struct SourceLook
{
    QString symbol;
    QColor color;
};

SourceLook sourceLook(ProgramSource source)
{
    switch (source) {
    case ProgramSource::appStore:
        return {QStringLiteral("bag.fill"), SystemColor::blue()};
    case ProgramSource::homebrew:
        return {QStringLiteral("mug.fill"), SystemColor::orange()};
    case ProgramSource::downloaded:
        return {QStringLiteral("arrow.down.circle.fill"), SystemColor::green()};
    case ProgramSource::package:
        return {QStringLiteral("shippingbox"), SystemColor::indigo()};
    case ProgramSource::system:
        break;
    }
    return {QStringLiteral("gearshape"), SystemColor::secondaryLabel()}; // the base system
}

// The name cell: the row's own drawing, then the lock of a system application after the name.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!index.data(kProtectedRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        constexpr int lock = 9;
        opt.rect.setRight(opt.rect.right() - lock - 6);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const int advance = opt.fontMetrics.horizontalAdvance(opt.text) + 4;
        const int x = text.left() + std::min(advance, text.width()) + 2;
        const QPixmap pixmap = Symbols::pixmap(QStringLiteral("lock.fill"), SystemColor::secondaryLabel(),
                                               lock, painter->device()->devicePixelRatioF());
        painter->drawPixmap(QPoint(x, option.rect.center().y() - lock / 2), pixmap);
    }
};

struct ColumnLayout
{
    QString title;
    AppColumn key;
    int min;
    int ideal;
};

// A name of some twenty-five letters beside its icon before the other columns keep theirs.
constexpr int kNameRoom = 230;

const ColumnLayout kColumns[] = {
    {QStringLiteral("Ad"), AppColumn::name, 130, 170},
    {QStringLiteral("Sürüm"), AppColumn::version, 46, 60},
    {QStringLiteral("Boyut"), AppColumn::size, 56, 70},
    {QStringLiteral("Son kullanım"), AppColumn::lastUsed, 64, 84},
    {QStringLiteral("Kaynak"), AppColumn::source, 64, 84},
    {QStringLiteral("Geliştirici"), AppColumn::developer, 60, 100},
};

} // namespace

ProgramsAppsTab::ProgramsAppsTab(ProgramsStore &store, ProgramsViewState &state, Workspace &workspace,
                                 Desktop &desktop, Pasteboard &pasteboard, QWidget *parent)
    : ProgramsTabFrame(parent), m_store(store), m_state(state), m_pasteboard(pasteboard),
      m_workspace(workspace), m_icons(store, desktop)
{
    setObjectName(QStringLiteral("appsTab"));
    QStringList titles;
    for (const ColumnLayout &c : kColumns)
        titles << c.title;
    m_table = addTable(QStringLiteral("appsTable"), titles);
    m_table->setIconSize(QSize(18, 18));
    m_table->setItemDelegateForColumn(0, new NameDelegate(m_table));
    QHeaderView *header = m_table->header();
    header->setMinimumSectionSize(46);
    QList<int> mins;
    QList<int> ideals;
    for (const ColumnLayout &c : kColumns) {
        mins << c.min + (c.key == AppColumn::source ? 14 : 0); // the source's symbol
        ideals << c.ideal + (c.key == AppColumn::source ? 14 : 0);
    }
    m_fitter = ProgramsWidgets::fitColumns(m_table, mins, ideals, kNameRoom);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        m_state.sortOrder = ProgramsPageModel::sortedBy(m_state.sortOrder, kColumns[section].key);
        refresh();
    });
    connect(m_table, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        m_state.selection = item->data(0, kPathRole).toString();
        refreshBar();
    });
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        ProgramActions::revealInFinder(m_workspace, item->data(0, kPathRole).toString());
    });
    connect(m_table, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = m_table->itemAt(pos);
        QMenu *menu = item ? rowMenu(item->data(0, kPathRole).toString(), this) : nullptr;
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    m_overlay = new TableOverlay(m_table);
    column()->addWidget(ProgramsWidgets::divider());

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appsBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(ProgramsWidgets::barSide, Spacing::s, ProgramsWidgets::barSide, Spacing::s);
    barRow->setSpacing(0);

    m_hint = new QWidget;
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(Spacing::s);
    m_hintText = ProgramsWidgets::text(QString(), 11.5, true);
    m_hintText->setObjectName(QStringLiteral("appsHint"));
    m_hintText->singleLine();
    hint->addWidget(m_hintText, 1);
    m_hintSpinner = new ProgramsSpinner;
    hint->addWidget(m_hintSpinner);
    barRow->addWidget(m_hint, 1);

    m_chosen = new QWidget;
    m_chosen->setObjectName(QStringLiteral("appsChosen"));
    auto *chosen = new QHBoxLayout(m_chosen);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->setSpacing(Spacing::s);
    m_icon = new QLabel;
    m_icon->setFixedSize(22, 22);
    m_icon->setScaledContents(true);
    chosen->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = ProgramsWidgets::text(QString(), 12);
    m_name->points(12, QFont::DemiBold).singleLine();
    m_name->setObjectName(QStringLiteral("chosenName"));
    m_detail = ProgramsWidgets::text(QString(), 10.5, true);
    m_detail->cutInMiddle();
    m_detail->setFont(ProgramsWidgets::monoFont(10.5));
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setObjectName(QStringLiteral("chosenDetail"));
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    // The texts give up their width first.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chosen->addLayout(texts, 1);
    chosen->addSpacing(Spacing::s);
    m_reveal = ProgramsWidgets::button(QString());
    m_reveal->setIcon(Symbols::icon(QStringLiteral("folder"), SystemColor::label(), 13));
    m_reveal->setToolTip(QStringLiteral("Dosya yöneticisinde göster"));
    m_reveal->setObjectName(QStringLiteral("revealChosen"));
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        if (const auto app = selectedApp())
            ProgramActions::revealInFinder(m_workspace, app->path);
    });
    chosen->addWidget(m_reveal);
    m_preparing = new ProgramsSpinner;
    chosen->addWidget(m_preparing);
    m_uninstall = ProgramsWidgets::button(QStringLiteral("Kaldır…"));
    m_uninstall->setObjectName(QStringLiteral("uninstallButton"));
    connect(m_uninstall, &QPushButton::clicked, this, [this] {
        if (const auto app = selectedApp())
            m_store.preparePlan(*app);
    });
    chosen->addWidget(m_uninstall);
    barRow->addWidget(m_chosen, 1);
    column()->addWidget(bar);
    refresh();
}

void ProgramsAppsTab::refresh()
{
    m_rows = ProgramsPageModel::rows(m_store, m_state.query, m_state.sourceFilter, m_state.sortOrder);
    rebuildTable();
    m_overlay->set(
        ProgramsPageModel::appsOverlay(m_store.scanning(), m_store.apps().isEmpty(), m_rows.isEmpty()));
    refreshBar();
}

void ProgramsAppsTab::rebuildTable()
{
    const QSignalBlocker quiet(m_table);
    if (!m_state.sortOrder.isEmpty()) {
        const auto &first = m_state.sortOrder.first();
        int section = 0;
        for (int c = 0; c < 6; ++c)
            section = kColumns[c].key == first.column ? c : section;
        m_table->header()->setSortIndicator(section,
                                            first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    const QColor secondary = SystemColor::secondaryLabel();
    const QFont digits = KitPaint::monospacedDigitFont(12);
    QStringList ids;
    for (const ProgramRow &row : m_rows)
        ids << row.id();
    TableRowSync sync(m_table, ids);
    QHash<int, QIcon> sourceIcons;
    for (ProgramSource source : ProgramSources::all()) {
        const SourceLook look = sourceLook(source);
        sourceIcons.insert(int(source), Symbols::icon(look.symbol, look.color, 10));
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        const ProgramRow &row = m_rows.at(i);
        QTreeWidgetItem *item = sync.item(i);
        if (sync.isNew()) {
            item->setData(0, kProtectedRole, row.info.isProtected);
            item->setIcon(0, QIcon(QPixmap::fromImage(m_icons.icon(row.info.path))));
            item->setToolTip(0, row.info.isProtected ? QStringLiteral("Sistem uygulaması — kaldırılamaz")
                                                     : QString());
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            for (int c = 1; c < 6; ++c)
                item->setForeground(c, secondary);
            item->setFont(1, digits);
            item->setFont(2, digits);
        }
        item->setText(0, row.info.name);
        item->setText(1, row.info.version.value_or(QString()));
        item->setText(2, ProgramsPageModel::sizeText(row.size));
        item->setText(3, ProgramsPageModel::lastUseText(row));
        // The source can change in place: a cask token arrives after the scan.
        item->setIcon(4, sourceIcons.value(int(row.info.source())));
        item->setText(4, ProgramSources::title(row.info.source()));
        item->setText(5, ProgramsPageModel::developerText(row));
    }
    sync.finish(m_state.selection);
    // Developers' names ("The GNOME Project") read whole where the table has the room: the names
    // keep what the longest of them needs (at most their usual room), the developers' column the rest.
    const QFontMetrics metrics(m_table->font());
    int developer = 100;
    int name = 0;
    for (const ProgramRow &row : m_rows) {
        developer = std::max(developer, metrics.horizontalAdvance(ProgramsPageModel::developerText(row)) + 16);
        // icon, gaps and the lock of a system application beside the name
        name = std::max(name, metrics.horizontalAdvance(row.info.name) + 18 + 6 + 16 + (row.info.isProtected ? 15 : 0));
    }
    ProgramsWidgets::setIdealWidth(m_fitter, 5, std::min(developer, 200), std::min(name, kNameRoom));
}

std::optional<ProgramInfo> ProgramsAppsTab::selectedApp() const
{
    if (!m_state.selection)
        return std::nullopt;
    for (const ProgramInfo &app : m_store.apps()) {
        if (app.path == *m_state.selection)
            return app;
    }
    return std::nullopt;
}

void ProgramsAppsTab::refreshBar()
{
    const auto app = selectedApp();
    m_hint->setVisible(!app);
    m_chosen->setVisible(app.has_value());
    if (!app) {
        m_hintText->setText(m_store.sizing() ? QStringLiteral("Boyutlar arka planda hesaplanıyor…")
                                             : QString::number(m_rows.size()) +
                                                   QStringLiteral(" uygulama · kaldırmak için birini seçin"));
        m_hintSpinner->setVisible(m_store.sizing());
        return;
    }
    m_icon->setPixmap(QPixmap::fromImage(m_icons.icon(app->path)));
    m_name->setText(app->name);
    // Who vouches for an entry's application beside its id: the column names who made it.
    QString detail = app->bundleID.value_or(app->path);
    if (const auto signature = m_store.signatures().constFind(app->path); signature != m_store.signatures().cend())
        detail += QStringLiteral(" — ") + *signature;
    m_detail->setText(detail);
    m_detail->setToolTip(detail);
    const bool preparingThis = m_store.preparing() && *m_store.preparing() == app->path;
    m_preparing->setVisible(preparingThis);
    m_uninstall->setEnabled(!app->isProtected && !m_store.preparing());
    m_uninstall->setToolTip(app->isProtected
                                ? QStringLiteral("Sistem uygulaması — temel sistemin paketi, kaldırılamaz")
                                : QStringLiteral("Uygulamayı ve artıklarını Çöp Sepeti'ne taşı"));
}

QMenu *ProgramsAppsTab::rowMenu(const QString &path, QWidget *parent)
{
    std::optional<ProgramInfo> found;
    for (const ProgramInfo &app : m_store.apps()) {
        if (app.path == path) {
            found = app;
            break;
        }
    }
    if (!found)
        return nullptr;
    const ProgramInfo app = *found;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("appMenu"));
    menu->addAction(QStringLiteral("Aç"), menu,
                    [ws = &m_workspace, path = app.path] { ProgramActions::openApplication(*ws, path); });
    menu->addAction(QStringLiteral("Dosya Yöneticisinde Göster"), menu,
                    [ws = &m_workspace, path = app.path] { ProgramActions::revealInFinder(*ws, path); });
    if (app.bundleID)
        menu->addAction(QStringLiteral("Paket Kimliğini Kopyala"), menu, [this, id = *app.bundleID] {
            ProgramActions::copyStringToPasteboard(m_pasteboard, id);
        });
    if (app.caskToken)
        menu->addAction(QStringLiteral("Kaldırma Komutunu Kopyala (brew)"), menu,
                        [this, token = *app.caskToken] {
                            ProgramActions::copyCaskUninstallCommand(m_pasteboard, token);
                        });
    menu->addSeparator();
    QAction *remove =
        menu->addAction(QStringLiteral("Kaldır…"), this, [this, app] { m_store.preparePlan(app); });
    remove->setEnabled(!app.isProtected);
    return menu;
}
