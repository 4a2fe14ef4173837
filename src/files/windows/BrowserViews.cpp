#include "files/windows/BrowserViews.h"

#include "files/engine/FileFormat.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/IconCache.h"
#include "files/engine/Places.h"
#include "files/engine/ThumbnailCache.h"
#include "files/windows/BrowserRules.h"
#include "files/windows/BrowserViewController.h"
#include "platform/KeyDownMonitor.h"
#include "ui/ScrollStyle.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

namespace {

int browserDragMask(const QDropEvent *event)
{
    // Drags of our own lists never offer a link inside the application.
    if (event->source())
        return BrowserRules::dragCopy | BrowserRules::dragGeneric | BrowserRules::dragMove;
    const Qt::DropActions actions = event->possibleActions();
    int mask = 0;
    if (actions & Qt::CopyAction)
        mask |= BrowserRules::dragCopy;
    if (actions & Qt::LinkAction)
        mask |= BrowserRules::dragLink;
    if (actions & Qt::MoveAction)
        mask |= BrowserRules::dragMove | BrowserRules::dragGeneric;
    return mask;
}

QList<QUrl> browserDraggedURLs(const QMimeData *data)
{
    QList<QUrl> urls;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                urls.append(url);
    return urls;
}

// The folder under the pointer, else the shown folder.
QString browserDropDestination(QAbstractItemView *view, BrowserViewController *browser, const QPoint &pos)
{
    const QModelIndex index = view->indexAt(pos);
    if (index.isValid() && index.row() < browser->shown().size()) {
        const FileItemPtr &item = browser->shown()[index.row()];
        if (item->isDirectory)
            return item->path();
    }
    return browser->folder();
}

bool browserKeyPress(BrowserViewController *browser, QKeyEvent *event)
{
    if (!browser)
        return false;
    std::optional<KeyDownEvent> down = KeyDownMonitor::fromQt(*event);
    if (!down)
        return false;
    down->characters = event->text();
    return browser->handleKeyDown(*down);
}

void browserStartDrag(QAbstractItemView *view, BrowserViewController *browser)
{
    if (!browser || browser->isRenaming())
        return;
    const QModelIndexList indexes = view->selectionModel()->selectedRows();
    if (indexes.isEmpty())
        return;
    auto *drag = new QDrag(view);
    drag->setMimeData(view->model()->mimeData(indexes));
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

} // namespace

BrowserModel::BrowserModel(BrowserViewController *browser) : QAbstractTableModel(browser), m_browser(browser)
{
}

int BrowserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_browser->m_shown.size());
}

int BrowserModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : BrowserViewController::columnCount;
}

QVariant BrowserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_browser->m_shown.size())
        return {};
    const FileItem &item = *m_browser->m_shown[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case BrowserViewController::nameColumn:
            return item.displayName(m_browser->services().settings.showExtensions());
        case BrowserViewController::locationColumn:
            return item.location;
        case BrowserViewController::dateColumn:
            return item.modified == FileItem::distantPast() || !item.modified.isValid()
                       ? QString()
                       : FileFormat::date(item.modified);
        case BrowserViewController::kindColumn:
            // A Flatpak's launcher is a link into its deploy, and an application all the same.
            return (item.isAlias || item.isSymlink) && !item.launcher ? QStringLiteral("Kısayol (takma ad)") : item.kind;
        case BrowserViewController::sizeColumn:
            return item.isDirectory ? QString() : FileFormat::size(item.size);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() == BrowserViewController::nameColumn) {
            if (m_browser->mode() == QLatin1String("icons"))
                if (const std::optional<QImage> thumb =
                        m_browser->services().thumbnails.cachedImage(item, BrowserViewController::thumbnailSize))
                    return QIcon(QPixmap::fromImage(*thumb));
            return IconCache::icon(item, m_browser->services().workspace);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == BrowserViewController::sizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (m_browser->mode() == QLatin1String("icons"))
            return int(Qt::AlignHCenter | Qt::AlignTop);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return item.name;
    case DimmedRole:
        return item.isHidden || m_browser->services().clipboard.isCut(item.url());
    case PageRole:
        return m_browser->mode() == QLatin1String("icons") && BrowserItemDelegate::isPage(item.contentType) &&
               m_browser->services().thumbnails.cachedImage(item, BrowserViewController::thumbnailSize).has_value();
    case PathRole:
        return item.path();
    default:
        return {};
    }
}

QVariant BrowserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const QStringList titles = {QStringLiteral("Ad"), QStringLiteral("Klasör"),
                                           QStringLiteral("Değiştirilme tarihi"), QStringLiteral("Tür"),
                                           QStringLiteral("Boyut")};
        return titles.value(section);
    }
    if (role == Qt::TextAlignmentRole && section == BrowserViewController::sizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags BrowserModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!m_browser->m_renaming)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList BrowserModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *BrowserModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.row() < m_browser->m_shown.size() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        urls.append(m_browser->m_shown[row]->url());
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions BrowserModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions BrowserModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

