#include "files/windows/FilesSidebar.h"

#include "files/engine/FileOps.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/Places.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/DisappearingItem.h"
#include "files/windows/FilesDebug.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindows.h"
#include "files/windows/PropertiesWindow.h"
#include "platform/KeyDownMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "ui/KitLabel.h"
#include "ui/ScrollStyle.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int sidebarNodeRole = Qt::UserRole + 7;

QString sidebarStandard(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

bool sidebarFoldersOnly(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (!info.exists() || !info.isDir())
            return false;
    }
    return true;
}

int sidebarDragMask(const QDropEvent *event)
{
    if (event->source())
        return 1 | 4 | 16;
    int mask = 0;
    if (event->possibleActions() & Qt::CopyAction)
        mask |= 1;
    if (event->possibleActions() & Qt::LinkAction)
        mask |= 2;
    if (event->possibleActions() & Qt::MoveAction)
        mask |= 16 | 4;
    return mask;
}

// Rows of a source list: section names in small secondary text, never selected or focused;
// folder rows with their symbol and title, selected as a rounded band. Both start at the same
// inset from the pane's edge.
class SidebarItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem row(option);
        initStyleOption(&row, index);
        const QRect r = row.rect;
        const int inset = SidebarOutlineView::leadingInset;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(row.font);
        if (!index.parent().isValid()) {
            painter->setPen(SystemColor::withOpacity(row.palette.color(QPalette::WindowText), 0.55));
            const QRect text = r.adjusted(inset, 0, -4, 0).translated(0, 2);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              row.fontMetrics.elidedText(row.text, Qt::ElideRight, text.width()));
            painter->restore();
            return;
        }
        const bool selected = row.state & QStyle::State_Selected;
        if (selected) {
            const QPalette::ColorGroup group = row.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
            painter->setPen(Qt::NoPen);
            painter->setBrush(row.palette.color(group, QPalette::Highlight));
            painter->drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 5, 5);
        }
        const QRect glyph(r.left() + inset, r.top() + (r.height() - 16) / 2, 16, 16);
        row.icon.paint(painter, glyph, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(selected                 ? row.palette.color(QPalette::HighlightedText)
                        : foreground.isValid() ? foreground.value<QBrush>().color()
                                               : row.palette.color(QPalette::Text));
        const QRect text(glyph.right() + 1 + 6, r.top(), r.right() - 4 - (glyph.right() + 6), r.height());
        if (!row.text.isEmpty())
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              row.fontMetrics.elidedText(row.text, Qt::ElideRight, text.width()));
        painter->restore();
    }
};

} // namespace

namespace SidebarRules {

bool canEject(const VolumeInfo &volume)
{
    return !volume.isRoot && (volume.isRemovable || volume.isNetwork);
}

DropResult validate(const Drop &drop)
{
    if (drop.urls.isEmpty())
        return {};
    if (drop.target == Drop::Target::quick && drop.childIndex != -1)
        return drop.foldersOnly ? DropResult{drop.pinDrag ? 16 : 2, false, -1} : DropResult{};
    if (drop.target == Drop::Target::none)
        return {};
    if (drop.target == Drop::Target::placeholder)
        return drop.foldersOnly ? DropResult{2, true, 0} : DropResult{};
    const bool hasURL = drop.target == Drop::Target::pin || drop.target == Drop::Target::place ||
                        drop.target == Drop::Target::volume;
    if (hasURL && drop.childIndex == -1 && !drop.pinDrag)
        return {drop.browserOperation, false, -1};
    if (drop.pinDrag && drop.target == Drop::Target::pin && drop.pinPosition >= 0)
        return {16, true, drop.pinPosition};
    return {};
}

} // namespace SidebarRules

VolumeUsageBar::VolumeUsageBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(4);
}

void VolumeUsageBar::setFraction(double fraction)
{
    m_fraction = fraction;
    update();
}

double VolumeUsageBar::filledWidth(double fraction, double width, double height)
{
    const double clamped = fraction <= 0 ? 0 : fraction > 1 ? 1 : fraction;
    return std::max(width * clamped, height);
}

void VolumeUsageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double r = b.height() / 2;
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.12);
    QPainterPath whole;
    whole.addRoundedRect(b, r, r);
    painter.fillPath(whole, track);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(0, 0, filledWidth(m_fraction, b.width(), b.height()), b.height()), r, r);
    painter.fillPath(fill, isAlarm(m_fraction) ? SystemColor::red() : palette().color(QPalette::Highlight));
}

VolumeCell::VolumeCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("volume"));
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_name = &(new KitLabel(QString(), this))->points(13).singleLine();
    m_detail = &(new KitLabel(QString(), this))->points(10).tone(KitLabel::Tone::secondary).singleLine();
    m_bar = new VolumeUsageBar(this);
    m_eject = new QToolButton(this);
    m_eject->setObjectName(QStringLiteral("files.eject"));
    m_eject->setAutoRaise(true);
    m_eject->setToolTip(QStringLiteral("Çıkar"));
    m_eject->setAccessibleName(QStringLiteral("Çıkar"));
    connect(m_eject, &QToolButton::clicked, this, [this] {
        if (m_volume && m_sidebar)
            m_sidebar->eject(*m_volume);
    });
}

void VolumeCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The row's fixed geometry: the icon near the top with the name on its line, the bar and the
    // detail line below the name, the eject button at the trailing end on the icon's line. The
    // name always leaves the eject button's room, so names line up whether it shows or not.
    const int w = width();
    const QRect icon(SidebarOutlineView::leadingInset - 2, 5, 20, 16);
    m_icon->setGeometry(icon);
    const int leading = icon.right() + 1 + 6;
    const int centre = icon.center().y();
    const QRect eject(w - 4 - 16, centre - 8, 16, 16);
    m_eject->setGeometry(eject);
    const int nameHeight = m_name->sizeHint().height();
    m_name->setGeometry(leading, centre - nameHeight / 2, std::max(0, eject.left() - 4 - leading), nameHeight);
    const int barTop = m_name->geometry().bottom() + 1 + 3;
    m_bar->setGeometry(leading, barTop, std::max(0, w - 6 - leading), m_bar->height());
    m_detail->setGeometry(leading, barTop + m_bar->height() + 1, std::max(0, w - 6 - leading),
                          m_detail->sizeHint().height());
}

void VolumeCell::configure(const VolumeInfo &volume, SidebarViewController *sidebar)
{
    m_volume = volume;
    m_sidebar = sidebar;
    m_icon->setPixmap(
        Symbols::pixmap(volume.symbol(), palette().color(QPalette::Highlight), 13, devicePixelRatioF()));
    m_name->setText(volume.name);
    m_detail->setText(volume.detailText());
    m_bar->setFraction(volume.usedFraction());
    m_bar->setVisible(volume.total != 0);
    m_detail->setVisible(volume.total != 0);
    m_eject->setIcon(Symbols::icon(QStringLiteral("eject.fill"), SystemColor::secondaryLabel(), 10));
    m_eject->setVisible(SidebarRules::canEject(volume));
    setToolTip(volume.url.toLocalFile() + QLatin1Char('\n') + volume.detailText());
}

SidebarOutlineView::SidebarOutlineView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("files.sidebarOutline"));
    setHeaderHidden(true);
    setIndentation(0);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setMinimumWidth(180);
    setItemDelegate(new SidebarItemDelegate(this));
    ScrollStyle::apply(this);
}

void SidebarOutlineView::mousePressEvent(QMouseEvent *event)
{
    // A right click asks for the row's menu and nothing else: the row under the pointer is not
    // selected (selecting it would take the window there) and the window's folder keeps its row.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void SidebarOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!sidebar)
        return;
    if (QMenu *menu = sidebar->menu(itemAt(event->pos()), this)) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}

