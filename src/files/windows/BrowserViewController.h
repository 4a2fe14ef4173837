#pragma once

#include "shared/FileError.h"
#include "files/engine/FileItem.h"
#include "files/engine/FileOps.h"
#include "files/engine/FileSorting.h"
#include "files/windows/FilesServices.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class BrowserModel;
class DeepSearch;
class DetailsTableView;
class FilesWindowController;
class FolderWatcher;
class IconsCollectionView;
class QAbstractItemView;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class QWidget;
struct KeyDownEvent;

// The folder browser of one window: reads the folder through the engine, follows its changes,
// filters, hides and sorts the entries, shows them as a details table or an icon grid, keeps
// the selection across reloads, shows a message in place of an empty list, counts in a status
// bar, and shows the results of a recursive name search.
class BrowserViewController : public QObject
{
    Q_OBJECT

public:
    static constexpr int thumbnailSize = 64;
    enum Column
    {
        nameColumn,
        locationColumn,
        dateColumn,
        kindColumn,
        sizeColumn,
        columnCount
    };

    BrowserViewController(const FilesServices &services, QObject *parent = nullptr);
    ~BrowserViewController() override;

    QPointer<FilesWindowController> controller;
    std::function<void()> onSelectionChange;

    // How folders are read; tests install their own (nullptr restores the engine's reader).
    using Reader =
        std::function<void(const QUrl &folder, std::function<void(const DirectoryReader::Result &)>)>;
    static void setReader(Reader reader);
    static void readFolderAt(const QUrl &folder,
                             std::function<void(const DirectoryReader::Result &)> completion);

    QWidget *view();
    DetailsTableView *table() const { return m_table; }
    IconsCollectionView *collection() const { return m_collection; }
    QAbstractItemView *activeView() const;

    void show(const QString &folder, const QStringList &select);
    void reload(bool keepSelection, bool scrollToTop);
    void retry();
    void setQuery(const QString &query);
    void startDeepSearch();
    void stopDeepSearch();
    bool isDeepSearchActive() const { return m_deepResults.has_value(); }
    // Filters and sorts the entries again; `applied` runs once the new rows are in place (at
    // once for a small folder, later for a large one, which is sorted off the main thread).
    void applyFilter(const std::optional<QStringList> &select, bool scroll, std::function<void()> applied = {});
    // Lists of at least this many entries are filtered and sorted off the main thread.
    static void setBackgroundSortThreshold(int entries);
    void setSort(FileSortKey key, bool ascending);
    void tearDown();

    // "details" or "icons"; a different value switches the presentation at once.
    QString mode() const { return m_mode; }
    const FilesServices &services() const { return m_services; }
    void setMode(const QString &mode);

    QList<int> selectedIndexes() const;
    QList<FileItemPtr> selectedItems() const;
    QStringList selectedPaths() const;
    void select(const QStringList &paths, bool scroll);
    void selectItem(int row);
    void selectAllItems();
    void openSelection(bool newTab);
    void focusList();

    // The lists' own keys; true when consumed.
    bool handleKeyDown(const KeyDownEvent &event);
    // The context menu for the selection (a row or cell was hit) or for the folder.
    QMenu *contextMenu(bool onItem);

    // Drop handling shared with the sidebar: the operation (16 move, 1 copy, 0 refused) and
    // the transfer it starts.
    int dropOperation(const QList<QUrl> &urls, const QString &destination, int sourceMask) const;
    bool performDrop(const QList<QUrl> &urls, const QString &destination, int sourceMask);

    // State, read by the window, the flags and tests.
    const QString &folder() const { return m_folder; }
    const QList<FileItemPtr> &all() const { return m_all; }
    const QList<FileItemPtr> &shown() const { return m_shown; }
    const QString &query() const { return m_query; }
    // Also while a large folder's rows are being sorted.
    bool isLoading() const { return m_loading || m_sorting; }
    const std::optional<FileError> &loadError() const { return m_loadError; }
    const std::shared_ptr<DeepSearch> &deepSearch() const { return m_deepSearch; }
    QString statusText() const;
    QString searchStatusText() const;
    QString messageText() const;
    QString messageSymbol() const;
    bool isMessageVisible() const;
    bool isRetryVisible() const;
    int reloadCount() const { return m_reads; }
    bool isRenaming() const { return m_renaming; }

