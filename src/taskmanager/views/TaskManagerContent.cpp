#include "taskmanager/views/TaskManagerContent.h"

#include "platform/AlertChoices.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "taskmanager/CPUScale.h"
#include "taskmanager/TaskManagerPrefs.h"
#include "taskmanager/TaskModel.h"
#include "taskmanager/views/ProcTableModel.h"
#include "taskmanager/views/TaskTable.h"
#include "ui/Buttons.h"
#include "ui/FormatMemory.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/SearchField.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

QString rowIdAt(const QTableView *table, const QModelIndex &index)
{
    return index.isValid() ? table->model()->data(index, ProcTableModel::RowIdRole).toString() : QString();
}

} // namespace

const std::optional<QStringList> &TaskManagerContent::debugExpand()
{
    static const std::optional<QStringList> pieces = ProcRows::parseDebugExpand(LaunchArgs::all());
    return pieces;
}

TaskManagerContent::TaskManagerContent(TaskModel &tasks, Workspace &workspace, Dialogs &dialogs,
                                       Pasteboard &pasteboard, Defaults &defaults, QWidget *parent)
    : QWidget(parent), m_tasks(tasks), m_workspace(workspace), m_dialogs(dialogs), m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("taskManagerContent"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Spacing::m);

    auto *tiles = new StatRow;
    m_memoryTile = new StatTile(QStringLiteral("Bellek"), QString(), std::nullopt, 0.0, SystemColor::green());
    m_memoryTile->setObjectName(QStringLiteral("memoryTile"));
    m_cpuTile =
        new StatTile(QStringLiteral("İşlemci kullanımı"), QString(), std::nullopt, 0.0, SystemColor::green());
    m_cpuTile->setObjectName(QStringLiteral("cpuTile"));
    m_countTile =
        new StatTile(QStringLiteral("Uygulama · süreç"), QString(), QStringLiteral("Sayfa açıkken ölçülür"));
    m_countTile->setObjectName(QStringLiteral("countTile"));
    tiles->addTile(m_memoryTile);
    tiles->addTile(m_cpuTile);
    tiles->addTile(m_countTile);
    v->addWidget(tiles);

    auto *title = new QHBoxLayout;
    title->setSpacing(Spacing::s + 2);
    auto *heading = new KitLabel(QStringLiteral("Süreçler"));
    heading->points(13, QFont::DemiBold);
    title->addWidget(heading);
    auto *sub = new KitLabel(QStringLiteral("Uygulamaları açarak alt süreçlerini gör"));
    sub->setObjectName(QStringLiteral("processesSubtitle"));
    sub->points(11.5).tone(KitLabel::Tone::secondary).singleLine();
    // The subtitle takes the spare width (a stretch beside it would leave it none).
    title->addWidget(sub, 1);
    title->addSpacing(8);
    m_search = new SearchField(QStringLiteral("Ad, komut ya da port"));
    m_search->setObjectName(QStringLiteral("processSearch"));
    m_search->setFixedWidth(220);
    title->addWidget(m_search);
    v->addLayout(title);

    m_model = new ProcTableModel(tasks, defaults, this);
    m_model->setToggle([this](const QString &id) {
        // After the click that asked for it has been handled: the rows change under the view.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                m_rows.toggle(id);
                refresh();
            },
            Qt::QueuedConnection);
    });
    m_table = makeTaskTable(QStringLiteral("processTable"));
    m_table->setModel(m_model);
    m_delegate = new ProcCellDelegate(*m_model, m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->setStyleSheet(
        QStringLiteral("QTableView#processTable { border: 1px solid %1; border-radius: 10px; }")
            .arg(SystemColor::withOpacity(SystemColor::separator(), 0.6).name(QColor::HexArgb)));
    QHeaderView *header = m_table->horizontalHeader();
    const std::array<int, 5> minimums{160, 44, 44, 110, 64};
    const int ideals[] = {230, 50, 60, 120, 72};
    header->setMinimumSectionSize(44);
    for (int c = 0; c < 5; ++c)
        header->resizeSection(c, ideals[c]);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The header knows one minimum for all columns: each column's own is kept here. The name column
    // stretches into what the others leave, so a column is never dragged wider than leaves it its own.
    int least = 0;
    for (const int minimum : minimums)
        least += minimum;
    m_table->setMinimumWidth(least + 2 * m_table->frameWidth());
    connect(header, &QHeaderView::sectionResized, this, [this, header, minimums](int section, int, int size) {
        if (section <= 0 || section >= 5)
            return;
        int others = 0;
        for (int c = 1; c < 5; ++c)
            others += c == section ? 0 : header->sectionSize(c);
        // Before it is shown the viewport has no width of its own yet.
        const int room = m_table->isVisible() ? m_table->viewport()->width() - others - minimums[0] : size;
        const int wanted = std::max(minimums[section], std::min(size, room));
        if (wanted != size)
            header->resizeSection(section, wanted);
    });
    header->setSortIndicator(4, Qt::DescendingOrder);
    m_overlay = new KitLabel(QString(), m_table);
    m_overlay->setObjectName(QStringLiteral("processOverlay"));
    m_overlay->points(12).tone(KitLabel::Tone::secondary);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->hide();
    m_table->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { sortBy(ProcColumn(section)); });
    v->addWidget(m_table, 1);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("actionBar"));
    bar->setMinimumHeight(30);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    m_hint = new QWidget;
    m_hint->setObjectName(QStringLiteral("actionHint"));
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(10);
    auto *info = new QLabel;
    info->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 12,
                                    devicePixelRatioF()));
    hint->addWidget(info);
    auto *hintText = new KitLabel(QStringLiteral("Bir satır seç; sağ tıkla daha fazla seçenek."));
    hintText->setObjectName(QStringLiteral("actionHintText"));
    hintText->points(12).tone(KitLabel::Tone::secondary);
    hint->addWidget(hintText);
    h->addWidget(m_hint);
    m_selected = new QWidget;
    m_selected->setObjectName(QStringLiteral("actionSelected"));
    auto *sel = new QHBoxLayout(m_selected);
    sel->setContentsMargins(0, 0, 0, 0);
    sel->setSpacing(10);
    m_icon = new ProcIconView(ProcNode::Kind(), QImage());
    sel->addWidget(m_icon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_name = new KitLabel;
    m_name->setObjectName(QStringLiteral("actionName"));
    m_name->points(12, QFont::Medium).singleLine();
    lines->addWidget(m_name);
    m_detail = new QLabel;
    m_detail->setObjectName(QStringLiteral("actionDetail"));
    m_detail->setFont(KitPaint::font(10.5));
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = m_detail->palette();
    pal.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    m_detail->setPalette(pal);
    lines->addWidget(m_detail);
    sel->addLayout(lines, 1);
    h->addWidget(m_selected, 1);
    h->addStretch(0);
    h->addSpacing(12);
    m_endTree = Buttons::standard(QStringLiteral("Ağacı Sonlandır…"));
    m_endTree->setObjectName(QStringLiteral("endTreeButton"));
    connect(m_endTree, &QPushButton::clicked, this, [this] {
        if (const auto node = selectedNode())
            requestTree(*node);
    });
    h->addWidget(m_endTree);
    m_endTask = Buttons::standard(QStringLiteral("Görevi Sonlandır"));
    m_endTask->setObjectName(QStringLiteral("endTaskButton"));
    connect(m_endTask, &QPushButton::clicked, this, [this] {
        if (const auto node = selectedNode())
            m_tasks.endTask(node->id, node->start);
    });
    h->addWidget(m_endTask);
    v->addWidget(bar);

    connect(m_search, &SearchField::textChanged, this, [this](const QString &text) {
        m_rows.query = text;
        refresh();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_restoring)
                    return;
                const QString id = rowIdAt(m_table, m_model->index(current.row(), 0));
                m_selection = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
                refreshActionBar();
            });
    connect(m_table, &QTableView::customContextMenuRequested, this, &TaskManagerContent::showContextMenu);
    connect(&tasks, &TaskModel::snapshotChanged, this, &TaskManagerContent::onSnapshot);
    connect(&tasks, &TaskModel::usedMemoryChanged, this, &TaskManagerContent::refreshTiles);
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == TaskManagerPrefs::cpuScale.name())
            m_table->viewport()->update();
    });
    refresh();
}

