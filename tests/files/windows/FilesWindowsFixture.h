#pragma once

#include "FilesFacilities.h"
#include "ManualThumbnails.h"
#include "TempHome.h"
#include "WindowShots.h"
#include "files/engine/ApplicationsFolder.h"
#include "files/engine/FileItem.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/FilesEngine.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/FilesWindow.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindows.h"
#include "platform/AppActivation.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"

#include <QTest>
#include <QApplication>
#include <QDir>

// A workspace that records what it is asked to open instead of starting anything.
class FilesRecordingWorkspace final : public Workspace
{
public:
    QList<QStringList> opened; // paths, then the application
    QMap<QString, QString> installed;

    std::optional<QString> urlForApplication(const QString &bundleID) const override
    {
        return installed.contains(bundleID) ? std::optional<QString>(installed.value(bundleID))
                                            : std::nullopt;
    }
    // Set: launchers opened without files really start (their Exec runs).
    bool startsLaunchers = false;
    void open(const QStringList &paths, const QString &application, OpenCompletion completion) override
    {
        opened.append(paths + QStringList{application});
        if (startsLaunchers && paths.isEmpty())
            Workspace::open(paths, application, std::move(completion));
    }
    QStringList ran; // the path, then " (uçbirimde)" when run in a terminal
    std::optional<QString> runExecutable(const QString &path, bool inTerminal) override
    {
        ran.append(path + (inTerminal ? QStringLiteral(" (uçbirimde)") : QString()));
        return std::nullopt;
    }
};

// A temporary home, a manual main queue, a simulated desktop that counts beeps, scripted
// dialogs, a recording workspace, thumbnails answered by hand, settings, a pasteboard and a
// notification center of the test's own, and a file-manager engine and window registry on them;
// every window is closed after each test.
class FilesWindowsTest : public TempHomeTest
{
protected:
    FilesWindowsTest() = default;
    // On the system's clipboard in place of a pasteboard of its own: what other programs see.
    explicit FilesWindowsTest(Pasteboard &board) : pasteboard(board) {}

    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&scheduler);
        AppActivation::set(AppActivation::Policy::accessory);
        pasteboard.clearContents();
        // Folders are read at once on the calling thread, so tests see the list right away.
        BrowserViewController::setReader([](const QUrl &folder, auto completion) {
            const ApplicationsFolder applications(XdgDirs::current());
            completion(DirectoryReader::readNow(folder, &applications));
        });
        windows.setVolumeTracking([](bool) {});
    }

    void TearDown() override
    {
        windows.closeAll();
        flush();
        BrowserViewController::setReader(nullptr);
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The main window shown at `size` and settled: the main queue run and the events handled.
    void showMainWindowSettled(QWidget &window, QSize size)
    {
        WindowShots::showSettled(window, size, [this] {
            for (int i = 0; i < 3; ++i) {
                scheduler.runPending();
                QCoreApplication::processEvents();
            }
        });
    }

    QString mkdir(const QString &relative)
    {
        const QString path = home() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    FilesWindowController *openAt(const QString &folder, const QStringList &select = {})
    {
        return windows.open(std::optional<QString>(folder), select, nullptr);
    }

    // A window on `folder` with its preview pane open, shown at 1000×600; nullptr when it was
    // not exposed.
    FilesWindowController *openShownWithPreview(const QString &folder)
    {
        FilesWindowController *w = openAt(folder);
        if (!w->isPreviewVisible())
            w->togglePreview(false);
        w->window()->resize(1000, 600);
        w->window()->show();
        return QTest::qWaitForWindowExposed(w->window()) ? w : nullptr;
    }

    Dispatch::ManualScheduler scheduler;
    SimDesktop desktop;
    ScriptedDialogs dialogs;
    FilesRecordingWorkspace workspace;
    ManualThumbnails thumbnails;
    FilesFacilities facilities;
    Pasteboard &pasteboard = facilities.pasteboard;
    Defaults &defaults = facilities.defaults;
    NotificationCenter &notifications = facilities.notifications;
    FilesEngine files{dialogs, thumbnails, defaults, pasteboard, notifications};
    FilesSettings &settings = files.settings();
    FilesClipboard &clipboard = files.clipboard();
    FilesWindows windows{files, desktop, workspace, dialogs};
};

// The same on the system's clipboard, where other file managers read and write.
class FilesWindowsClipboardTest : public FilesWindowsTest
{
protected:
    FilesWindowsClipboardTest() : FilesWindowsTest(Pasteboard::general()) {}
};