    // Opening one item: a folder navigates (or opens a tab), a file opens in its application.
    void open(const FileItemPtr &item, bool newTab);

    // Commands.
    void trashSelection();
    void showProperties();
    void newItem(FileOps::NewKind kind);
    void copyPaths();
    void copySelection(bool cut);
    void pasteHere();
    void paste(const std::optional<QString> &into, bool forceMove);
    void beginRename(const std::optional<QString> &path);
    // Ends an open rename: committed unless `cancel`.
    void endRename(bool cancel);
    QLineEdit *renameEditor() const { return m_renameEditor; }
    bool typeSelect(const QString &characters);
    QMenu *openWithMenu(const FileItemPtr &item, QWidget *parent);
    QMenu *viewMenu(QWidget *parent);
    QMenu *sortMenu(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BrowserModel;
    void buildView();
    void applyMode();
    void readFolder(const QStringList &restore, bool scrollToTop);
    void readDidComplete(const QString &folder, quint64 request, const DirectoryReader::Result &result,
                         const QStringList &restore, bool scrollToTop);
    void filesDidChange(const QList<QUrl> &urls);
    void applyShown(QList<FileItemPtr> shown, int hiddenCount, const QStringList &selection, bool scroll);
    // The same with the selection's rows in `shown` already found.
    void applyShown(QList<FileItemPtr> shown, int hiddenCount, const QList<int> &selection, bool scroll);
    void selectRows(const QList<int> &rows, bool scroll);
    void setAll(QList<FileItemPtr> all);
    void updateMessage();
    // Places the message over the list: as wide as its text (at most 360 for the text, 40 less
    // than the pane), as tall as its lines, centred a little above the middle.
    void placeMessage();
    void updateStatus();
    void selectionChanged();
    void scrollTo(int row);

    QString m_folder;
    QList<FileItemPtr> m_all;
    QList<FileItemPtr> m_shown;
    std::optional<FileError> m_loadError;
    bool m_loading = false;
    quint64 m_request = 0;
    bool m_sorting = false;
    quint64 m_sortRequest = 0;
    int m_hiddenCount = 0; // among m_all
    QString m_query;
    std::optional<QList<FileItemPtr>> m_deepResults;
    std::shared_ptr<DeepSearch> m_deepSearch;
    FilesServices m_services;
    QString m_mode;
    QStringList m_pendingSelect;
    bool m_renaming = false;
    FileItemPtr m_renameItem;
    QString m_renameHidExtension;
    QPointer<QLineEdit> m_renameEditor;
    QString m_typeBuffer;
    double m_typeTime = -1e9;
    int m_reads = 0;
    QList<quint64> m_tokens;
    std::unique_ptr<FolderWatcher> m_watcher;
    // The shown folder held open by its identity (O_PATH), so that a window whose folder is
    // renamed or moved follows it to its new path; -1 when none is held.
    int m_folderHandle = -1;
    void holdFolder(const QString &folder);
    std::optional<QString> movedFolder() const;

    QPointer<QWidget> m_view;
    BrowserModel *m_model = nullptr;
    QItemSelectionModel *m_selection = nullptr;
    DetailsTableView *m_table = nullptr;
    IconsCollectionView *m_collection = nullptr;
    QStackedLayout *m_stack = nullptr;
    // Watched through its pane's event filter, which still runs while the pane deletes it.
    QPointer<QWidget> m_message;
    QLabel *m_messageIcon = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_retryButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_searchStatus = nullptr;
    QPushButton *m_stopButton = nullptr;
    QString m_messageSymbol;
};
