#include "contextmenu/views/MenuItemsPanel.h"

#include "contextmenu/ContextMenuPageModel.h"
#include "contextmenu/FileManagerHiddenFiles.h"
#include "contextmenu/ContextMenuStore.h"
#include "platform/AccessibilityTrust.h"
#include "shared/ContextMenuItemKind.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/PopUpButton.h"
#include "ui/RowList.h"
#include "ui/SettingRow.h"
#include "ui/Spacing.h"
#include "ui/Switch.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The panel's own inset, of its header and its footer; the items' switches end where the
// footer's switch does.
constexpr int kItemsPanelInset = 18;

QFrame *itemsPanelDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(SystemColor::separator().name(QColor::HexArgb)));
    return line;
}

// One item of the menu: grip, symbol, title with its note, explanation, switch.
class MenuItemRow : public QWidget
{
public:
    MenuItemRow(MenuItemsPanel *panel, ContextMenuStore &store, const ContextMenuEntry &entry)
        : m_panel(panel), m_store(store), m_entry(entry)
    {
        const ContextMenuConfig &config = store.config();
        setObjectName(QStringLiteral("contextmenu.item.") + ContextMenuItemKinds::toString(entry.kind));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Spacing::s, 0, kItemsPanelInset, 0);
        row->setSpacing(Spacing::s + 4);
        auto *grip = new QLabel;
        grip->setPixmap(
            Symbols::pixmap(QStringLiteral("line.3.horizontal"), SystemColor::tertiaryLabel(), 11));
        row->addWidget(grip);
        auto *symbol = new QLabel;
        symbol->setFixedWidth(20);
        symbol->setAlignment(Qt::AlignCenter);
        // An item that cannot be in the menu is shown off, whatever is saved for it.
        const bool available = ContextMenuPageModel::itemAvailable(config, entry.kind);
        const bool on = entry.enabled && available;
        symbol->setPixmap(Symbols::pixmap(ContextMenuItemKinds::symbol(entry.kind),
                                          on ? SystemColor::kitAccent() : SystemColor::secondaryLabel(), 13));
        row->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *titleLine = new QHBoxLayout;
        titleLine->setSpacing(6);
        auto *title = new KitLabel(ContextMenuPageModel::itemTitle(config, entry.kind));
        title->setObjectName(QStringLiteral("title"));
        title->points(12.5, QFont::Medium).singleLine();
        // Its full width beside the note while there is room; cut only when the row is narrow.
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        titleLine->addWidget(title);
        if (const std::optional<QString> note = ContextMenuPageModel::itemNote(config, entry.kind)) {
            auto *chip = new Chip(*note, SystemColor::secondaryLabel());
            chip->setObjectName(QStringLiteral("note"));
            titleLine->addWidget(chip);
        }
        if (entry.kind == ContextMenuItemKind::hiddenFiles)
            if (const auto none = ContextMenuPageModel::hiddenFilesNote(
                    FileManagerHiddenFiles::keepingNone(m_store.hiddenFilesFormats()))) {
                auto *chip = new Chip(none->chip, SystemColor::secondaryLabel());
                chip->setObjectName(QStringLiteral("hiddenNote"));
                chip->setToolTip(none->detail);
                titleLine->addWidget(chip);
            }
        titleLine->addStretch();
        texts->addLayout(titleLine);
        auto *subtitle = new KitLabel(ContextMenuItemKinds::subtitle(entry.kind));
        subtitle->setObjectName(QStringLiteral("subtitle"));
        subtitle->points(10.5).tone(KitLabel::Tone::secondary).maxLines(2);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addSpacing(Spacing::s);
        auto *toggle = new Switch(on, available);
        toggle->setObjectName(QStringLiteral("switch"));
        row->addWidget(toggle);
        const ContextMenuItemKind kind = entry.kind;
        QObject::connect(toggle, &Switch::toggled, this,
                         [this, kind](bool on) { m_store.setItem(kind, on); });
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu;
        QAction *up = menu.addAction(QStringLiteral("Yukarı Taşı"));
        QAction *down = menu.addAction(QStringLiteral("Aşağı Taşı"));
        up->setEnabled(ContextMenuPageModel::canMoveUp(m_store.config(), m_entry));
        down->setEnabled(ContextMenuPageModel::canMoveDown(m_store.config(), m_entry));
        QAction *chosen = menu.exec(event->globalPos());
        if (chosen == up)
            m_panel->moveRow(m_entry.kind, -1);
        else if (chosen == down)
            m_panel->moveRow(m_entry.kind, 1);
    }

private:
    MenuItemsPanel *m_panel;
    ContextMenuStore &m_store;
    ContextMenuEntry m_entry;
};

} // namespace