void SidebarOutlineView::startDrag(Qt::DropActions)
{
    if (!sidebar)
        return;
    const SidebarNodePtr node = sidebar->nodeOf(currentItem());
    if (!node || !node->url || node->kind == SidebarNode::Kind::header)
        return;
    auto *data = new QMimeData;
    data->setUrls({*node->url});
    const bool pin = node->kind == SidebarNode::Kind::pin;
    if (pin)
        data->setData(QStringLiteral("application/x-") + SidebarViewController::pinType,
                      node->url->toLocalFile().toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Other programs get a copy or a link, never a move: a pinned folder or a volume is not
    // carried off by a drag. Our own lists and this sidebar still move, by the drag's source.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    if (pin && sidebar)
        sidebar->pinDragEnded(node->url->toLocalFile(), done != Qt::IgnoreAction, QCursor::pos());
}

namespace {

struct SidebarDropPlace
{
    SidebarNodePtr target;
    int childIndex = -1;
};

SidebarDropPlace sidebarDropPlace(SidebarOutlineView *view, SidebarViewController *sidebar, const QPoint &pos)
{
    QTreeWidgetItem *item = view->itemAt(pos);
    if (!item)
        return {};
    const SidebarNodePtr node = sidebar->nodeOf(item);
    const QRect rect = view->visualItemRect(item);
    const int y = pos.y() - rect.top();
    const bool above = y < rect.height() / 4;
    const bool below = y > rect.height() * 3 / 4;
    if (node && node->kind != SidebarNode::Kind::header && (above || below) && item->parent()) {
        const SidebarNodePtr parent = sidebar->nodeOf(item->parent());
        return {parent, item->parent()->indexOfChild(item) + (below ? 1 : 0)};
    }
    return {node, -1};
}

bool sidebarIsPinDrag(const QMimeData *data)
{
    return data && data->hasFormat(QStringLiteral("application/x-") + SidebarViewController::pinType);
}

} // namespace

void SidebarOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void SidebarOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!sidebar) {
        event->ignore();
        return;
    }
    const SidebarDropPlace place = sidebarDropPlace(this, sidebar, event->position().toPoint());
    const SidebarRules::DropResult result =
        sidebar->validateDrop(event->mimeData()->urls(), sidebarIsPinDrag(event->mimeData()), place.target,
                              place.childIndex, sidebarDragMask(event));
    if (result.operation == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(result.operation == 16  ? Qt::MoveAction
                         : result.operation == 2 ? Qt::LinkAction
                                                 : Qt::CopyAction);
    event->accept();
}

void SidebarOutlineView::dropEvent(QDropEvent *event)
{
    if (!sidebar) {
        event->ignore();
        return;
    }
    const SidebarDropPlace place = sidebarDropPlace(this, sidebar, event->position().toPoint());
    if (sidebar->acceptDrop(event->mimeData()->urls(), sidebarIsPinDrag(event->mimeData()), place.target,
                            place.childIndex, sidebarDragMask(event)))
        event->acceptProposedAction();
    else
        event->ignore();
}

SidebarViewController::SidebarViewController(const FilesServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

SidebarViewController::~SidebarViewController()
{
    stopObserving();
    delete m_outline;
}

QWidget *SidebarViewController::view()
{
    if (!m_outline)
        buildView();
    return m_outline;
}

SidebarNodePtr SidebarViewController::makeHeader(const QString &title)
{
    auto node = std::make_shared<SidebarNode>();
    node->kind = SidebarNode::Kind::header;
    node->title = title;
    return node;
}

void SidebarViewController::buildView()
{
    m_outline = new SidebarOutlineView;
    m_outline->setObjectName(QStringLiteral("files.sidebar"));
    m_outline->setMinimumWidth(190);
    m_outline->setMaximumWidth(340);
    m_outline->sidebar = this;
    m_quick = makeHeader(QStringLiteral("Hızlı Erişim"));
    m_places = makeHeader(QStringLiteral("Konumlar"));
    m_mac = makeHeader(QStringLiteral("Aygıtlar"));
    m_roots = {m_quick, m_places, m_mac};
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &SidebarViewController::selectionChanged);
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const quint64 flags = KeyDownMonitor::flagsFromQt(QGuiApplication::queryKeyboardModifiers());
        rowClicked(item, flags & KeyDownEvent::commandFlag);
    });
    reload();
    QPointer<SidebarViewController> weak(this);
    NotificationCenter &center = m_services.notifications;
    for (const QString &name : {QuickAccessStore::didChangeNotification, VolumeStore::didChangeNotification})
        m_tokens.append(center.addObserver(name, this, [weak](const QVariant &) {
            if (weak)
                weak->reload();
        }));
}

