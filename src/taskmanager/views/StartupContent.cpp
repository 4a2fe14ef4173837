#include "taskmanager/views/StartupContent.h"

#include "platform/AlertChoices.h"
#include "platform/AppleScript.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "shared/FileExists.h"
#include "taskmanager/StartupSource.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/TaskManagerFlags.h"
#include "taskmanager/views/StartupDetailBar.h"
#include "taskmanager/views/StartupSettingsLink.h"
#include "taskmanager/views/StartupTableModel.h"
#include "taskmanager/views/TaskTable.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Panel.h"
#include "ui/PopUpButton.h"
#include "ui/SearchField.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace {

// Title block and controls side by side when both fit at their natural widths, else the
// controls on a row of their own under the title, at the right.
class StartupTitleBar : public QWidget
{
public:
    StartupTitleBar(QWidget *title, QWidget *controls, QWidget *parent = nullptr)
        : QWidget(parent), m_title(title), m_controls(controls), m_box(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        setObjectName(QStringLiteral("startupTitleBar"));
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(Spacing::s);
        m_box->addWidget(m_title, 1);
        m_gap = new QSpacerItem(Spacing::s, 0);
        m_box->addSpacerItem(m_gap);
        m_box->addWidget(m_controls, 0, Qt::AlignRight | Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setProperty("sideBySide", true);
    }

    // The widest line of the title block: its one-line labels report no width of their own.
    int titleWidth() const
    {
        int width = 0;
        for (const QLabel *label : m_title->findChildren<QLabel *>())
            width = std::max(width, label->sizeHint().width());
        return width;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Row: title, gap, at least one spacing of flexible room, gap, controls.
        const int needed = titleWidth() + 3 * Spacing::s + m_controls->sizeHint().width();
        arrange(needed <= event->size().width());
    }

private:
    void arrange(bool row)
    {
        setProperty("sideBySide", row);
        const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_box->direction() == direction)
            return;
        m_box->setDirection(direction);
        m_gap->changeSize(row ? Spacing::s : 0, 0);
        m_box->invalidate();
        updateGeometry();
    }

    QWidget *m_title;
    QWidget *m_controls;
    QBoxLayout *m_box;
    QSpacerItem *m_gap;
};

// The rounded panel of the table and the detail bar.
class StartupPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(KitPaint::roundedRect(QRectF(rect()), 10), SystemColor::windowBackground());
    }
};

