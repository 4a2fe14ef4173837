#pragma once

#include "files/windows/FilesServices.h"
#include "files/engine/VolumeStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class FilesWindowController;
class KitLabel;
class QLabel;
class QMenu;
class QToolButton;
class SidebarViewController;

// One row of the sidebar.
struct SidebarNode
{
    enum class Kind
    {
        header,
        pin,
        place,
        volume,
        placeholder
    };
    Kind kind = Kind::header;
    QString title;
    QString symbol = QStringLiteral("folder");
    std::optional<QUrl> url;
    std::optional<VolumeInfo> volume;
    QList<std::shared_ptr<SidebarNode>> children;
};
using SidebarNodePtr = std::shared_ptr<SidebarNode>;

// The decisions of the sidebar as plain functions: which drops it takes, and which volumes
// offer ejecting.
namespace SidebarRules {

bool canEject(const VolumeInfo &volume);

struct Drop
{
    enum class Target
    {
        none,   // the top level
        quick,  // the quick-access header
        header, // another header
        placeholder,
        pin,
        place,
        volume,
    };
    Target target = Target::none;
    int childIndex = -1;  // -1: on the row itself
    bool pinDrag = false; // started on a pin
    int pinPosition = -1; // the target pin's position among the pins
    QList<QUrl> urls;
    bool foldersOnly = false; // every URL an existing folder
    int browserOperation = 0; // the browser's rule for files dropped on the target's folder
};
struct DropResult
{
    int operation = 0; // 0 none, 1 copy, 2 link, 16 move
    bool retargetToQuick = false;
    int quickIndex = -1;
    bool operator==(const DropResult &) const = default;
};
DropResult validate(const Drop &drop);

} // namespace SidebarRules

// The used share of a volume as a thin bar: red above 90 %, a dot when empty.
class VolumeUsageBar : public QWidget
{
    Q_OBJECT

public:
    explicit VolumeUsageBar(QWidget *parent = nullptr);
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    // The filled width for a bar of `width` × `height`.
    static double filledWidth(double fraction, double width, double height);
    static bool isAlarm(double fraction) { return fraction > 0.9; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};

// A volume row: symbol, name, usage bar with free and total space, eject button.
class VolumeCell : public QWidget
{
    Q_OBJECT

public:
    explicit VolumeCell(QWidget *parent = nullptr);
    void configure(const VolumeInfo &volume, SidebarViewController *sidebar);

    KitLabel *nameLabel() const { return m_name; }
    KitLabel *detailLabel() const { return m_detail; }
    VolumeUsageBar *bar() const { return m_bar; }
    QToolButton *ejectButton() const { return m_eject; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_icon = nullptr;
    KitLabel *m_name = nullptr;
    KitLabel *m_detail = nullptr;
    VolumeUsageBar *m_bar = nullptr;
    QToolButton *m_eject = nullptr;
    std::optional<VolumeInfo> m_volume;
    QPointer<SidebarViewController> m_sidebar;
};

// The outline of the sidebar; supplies the context menu of the row under the pointer and the
// drags and drops.
class SidebarOutlineView : public QTreeWidget
{
    Q_OBJECT

public:
    // Where section names and the rows' symbols start, clear of the pane's edge.
    static constexpr int leadingInset = 10;

    explicit SidebarOutlineView(QWidget *parent = nullptr);
    QPointer<SidebarViewController> sidebar;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The sidebar of one window: quick access, places and this computer's volumes.
class SidebarViewController : public QObject
{
    Q_OBJECT

public:
    static inline const QString pinType = QStringLiteral("com.zelvantoria.quorrendel.files.pin");

    SidebarViewController(const FilesServices &services, QObject *parent = nullptr);
    ~SidebarViewController() override;

    QPointer<FilesWindowController> controller;

    QWidget *view();
    SidebarOutlineView *outline() const { return m_outline; }
    void reload();
    void highlight(const QString &folder);
    void stopObserving();
    void eject(const VolumeInfo &volume);
    // The context menu of a row (nullptr for headers and the placeholder).
    QMenu *menu(QTreeWidgetItem *row, QWidget *parent);

    const QString &highlighted() const { return m_highlighted; }
    const QList<SidebarNodePtr> &roots() const { return m_roots; }
    SidebarNodePtr nodeOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemOf(const SidebarNodePtr &node) const;
    // The selected row's node, or none.
    SidebarNodePtr selectedNode() const;

    // Drops, for the outline and tests. `position`: where in the tree (item, child index).
    SidebarRules::DropResult validateDrop(const QList<QUrl> &urls, bool pinDrag, const SidebarNodePtr &target,
                                          int childIndex, int sourceMask) const;
    bool acceptDrop(const QList<QUrl> &urls, bool pinDrag, const SidebarNodePtr &target, int childIndex,
                    int sourceMask);
    // A pin drag that ended outside the window with no operation unpins it.
    void pinDragEnded(const QString &path, bool accepted, const QPoint &globalEnd);

    // Rows clicked: navigate, or a new tab while ⌘ is held.
    void rowClicked(QTreeWidgetItem *item, bool command);

private:
    void buildView();
    void selectionChanged();
    SidebarNodePtr makeHeader(const QString &title);

    FilesServices m_services;
    QPointer<SidebarOutlineView> m_outline;
    QList<SidebarNodePtr> m_roots;
    SidebarNodePtr m_quick;
    SidebarNodePtr m_places;
    SidebarNodePtr m_mac;
    QList<quint64> m_tokens;
    bool m_suppressSelection = false;
    QString m_highlighted;
    QHash<QTreeWidgetItem *, SidebarNodePtr> m_nodes;
};