void SidebarViewController::reload()
{
    if (!m_outline)
        return;
    const std::optional<QStringList> override = FilesDebug::pins();
    const QStringList paths = override ? *override : m_services.quickAccess.paths();
    m_quick->children.clear();
    for (const QString &path : paths) {
        auto node = std::make_shared<SidebarNode>();
        node->kind = SidebarNode::Kind::pin;
        node->url = QUrl::fromLocalFile(path);
        node->title = Places::displayName(*node->url, m_services.volumes, m_services.workspace);
        const QString symbol = Places::symbol(*node->url);
        node->symbol = symbol == QLatin1String("folder") ? QStringLiteral("pin") : symbol;
        m_quick->children.append(node);
    }
    if (m_quick->children.isEmpty()) {
        auto node = std::make_shared<SidebarNode>();
        node->kind = SidebarNode::Kind::placeholder;
        node->title = QStringLiteral("Klasörü buraya sürükleyin");
        node->symbol = QStringLiteral("pin");
        m_quick->children.append(node);
    }
    m_places->children.clear();
    for (const PlaceInfo &place : Places::all()) {
        auto node = std::make_shared<SidebarNode>();
        node->kind = SidebarNode::Kind::place;
        node->title = place.title;
        node->symbol = place.symbol;
        node->url = place.url;
        m_places->children.append(node);
    }
    m_mac->children.clear();
    for (const VolumeInfo &volume : m_services.volumes.volumes()) {
        auto node = std::make_shared<SidebarNode>();
        node->kind = SidebarNode::Kind::volume;
        node->title = volume.name;
        node->symbol = volume.symbol();
        node->url = volume.url;
        node->volume = volume;
        m_mac->children.append(node);
    }

    m_suppressSelection = true;
    m_outline->clear();
    m_nodes.clear();
    const QColor text = m_outline->palette().color(QPalette::WindowText);
    for (const SidebarNodePtr &root : std::as_const(m_roots)) {
        auto *header = new QTreeWidgetItem(m_outline, {root->title});
        header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        QFont font = header->font(0);
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        header->setFont(0, font);
        header->setSizeHint(0, QSize(0, 26));
        m_nodes.insert(header, root);
        for (const SidebarNodePtr &child : std::as_const(root->children)) {
            auto *row = new QTreeWidgetItem(header, {child->title});
            m_nodes.insert(row, child);
            QColor tint = m_outline->palette().color(QPalette::Highlight);
            if (child->kind == SidebarNode::Kind::placeholder) {
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
                QColor tertiary = text;
                tertiary.setAlphaF(0.3);
                row->setForeground(0, tertiary);
                tint = tertiary;
            } else {
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                              Qt::ItemIsDropEnabled);
            }
            row->setIcon(0, Symbols::icon(child->symbol, tint, 16,
                                          m_outline->palette().color(QPalette::HighlightedText)));
            if (child->kind == SidebarNode::Kind::volume && child->volume) {
                row->setText(0, QString());
                row->setIcon(0, QIcon());
                row->setSizeHint(0, QSize(0, child->volume->total > 0 ? 42 : 26));
                auto *cell = new VolumeCell;
                cell->configure(*child->volume, this);
                m_outline->setItemWidget(row, 0, cell);
            } else {
                row->setSizeHint(0, QSize(0, 26));
            }
        }
        header->setExpanded(true);
    }
    m_suppressSelection = false;
    if (!m_highlighted.isEmpty())
        highlight(m_highlighted);
}

