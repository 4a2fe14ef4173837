#include "permissions/views/PermissionsListPane.h"

#include "permissions/PermissionsStore.h"
#include "permissions/TCCCatalog.h"
#include "permissions/views/AppIcon.h"
#include "permissions/views/CountBadge.h"
#include "permissions/views/PermissionsContent.h"
#include "permissions/views/ServiceIcon.h"
#include "ui/KitLabel.h"
#include "ui/ScrollStyle.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kListRowHeight = 34;

QString permissionsListStyle()
{
    const QColor border = SystemColor::withOpacity(SystemColor::separator(), 0.6);
    const QColor selected = SystemColor::withOpacity(SystemColor::accent(), 0.18);
    return QStringLiteral(
               "QListWidget { border: 1px solid %1; border-radius: 10px; background: %2; padding: 4px; }"
               "QListWidget::item { border-radius: 6px; }"
               "QListWidget::item:selected { background: %3; }")
        .arg(border.name(QColor::HexArgb), SystemColor::controlBackground().name(QColor::HexArgb),
             selected.name(QColor::HexArgb));
}

} // namespace

PermissionsListPane::PermissionsListPane(PermissionsContent &page, QWidget *parent)
    : QWidget(parent), m_page(page), m_list(new QListWidget(this)), m_empty(nullptr)
{
    setObjectName(QStringLiteral("permissionsList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("permissionsListView"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAlternatingRowColors(false);
    m_list->setStyleSheet(permissionsListStyle());
    ScrollStyle::apply(m_list);
    layout->addWidget(m_list);
    auto *empty = new KitLabel;
    empty->tone(KitLabel::Tone::secondary);
    empty->setAlignment(Qt::AlignCenter);
    empty->setObjectName(QStringLiteral("emptyListText"));
    empty->setParent(m_list->viewport());
    m_empty = empty;
    m_empty->hide();
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling || !item)
            return;
        const QString id = item->data(Qt::UserRole).toString();
        if (m_page.view() == PermView::app)
            m_page.setAppSel(id);
        else
            m_page.setServiceSel(id);
    });
}

QWidget *PermissionsListPane::appRow(const QString &client, bool isBundle, int granted)
{
    PermissionsStore &store = m_page.store();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 2, 6, 2);
    h->setSpacing(8);
    h->addWidget(new AppIcon(store.icon(client), !isBundle, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new KitLabel(store.displayName(client));
    name->singleLine();
    name->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(name);
    if (!store.clientExists(client)) {
        auto *absent = new KitLabel(QStringLiteral("Kurulu değil"));
        absent->points(10).tone(KitLabel::Tone::secondary);
        absent->setObjectName(QStringLiteral("notInstalled"));
        texts->addWidget(absent);
    }
    h->addLayout(texts, 1);
    h->addSpacing(4);
    h->addWidget(new CountBadge(granted));
    return row;
}

QWidget *PermissionsListPane::serviceRow(const QString &serviceID, bool showCount, int granted)
{
    const TCCServiceInfo info = TCCCatalog::info(serviceID);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 2, 6, 2);
    h->setSpacing(8);
    h->addWidget(new ServiceIcon(info, 20));
    auto *title = new KitLabel(info.title);
    title->maxLines(2);
    title->setObjectName(QStringLiteral("rowTitle"));
    h->addWidget(title, 1);
    h->addSpacing(4);
    if (showCount)
        h->addWidget(new CountBadge(granted));
    return row;
}

void PermissionsListPane::refresh()
{
    const int scroll = m_list->verticalScrollBar()->value();
    m_filling = true;
    m_list->clear();
    PermissionsStore &store = m_page.store();
    if (m_page.view() == PermView::app) {
        const QList<TCCAppGroup> groups = m_page.filteredApps();
        for (const TCCAppGroup &g : groups) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, g.id);
            item->setSizeHint(QSize(0, kListRowHeight));
            m_list->setItemWidget(item, appRow(g.id, g.isBundle, g.grantedCount()));
        }
        const bool showEmpty = store.loaded() && groups.isEmpty();
        m_empty->setText(store.userError() ? QStringLiteral("Okunamadı") : QStringLiteral("Kayıt yok"));
        m_empty->setVisible(showEmpty);
    } else {
        for (const TCCServiceInfo &s : m_page.filteredServices()) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, s.id);
            item->setSizeHint(QSize(0, kListRowHeight));
            const int granted = TCCGrouping::grantedCount(s, store.entries(), m_page.showApple());
            // The desktop's store keeps the location too, so its count means something there.
            m_list->setItemWidget(item,
                                  serviceRow(s.id, s.isTCCService() || store.readsDesktopStore(), granted));
        }
        m_empty->setVisible(false);
    }
    m_filling = false;
    syncSelection();
    m_list->verticalScrollBar()->setValue(scroll);
    m_empty->setGeometry(m_list->viewport()->rect());
}

void PermissionsListPane::syncSelection()
{
    const std::optional<QString> selected =
        m_page.view() == PermView::app ? m_page.appSel() : m_page.serviceSel();
    const QScopedValueRollback<bool> quiet(m_filling, true);
    for (int i = 0; i < m_list->count(); ++i) {
        if (selected && m_list->item(i)->data(Qt::UserRole).toString() == *selected) {
            if (m_list->currentRow() != i)
                m_list->setCurrentRow(i);
            return;
        }
    }
    // Nothing chosen, or the choice is not listed: no row is highlighted.
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}

QStringList PermissionsListPane::rowIds() const
{
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i)
        ids << m_list->item(i)->data(Qt::UserRole).toString();
    return ids;
}

QString PermissionsListPane::highlighted() const
{
    const QList<QListWidgetItem *> items = m_list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

void PermissionsListPane::choose(const QString &id)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole).toString() == id) {
            m_list->setCurrentRow(i);
            return;
        }
    }
}

void PermissionsListPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_empty->setGeometry(m_list->viewport()->rect());
}