TaskManagerContent::~TaskManagerContent() = default;

QList<ProcRow> TaskManagerContent::currentRows() const
{
    return m_rows.rows(m_tasks.snapshot().apps, m_tasks.snapshot().background);
}

void TaskManagerContent::onSnapshot()
{
    m_rows.applyDebugExpand(debugExpand(), m_tasks.snapshot().apps);
    refresh();
}

void TaskManagerContent::refresh()
{
    const int scroll = m_table->verticalScrollBar()->value();
    m_restoring = true;
    const bool reset = m_model->setRows(currentRows());
    if (reset) {
        m_table->clearSelection();
        if (m_selection) {
            for (int r = 0; r < m_model->rowCount(); ++r)
                if (m_model->rows().at(r).id == *m_selection) {
                    m_table->selectionModel()->setCurrentIndex(m_model->index(r, 0),
                                                               QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
                    break;
                }
        }
        m_table->verticalScrollBar()->setValue(scroll);
    }
    m_restoring = false;
    refreshTiles();
    refreshActionBar();
    refreshOverlay();
}

void TaskManagerContent::refreshOverlay()
{
    // A search that leaves nothing says so, rather than an empty table that looks unread.
    const bool none = !m_rows.query.trimmed().isEmpty() && m_model->rowCount() == 0;
    m_overlay->setText(none ? QStringLiteral("Aramayla eşleşen süreç yok") : QString());
    m_overlay->setVisible(none);
    if (!none)
        return;
    m_overlay->adjustSize();
    m_overlay->move((m_table->width() - m_overlay->width()) / 2,
                    (m_table->height() - m_overlay->height()) / 2);
}

QString TaskManagerContent::overlayText() const
{
    return m_overlay->isVisibleTo(m_table) ? m_overlay->text() : QString();
}

bool TaskManagerContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::Resize)
        refreshOverlay();
    return QWidget::eventFilter(watched, event);
}

