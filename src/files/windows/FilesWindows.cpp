#include "files/windows/FilesWindows.h"

#include "files/engine/FilesEngine.h"
#include "files/windows/FilesWindow.h"
#include "files/windows/FilesWindowController.h"
#include "platform/AppActivation.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QWidget>

namespace {
bool filesMainWindowVisible()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName().startsWith(QLatin1String("main")) && widget->isVisible())
            return true;
    return false;
}
} // namespace

FilesWindows::FilesWindows(FilesEngine &engine, Desktop &desktop, Workspace &workspace, Dialogs &dialogs)
    : m_engine(engine), m_desktop(desktop), m_workspace(workspace), m_dialogs(dialogs)
{
}

FilesServices FilesWindows::services()
{
    return {*this,
            m_engine.settings(),
            m_engine.fileOps(),
            m_engine.clipboard(),
            m_engine.undo(),
            m_engine.quickAccess(),
            m_engine.volumes(),
            m_engine.thumbnails(),
            m_desktop,
            m_workspace,
            m_dialogs,
            m_engine.pasteboard(),
            m_engine.notifications()};
}

FilesWindowController *FilesWindows::open(const std::optional<QString> &folder, const QStringList &select,
                                          FilesWindowController *tabbedWith)
{
    AppActivation::set(AppActivation::Policy::regular);
    if (m_volumeTracking)
        m_volumeTracking(true);
    else
        m_engine.volumes().setActive(true);
    const QString target =
        folder && !folder->isEmpty() ? *folder : m_engine.settings().startURL().toLocalFile();
    // Looked up before the new window exists: a partner that has closed may have left its address
    // to the new controller, which would then be taken for it.
    FilesWindowController *stillOpen =
        tabbedWith && m_controllers.contains(tabbedWith) ? tabbedWith : nullptr;
    auto *controller = new FilesWindowController(services(), target, select);
    m_controllers.append(controller);

    FilesWindow *window = controller->window();
    FilesWindow *partner = stillOpen ? stillOpen->window() : nullptr;
    if (partner && !partner->isClosed() && window) {
        partner->addTabbedWindow(window);
        window->makeKeyAndOrderFront();
    } else {
        if (m_controllers.size() >= 2) {
            FilesWindowController *previous = m_controllers[m_controllers.size() - 2];
            if (previous->window() && window)
                window->setFrameTopLeftPoint(
                    FilesWindow::cascadeTopLeftFromPoint(previous->window()->frame().topLeft()));
        }
        if (window)
            window->makeKeyAndOrderFront();
    }
    Q_EMIT didChange();
    return controller;
}

void FilesWindows::openNew()
{
    open(std::nullopt, {}, nullptr);
}

void FilesWindows::open(const QString &folder, const QStringList &selection)
{
    open(std::optional<QString>(folder), selection, nullptr);
}

void FilesWindows::closeAll()
{
    const QList<FilesWindowController *> copy = m_controllers;
    for (FilesWindowController *controller : copy)
        if (FilesWindow *window = controller->window())
            window->closeWindow();
}

void FilesWindows::controllerDidClose(FilesWindowController *controller)
{
    m_controllers.removeAll(controller);
    if (m_controllers.isEmpty()) {
        if (m_volumeTracking)
            m_volumeTracking(false);
        else
            m_engine.volumes().setActive(false);
        if (!filesMainWindowVisible())
            AppActivation::set(AppActivation::Policy::accessory);
    }
    controller->deleteLater();
    Q_EMIT didChange();
}