SidebarNodePtr SidebarViewController::nodeOf(QTreeWidgetItem *item) const
{
    return item ? m_nodes.value(item) : nullptr;
}

QTreeWidgetItem *SidebarViewController::itemOf(const SidebarNodePtr &node) const
{
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
        if (it.value() == node)
            return it.key();
    return nullptr;
}

SidebarNodePtr SidebarViewController::selectedNode() const
{
    if (!m_outline)
        return nullptr;
    const QList<QTreeWidgetItem *> selected = m_outline->selectedItems();
    return selected.isEmpty() ? nullptr : nodeOf(selected.first());
}

void SidebarViewController::highlight(const QString &folder)
{
    m_highlighted = folder;
    if (!m_outline)
        return;
    const QString target = QDir::cleanPath(folder);
    QTreeWidgetItem *match = nullptr;
    for (const SidebarNodePtr &root : std::as_const(m_roots)) {
        for (const SidebarNodePtr &child : std::as_const(root->children))
            if (child->url && sidebarStandard(*child->url) == target) {
                match = itemOf(child);
                break;
            }
        if (match)
            break;
    }
    m_suppressSelection = true;
    m_outline->clearSelection();
    if (match)
        match->setSelected(true);
    m_suppressSelection = false;
}

void SidebarViewController::selectionChanged()
{
    if (m_suppressSelection || !controller)
        return;
    const SidebarNodePtr node = selectedNode();
    if (!node || !node->url)
        return;
    // While ⌘ is held the click opens a tab; the window stays where it is.
    if (KeyDownMonitor::flagsFromQt(QGuiApplication::queryKeyboardModifiers()) & KeyDownEvent::commandFlag)
        return;
    if (QDir::cleanPath(controller->current()) == sidebarStandard(*node->url))
        return;
    controller->navigate(node->url->toLocalFile(), true, {});
}

void SidebarViewController::rowClicked(QTreeWidgetItem *item, bool command)
{
    const SidebarNodePtr node = nodeOf(item);
    if (!node || !node->url || !controller)
        return;
    if (command) {
        controller->openInNewTab(node->url->toLocalFile());
        highlight(m_highlighted);
    } else {
        controller->navigate(node->url->toLocalFile(), true, {});
    }
}

QMenu *SidebarViewController::menu(QTreeWidgetItem *row, QWidget *parent)
{
    const SidebarNodePtr node = nodeOf(row);
    if (!node || !node->url)
        return nullptr;
    const QUrl url = *node->url;
    const QString path = url.toLocalFile();
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("files.sidebarMenu"));
    QPointer<SidebarViewController> weak(this);
    QuickAccessStore &quickAccess = m_services.quickAccess;
    Workspace &workspace = m_services.workspace;
    auto add = [menu](const QString &title, std::function<void()> action) {
        QAction *item = menu->addAction(title);
        QObject::connect(item, &QAction::triggered, menu, std::move(action));
    };
    add(QStringLiteral("Aç"), [weak, path] {
        if (weak && weak->controller)
            weak->controller->navigate(path, true, {});
    });
    add(QStringLiteral("Yeni sekmede aç"), [weak, path] {
        if (weak && weak->controller)
            weak->controller->openInNewTab(path);
    });
    add(QStringLiteral("Yeni pencerede aç"),
        [&windows = m_services.windows, path] { windows.open(std::optional<QString>(path), {}, nullptr); });
    menu->addSeparator();
    if (node->kind == SidebarNode::Kind::pin)
        add(QStringLiteral("Hızlı Erişim'den kaldır"), [&quickAccess, path] { quickAccess.unpin(path); });
    else if (!quickAccess.isPinned(url))
        add(QStringLiteral("Hızlı Erişim'e sabitle"), [&quickAccess, url] { quickAccess.pin({url}); });
    if (node->kind == SidebarNode::Kind::volume && node->volume && SidebarRules::canEject(*node->volume)) {
        const VolumeInfo volume = *node->volume;
        add(QStringLiteral("Çıkar"), [weak, volume] {
            if (weak)
                weak->eject(volume);
        });
    }
    if (m_services.clipboard.canPaste())
        add(QStringLiteral("Buraya yapıştır"), [weak, path] {
            if (weak && weak->controller)
                weak->controller->browser()->paste(path, false);
        });
    menu->addSeparator();
    add(QStringLiteral("Terminal'de aç"),
        [&workspace, path] { FilesWindowController::openTerminal(workspace, path); });
    add(QStringLiteral("Dosya yöneticisinde göster"), [&workspace, path] { workspace.activateFileViewerSelecting({path}); });
    add(QStringLiteral("Özellikler"), [url, &volumes = m_services.volumes, &workspace] {
        PropertiesWindow::show({url}, volumes, workspace);
    });
    return menu;
}