void TaskManagerContent::refreshTiles()
{
    const ProcSnapshot &s = m_tasks.snapshot();
    const quint64 used = m_tasks.usedMemory();
    const quint64 total = m_tasks.totalMemory();
    m_memoryTile->setValue(formatMemoryBytes(used) + QStringLiteral(" / ") + formatMemoryBytes(total));
    m_memoryTile->setFraction(double(used) / double(std::max<quint64>(total, 1)));
    const double cores = std::max(1, m_tasks.onlineCPUs());
    m_cpuTile->setValue(formatPercent(std::min(s.totalCPU / cores, 100.0)));
    m_cpuTile->setFraction(s.totalCPU / (cores * 100));
    m_countTile->setValue(QString::number(s.apps.size()) + QStringLiteral(" · ") +
                          QString::number(s.processCount));
}

void TaskManagerContent::setSelection(const std::optional<QString> &rowID)
{
    m_selection = rowID;
    m_restoring = true;
    m_table->clearSelection();
    if (rowID)
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->rows().at(r).id == *rowID) {
                m_table->selectionModel()->setCurrentIndex(
                    m_model->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                break;
            }
    m_restoring = false;
    refreshActionBar();
}

std::optional<ProcNode> TaskManagerContent::selectedNode() const
{
    if (!m_selection)
        return std::nullopt;
    const auto pid = ProcRows::pid(*m_selection);
    return pid ? m_tasks.node(*pid) : std::nullopt;
}

