#pragma once

#include "files/windows/FilesServices.h"
#include "platform/Volumes.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AddressBar;
class BrowserViewController;
class FilesWindow;
class PreviewViewController;
class QAction;
class QActionGroup;
class QLineEdit;
class QSplitter;
class QToolBar;
class SidebarViewController;
class Workspace;

// Drives one file-manager window (a tab is a window of its own): builds the window, the
// split of sidebar, browser and preview, the toolbar with the address bar and the search field,
// and owns the navigation: the folder shown, the back and forward history, going up, typed
// addresses, tabs, the view mode and the preview pane.
class FilesWindowController : public QObject
{
    Q_OBJECT

public:
    // Posted before a volume leaves, with {"NSDevicePath": mount path} as its object.
    static inline const QString &willUnmountNotification = Volumes::willUnmountNotification;

    FilesWindowController(const FilesServices &services, const QString &folder, const QStringList &select);
    ~FilesWindowController() override;

    FilesWindow *window() const;
    const FilesServices &services() const { return m_services; }
    BrowserViewController *browser() const { return m_browser; }
    SidebarViewController *sidebar() const { return m_sidebar; }
    PreviewViewController *preview() const { return m_preview; }
    AddressBar *address() const { return m_address; }
    QLineEdit *search() const { return m_search; }
    QSplitter *split() const { return m_split; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *backItem() const { return m_backItem; }
    QAction *forwardItem() const { return m_forwardItem; }
    QAction *upItem() const { return m_upItem; }
    QActionGroup *viewGroup() const { return m_viewGroup; }

    const QString &current() const { return m_current; }
    const QStringList &backList() const { return m_back; }
    const QStringList &forwardList() const { return m_forward; }

    void navigate(const QString &url, bool record = true, const QStringList &select = {});
    void goBack();
    void goForward();
    void goUp();
    bool canGoBack() const { return !m_back.isEmpty(); }
    void updateChrome();
    bool openTyped(const QString &text);
    void openInNewTab(const QString &folder);
    void newTab();
    void newWindow();
    void focusAddressBar();
    void focusSearchField();
    void clearSearchField();
    // "details" or "icons".
    void setViewMode(const QString &mode, bool persist);
    void togglePreview(bool persist);
    bool isPreviewVisible() const;
    void selectionDidChange();
    // The volume mounted at `devicePath` is about to leave.
    void volumeWillUnmount(const QString &devicePath);

    static void openTerminal(Workspace &workspace, const QString &folder);
    // The menus' item for it, named after the terminal it starts ("QTerminal'de aç").
    static QString openTerminalTitle(const Workspace &workspace);

    // The window is closing: parts torn down, observers removed, the registry told.
    void windowWillClose();

protected:
    // Return, Escape and Down Arrow of the search field.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void showTarget(const QString &target, const QStringList &select);

    FilesServices m_services;
    QPointer<FilesWindow> m_window;
    BrowserViewController *m_browser = nullptr;
    SidebarViewController *m_sidebar = nullptr;
    PreviewViewController *m_preview = nullptr;
    QSplitter *m_split = nullptr;
    AddressBar *m_address = nullptr;
    QLineEdit *m_search = nullptr;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_viewGroup = nullptr;
    QAction *m_backItem = nullptr;
    QAction *m_forwardItem = nullptr;
    QAction *m_upItem = nullptr;
    QString m_current;
    QStringList m_back;
    QStringList m_forward;
    QList<quint64> m_tokens;
    bool m_closed = false;
};
