#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

struct KeyDownEvent;
class FilesWindow;
class FilesSettings;
class FilesWindowController;
class QStackedWidget;
class QTabBar;
class QToolButton;

// A tab group of file-manager windows: one top-level window with a tab bar (shown from two
// tabs on) over the pages, each a FilesWindow with its own controller. The frame is saved under
// "TessaranFilesWindow" in `settings` as the window moves and resizes.
class FilesWindowHost : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 1060;
    static constexpr int contentHeight = 660;
    static constexpr int cascadeOffset = 22;

    explicit FilesWindowHost(FilesSettings &settings);
    ~FilesWindowHost() override;

    void addPage(FilesWindow *page);
    void removePage(FilesWindow *page);
    QList<FilesWindow *> pages() const;
    FilesWindow *selectedPage() const;
    void selectPage(FilesWindow *page);
    void pageTitleChanged(FilesWindow *page);

    QTabBar *tabBar() const { return m_tabBar; }
    QToolButton *newTabButton() const { return m_newTab; }

    // Restores the saved frame, else centres the window on its screen.
    void restoreFrame();
    // Moves and resizes without saving the frame (laying out before the window is shown).
    void setFrameQuietly(const QRect &frame);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveFrame();
    void syncTabs();

    FilesSettings &m_settings;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QToolButton *m_newTab = nullptr;
    bool m_quiet = false;
    bool m_offered = false;
    bool m_consumed = false;
};

// One file-manager window (a tab of its host). Carries the window-level behaviour the
// controller relies on: title, frame, tabbing, closing and the Windows-style key handling.
class FilesWindow : public QWidget
{
    Q_OBJECT

public:
    // Its first host keeps its frame in `settings`.
    explicit FilesWindow(FilesSettings &settings);
    ~FilesWindow() override;

    QPointer<FilesWindowController> filesController;

    FilesWindowHost *host() const { return m_host; }
    void setHost(FilesWindowHost *host) { m_host = host; }

    void setTitle(const QString &title);
    const QString &title() const { return m_title; }

    QRect frame() const;
    void setFrameTopLeftPoint(const QPoint &point);
    static QPoint cascadeTopLeftFromPoint(const QPoint &point);

    void makeKeyAndOrderFront();
    // Moves `other` into this window's tab group, after this one.
    void addTabbedWindow(FilesWindow *other);
    QList<FilesWindow *> tabbedWindows() const;

    // The close button and ⌘W: the window closes (its controller tears down first).
    void performClose();
    void closeWindow();
    bool isClosed() const { return m_closed; }
    bool isOnScreen() const;

    // The Windows-style keys; true when the key was taken (also when it only beeped).
    bool performKeyEquivalent(const KeyDownEvent &event, bool editing);
    // Whether the focus is in a text field of this window.
    bool isEditingText() const;

private:
    QPointer<FilesWindowHost> m_host;
    QString m_title;
    bool m_closed = false;
};