void SidebarViewController::eject(const VolumeInfo &volume)
{
    QPointer<SidebarViewController> weak(this);
    m_services.volumes.eject(volume, [weak, &ops = m_services.fileOps](const std::optional<QString> &error) {
        if (!error)
            return;
        QWidget *window = weak && weak->m_outline ? weak->m_outline->window() : nullptr;
        ops.showError(*error, QStringLiteral("Disk çıkarılamadı"), window);
    });
}

SidebarRules::DropResult SidebarViewController::validateDrop(const QList<QUrl> &urls, bool pinDrag,
                                                             const SidebarNodePtr &target, int childIndex,
                                                             int sourceMask) const
{
    using SidebarRules::Drop;
    Drop drop;
    drop.urls = urls;
    drop.pinDrag = pinDrag;
    drop.childIndex = childIndex;
    drop.foldersOnly = sidebarFoldersOnly(urls);
    if (!target) {
        drop.target = Drop::Target::none;
    } else if (target == m_quick) {
        drop.target = Drop::Target::quick;
    } else {
        switch (target->kind) {
        case SidebarNode::Kind::header:
            drop.target = Drop::Target::header;
            break;
        case SidebarNode::Kind::placeholder:
            drop.target = Drop::Target::placeholder;
            break;
        case SidebarNode::Kind::pin:
            drop.target = Drop::Target::pin;
            drop.pinPosition = int(m_quick->children.indexOf(target));
            break;
        case SidebarNode::Kind::place:
            drop.target = Drop::Target::place;
            break;
        case SidebarNode::Kind::volume:
            drop.target = Drop::Target::volume;
            break;
        }
    }
    if (target && target->url && controller && childIndex == -1 && !pinDrag)
        drop.browserOperation =
            controller->browser()->dropOperation(urls, target->url->toLocalFile(), sourceMask);
    return SidebarRules::validate(drop);
}

bool SidebarViewController::acceptDrop(const QList<QUrl> &urls, bool pinDrag, const SidebarNodePtr &target,
                                       int childIndex, int sourceMask)
{
    const SidebarRules::DropResult result = validateDrop(urls, pinDrag, target, childIndex, sourceMask);
    if (result.operation == 0 || !target)
        return false;
    if (result.retargetToQuick) {
        m_services.quickAccess.pin(urls, result.quickIndex);
        return true;
    }
    if (target == m_quick) {
        m_services.quickAccess.pin(urls, childIndex);
        return true;
    }
    if (!target->url)
        return false;
    QWidget *window = m_outline ? m_outline->window() : nullptr;
    m_services.fileOps.transfer(urls, *target->url,
                               result.operation == 16 ? TransferKind::move : TransferKind::copy, window);
    return true;
}

void SidebarViewController::pinDragEnded(const QString &path, bool accepted, const QPoint &globalEnd)
{
    QWidget *window = m_outline ? m_outline->window() : nullptr;
    if (accepted || !window)
        return;
    if (!window->frameGeometry().contains(globalEnd)) {
        m_services.quickAccess.unpin(path);
        DisappearingItem::show(globalEnd);
    }
}

void SidebarViewController::stopObserving()
{
    for (quint64 token : std::as_const(m_tokens))
        m_services.notifications.removeObserver(token);
    m_tokens.clear();
}
