#include "files/windows/FilesDebug.h"

#include "files/engine/FileOps.h"
#include "files/engine/FilesFlags.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/FilesWindow.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindows.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "ui/WindowFlags.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPointer>

namespace FilesDebug {

namespace {

std::optional<double> filesDebugNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QStringList> pins()
{
    const std::optional<QStringList> value = LaunchArgs::values(FilesFlags::pins);
    if (!value)
        return std::nullopt;
    return value->first().split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

void runOpenArgument(FilesWindows &windows)
{
    const std::optional<QStringList> path = LaunchArgs::values(FilesFlags::open);
    if (!path)
        return;
    const QString value = path->first();
    Dispatch::mainAfter(0.8, [&windows, value] { openWindow(windows, value); });
}

FilesWindowController *openWindow(FilesWindows &windows, const QString &path)
{
    WindowFlags::applyAppearance();
    FilesWindowController *controller = windows.open(std::optional<QString>(path), {}, nullptr);
    if (const std::optional<QStringList> view = LaunchArgs::values(FilesFlags::view))
        controller->setViewMode(view->first() == QLatin1String("icons") ? QStringLiteral("icons")
                                                                        : QStringLiteral("details"),
                                false);
    if (LaunchArgs::has(FilesFlags::preview) && !controller->isPreviewVisible())
        controller->togglePreview(false);
    if (const std::optional<QStringList> size = LaunchArgs::values(FilesFlags::size)) {
        const std::optional<double> width = filesDebugNumber(size->at(0));
        const std::optional<double> height = filesDebugNumber(size->at(1));
        FilesWindowHost *host = controller->window() ? controller->window()->host() : nullptr;
        // Infinite and not-a-number sizes pass the number check but are no size.
        if (width && height && std::isfinite(*width) && std::isfinite(*height) && host) {
            const QRectF frame = WindowFlags::sizedFrame(host->geometry(), QSizeF(*width, *height),
                                                         QSizeF(host->minimumSize()));
            host->setGeometry(frame.toRect());
        }
    }
    QPointer<FilesWindowController> keep(controller);
    Dispatch::mainAfter(0.6, [keep, path] {
        if (keep)
            applyItemFlags(keep, path);
    });
    return controller;
}

void applyItemFlags(FilesWindowController *controller, const QString &path)
{
    if (const std::optional<QStringList> name = LaunchArgs::values(FilesFlags::select)) {
        // The folder as the window shows it: the argument may be relative, "~" or hold "..".
        const QString folder = controller->current().isEmpty() ? path : controller->current();
        const QString item = folder.endsWith(QLatin1Char('/')) ? QString(folder + name->first())
                                                               : QString(folder + QLatin1Char('/') + name->first());
        controller->browser()->select({item}, true);
    }
    if (LaunchArgs::has(FilesFlags::props))
        controller->browser()->showProperties();
    if (const std::optional<QStringList> copy = LaunchArgs::values(FilesFlags::copy))
        controller->services().fileOps.transfer({QUrl::fromLocalFile(copy->at(0))}, QUrl::fromLocalFile(copy->at(1)),
                                                 TransferKind::copy, controller->window());
    if (const std::optional<QStringList> menu = LaunchArgs::values(FilesFlags::menu)) {
        QPointer<FilesWindowController> keep(controller);
        const bool onItem = menu->first() == QLatin1String("item");
        Dispatch::mainAfter(0.4, [keep, onItem] {
            if (keep)
                showMenu(keep, onItem);
        });
    }
}

void showMenu(FilesWindowController *controller, bool onItem)
{
    BrowserViewController *browser = controller->browser();
    if (onItem && browser->selectedIndexes().isEmpty())
        browser->selectItem(0);
    QMenu *menu = browser->contextMenu(onItem);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractItemView *list = browser->activeView();
    const QList<int> selected = browser->selectedIndexes();
    QPoint at(240, 90);
    if (onItem && !selected.isEmpty() && browser->mode() == QLatin1String("details")) {
        const QRect row = list->visualRect(list->model()->index(selected.last(), 0));
        at = QPoint(200, row.bottom() + 1 - 4);
    }
    menu->popup(list->viewport()->mapToGlobal(at));
}

} // namespace FilesDebug