void BrowserModel::reset()
{
    beginResetModel();
    endResetModel();
}

void BrowserItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    painter->save();
    if (index.data(BrowserModel::DimmedRole).toBool())
        painter->setOpacity(0.5);
    if (qobject_cast<const IconsCollectionView *>(option.widget))
        paintCell(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
    painter->restore();
}

QRect BrowserItemDelegate::pictureSquare(const QRect &cell)
{
    return {cell.left() + (cell.width() - 64) / 2, cell.top() + 8, 64, 64};
}

QRect BrowserItemDelegate::nameArea(const QRect &cell)
{
    const int top = pictureSquare(cell).bottom() + 1 + 4;
    return {cell.left() + 6, top, cell.width() - 12, cell.bottom() + 1 - top};
}

bool BrowserItemDelegate::isPage(const std::optional<QString> &contentType)
{
    if (!contentType)
        return false;
    // DjVu is a scanned document, though its type is filed among the pictures.
    if (contentType->startsWith(QLatin1String("image/vnd.djvu")) || *contentType == QLatin1String("image/x-djvu"))
        return true;
    return !contentType->startsWith(QLatin1String("image/")) && !contentType->startsWith(QLatin1String("video/"));
}

QRect BrowserItemDelegate::pictureRect(const QRect &square, QSize picture)
{
    if (picture.isEmpty())
        return {};
    const QSize shown = picture.width() > square.width() || picture.height() > square.height()
                            ? picture.scaled(square.size(), Qt::KeepAspectRatio)
                            : picture;
    return {square.left() + (square.width() - shown.width()) / 2, square.top() + (square.height() - shown.height()) / 2,
            shown.width(), shown.height()};
}

