#pragma once

#include "files/engine/FileItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class BrowserViewController;
class ThumbnailCache;

// The rows of both presentations: the browser's shown entries, five columns.
class BrowserModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        DimmedRole = Qt::UserRole + 1, // cut or hidden: drawn at half opacity
        PathRole,
        PageRole, // the grid's picture is a document's page: drawn on a frame
    };

    explicit BrowserModel(BrowserViewController *browser);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    void reset();

private:
    BrowserViewController *m_browser;
};

// Half opacity for cut and hidden entries, in both presentations; the grid's cells are drawn
// here whole: background, picture and name.
class BrowserItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A grid cell is 108 × 116 whatever its name, so every name gets its two lines.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The 64-point square of a grid cell's picture, 8 below the cell's top and centred; a
    // picture of any shape keeps its middle, so the names of a row start at one height.
    static QRect pictureSquare(const QRect &cell);
    // The name under it: 4 below the square, 6 in from both sides, to the cell's bottom.
    static QRect nameArea(const QRect &cell);
    // The name as the cell shows it: at most two lines, the second cut in the middle.
    static QStringList nameLines(const QString &name, const QFont &font, int width);
    // Whether a thumbnail of a file of this type shows a page (a document's, not a picture or a
    // video frame): a white page would vanish on the list's light ground without its frame.
    static bool isPage(const std::optional<QString> &contentType);
    // Where a thumbnail of `picture` points is drawn in `square`: centred, never larger.
    static QRect pictureRect(const QRect &square, QSize picture);

private:
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

// Shared drop handling of the two presentations: a folder row or cell takes the drop, anything
// else gives it to the shown folder.
struct BrowserDropTarget
{
    static void dragMove(QAbstractItemView *view, BrowserViewController *browser, QDragMoveEvent *event);
    static void drop(QAbstractItemView *view, BrowserViewController *browser, QDropEvent *event);
};

// The details table. Its name column takes the width the other columns leave; where that is
// less than the name's least width, the others give way, each down to its own least, before the
// name does: a narrow window keeps the names readable.
class DetailsTableView : public QTableView
{
    Q_OBJECT

public:
    explicit DetailsTableView(QWidget *parent = nullptr);
    QPointer<BrowserViewController> browser;

    // The column that takes the room, and each column's least width.
    void setColumnLimits(int nameColumn, const QList<int> &minimums);
    // Lays the columns out for the list's width again (also after a column is shown or hidden).
    void fitColumns();
    // Whether some column stands narrower than the width the user gave it.
    bool isSqueezed() const { return m_squeezed; }
    bool isFitting() const { return m_fitting; }
    // The width the user gave a column (where the window leaves it less room, it shows narrower).
    int preferredWidth(int column) const { return m_preferred.value(column, columnWidth(column)); }

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_nameColumn = -1;
    QList<int> m_minimums;
    QHash<int, int> m_preferred;
    bool m_fitting = false;
    bool m_squeezed = false;
};

// The icon grid: 108 × 116 cells, 8 apart, 16 from the edges.
class IconsCollectionView : public QListView
{
    Q_OBJECT

public:
    explicit IconsCollectionView(ThumbnailCache &thumbnails, QWidget *parent = nullptr);
    ~IconsCollectionView() override;
    QPointer<BrowserViewController> browser;

    void setModel(QAbstractItemModel *model) override;
    // Paths of the files whose cells are on screen, each with a thumbnail asked for.
    QStringList thumbnailCells() const { return m_thumbnailCells.keys(); }
    // Asks for thumbnails of cells that came on screen, cancels those of cells that left.
    void refreshThumbnails();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void scheduleThumbnails();

    ThumbnailCache &m_thumbnails;
    QHash<QString, FileItemPtr> m_thumbnailCells; // path -> the file its cell shows
    bool m_thumbnailsScheduled = false;
};
