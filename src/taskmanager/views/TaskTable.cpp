#include "taskmanager/views/TaskTable.h"

#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"

#include <QHeaderView>
#include <QTableView>

QTableView *makeTaskTable(const QString &objectName)
{
    auto *table = new QTableView;
    table->setObjectName(objectName);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setFont(KitPaint::font(12));
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollStyle::apply(table); // the thin bars of every page
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    return table;
}
