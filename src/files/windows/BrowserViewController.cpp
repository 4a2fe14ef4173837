#include "files/windows/BrowserViewController.h"

#include "files/engine/ApplicationsFolder.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/FolderWatcher.h"
#include "files/engine/Parallel.h"
#include "files/engine/Places.h"
#include "files/engine/TransferDecision.h"
#include "files/windows/BrowserRules.h"
#include "files/windows/BrowserViews.h"
#include "files/windows/DeepSearch.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/ItemLauncher.h"
#include "platform/AliasFile.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/KeyDownMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"
#include "shared/FileErrorText.h"
#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BrowserViewController::Reader g_browserReader;
int g_backgroundSortThreshold = 20000;

QString browserStandard(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

QString browserParent(const QString &path)
{
    const QString clean = browserStandard(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

std::optional<quint64> browserVolume(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return quint64(st.st_dev);
}

QString browserModeName(FilesViewMode mode)
{
    return mode == FilesViewMode::icons ? QStringLiteral("icons") : QStringLiteral("details");
}

} // namespace

void BrowserViewController::setBackgroundSortThreshold(int entries)
{
    g_backgroundSortThreshold = entries;
}

namespace {

int browserHiddenCount(const QList<FileItemPtr> &items)
{
    int hidden = 0;
    for (const FileItemPtr &item : items)
        hidden += item->isHidden ? 1 : 0;
    return hidden;
}

// The rows of `items` that hold `paths`, in order. Rows are first matched by name, so that only a
// few paths are made for a large folder; reads the items only, so a sort's thread can do it.
QList<int> browserRowsOf(const QList<FileItemPtr> &items, const QStringList &paths)
{
    QSet<QString> wanted;
    QSet<QString> names;
    for (const QString &path : paths) {
        wanted.insert(browserStandard(path));
        names.insert(browserStandard(path).section(QLatin1Char('/'), -1));
    }
    QList<int> rows;
    for (int row = 0; !wanted.isEmpty() && row < items.size(); ++row)
        if (names.contains(items[row]->name) && wanted.contains(browserStandard(items[row]->path())))
            rows.append(row);
    return rows;
}

// A large list's items are let go on another thread: freeing a million of them takes a while.
void browserRelease(QList<FileItemPtr> &&items)
{
    if (items.size() < g_backgroundSortThreshold) {
        items.clear();
        return;
    }
    Dispatch::globalAsync([dropped = std::move(items)]() mutable { dropped.clear(); });
}

} // namespace

void BrowserViewController::setReader(Reader reader)
{
    g_browserReader = std::move(reader);
}

void BrowserViewController::readFolderAt(const QUrl &folder,
                                         std::function<void(const DirectoryReader::Result &)> completion)
{
    if (g_browserReader)
        g_browserReader(folder, std::move(completion));
    else
        DirectoryReader::read(folder, std::move(completion),
                              std::make_shared<const ApplicationsFolder>(XdgDirs::current()));
}

BrowserViewController::BrowserViewController(const FilesServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_mode(browserModeName(m_services.settings.viewMode()))
{
    m_model = new BrowserModel(this);
    m_selection = new QItemSelectionModel(m_model, this);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
}

BrowserViewController::~BrowserViewController()
{
    tearDown();
    delete m_view;
    holdFolder(QString());
}

void BrowserViewController::holdFolder(const QString &folder)
{
    if (m_folderHandle >= 0)
        ::close(m_folderHandle);
    m_folderHandle = folder.isEmpty()
                         ? -1
                         : ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::optional<QString> BrowserViewController::movedFolder() const
{
    if (m_folderHandle < 0)
        return std::nullopt;
    // The kernel names the folder where it lies now; a removed one no longer has a path there.
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_folderHandle);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return std::nullopt;
    const QString path = QFile::decodeName(QByteArray(buffer, length));
    struct stat held {};
    struct stat there {};
    if (::fstat(m_folderHandle, &held) != 0 || ::stat(QFile::encodeName(path).constData(), &there) != 0 ||
        held.st_dev != there.st_dev || held.st_ino != there.st_ino)
        return std::nullopt;
    // A folder moved to the Trash is gone for the window, as a deleted one is.
    if (browserStandard(path) == m_folder || FileSystem::isInTrash(path))
        return std::nullopt;
    return path;
}

QWidget *BrowserViewController::view()
{
    if (!m_view)
        buildView();
    return m_view;
}

void BrowserViewController::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("files.browser"));
    m_view->setMinimumWidth(360);
    auto *outer = new QVBoxLayout(m_view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *container = new QWidget(m_view);
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *lists = new QWidget(container);
    m_stack = new QStackedLayout(lists);

    m_table = new DetailsTableView(lists);
    m_table->browser = this;
    m_table->setModel(m_model);
    m_table->setSelectionModel(m_selection);
    QHeaderView *header = m_table->horizontalHeader();
    const int widths[] = {300, 200, 140, 150, 84};
    for (int c = 0; c < columnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    header->setMinimumSectionSize(60);
    header->setStretchLastSection(false);
    const QByteArray saved = m_services.settings.read(FilesPrefs::Settings::columnsState);
    if (!saved.isEmpty())
        header->restoreState(saved);
    // The location column belongs to search results, whatever the saved layout says.
    m_table->setColumnHidden(locationColumn, true);
    // The name column takes whatever width the others leave (a saved layout brings back its
    // resize modes, so this comes after it).
    m_table->setColumnLimits(nameColumn, {140, 80, 100, 70, 60});
    header->setSortIndicator(int(m_services.settings.sortKey()) == 0              ? nameColumn
                             : m_services.settings.sortKey() == FileSortKey::date ? dateColumn
                             : m_services.settings.sortKey() == FileSortKey::kind ? kindColumn
                                                                                  : sizeColumn,
                             m_services.settings.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    auto saveColumns = [this] {
        // The widths the user gave, not those a narrow window squeezed them to.
        if (!m_table->isFitting() && !m_table->isSqueezed())
            m_services.settings.write(FilesPrefs::Settings::columnsState,
                                      m_table->horizontalHeader()->saveState());
    };
    connect(header, &QHeaderView::sectionResized, this, saveColumns);
    connect(header, &QHeaderView::sectionMoved, this, saveColumns);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        static const FileSortKey keys[] = {FileSortKey::name, FileSortKey::name, FileSortKey::date,
                                           FileSortKey::kind, FileSortKey::size};
        if (section == locationColumn || section < 0 || section >= columnCount) {
            // The location column does not sort: the indicator goes back.
            const FileSortKey key = m_services.settings.sortKey();
            const int back = key == FileSortKey::name   ? nameColumn
                             : key == FileSortKey::date ? dateColumn
                             : key == FileSortKey::kind ? kindColumn
                                                        : sizeColumn;
            m_table->horizontalHeader()->setSortIndicator(
                back, m_services.settings.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
        const Qt::SortOrder order = m_table->horizontalHeader()->sortIndicatorOrder();
        setSort(keys[section], order == Qt::AscendingOrder);
    });
    m_stack->addWidget(m_table);

    m_collection = new IconsCollectionView(m_services.thumbnails, lists);
    m_collection->browser = this;
    m_collection->setModel(m_model);
    m_collection->setSelectionModel(m_selection);
    m_stack->addWidget(m_collection);
    grid->addWidget(lists, 0, 0);

    m_message = new QWidget(container);
    m_message->setObjectName(QStringLiteral("files.message"));
    m_message->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *messageLayout = new QVBoxLayout(m_message);
    messageLayout->setSpacing(10);
    messageLayout->setAlignment(Qt::AlignCenter);
    m_messageIcon = new QLabel(m_message);
    m_messageIcon->setAlignment(Qt::AlignCenter);
    auto *messageLabel = new KitLabel(QString(), m_message);
    messageLabel->points(13).tone(KitLabel::Tone::secondary).wrap();
    m_messageLabel = messageLabel;
    m_messageLabel->setObjectName(QStringLiteral("files.messageText"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setMaximumWidth(360);
    m_retryButton = new QPushButton(QStringLiteral("Yeniden Dene"), m_message);
    m_retryButton->setObjectName(QStringLiteral("files.retry"));
    connect(m_retryButton, &QPushButton::clicked, this, &BrowserViewController::retry);
    messageLayout->addWidget(m_messageIcon, 0, Qt::AlignHCenter);
    messageLayout->addWidget(m_messageLabel, 0, Qt::AlignHCenter);
    messageLayout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    m_message->hide();
    // Placed by hand over the list: in a layout cell a wrapping text takes a width of its own
    // guess, one word a line.
    m_message->raise();
    container->installEventFilter(this);
    outer->addWidget(container, 1);

    auto *status = new QWidget(m_view);
    status->setFixedHeight(26);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(12, 0, 8, 0);
    // Both lines end in "…" when the pane is narrow; the counts give way to the search's
    // progress first.
    auto *statusLabel = new KitLabel(QString(), status);
    statusLabel->points(11).tone(KitLabel::Tone::secondary).singleLine();
    m_statusLabel = statusLabel;
    m_statusLabel->setObjectName(QStringLiteral("files.status"));
    auto *searchStatus = new KitLabel(QString(), status);
    searchStatus->points(11).tone(KitLabel::Tone::secondary).singleLine();
    searchStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_searchStatus = searchStatus;
    m_searchStatus->setObjectName(QStringLiteral("files.searchStatus"));
    m_stopButton = new QPushButton(QStringLiteral("Durdur"), status);
    m_stopButton->setObjectName(QStringLiteral("files.stopSearch"));
    m_stopButton->hide();
    connect(m_stopButton, &QPushButton::clicked, this, &BrowserViewController::stopDeepSearch);
    QFont small = m_stopButton->font();
    small.setPixelSize(11);
    m_stopButton->setFont(small);
    statusLayout->addWidget(m_statusLabel, 1);
    statusLayout->addWidget(m_searchStatus);
    statusLayout->addSpacing(8);
    statusLayout->addWidget(m_stopButton);
    outer->addWidget(status);

    applyMode();

    QPointer<BrowserViewController> weak(this);
    NotificationCenter &center = m_services.notifications;
    m_tokens.append(center.addObserver(FilesPrefs::didChangeNotification, this, [weak](const QVariant &) {
        if (weak)
            weak->applyFilter(std::nullopt, false);
    }));
    m_tokens.append(center.addObserver(FilesClipboard::didChangeNotification, this, [weak](const QVariant &) {
        if (!weak)
            return;
        const QStringList keep = weak->selectedPaths();
        weak->m_model->reset();
        weak->select(keep, false);
    }));
    m_tokens.append(center.addObserver(FileOps::didChangeNotification, this, [weak](const QVariant &object) {
        if (weak)
            weak->filesDidChange(FileOps::changedURLs(object));
    }));
}

QAbstractItemView *BrowserViewController::activeView() const
{
    if (m_mode == QLatin1String("icons"))
        return m_collection;
    return m_table;
}

void BrowserViewController::setMode(const QString &mode)
{
    const QString normal =
        mode == QLatin1String("icons") ? QStringLiteral("icons") : QStringLiteral("details");
    if (normal == m_mode)
        return;
    m_mode = normal;
    applyMode();
}

void BrowserViewController::applyMode()
{
    if (!m_view)
        return;
    const QStringList keep = selectedPaths();
    m_stack->setCurrentWidget(activeView());
    m_model->reset();
    select(keep, true);
    focusList();
}

void BrowserViewController::show(const QString &folder, const QStringList &select)
{
    const QString target = browserStandard(folder);
    const bool same = !m_folder.isEmpty() && browserStandard(m_folder) == target;
    m_folder = target;
    m_pendingSelect = select;
    if (!same) {
        holdFolder(target);
        if (m_deepSearch)
            m_deepSearch->cancel();
        m_deepSearch.reset();
        m_deepResults.reset();
        m_query.clear();
        setAll({});
        ++m_sortRequest;
        m_sorting = false;
        {
            // The old rows leave the views before their items go.
            QList<FileItemPtr> old = std::exchange(m_shown, {});
            m_model->reset();
            browserRelease(std::move(old));
        }
        if (m_table)
            m_table->setColumnHidden(locationColumn, true);
    }
    if (!m_watcher) {
        QPointer<BrowserViewController> weak(this);
        m_watcher = std::make_unique<FolderWatcher>([weak] {
            if (weak)
                weak->readFolder(weak->selectedPaths(), false);
        });
    }
    m_watcher->watch(QUrl::fromLocalFile(target));
    reload(same, !same);
}

void BrowserViewController::reload(bool keepSelection, bool scrollToTop)
{
    if (m_folder.isEmpty())
        return;
    readFolder(keepSelection ? selectedPaths() : QStringList(), scrollToTop);
}

void BrowserViewController::retry()
{
    if (m_folder.isEmpty())
        return;
    readFolder({}, false);
}

void BrowserViewController::readFolder(const QStringList &restore, bool scrollToTop)
{
    m_loading = true;
    ++m_reads;
    // Reads of one folder overlap (watcher, notices, F5, retry): each takes the next number and
    // only the latest one's result is applied.
    const quint64 request = ++m_request;
    const QString folder = m_folder;
    QPointer<BrowserViewController> weak(this);
    auto completion = [weak, folder, request, restore, scrollToTop](const DirectoryReader::Result &result) {
        if (weak)
            weak->readDidComplete(folder, request, result, restore, scrollToTop);
    };
    readFolderAt(QUrl::fromLocalFile(folder), completion);
}

void BrowserViewController::readDidComplete(const QString &folder, quint64 request,
                                            const DirectoryReader::Result &result, const QStringList &restore,
                                            bool scrollToTop)
{
    if (folder != m_folder || request != m_request)
        return;
    m_loading = false;
    if (const auto *items = std::get_if<QList<FileItemPtr>>(&result)) {
        setAll(*items);
        m_loadError.reset();
    } else {
        // Renamed or moved while shown: the window goes with it, keeping what was selected there.
        if (const std::optional<QString> moved = movedFolder(); moved && controller) {
            QStringList kept;
            for (const QString &path : restore)
                kept.append(*moved + QLatin1Char('/') + QFileInfo(path).fileName());
            controller->navigate(*moved, false, kept);
            return;
        }
        setAll({});
        m_loadError = std::get<FileError>(result);
    }
    const QStringList selection = m_pendingSelect.isEmpty() ? restore : m_pendingSelect;
    m_pendingSelect.clear();
    applyFilter(selection, selection != restore);
    if (scrollToTop && selection.isEmpty())
        if (QAbstractItemView *list = activeView())
            list->scrollToTop();
}

void BrowserViewController::filesDidChange(const QList<QUrl> &urls)
{
    if (m_folder.isEmpty())
        return;
    QStringList inFolder;
    for (const QUrl &url : urls)
        if (browserParent(url.toLocalFile()) == m_folder)
            inFolder.append(browserStandard(url.toLocalFile()));
    if (!inFolder.isEmpty())
        m_pendingSelect = inFolder;
    reload(true, false);
}

void BrowserViewController::setAll(QList<FileItemPtr> all)
{
    QList<FileItemPtr> old = std::exchange(m_all, std::move(all));
    // A large list's count comes with its sort, off the main thread.
    m_hiddenCount = m_all.size() < g_backgroundSortThreshold ? browserHiddenCount(m_all) : 0;
    browserRelease(std::move(old));
}

void BrowserViewController::applyFilter(const std::optional<QStringList> &select, bool scroll,
                                        std::function<void()> applied)
{
    if (m_renaming)
        return;
    const QStringList selection = select ? *select : selectedPaths();
    const quint64 request = ++m_sortRequest;
    const qsizetype count = m_deepResults ? m_deepResults->size() : m_all.size();
    if (count < g_backgroundSortThreshold) {
        m_sorting = false;
        applyShown(BrowserRules::shown(m_all, m_deepResults, m_query, m_services.settings.showHidden(),
                                       m_services.settings.sortKey(), m_services.settings.sortAscending()),
                   m_hiddenCount, selection, scroll);
        if (applied)
            applied();
        return;
    }
    // The rows shown stay as they are until the new ones are ready; a later request wins.
    m_sorting = true;
    QPointer<BrowserViewController> weak(this);
    Dispatch::globalAsync([weak, request, all = m_all, deep = m_deepResults, query = m_query,
                           hidden = m_services.settings.showHidden(), key = m_services.settings.sortKey(),
                           ascending = m_services.settings.sortAscending(), selection, scroll,
                           applied = std::move(applied)]() mutable {
        auto shown = std::make_shared<QList<FileItemPtr>>();
        QList<int> rows;
        Parallel::behindWindow([&] {
            *shown = BrowserRules::shown(all, deep, query, hidden, key, ascending);
            // The selection's new rows are found here too: looking through a million rows would
            // hold the window.
            rows = browserRowsOf(*shown, selection);
        });
        const int hiddenCount = browserHiddenCount(all);
        Dispatch::mainAsync([weak, request, shown, hiddenCount, rows, scroll, applied] {
            if (!weak || weak->m_sortRequest != request)
                return;
            weak->m_sorting = false;
            // A rename in progress keeps its row; its end sorts again.
            if (weak->m_renaming)
                return;
            weak->applyShown(std::move(*shown), hiddenCount, rows, scroll);
            if (applied)
                applied();
        });
        // The copies of the lists go here, not on the main thread.
        all.clear();
        deep.reset();
    });
    updateMessage();
}

void BrowserViewController::applyShown(QList<FileItemPtr> shown, int hiddenCount, const QStringList &selection,
                                       bool scroll)
{
    const QList<int> rows = browserRowsOf(shown, selection);
    applyShown(std::move(shown), hiddenCount, rows, scroll);
}

void BrowserViewController::applyShown(QList<FileItemPtr> shown, int hiddenCount, const QList<int> &selection,
                                       bool scroll)
{
    m_hiddenCount = hiddenCount;
    QList<FileItemPtr> old = std::exchange(m_shown, std::move(shown));
    if (m_table)
        m_table->setColumnHidden(locationColumn, !m_deepResults);
    m_model->reset();
    browserRelease(std::move(old));
    selectRows(selection, scroll);
    updateMessage();
    updateStatus();
}

void BrowserViewController::setSort(FileSortKey key, bool ascending)
{
    m_services.settings.setSortKey(key);
    m_services.settings.setSortAscending(ascending);
    if (m_table) {
        const int column = key == FileSortKey::name   ? nameColumn
                           : key == FileSortKey::date ? dateColumn
                           : key == FileSortKey::kind ? kindColumn
                                                      : sizeColumn;
        m_table->horizontalHeader()->setSortIndicator(column,
                                                      ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    applyFilter(std::nullopt, false);
}

QList<int> BrowserViewController::selectedIndexes() const
{
    // By ranges: a selection of every row of a large folder is one range, not an index a cell.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<FileItemPtr> BrowserViewController::selectedItems() const
{
    QList<FileItemPtr> items;
    for (int row : selectedIndexes())
        if (row < m_shown.size())
            items.append(m_shown[row]);
    return items;
}

QStringList BrowserViewController::selectedPaths() const
{
    QStringList paths;
    for (const FileItemPtr &item : selectedItems())
        paths.append(item->path());
    return paths;
}

void BrowserViewController::select(const QStringList &paths, bool scroll)
{
    // While the folder is still being read its rows are not there yet: the selection waits for
    // them, as a navigation's does.
    if (m_loading)
        m_pendingSelect = paths;
    selectRows(browserRowsOf(m_shown, paths), scroll);
}

void BrowserViewController::selectRows(const QList<int> &rows, bool scroll)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, columnCount - 1));
    const int lowest = rows.isEmpty() ? -1 : rows.first();
    {
        const QSignalBlocker block(m_selection);
        m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
        if (lowest >= 0)
            m_selection->setCurrentIndex(m_model->index(lowest, 0), QItemSelectionModel::NoUpdate);
    }
    if (QAbstractItemView *list = activeView())
        list->viewport()->update();
    if (scroll && lowest >= 0)
        scrollTo(lowest);
    updateStatus();
    if (onSelectionChange)
        onSelectionChange();
}

void BrowserViewController::scrollTo(int row)
{
    if (QAbstractItemView *list = activeView())
        list->scrollTo(m_model->index(row, 0));
}

void BrowserViewController::selectItem(int row)
{
    if (row >= 0 && row < m_shown.size())
        select({m_shown[row]->path()}, true);
}

void BrowserViewController::selectAllItems()
{
    if (QAbstractItemView *list = activeView())
        list->selectAll();
}

void BrowserViewController::selectionChanged()
{
    updateStatus();
    if (onSelectionChange)
        onSelectionChange();
}

void BrowserViewController::openSelection(bool newTab)
{
    const QList<FileItemPtr> items = selectedItems();
    if (items.size() == 1) {
        open(items.first(), newTab);
        return;
    }
    for (const FileItemPtr &item : items)
        open(item, true);
}

void BrowserViewController::open(const FileItemPtr &item, bool newTab)
{
    if (!item)
        return;
    QString path = item->path();
    // Aliases and links open their target; one that does not resolve opens as itself.
    bool throughLink = false;
    if (item->isAlias || FileSystem::isAliasFile(path)) {
        const std::optional<QString> target = FileSystem::resolveAlias(path);
        throughLink = target.has_value();
        path = target.value_or(path);
    } else if (item->isSymlink || QFileInfo(path).isSymLink()) {
        const QString target = QFileInfo(path).canonicalFilePath();
        throughLink = !target.isEmpty();
        if (!target.isEmpty())
            path = target;
    }
    if (!QFileInfo::exists(path)) {
        m_services.fileOps.showError(FileErrorText::message(FileError::cocoaDomain, FileError::noSuchFile, path),
                           FileOps::defaultErrorTitle, m_view ? m_view->window() : nullptr);
        return;
    }
    if (QFileInfo(path).isDir()) {
        if (!controller)
            return;
        if (newTab)
            controller->openInNewTab(path);
        else
            controller->navigate(path, true, {});
        return;
    }
    // Files and link targets that are files open as the desktop opens them.
    ItemLauncher::launch(m_services, path, throughLink, m_view ? m_view->window() : nullptr);
}

void BrowserViewController::focusList()
{
    if (QAbstractItemView *list = activeView(); list && list->window() && list->isVisibleTo(list->window()))
        list->setFocus(Qt::OtherFocusReason);
}

void BrowserViewController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    if (m_deepResults) {
        if (m_deepSearch)
            m_deepSearch->cancel();
        updateStatus();
        m_deepResults.reset();
        m_deepSearch.reset();
    }
    applyFilter(std::nullopt, true);
}

void BrowserViewController::startDeepSearch()
{
    if (m_folder.isEmpty() || m_query.trimmed().isEmpty())
        return;
    if (m_deepSearch)
        m_deepSearch->cancel();
    m_deepResults = QList<FileItemPtr>();
    std::shared_ptr<DeepSearch> search =
        DeepSearch::make(QUrl::fromLocalFile(m_folder), m_query, m_services.settings.showHidden());
    QPointer<BrowserViewController> weak(this);
    DeepSearch *raw = search.get();
    search->onBatch = [weak, raw](const QList<FileItemPtr> &items, bool finished) {
        if (!weak || weak->m_deepSearch.get() != raw)
            return;
        if (!weak->m_deepResults)
            weak->m_deepResults = QList<FileItemPtr>();
        weak->m_deepResults->append(items);
        weak->applyFilter(std::nullopt, false);
        if (finished)
            weak->updateStatus();
    };
    m_deepSearch = search;
    search->start();
    applyFilter(std::nullopt, false);
}

void BrowserViewController::stopDeepSearch()
{
    if (m_deepSearch)
        m_deepSearch->cancel();
    updateStatus();
}

QString BrowserViewController::statusText() const
{
    const int hidden =
        !m_services.settings.showHidden() && !m_deepResults && m_query.isEmpty() ? m_hiddenCount : -1;
    return BrowserRules::statusText(int(m_shown.size()), selectedItems(), hidden);
}

QString BrowserViewController::searchStatusText() const
{
    if (!m_deepSearch)
        return {};
    const int found = m_deepResults ? int(m_deepResults->size()) : 0;
    if (m_deepSearch->isRunning())
        return QStringLiteral("Alt klasörlerde aranıyor… ") + QString::number(found) +
               QStringLiteral(" sonuç");
    QString text = QString::number(found) + QStringLiteral(" sonuç");
    if (m_deepSearch->isTruncated())
        text += QStringLiteral(" (ilk ") + QString::number(DeepSearch::resultLimit) + QLatin1Char(')');
    return text;
}

void BrowserViewController::updateStatus()
{
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(statusText());
    m_searchStatus->setText(searchStatusText());
    m_stopButton->setVisible(m_deepSearch && m_deepSearch->isRunning());
}

void BrowserViewController::updateMessage()
{
    BrowserRules::MessageInput input;
    input.loadError = m_loadError;
    input.folderPath = m_folder;
    input.shownEmpty = m_shown.isEmpty();
    input.loading = isLoading();
    input.deepShown = m_deepResults.has_value();
    input.deepRunning = m_deepSearch && m_deepSearch->isRunning();
    input.query = m_query;
    const BrowserRules::Message message = BrowserRules::message(input);
    m_messageSymbol = message.symbol;
    if (!m_message)
        return;
    m_message->setVisible(message.visible);
    m_messageLabel->setText(message.text);
    m_messageIcon->setPixmap(Symbols::pixmap(message.symbol, SystemColor::tertiaryLabel(), 34,
                                             m_messageIcon->devicePixelRatioF()));
    m_retryButton->setVisible(message.retry);
    placeMessage();
}

bool BrowserViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_message && watched == m_message->parentWidget())
        placeMessage();
    return QObject::eventFilter(watched, event);
}

void BrowserViewController::placeMessage()
{
    if (!m_message || m_message->isHidden())
        return;
    const QWidget *pane = m_message->parentWidget();
    const QMargins margins = m_message->layout()->contentsMargins();
    const int room = std::max(1, pane->width() - 40 - margins.left() - margins.right());
    const QFontMetrics metrics(m_messageLabel->font());
    int natural = 0;
    for (const QString &line : m_messageLabel->text().split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line) + 1);
    const int labelWidth = std::min({natural, 360, room});
    m_messageLabel->setFixedWidth(labelWidth);
    int width = labelWidth;
    if (!m_retryButton->isHidden())
        width = std::max(width, m_retryButton->sizeHint().width());
    width = std::min(std::max(width, m_messageIcon->sizeHint().width()), room) + margins.left() + margins.right();
    QLayout *layout = m_message->layout();
    layout->invalidate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    const int x = (pane->width() - width) / 2;
    const int y = std::max(0, std::min((pane->height() - height) / 2 - 20, pane->height() - height));
    m_message->setGeometry(x, y, width, height);
}

QString BrowserViewController::messageText() const
{
    return m_messageLabel && m_message->isVisibleTo(m_view) ? m_messageLabel->text() : QString();
}

QString BrowserViewController::messageSymbol() const
{
    return m_messageSymbol;
}

bool BrowserViewController::isMessageVisible() const
{
    return m_message && m_message->isVisibleTo(m_view);
}

bool BrowserViewController::isRetryVisible() const
{
    return isMessageVisible() && m_retryButton->isVisibleTo(m_view);
}

bool BrowserViewController::handleKeyDown(const KeyDownEvent &event)
{
    using BrowserRules::KeyAction;
    switch (BrowserRules::keyAction(event.keyCode, event.modifierFlags, event.characters,
                                    m_mode == QLatin1String("icons"))) {
    case KeyAction::none:
        return false;
    case KeyAction::open:
        openSelection(false);
        return true;
    case KeyAction::openNewTab:
        openSelection(true);
        return true;
    case KeyAction::properties:
        showProperties();
        return true;
    case KeyAction::backIfAny:
        if (controller && controller->canGoBack())
            controller->goBack();
        return true;
    case KeyAction::back:
        if (controller)
            controller->goBack();
        return true;
    case KeyAction::forward:
        if (controller)
            controller->goForward();
        return true;
    case KeyAction::up:
        if (controller)
            controller->goUp();
        return true;
    case KeyAction::escape:
        if (!m_query.isEmpty()) {
            if (controller)
                controller->clearSearchField();
            setQuery(QString());
            return true;
        }
        // Only our own cut: another file manager's stays as its owner left it.
        if (const FilesClipboard::Contents clip = m_services.clipboard.read();
            clip.isCut && !clip.isForeign) {
            m_services.clipboard.clearCut();
            return true;
        }
        return false;
    case KeyAction::reload:
        reload(true, false);
        return true;
    case KeyAction::trash:
        trashSelection();
        return true;
    case KeyAction::rename:
        beginRename(std::nullopt);
        return true;
    case KeyAction::typeSelect:
        return typeSelect(event.characters);
    }
    return false;
}

int BrowserViewController::dropOperation(const QList<QUrl> &urls, const QString &destination,
                                         int sourceMask) const
{
    BrowserRules::Drop drop;
    for (const QUrl &url : urls)
        drop.paths.append(url.toLocalFile());
    drop.destination = destination;
    drop.sourceMask = sourceMask;
    const std::optional<quint64> target = browserVolume(destination);
    drop.sameVolume =
        target && !drop.paths.isEmpty() && target == browserVolume(browserParent(drop.paths.first()));
    const quint64 flags = KeyDownMonitor::flagsFromQt(QGuiApplication::queryKeyboardModifiers());
    drop.option = flags & KeyDownEvent::optionFlag;
    drop.command = flags & KeyDownEvent::commandFlag;
    return BrowserRules::dropOperation(drop);
}

bool BrowserViewController::performDrop(const QList<QUrl> &urls, const QString &destination, int sourceMask)
{
    const int operation = dropOperation(urls, destination, sourceMask);
    if (operation == 0)
        return false;
    m_services.fileOps.transfer(urls, QUrl::fromLocalFile(destination),
                               operation == BrowserRules::dragMove ? TransferKind::move : TransferKind::copy,
                               m_view ? m_view->window() : nullptr);
    return true;
}

void BrowserViewController::tearDown()
{
    if (m_watcher)
        m_watcher->stop();
    if (m_deepSearch)
        m_deepSearch->cancel();
    m_deepSearch.reset();
    for (quint64 token : std::as_const(m_tokens))
        m_services.notifications.removeObserver(token);
    m_tokens.clear();
}