// Drawn over the panel's children: the corners outside the rounded shape in the page's colour
// (the children are clipped to the shape) and the hairline inside the edge.
class StartupPanelEdge : public QWidget
{
public:
    explicit StartupPanelEdge(QWidget *panel) : QWidget(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        panel->installEventFilter(this);
        setGeometry(panel->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        const QPainterPath shape = KitPaint::roundedRect(r, 10);
        QPainterPath outside;
        outside.addRect(r);
        const QWidget *page = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        p.fillPath(outside.subtracted(shape), page ? page->palette().color(QPalette::Window)
                                                   : palette().color(QPalette::Window));
        p.setPen(QPen(SystemColor::withOpacity(SystemColor::separator(), 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(KitPaint::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
    }
};

QToolButton *startupSymbolButton(const QString &symbol, const QString &help, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(Symbols::icon(symbol, SystemColor::label(), 15));
    button->setIconSize(QSize(15, 15));
    button->setToolTip(help);
    return button;
}

} // namespace

const std::optional<QString> &StartupContent::selectArgument()
{
    static const std::optional<QString> value = LaunchArgs::value(TaskManagerFlags::startupSelect);
    return value;
}

StartupContent::StartupContent(StartupStore &store, Workspace &workspace, Dialogs &dialogs, const Desktop &desktop,
                               Pasteboard &pasteboard, QWidget *parent)
    : QWidget(parent), m_store(store), m_workspace(workspace), m_dialogs(dialogs), m_pasteboard(pasteboard),
      m_images(store, desktop),
      m_selectArgument(selectArgument()), m_seenItems(store.items()),
      m_settings(StartupSettingsLink::find(workspace, store.userAutostartFolder()))
{
    setObjectName(QStringLiteral("startupContent"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Spacing::m);
    v->addWidget(buildTiles());
    v->addWidget(buildTitleBar());
    v->addWidget(buildNotice());
    v->addWidget(buildPanel(), 1);
    buildOverlay();
    v->addWidget(buildBanner());
    wire();
    refresh();
}

QWidget *StartupContent::buildTiles()
{
    auto *tiles = new StatRow;
    m_totalTile = new StatTile(QStringLiteral("Başlangıç öğesi"), QString(), QString());
    m_totalTile->setObjectName(QStringLiteral("startupTotalTile"));
    m_runningTile = new StatTile(QStringLiteral("Şu an çalışan"), QString(), QStringLiteral("Sekme açılınca okunur"));
    m_runningTile->setObjectName(QStringLiteral("startupRunningTile"));
    m_highTile =
        new StatTile(QStringLiteral("Yüksek etkili"), QString(), QStringLiteral("Tahmini · bellek ve işlemci"));
    m_highTile->setObjectName(QStringLiteral("startupHighTile"));
    tiles->addTile(m_totalTile);
    tiles->addTile(m_runningTile);
    tiles->addTile(m_highTile);
    return tiles;
}

// The heading and its subtitle, with the controls beside or under them.
QWidget *StartupContent::buildTitleBar()
{
    auto *titleBlock = new QWidget;
    auto *titleLines = new QVBoxLayout(titleBlock);
    titleLines->setContentsMargins(0, 0, 0, 0);
    titleLines->setSpacing(1);
    auto *heading = new KitLabel(QStringLiteral("Bilgisayarım açılınca ne çalışıyor?"));
    heading->points(13, QFont::DemiBold).singleLine();
    titleLines->addWidget(heading);
    auto *sub = new KitLabel(QStringLiteral("Oturum öğeleri (XDG autostart), systemd kullanıcı ve sistem birimleri"));
    sub->points(11).tone(KitLabel::Tone::secondary).singleLine();
    titleLines->addWidget(sub);
    QWidget *controls = buildControls();
    return new StartupTitleBar(titleBlock, controls);
}

// Kind picker, search, refresh and the "more" menu, in one row.
QWidget *StartupContent::buildControls()
{
    auto *controls = new QWidget;
    controls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::s);
    m_kindPicker = new PopUpButton;
    m_kindPicker->setObjectName(QStringLiteral("startupKindPicker"));
    m_kindPicker->addItem(QStringLiteral("Tüm türler"));
    m_kindPicker->insertSeparator(1);
    for (StartupKind kind : StartupKinds::allCases())
        m_kindPicker->addItem(StartupKinds::rawValue(kind), int(kind));
    row->addWidget(m_kindPicker);
    m_search = new SearchField(QStringLiteral("Ara"));
    m_search->setObjectName(QStringLiteral("startupSearch"));
    m_search->setFixedWidth(130);
    row->addWidget(m_search);
    m_refresh = Buttons::symbolOnly(QStringLiteral("arrow.clockwise"), QStringLiteral("Yeniden tara"));
    m_refresh->setObjectName(QStringLiteral("startupRefresh"));
    row->addWidget(m_refresh);
    row->addWidget(buildMoreButton());
    return controls;
}

QToolButton *StartupContent::buildMoreButton()
{
    m_more = startupSymbolButton(QStringLiteral("ellipsis.circle"), QStringLiteral("Diğer"),
                                 QStringLiteral("startupMore"));
    m_more->setAutoRaise(true);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *menu = new QMenu(m_more);
    menu->setObjectName(QStringLiteral("startupMoreMenu"));
    if (m_settings.available())
        menu->addAction(m_settings.menuTitle(), this, [this] { StartupSettingsLink::open(m_settings, m_workspace); });
    // Old-style login items are another system's; only the simulated world answers for them.
    const bool legacy = AppleScript::hasRunner();
    if (m_settings.available() && legacy)
        menu->addSeparator();
    m_legacyAction =
        menu->addAction(QStringLiteral("Eski Tip Oturum Öğelerini Oku…"), this, [this] { m_store.loadLegacyItems(); });
    m_legacyAction->setVisible(legacy);
    QAction *note = menu->addAction(QStringLiteral("Benzetilen sisteme sorar."));
    note->setEnabled(false);
    note->setVisible(legacy);
    m_more->setMenu(menu);
    m_more->setVisible(m_settings.available() || legacy);
    return m_more;
}

QWidget *StartupContent::buildNotice()
{
    m_notice = new KitLabel(QStringLiteral("Deneme kipi: yalnız ") + StartupStore::testPrefix() +
                            QStringLiteral("* öğeleri değiştirilebilir."));
    m_notice->setObjectName(QStringLiteral("startupTestNotice"));
    m_notice->points(11).colorFn([] { return SystemColor::orange(); });
    m_notice->setVisible(StartupStore::safeMode());
    return m_notice;
}

// The rounded panel: the table over the selected item's detail bar.
QWidget *StartupContent::buildPanel()
{
    auto *panel = new StartupPanel;
    panel->setObjectName(QStringLiteral("startupPanel"));
    auto *panelBox = new QVBoxLayout(panel);
    panelBox->setContentsMargins(0, 0, 0, 0);
    panelBox->setSpacing(0);
    panelBox->addWidget(buildTable(), 1);
    panelBox->addWidget(Panel::rowDivider(0));
    m_detailBar = new StartupDetailBar(m_store, m_workspace, m_images);
    panelBox->addWidget(m_detailBar);
    new StartupPanelEdge(panel);
    return panel;
}

QTableView *StartupContent::buildTable()
{
    m_model = new StartupTableModel(this);
    m_model->setHome(FileSystem::homeFolder());
    m_table = makeTaskTable(QStringLiteral("startupTable"));
    m_table->setModel(m_model);
    m_delegate = new StartupCellDelegate(*m_model, m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->setFrameShape(QFrame::NoFrame);
    sizeColumns();
    return m_table;
}

void StartupContent::sizeColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    header->setMinimumSectionSize(50);
    for (StartupColumn column : StartupRows::columns()) {
        header->setSectionResizeMode(int(column), QHeaderView::Interactive);
        header->resizeSection(int(column), StartupRows::idealWidth(column));
    }
    header->setStretchLastSection(false);
    header->setSortIndicator(int(StartupColumn::impact), Qt::DescendingOrder);
}

void StartupContent::layoutColumns()
{
    const QFontMetrics metrics(m_table->font());
    const auto widest = [&metrics](const QStringList &texts, int extra) {
        int most = 0;
        for (const QString &text : texts)
            most = std::max(most, metrics.horizontalAdvance(text) + extra);
        return most;
    };
    QStringList kinds;
    for (StartupKind kind : StartupKinds::allCases())
        kinds << StartupKinds::rawValue(kind);
    QStringList states;
    for (StartupState state : StartupStates::allCases())
        states << StartupStates::rawValue(state);
    int name = 0;
    QStringList developers;
    QStringList programs;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        name = std::max(name, StartupCellDelegate::nameCellWidth(m_model->rows().at(row), m_table->font()));
        states << StartupRows::stateCellText(m_model->rows().at(row).row.item);
        developers
            << m_model->data(m_model->index(row, int(StartupColumn::developer)), Qt::DisplayRole).toString();
        programs
            << m_model->data(m_model->index(row, int(StartupColumn::program)), Qt::DisplayRole).toString();
    }
    // This machine's font runs wider than the one the least widths were chosen for: the short
    // columns are asked for their longest text.
    QList<int> wanted(StartupRows::columns().size());
    wanted[int(StartupColumn::name)] = std::clamp(name, StartupRows::idealWidth(StartupColumn::name), 320);
    wanted[int(StartupColumn::kind)] =
        std::max(StartupRows::idealWidth(StartupColumn::kind), widest(kinds, 16));
    wanted[int(StartupColumn::developer)] =
        std::clamp(widest(developers, 16), StartupRows::idealWidth(StartupColumn::developer), 220);
    wanted[int(StartupColumn::state)] =
        std::max(StartupRows::idealWidth(StartupColumn::state), widest(states, 12 + 16));
    wanted[int(StartupColumn::impact)] = StartupRows::idealWidth(StartupColumn::impact);
    wanted[int(StartupColumn::program)] =
        std::clamp(widest(programs, 16), StartupRows::idealWidth(StartupColumn::program), 420);
    const int available = m_table->viewport()->width();
    const QList<int> key = QList<int>{available} + wanted;
    if (key == m_columnsLaidFor)
        return;
    m_columnsLaidFor = key;
    const QList<int> widths = StartupRows::columnWidths(available, wanted);
    QHeaderView *header = m_table->horizontalHeader();
    for (qsizetype column = 0; column < widths.size(); ++column)
        header->resizeSection(int(column), widths[column]);
}

// "Reading…" or "No items", centred over the table; kept centred by the table's resizes.
void StartupContent::buildOverlay()
{
    m_overlay = new QWidget(m_table);
    m_overlay->setObjectName(QStringLiteral("startupOverlay"));
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *overlayBox = new QHBoxLayout(m_overlay);
    overlayBox->setContentsMargins(0, 0, 0, 0);
    overlayBox->setSpacing(Spacing::s);
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(36, 6);
    m_overlayBusy = busy;
    overlayBox->addWidget(busy, 0, Qt::AlignVCenter);
    m_overlayText = new KitLabel;
    m_overlayText->setObjectName(QStringLiteral("startupOverlayText"));
    m_overlayText->points(12).tone(KitLabel::Tone::secondary);
    overlayBox->addWidget(m_overlayText);
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
}

// The store's last message, until it is closed.
QWidget *StartupContent::buildBanner()
{
    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("startupBanner"));
    auto *bannerBox = new QHBoxLayout(m_banner);
    bannerBox->setContentsMargins(0, 0, 0, 0);
    bannerBox->setSpacing(Spacing::s);
    auto *bannerIcon = new QLabel;
    bannerIcon->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 13,
                                          devicePixelRatioF()));
    bannerBox->addWidget(bannerIcon, 0, Qt::AlignVCenter);
    m_bannerText = new KitLabel;
    m_bannerText->setObjectName(QStringLiteral("startupBannerText"));
    m_bannerText->points(11.5).maxLines(2);
    bannerBox->addWidget(m_bannerText, 1);
    auto *close = startupSymbolButton(QStringLiteral("xmark"), QStringLiteral("Kapat"),
                                      QStringLiteral("startupBannerClose"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { m_store.setMessage(std::nullopt); });
    bannerBox->addWidget(close, 0, Qt::AlignVCenter);
    return m_banner;
}

void StartupContent::wire()
{
    connect(m_kindPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant data = m_kindPicker->itemData(index);
        setKindFilter(data.isValid() ? std::optional<StartupKind>(StartupKind(data.toInt())) : std::nullopt);
    });
    connect(m_search, &SearchField::textChanged, this, &StartupContent::setQuery);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.scan(true); });

    QHeaderView *header = m_table->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [header](int section, int, int width) {
        const int least = StartupRows::minimumWidth(StartupColumn(section));
        if (width < least)
            header->resizeSection(section, least);
    });
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { sortBy(StartupColumn(section)); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_restoring)
                    return;
                const QString id = current.isValid()
                                       ? m_model->data(m_model->index(current.row(), 0), StartupTableModel::RowIdRole)
                                             .toString()
                                       : QString();
                m_selection = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
                refreshDetail();
            });
    connect(m_table, &QTableView::customContextMenuRequested, this, &StartupContent::showContextMenu);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        activate(m_model->data(index, StartupTableModel::RowIdRole).toString());
    });
    m_detailBar->setRequestDisable([this](const StartupItem &item) { requestDisable(item); });

    connect(&m_store, &StartupStore::changed, this, &StartupContent::onStoreChanged);
}