MenuItemsPanel::MenuItemsPanel(ContextMenuStore &store, int rowHeight, QWidget *parent)
    : Panel(0, parent), m_store(store), m_rowHeight(rowHeight), m_list(new RowList),
      m_terminal(new PopUpButton), m_rename(new Switch)
{
    setObjectName(QStringLiteral("contextmenu.items"));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(kItemsPanelInset, Spacing::s + 2, kItemsPanelInset, Spacing::s + 2);
    auto *title = new KitLabel(QStringLiteral("Menü öğeleri"));
    title->points(13, QFont::DemiBold);
    auto *hint = new KitLabel(QStringLiteral("Sürükleyerek sırala"));
    hint->points(11).tone(KitLabel::Tone::secondary);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(hint);
    body()->addLayout(header);
    body()->addWidget(itemsPanelDivider());

    m_list->setObjectName(QStringLiteral("contextmenu.items.list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; } QListWidget::item:selected { background: transparent; }"));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContentsMargins(0, 4, 0, 4);
    body()->addWidget(m_list);
    m_list->installEventFilter(this);
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int row) {
                if (m_rebuilding)
                    return;
                std::vector<int> offsets;
                for (int i = start; i <= end; ++i)
                    offsets.push_back(i);
                moveRows(offsets, row);
            });
    body()->addWidget(itemsPanelDivider());

    auto *footer = new QWidget;
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(kItemsPanelInset, kItemsPanelInset, kItemsPanelInset, kItemsPanelInset);
    footerLayout->setSpacing(Spacing::s + 4);
    m_terminal->setObjectName(QStringLiteral("contextmenu.terminal"));
    m_terminal->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_terminalRow = new SettingRow(QStringLiteral("Terminal"), QString(), m_terminal);
    footerLayout->addWidget(m_terminalRow);
    footerLayout->addWidget(itemsPanelDivider());
    m_rename->setObjectName(QStringLiteral("contextmenu.rename"));
    m_renameRow = new SettingRow(QStringLiteral("Oluşturunca yeniden adlandır"),
                                 ContextMenuPageModel::renameDetail(true), m_rename);
    footerLayout->addWidget(m_renameRow);
    body()->addWidget(footer);
    connect(m_terminal, &QComboBox::activated, this, &MenuItemsPanel::chooseTerminal);
    connect(m_rename, &Switch::toggled, this, [this](bool on) {
        ContextMenuConfig copy = m_store.config();
        copy.renameAfterCreate = on;
        m_store.setConfig(copy);
    });

    connect(&m_store, &ContextMenuStore::changed, this, &MenuItemsPanel::refresh);
    refresh();
}

void MenuItemsPanel::refresh()
{
    rebuildRows();
    const ContextMenuConfig &config = m_store.config();
    m_terminal->clear();
    int selected = -1;
    for (const TerminalApp &terminal : m_store.terminals()) {
        m_terminal->addItem(terminal.name, terminal.bundleID);
        if (terminal.bundleID == config.terminalBundleID)
            selected = m_terminal->count() - 1;
    }
    m_terminal->setCurrentIndex(selected);
    // No terminal at all: the picker says so rather than showing an empty box.
    const bool none = m_terminal->count() == 0;
    m_terminal->setPlaceholderText(none ? QStringLiteral("Terminal bulunamadı") : QString());
    m_terminal->setEnabled(!none);
    // The item by the name the menus give it.
    m_terminalRow->setDetail(QStringLiteral("“") + ContextMenuItemKinds::terminalTitle(config.terminalName) +
                             QStringLiteral("” bu uygulamayı kullanır."));
    // Where nothing can start the file manager's renaming, the switch would promise what does
    // not happen: off, and its line says what does.
    const bool canRename = AccessibilityTrust::permissionExists();
    m_rename->setOn(canRename && config.renameAfterCreate);
    m_rename->setSwitchEnabled(canRename);
    m_renameRow->setDetail(
        ContextMenuPageModel::renameDetail(AccessibilityTrust::isTrusted(), AccessibilityTrust::permissionExists()));
}

void MenuItemsPanel::rebuildRows()
{
    const ContextMenuConfig &config = m_store.config();
    // Rebuilt only when something a row shows has changed, so a drag in progress or a row's
    // context menu is not pulled away by unrelated changes.
    QString shown =
        config.terminalName + QLatin1Char('|') + (config.vscodePath ? QStringLiteral("v") : QString()) +
        QString::number(config.cutPaths.size()) + (config.filesAvailable ? QStringLiteral("f") : QString());
    for (const ContextMenuEntry &e : config.items)
        shown += QLatin1Char('|') + e.id() + (e.enabled ? QStringLiteral("+") : QStringLiteral("-"));
    if (shown == m_rowsShown && m_list->count() == config.items.size())
        return;
    m_rowsShown = shown;
    m_rebuilding = true;
    m_list->clear();
    for (const ContextMenuEntry &entry : config.items) {
        auto *item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, m_rowHeight));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        auto *row = new MenuItemRow(this, m_store, entry);
        row->setContentsMargins(0, 4, 0, 4);
        m_list->setItemWidget(item, row);
    }
    m_rebuilding = false;
    fitRowHeights();
}

bool MenuItemsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->size().width() != static_cast<QResizeEvent *>(event)->oldSize().width())
        fitRowHeights();
    return Panel::eventFilter(watched, event);
}

void MenuItemsPanel::fitRowHeights()
{
    const int width = m_list->viewport()->width();
    int total = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const QWidget *row = m_list->itemWidget(item);
        // What wrapping adds at this width over the row's one-line height.
        const int wrapped = row && width > 0 ? row->heightForWidth(width) - row->heightForWidth(QWIDGETSIZE_MAX) : 0;
        const int height = m_rowHeight + std::max(0, wrapped);
        if (item->sizeHint().height() != height)
            item->setSizeHint(QSize(0, height));
        total += height;
    }
    m_list->setFixedHeight(ContextMenuPageModel::itemListHeight(0) + total); // the list's margins
}

void MenuItemsPanel::moveRows(const std::vector<int> &offsets, int destination)
{
    ContextMenuConfig copy = m_store.config();
    copy.moveItems(offsets, destination);
    m_rowsShown.clear(); // the list moved its own items: draw it again from the store
    m_store.setConfig(copy);
    refresh();
}

void MenuItemsPanel::moveRow(ContextMenuItemKind kind, int step)
{
    ContextMenuConfig copy = m_store.config();
    copy.moveItem(kind, step);
    m_store.setConfig(copy);
}

void MenuItemsPanel::chooseTerminal(int index)
{
    const QString id = m_terminal->itemData(index).toString();
    for (const TerminalApp &terminal : m_store.terminals()) {
        if (terminal.bundleID == id) {
            m_store.setTerminal(terminal.bundleID, terminal.name);
            return;
        }
    }
}