QStringList BrowserItemDelegate::nameLines(const QString &name, const QFont &font, int width)
{
    QTextLayout layout(name, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    const QFontMetrics metrics(font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (!lines.isEmpty()) {
            lines.append(metrics.elidedText(name.mid(line.textStart()), Qt::ElideMiddle, width));
            break;
        }
        lines.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void BrowserItemDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    painter->setRenderHint(QPainter::Antialiasing);
    if (cell.state & QStyle::State_Selected) {
        // The accent, light, in the key window; a quiet grey in any other.
        const QColor fill = cell.state & QStyle::State_Active
                                ? SystemColor::withOpacity(cell.palette.color(QPalette::Active, QPalette::Highlight), 0.22)
                                : SystemColor::withOpacity(cell.palette.color(QPalette::Text), 0.1);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(cell.rect).adjusted(2, 2, -2, -2), 8, 8);
    }
    const QRect square = pictureSquare(cell.rect);
    if (index.data(BrowserModel::PageRole).toBool()) {
        // A page lies on the list as paper does: a hairline edge and a soft shadow below it.
        const QRectF page = QRectF(pictureRect(square, cell.icon.actualSize(square.size()))).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ink = cell.palette.color(QPalette::Text);
        painter->setPen(Qt::NoPen);
        for (int spread = 3; spread >= 1; --spread) {
            painter->setBrush(SystemColor::withOpacity(ink, 0.05));
            painter->drawRoundedRect(page.translated(0, 1).adjusted(-spread, -spread + 1, spread, spread), spread, spread);
        }
        cell.icon.paint(painter, square, Qt::AlignCenter);
        painter->setPen(QPen(SystemColor::withOpacity(ink, 0.28), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(page);
    } else {
        cell.icon.paint(painter, square, Qt::AlignCenter);
    }
    QFont font = cell.font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QRect area = nameArea(cell.rect);
    painter->setFont(font);
    painter->setPen(cell.palette.color(QPalette::Text));
    int top = area.top();
    for (const QString &line : nameLines(cell.text, font, area.width())) {
        painter->drawText(QRect(area.left(), top, area.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                          line);
        top += metrics.lineSpacing();
    }
}

QSize BrowserItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (qobject_cast<const IconsCollectionView *>(option.widget))
        return {108, 116};
    return QStyledItemDelegate::sizeHint(option, index);
}

void BrowserDropTarget::dragMove(QAbstractItemView *view, BrowserViewController *browser,
                                 QDragMoveEvent *event)
{
    const QList<QUrl> urls = browserDraggedURLs(event->mimeData());
    if (!browser || browser->folder().isEmpty()) {
        event->ignore();
        return;
    }
    const QString destination = browserDropDestination(view, browser, event->position().toPoint());
    const int operation = browser->dropOperation(urls, destination, browserDragMask(event));
    if (operation == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(operation == BrowserRules::dragMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void BrowserDropTarget::drop(QAbstractItemView *view, BrowserViewController *browser, QDropEvent *event)
{
    if (!browser || browser->folder().isEmpty()) {
        event->ignore();
        return;
    }
    const QString destination = browserDropDestination(view, browser, event->position().toPoint());
    if (browser->performDrop(browserDraggedURLs(event->mimeData()), destination, browserDragMask(event)))
        event->acceptProposedAction();
    else
        event->ignore();
}

DetailsTableView::DetailsTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("files.table"));
    ScrollStyle::apply(this); // the pages' thin bars; they repaint as the list scrolls
    setShowGrid(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setItemDelegate(new BrowserItemDelegate(this));
}

void DetailsTableView::setColumnLimits(int nameColumn, const QList<int> &minimums)
{
    Q_ASSERT(m_nameColumn < 0); // set once, as the table is built
    m_nameColumn = nameColumn;
    m_minimums = minimums;
    m_preferred.clear();
    QHeaderView *header = horizontalHeader();
    // The widths given so far are the user's (a hidden column's comes when it is shown).
    for (int column = 0; column < header->count(); ++column)
        if (column != nameColumn && !header->isSectionHidden(column))
            m_preferred.insert(column, header->sectionSize(column));
    header->setSectionResizeMode(nameColumn, QHeaderView::Fixed);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // The user's own widths; what the fitting sets, and a hidden column's nought, are not.
        if (m_fitting || column == m_nameColumn)
            return;
        if (width > 0 && !horizontalHeader()->isSectionHidden(column))
            m_preferred.insert(column, width);
        fitColumns();
    });
    fitColumns();
}

void DetailsTableView::fitColumns()
{
    if (m_nameColumn < 0 || m_fitting)
        return;
    QHeaderView *header = horizontalHeader();
    QList<int> others;
    for (int column = 0; column < header->count(); ++column)
        if (column != m_nameColumn && !header->isSectionHidden(column))
            others.append(column);
    const int least = m_minimums.value(m_nameColumn, 0);
    int wanted = 0;
    int slack = 0;
    for (int column : std::as_const(others)) {
        const int width = preferredWidth(column);
        wanted += width;
        slack += std::max(0, width - m_minimums.value(column, 0));
    }
    // What the others must give so that the name has its least width, shared by the room each
    // has above its own least.
    const int room = viewport()->width();
    const int shortfall = std::clamp(least + wanted - room, 0, slack);
    m_fitting = true;
    int given = 0;
    int taken = 0;
    int used = 0;
    for (int column : std::as_const(others)) {
        const int width = preferredWidth(column);
        const int above = std::max(0, width - m_minimums.value(column, 0));
        given += above;
        // Rounded so that the cuts add up to the whole.
        const int cut = slack == 0 ? 0 : int(qint64(shortfall) * given / slack) - taken;
        taken += cut;
        header->resizeSection(column, width - cut);
        used += width - cut;
    }
    header->resizeSection(m_nameColumn, std::max(least, room - used));
    m_fitting = false;
    m_squeezed = shortfall > 0;
}

bool DetailsTableView::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void DetailsTableView::keyPressEvent(QKeyEvent *event)
{
    if (browserKeyPress(browser, event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DetailsTableView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!browser)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        if (!selectionModel()->isRowSelected(index.row(), QModelIndex()))
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        clearSelection();
    }
    if (QMenu *menu = browser->contextMenu(index.isValid())) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

void DetailsTableView::mousePressEvent(QMouseEvent *event)
{
    const bool onRow = indexAt(event->position().toPoint()).isValid();
    QTableView::mousePressEvent(event);
    if (!onRow)
        clearSelection();
}

void DetailsTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && browser)
        browser->openSelection(event->modifiers() & Qt::MetaModifier);
}

void DetailsTableView::startDrag(Qt::DropActions)
{
    browserStartDrag(this, browser);
}

void DetailsTableView::dragEnterEvent(QDragEnterEvent *event)
{
    BrowserDropTarget::dragMove(this, browser, event);
}

void DetailsTableView::dragMoveEvent(QDragMoveEvent *event)
{
    BrowserDropTarget::dragMove(this, browser, event);
}

void DetailsTableView::dropEvent(QDropEvent *event)
{
    BrowserDropTarget::drop(this, browser, event);
}

IconsCollectionView::IconsCollectionView(ThumbnailCache &thumbnails, QWidget *parent)
    : QListView(parent), m_thumbnails(thumbnails)
{
    setObjectName(QStringLiteral("files.icons"));
    ScrollStyle::apply(this);
    // Cells in lines, each drawn whole by the delegate: the list mode's wrapping flow lays a
    // million out in one pass and keeps one number each, where the icon mode keeps a placed
    // rectangle and a tree entry per cell.
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setGridSize(QSize(108 + 8, 116 + 8));
    setIconSize(QSize(64, 64));
    setSpacing(0);
    // The inset around the cells is part of the list: the margins take the list's colour.
    setViewportMargins(16, 16, 16, 16);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setItemDelegate(new BrowserItemDelegate(this));
}

IconsCollectionView::~IconsCollectionView()
{
    for (const FileItemPtr &item : std::as_const(m_thumbnailCells))
        m_thumbnails.cancel(*item, BrowserViewController::thumbnailSize);
}

void IconsCollectionView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (!model)
        return;
    const auto schedule = [this] { scheduleThumbnails(); };
    connect(model, &QAbstractItemModel::modelReset, this, schedule);
    connect(model, &QAbstractItemModel::layoutChanged, this, schedule);
    connect(model, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, schedule);
}

void IconsCollectionView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleThumbnails();
}

