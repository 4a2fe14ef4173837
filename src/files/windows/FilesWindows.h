#pragma once

#include "files/engine/FileWindowRegistry.h"
#include "files/windows/FilesServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Desktop;
class Dialogs;
class FilesEngine;
class FilesWindowController;
class Workspace;

// The registry of open file-manager windows, one per program: the only way anything opens one.
// It keeps every window's controller alive until the window closes, counts them, closes them
// all, announces every change, and makes the application regular while a window is open.
class FilesWindows : public QObject, public FileWindowRegistry
{
    Q_OBJECT

public:
    // The windows it opens work on `engine` and the system's facilities given here.
    FilesWindows(FilesEngine &engine, Desktop &desktop, Workspace &workspace, Dialogs &dialogs);

    // A new window at `folder` (the start folder when none), with `select` selected, joined to
    // `tabbedWith`'s tab group when that window still exists.
    FilesWindowController *open(const std::optional<QString> &folder, const QStringList &select = {},
                                FilesWindowController *tabbedWith = nullptr);

    void openNew() override;
    void open(const QString &folder, const QStringList &selection) override;
    void closeAll() override;
    bool hasWindows() const override { return !m_controllers.isEmpty(); }
    int count() const override { return int(m_controllers.size()); }
    const QList<FilesWindowController *> &controllers() const { return m_controllers; }

    // What the windows it opens are handed: this registry, the engine's parts and the facilities.
    FilesServices services();
    FilesEngine &engine() const { return m_engine; }

    // The close path of a window: its controller leaves the registry.
    void controllerDidClose(FilesWindowController *controller);

    // Volume tracking is on while a window is open; a test watches it through this hook, which
    // then stands in for the engine's volume store.
    void setVolumeTracking(std::function<void(bool)> hook) { m_volumeTracking = std::move(hook); }

Q_SIGNALS:
    // "TessaranFilesWindowsDidChange": after every opening and every closing.
    void didChange();

private:
    FilesEngine &m_engine;
    Desktop &m_desktop;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    QList<FilesWindowController *> m_controllers;
    std::function<void(bool)> m_volumeTracking;
};
