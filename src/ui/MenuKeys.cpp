#include "ui/MenuKeys.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QShortcut>

namespace {

const QString menuKeysName = QStringLiteral("menuKeys.row");

void menuKeysGather(QMenu *menu, QList<QAction *> &rows, QList<QPointer<QMenu>> &menus)
{
    menus.append(menu);
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu())
            menuKeysGather(sub, rows, menus);
        else if (!action->isSeparator() && !action->shortcut().isEmpty())
            rows.append(action);
    }
}

void menuKeysBuild(QMenu *top)
{
    QList<QAction *> rows;
    QList<QPointer<QMenu>> menus;
    menuKeysGather(top, rows, menus);
    // Each open level is the active pop-up in turn, so every level answers every row.
    for (QMenu *menu : menus) {
        qDeleteAll(menu->findChildren<QShortcut *>(menuKeysName, Qt::FindDirectChildrenOnly));
        for (QAction *row : rows) {
            auto *shortcut = new QShortcut(row->shortcut(), menu);
            shortcut->setObjectName(menuKeysName);
            QObject::connect(shortcut, &QShortcut::activated, menu, [menus, target = QPointer<QAction>(row)] {
                for (qsizetype i = menus.size() - 1; i >= 0; --i)
                    if (menus[i] && menus[i]->isVisible())
                        menus[i]->close();
                if (target && target->isEnabled())
                    target->trigger();
            });
        }
    }
}

} // namespace

namespace MenuKeys {

void answerWhileOpen(QMenu *menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { menuKeysBuild(menu); });
    menuKeysBuild(menu);
}

} // namespace MenuKeys