StartupContent::~StartupContent()
{
    // Taken down while on screen (another page was chosen): as good as going off screen.
    if (isVisible())
        m_store.cancelScan();
}

QList<StartupRow> StartupContent::rows() const
{
    QList<StartupRow> all;
    for (const StartupItem &item : m_store.allItems())
        all.append(StartupRow{item, m_store.displayName(item), m_store.developers().value(item.id()),
                              m_store.impact(item)});
    return StartupRows::filtered(all, m_query, m_kindFilter, m_sortOrder);
}

int StartupContent::count(StartupKind kind) const
{
    int n = 0;
    for (const StartupItem &item : m_store.allItems())
        n += item.kind == kind ? 1 : 0;
    return n;
}

void StartupContent::setQuery(const QString &query)
{
    m_query = query;
    m_search->setText(query);
    refresh();
}

void StartupContent::setKindFilter(std::optional<StartupKind> kind)
{
    m_kindFilter = kind;
    const int index = kind ? m_kindPicker->findData(int(*kind)) : 0;
    if (m_kindPicker->currentIndex() != index) {
        const QSignalBlocker block(m_kindPicker);
        m_kindPicker->setCurrentIndex(index);
    }
    refresh();
}

void StartupContent::sortBy(StartupColumn column)
{
    m_sortOrder = StartupRows::clicked(m_sortOrder, column);
    m_table->horizontalHeader()->setSortIndicator(
        int(column), m_sortOrder.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    refresh();
}

void StartupContent::setSelection(const std::optional<QString> &id)
{
    m_selection = id;
    m_restoring = true;
    m_table->clearSelection();
    const int row = id ? m_model->rowOf(*id) : -1;
    if (row >= 0)
        m_table->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_restoring = false;
    refreshDetail();
}

std::optional<StartupItem> StartupContent::itemWithId(const QString &id) const
{
    for (const StartupItem &item : m_store.allItems())
        if (item.id() == id)
            return item;
    return std::nullopt;
}

std::optional<StartupItem> StartupContent::selectedItem() const
{
    return m_selection ? itemWithId(*m_selection) : std::nullopt;
}

void StartupContent::onStoreChanged()
{
    if (m_store.items() != m_seenItems) {
        m_seenItems = m_store.items();
        if (!m_debugSelected && m_selectArgument) {
            if (const auto id = StartupRows::selectMatch(m_seenItems, *m_selectArgument)) {
                m_selection = id;
                m_debugSelected = true;
                m_scrollToSelection = true;
            }
        }
    }
    refresh();
}

void StartupContent::refresh()
{
    QList<StartupTableRow> shown;
    for (const StartupRow &row : rows())
        shown.append(StartupTableRow{row, m_images.image(row.item), m_store.impactDetail(row.item)});
    const int scroll = m_table->verticalScrollBar()->value();
    // A row the user sees stays in sight when a rescan moves it (a switch changes its impact).
    const bool inSight = selectionInSight(m_table->viewport()->height());
    m_restoring = true;
    if (m_model->setRows(shown)) {
        m_table->clearSelection();
        const int row = m_selection ? m_model->rowOf(*m_selection) : -1;
        if (row >= 0)
            m_table->selectionModel()->setCurrentIndex(
                m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->verticalScrollBar()->setValue(scroll);
        if (inSight)
            showSelection();
    } else if (m_selection) {
        // The same rows: the selection only needs following when it came from elsewhere.
        const int row = m_model->rowOf(*m_selection);
        if (row >= 0 && m_table->selectionModel()->currentIndex().row() != row)
            m_table->selectionModel()->setCurrentIndex(
                m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (m_scrollToSelection && m_selection) {
        if (const int row = m_model->rowOf(*m_selection); row >= 0) {
            m_table->scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
            m_scrollToSelection = false;
        }
    }
    m_restoring = false;
    layoutColumns();
    m_refresh->setEnabled(!m_store.scanning());
    m_legacyAction->setEnabled(m_store.legacyState().kind != StartupStore::LegacyState::loading);
    m_notice->setVisible(StartupStore::safeMode());
    m_banner->setVisible(m_store.message().has_value());
    m_bannerText->setText(m_store.message().value_or(QString()));
    refreshTiles();
    refreshOverlay();
    refreshDetail();
}

void StartupContent::refreshTiles()
{
    const QList<StartupItem> all = m_store.allItems();
    const bool scanned = m_store.scanned();
    int running = 0;
    int high = 0;
    for (const StartupItem &item : all) {
        running += item.state == StartupState::running ? 1 : 0;
        high += m_store.impact(item) == StartupImpact::high ? 1 : 0;
    }
    const QString wait = QStringLiteral("…");
    m_totalTile->setValue(scanned ? QString::number(all.size()) : wait);
    m_totalTile->setDetail(StartupRows::countsText(count(StartupKind::loginItem), count(StartupKind::agent),
                                                   count(StartupKind::daemon)));
    m_runningTile->setValue(scanned ? QString::number(running) : wait);
    m_highTile->setValue(scanned ? QString::number(high) : wait);
}

void StartupContent::refreshOverlay()
{
    QString text;
    bool busy = false;
    if (m_store.scanning() && m_store.items().isEmpty()) {
        text = QStringLiteral("Başlangıç öğeleri okunuyor…");
        busy = true;
    } else if (m_store.scanned() && m_model->rowCount() == 0) {
        text = QStringLiteral("Öğe yok");
    }
    m_overlayText->setText(text);
    m_overlayBusy->setVisible(busy);
    m_overlay->setVisible(!text.isEmpty());
    m_overlay->adjustSize();
    m_overlay->move((m_table->width() - m_overlay->width()) / 2, (m_table->height() - m_overlay->height()) / 2);
}

QString StartupContent::overlayText() const
{
    return m_overlay->isVisibleTo(m_table) ? m_overlayText->text() : QString();
}

void StartupContent::refreshDetail()
{
    m_detailBar->showItem(selectedItem());
}

bool StartupContent::selectionInSight(int height) const
{
    const int row = m_selection ? m_model->rowOf(*m_selection) : -1;
    if (row < 0)
        return false;
    const QRect rect = m_table->visualRect(m_model->index(row, 0));
    return rect.isValid() && rect.bottom() >= 0 && rect.top() < height;
}

void StartupContent::showSelection()
{
    if (const int row = m_selection ? m_model->rowOf(*m_selection) : -1; row >= 0)
        m_table->scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

bool StartupContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::Resize) {
        refreshOverlay();
        layoutColumns();
    }
    // The result banner (or a smaller window) takes height from the table: a selected row that was
    // in sight stays so, once the table has taken its new size.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().height() < resize->oldSize().height() && selectionInSight(resize->oldSize().height()))
            QMetaObject::invokeMethod(this, &StartupContent::showSelection, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void StartupContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_store.scan(false);
}

void StartupContent::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_store.cancelScan();
}

QString StartupContent::confirmTitle(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("” devre dışı bırakılsın mı?");
}

QString StartupContent::confirmMessage(const StartupItem &item) const
{
    const StartupSource &source = StartupSources::of(item);
    // Each kind names the file it keeps: switching never deletes what starts the item.
    // Nothing is stopped where the switch only tells the next login: say so rather than promise it.
    const QString effect =
        source.switchOffStops()
            ? QStringLiteral("Çalışıyorsa durur ve oturum açılınca başlamaz; ")
            : QStringLiteral("Oturum açılınca başlamaz; şu an çalışıyorsa durdurulmaz, çıkışa dek "
                             "çalışır; ");
    const QString head = effect + source.keptText() + QStringLiteral(", “Etkinleştir” ile geri alınır.\n\n");
    // An autostart entry is switched by a file of the user's, not by a command.
    if (source.switchesByFile())
        return head + QStringLiteral("Yazılacak dosya:\n") +
               FileSystem::abbreviateHome(m_store.autostartPath(item), FileSystem::homeFolder()) +
               QStringLiteral(" (Hidden=true)");
    return head + QStringLiteral("Çalıştırılacak komutlar:\n") + StartupCommands::describe(m_store.commands(item, false));
}

void StartupContent::requestDisable(const StartupItem &item)
{
    m_pending = item;
    Dispatch::mainAsync(this, [this] { confirmPending(); });
}

namespace {

using ScDisableAnswer = StartupContent::DisableAnswer;
constexpr AlertChoice<ScDisableAnswer> scDisableButtons[] = {
    {ScDisableAnswer::disable, "Devre Dışı Bırak"},
    {ScDisableAnswer::cancel, "Vazgeç"},
};

} // namespace

void StartupContent::confirmPending()
{
    if (!m_pending)
        return;
    const StartupItem item = *m_pending;
    Dialogs::Alert alert;
    alert.messageText = confirmTitle(m_store.displayName(item));
    alert.informativeText = confirmMessage(item);
    alert.window = window();
    alert.sheetOnKeyWindow = true;
    const ScDisableAnswer answer = AlertChoices::ask(m_dialogs, alert, scDisableButtons, ScDisableAnswer::cancel);
    m_pending.reset();
    if (answer == ScDisableAnswer::disable)
        m_store.toggle(item, false);
}

QMenu *StartupContent::buildContextMenu(const QString &id, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("startupMenu"));
    const auto found = id.isEmpty() ? std::nullopt : itemWithId(id);
    if (!found)
        return menu;
    const StartupItem item = *found;
    const bool ownerExists = item.ownerAppPath && fileExists(*item.ownerAppPath);
    for (StartupMenuEntry entry : StartupRows::menuEntries(item, m_store.canToggle(item), ownerExists)) {
        const QString title = StartupRows::menuTitle(entry);
        switch (entry) {
        case StartupMenuEntry::divider:
            menu->addSeparator();
            break;
        case StartupMenuEntry::openSettings:
            if (m_settings.available())
                menu->addAction(m_settings.menuTitle(), this,
                                [this] { StartupSettingsLink::open(m_settings, m_workspace); });
            break;
        case StartupMenuEntry::enable:
            menu->addAction(title, this, [this, item] { m_store.toggle(item, true); });
            break;
        case StartupMenuEntry::disable:
            menu->addAction(title, this, [this, item] { requestDisable(item); });
            break;
        case StartupMenuEntry::revealPlist:
            menu->addAction(title, this, [this, path = *item.plistPath] {
                m_workspace.activateFileViewerSelecting({path});
            });
            break;
        case StartupMenuEntry::revealOwner:
            menu->addAction(title, this, [this, path = *item.ownerAppPath] {
                m_workspace.activateFileViewerSelecting({path});
            });
            break;
        case StartupMenuEntry::copyLabel:
            menu->addAction(title, this, [this, label = item.label] {
                m_pasteboard.clearContents();
                m_pasteboard.setString(label);
            });
            break;
        case StartupMenuEntry::copyProgram:
            menu->addAction(title, this, [this, program = *item.program] {
                m_pasteboard.clearContents();
                m_pasteboard.setString(program);
            });
            break;
        }
    }
    return menu;
}

void StartupContent::showContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_table->indexAt(pos);
    QMenu *menu = buildContextMenu(index.isValid() ? m_model->data(index, StartupTableModel::RowIdRole).toString()
                                                   : QString(),
                                   this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

void StartupContent::activate(const QString &id)
{
    const auto item = id.isEmpty() ? std::nullopt : itemWithId(id);
    if (!item)
        return;
    if (const auto path = StartupRows::revealPath(*item))
        m_workspace.activateFileViewerSelecting({*path});
}