void IconsCollectionView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    scheduleThumbnails();
}

void IconsCollectionView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    scheduleThumbnails();
}

void IconsCollectionView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    scheduleThumbnails();
}

void IconsCollectionView::scheduleThumbnails()
{
    if (m_thumbnailsScheduled)
        return;
    m_thumbnailsScheduled = true;
    // After the grid has laid its cells out for this change.
    QTimer::singleShot(0, this, [this] { refreshThumbnails(); });
}

void IconsCollectionView::refreshThumbnails()
{
    m_thumbnailsScheduled = false;
    QHash<QString, FileItemPtr> onScreen;
    if (browser && model() && isVisible()) {
        const QList<FileItemPtr> &items = browser->shown();
        const QRect area = viewport()->rect();
        const int rows = std::min<int>(model()->rowCount(), int(items.size()));
        const auto cell = [this](int row) { return visualRect(model()->index(row, modelColumn())); };
        // The cells run left to right, line under line: the first one on screen is found by
        // halving (a million entries are not each asked where they lie), then they are taken in
        // turn until one lies below the screen.
        int first = 0;
        for (int last = rows; first < last;) {
            const int middle = first + (last - first) / 2;
            if (cell(middle).bottom() < area.top())
                first = middle + 1;
            else
                last = middle;
        }
        for (int row = first; row < rows; ++row) {
            const QRect rect = cell(row);
            if (rect.top() > area.bottom())
                break;
            if (rect.intersects(area))
                onScreen.insert(items.at(row)->path(), items.at(row));
        }
    }
    constexpr int size = BrowserViewController::thumbnailSize;
    for (auto it = m_thumbnailCells.cbegin(); it != m_thumbnailCells.cend(); ++it)
        if (!onScreen.contains(it.key()) || onScreen.value(it.key())->modified != it.value()->modified)
            m_thumbnails.cancel(*it.value(), size);
    const QHash<QString, FileItemPtr> before = std::exchange(m_thumbnailCells, onScreen);
    const qreal scale = window() && window()->windowHandle() ? devicePixelRatioF() : 2.0;
    for (auto it = onScreen.cbegin(); it != onScreen.cend(); ++it) {
        if (const auto old = before.constFind(it.key());
            old != before.cend() && (*old)->modified == it.value()->modified)
            continue;
        // The cell that shows the file when the picture comes is repainted; a file no longer
        // shown drops it (the cache keeps it for later).
        const QPointer<IconsCollectionView> self(this);
        const QUrl url = it.value()->url();
        m_thumbnails.thumbnail(*it.value(), size, scale, [self, url](const QImage &) {
            if (!self || !self->browser || !self->model())
                return;
            const QList<FileItemPtr> &items = self->browser->shown();
            for (int row = 0; row < items.size(); ++row)
                if (items.at(row)->url() == url) {
                    self->viewport()->update(self->visualRect(self->model()->index(row, self->modelColumn())));
                    return;
                }
        });
    }
}

void IconsCollectionView::keyPressEvent(QKeyEvent *event)
{
    if (browserKeyPress(browser, event)) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void IconsCollectionView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!browser)
        return;
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        if (!selectionModel()->isSelected(index))
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (selectionModel()->hasSelection()) {
        clearSelection();
    }
    if (QMenu *menu = browser->contextMenu(index.isValid())) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

void IconsCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid() && browser)
        browser->openSelection(event->modifiers() & Qt::MetaModifier);
}

void IconsCollectionView::startDrag(Qt::DropActions)
{
    browserStartDrag(this, browser);
}

void IconsCollectionView::dragEnterEvent(QDragEnterEvent *event)
{
    BrowserDropTarget::dragMove(this, browser, event);
}

void IconsCollectionView::dragMoveEvent(QDragMoveEvent *event)
{
    BrowserDropTarget::dragMove(this, browser, event);
}

void IconsCollectionView::dropEvent(QDropEvent *event)
{
    BrowserDropTarget::drop(this, browser, event);
}