void TaskManagerContent::sortBy(ProcColumn column)
{
    QList<ProcRows::SortKey> &order = m_rows.sortOrder;
    ProcRows::SortKey key{column, column == ProcColumn::name};
    if (!order.isEmpty() && order.first().column == column)
        key.ascending = !order.first().ascending;
    order.removeIf([column](const ProcRows::SortKey &k) { return k.column == column; });
    order.prepend(key);
    m_table->horizontalHeader()->setSortIndicator(int(column),
                                                  key.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    refresh();
}

void TaskManagerContent::refreshActionBar()
{
    const auto node = selectedNode();
    m_hint->setVisible(!node);
    m_selected->setVisible(node.has_value());
    m_endTree->setVisible(node && node->descendantCount() >= 1);
    m_endTree->setEnabled(node && !node->isProtected);
    m_endTask->setEnabled(node && !node->isProtected);
    if (!node)
        return;
    m_icon->set(node->kind, m_tasks.icon(*node));
    m_name->setText(node->name);
    const QString detail =
        node->command.value_or(node->cwd.value_or(QStringLiteral("PID ") + QString::number(node->id)));
    m_detail->setToolTip(detail);
    m_detail->setText(
        m_detail->fontMetrics().elidedText(detail, Qt::ElideMiddle, std::max(120, m_detail->width())));
    m_detail->setProperty("fullText", detail);
}

QMenu *TaskManagerContent::buildContextMenu(const QString &rowID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("processMenu"));
    const auto pid = ProcRows::pid(rowID);
    const auto found = pid ? m_tasks.node(*pid) : std::nullopt;
    if (!found)
        return menu;
    const ProcNode node = *found; // as drawn: ending acts on this very process or not at all
    QAction *end = menu->addAction(QStringLiteral("Görevi Sonlandır"), this,
                                   [this, node] { m_tasks.endTask(node.id, node.start); });
    end->setEnabled(!node.isProtected);
    if (node.descendantCount() >= 1) {
        QAction *tree = menu->addAction(QStringLiteral("Süreç Ağacını Sonlandır…"), this,
                                        [this, node] { requestTree(node); });
        tree->setEnabled(!node.isProtected);
    }
    menu->addSeparator();
    if (node.command)
        menu->addAction(QStringLiteral("Komutu Kopyala"), this, [this, command = *node.command] {
            m_pasteboard.clearContents();
            m_pasteboard.setString(command);
        });
    if (node.cwd)
        menu->addAction(QStringLiteral("Klasörü Dosya Yöneticisinde Göster"), this,
                        [this, cwd = *node.cwd] { m_workspace.activateFileViewerSelecting({cwd}); });
    for (qsizetype i = 0; i < node.ports.size() && i < 3; ++i) {
        const quint16 port = node.ports.at(i);
        menu->addAction(QStringLiteral("localhost:") + QString::number(port) + QStringLiteral(" Adresini Aç"),
                        this, [this, port] { openLocalhost(port); });
    }
    menu->addAction(QStringLiteral("PID'i Kopyala"), this, [this, id = node.id] {
        m_pasteboard.clearContents();
        m_pasteboard.setString(QString::number(id));
    });
    return menu;
}

void TaskManagerContent::showContextMenu(const QPoint &pos)
{
    const QString id = rowIdAt(m_table, m_table->indexAt(pos));
    QMenu *menu = buildContextMenu(id, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

void TaskManagerContent::openLocalhost(quint16 port)
{
    const QString text = QStringLiteral("http://localhost:") + QString::number(port);
    if (!QUrl(text).isValid())
        return;
    m_workspace.openURL(text, true, {});
}

QString TaskManagerContent::treeTitle(const ProcNode &node)
{
    return QStringLiteral("“") + node.name + QStringLiteral("” ve ") +
           QString::number(node.descendantCount()) + QStringLiteral(" alt süreci sonlandırılsın mı?");
}

void TaskManagerContent::requestTree(const ProcNode &node)
{
    m_pendingTree = node;
    Dispatch::mainAsync(this, [this] { confirmTree(); });
}

namespace {

using TmTreeAnswer = TaskManagerContent::TreeAnswer;
constexpr AlertChoice<TmTreeAnswer> tmTreeButtons[] = {
    {TmTreeAnswer::endTree, "Süreç Ağacını Sonlandır"},
    {TmTreeAnswer::cancel, "Vazgeç"},
};

} // namespace

void TaskManagerContent::confirmTree()
{
    if (!m_pendingTree)
        return;
    const ProcNode node = *m_pendingTree;
    Dialogs::Alert alert;
    alert.messageText = treeTitle(node);
    alert.informativeText =
        QStringLiteral("Kaydedilmemiş işler kaybolabilir. Korumalı süreçlere dokunulmaz.");
    const TmTreeAnswer answer = AlertChoices::ask(m_dialogs, alert, tmTreeButtons, TmTreeAnswer::cancel);
    m_pendingTree.reset();
    // The start time kept with the node: a process that took the pid meanwhile is left alone.
    if (answer == TmTreeAnswer::endTree)
        m_tasks.endTree(node.id, node.start);
}
