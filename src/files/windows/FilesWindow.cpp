#include "files/windows/FilesWindow.h"

#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/Places.h"
#include "files/windows/AddressBar.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindowKeys.h"
#include "files/windows/FilesWindows.h"
#include "platform/Desktop.h"
#include "platform/KeyDownMonitor.h"
#include "platform/KeyboardLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The key's characters ignoring ⌘, ⌃ and ⌥: Qt's key with ⇧ already applied.
QString filesKeyCharacters(const QKeyEvent &event)
{
    const int key = event.key();
    if (key >= 0x20 && key < Qt::Key_Escape && QChar::isPrint(char32_t(key))) {
        const char32_t code = char32_t(key);
        return QString::fromUcs4(&code, 1).toLower();
    }
    return {};
}

} // namespace

FilesWindowHost::FilesWindowHost(FilesSettings &settings) : m_settings(settings)
{
    setObjectName(QStringLiteral("files.window"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tabRow = new QWidget(central);
    auto *tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    m_tabBar = new QTabBar(tabRow);
    m_tabBar->setObjectName(QStringLiteral("files.tabs"));
    m_tabBar->setTabsClosable(true);
    m_tabBar->setExpanding(true);
    m_tabBar->setDocumentMode(true);
    tabLayout->addWidget(m_tabBar, 1);
    m_newTab = new QToolButton(tabRow);
    m_newTab->setObjectName(QStringLiteral("files.newTab"));
    m_newTab->setText(QStringLiteral("+"));
    m_newTab->setAutoRaise(true);
    m_newTab->setToolTip(QStringLiteral("Yeni sekme"));
    tabLayout->addWidget(m_newTab);
    layout->addWidget(tabRow);
    tabRow->hide();
    m_stack = new QStackedWidget(central);
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);
    setMinimumSize(780, 440);
    resize(contentWidth, contentHeight);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_stack->count()) {
            m_stack->setCurrentIndex(index);
            if (auto *page = qobject_cast<FilesWindow *>(m_stack->currentWidget()))
                setWindowTitle(page->title());
        }
    });
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (auto *page = qobject_cast<FilesWindow *>(m_stack->widget(index)))
            page->performClose();
    });
    connect(m_tabBar, &QTabBar::tabMoved, this, [this](int from, int to) {
        QWidget *page = m_stack->widget(from);
        m_stack->removeWidget(page);
        m_stack->insertWidget(to, page);
        m_stack->setCurrentIndex(m_tabBar->currentIndex());
    });
    m_tabBar->setMovable(true);
    // The tab bar's new-tab button: a tab at the selected tab's folder.
    connect(m_newTab, &QToolButton::clicked, this, [this] {
        if (FilesWindow *page = selectedPage(); page && page->filesController)
            page->filesController->newTab();
    });
    qApp->installEventFilter(this);
}

FilesWindowHost::~FilesWindowHost()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void FilesWindowHost::addPage(FilesWindow *page)
{
    page->setHost(this);
    m_stack->addWidget(page);
    m_tabBar->addTab(page->title());
    syncTabs();
}

void FilesWindowHost::removePage(FilesWindow *page)
{
    const int index = m_stack->indexOf(page);
    if (index < 0)
        return;
    m_stack->removeWidget(page);
    m_tabBar->removeTab(index);
    page->setParent(nullptr);
    page->setHost(nullptr);
    syncTabs();
}

QList<FilesWindow *> FilesWindowHost::pages() const
{
    QList<FilesWindow *> list;
    for (int i = 0; i < m_stack->count(); ++i)
        list.append(static_cast<FilesWindow *>(m_stack->widget(i)));
    return list;
}

FilesWindow *FilesWindowHost::selectedPage() const
{
    return qobject_cast<FilesWindow *>(m_stack->currentWidget());
}

void FilesWindowHost::selectPage(FilesWindow *page)
{
    const int index = m_stack->indexOf(page);
    if (index >= 0)
        m_tabBar->setCurrentIndex(index);
}

void FilesWindowHost::pageTitleChanged(FilesWindow *page)
{
    const int index = m_stack->indexOf(page);
    if (index < 0)
        return;
    m_tabBar->setTabText(index, page->title());
    if (page == selectedPage())
        setWindowTitle(page->title());
}

void FilesWindowHost::syncTabs()
{
    m_tabBar->parentWidget()->setVisible(m_stack->count() > 1);
    if (FilesWindow *page = selectedPage())
        setWindowTitle(page->title());
}

void FilesWindowHost::restoreFrame()
{
    const QByteArray saved = m_settings.read(FilesPrefs::Settings::windowFrame);
    m_quiet = true;
    const bool restored = !saved.isEmpty() && restoreGeometry(saved);
    if (!restored) {
        resize(contentWidth, contentHeight);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    m_quiet = false;
}

void FilesWindowHost::setFrameQuietly(const QRect &frame)
{
    m_quiet = true;
    setGeometry(frame);
    m_quiet = false;
}

void FilesWindowHost::saveFrame()
{
    if (!m_quiet && isVisible())
        m_settings.write(FilesPrefs::Settings::windowFrame, saveGeometry());
}

void FilesWindowHost::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    saveFrame();
}

void FilesWindowHost::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    saveFrame();
}

void FilesWindowHost::closeEvent(QCloseEvent *event)
{
    // The window's close button closes every tab; the last one takes the host with it.
    saveFrame();
    const QList<FilesWindow *> open = pages();
    for (FilesWindow *page : open)
        page->closeWindow();
    event->accept();
}

bool FilesWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        if (event->type() == QEvent::KeyRelease)
            m_offered = false;
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    FilesWindow *page = selectedPage();
    if (!page)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // One key press comes as an override question and then as the press itself: it is offered
    // once, and the press of a taken key is swallowed.
    if (event->type() == QEvent::KeyPress && m_offered) {
        m_offered = false;
        return m_consumed;
    }
    std::optional<KeyDownEvent> down = KeyDownMonitor::fromQt(*key);
    if (!down)
        return false;
    down->characters = filesKeyCharacters(*key);
    const bool taken = page->performKeyEquivalent(*down, page->isEditingText());
    if (event->type() == QEvent::ShortcutOverride) {
        m_offered = true;
        m_consumed = taken;
        if (taken)
            key->accept();
    }
    return taken;
}

FilesWindow::FilesWindow(FilesSettings &settings)
{
    setObjectName(QStringLiteral("files.page"));
    auto *host = new FilesWindowHost(settings);
    host->addPage(this);
}

FilesWindow::~FilesWindow()
{
    if (m_host) {
        FilesWindowHost *host = m_host;
        host->removePage(this);
        if (host->pages().isEmpty())
            host->deleteLater();
    }
}

void FilesWindow::setTitle(const QString &title)
{
    m_title = title;
    if (m_host)
        m_host->pageTitleChanged(this);
}

QRect FilesWindow::frame() const
{
    return m_host ? m_host->frameGeometry() : QRect();
}

void FilesWindow::setFrameTopLeftPoint(const QPoint &point)
{
    if (m_host)
        m_host->move(point);
}

QPoint FilesWindow::cascadeTopLeftFromPoint(const QPoint &point)
{
    return point + QPoint(FilesWindowHost::cascadeOffset, FilesWindowHost::cascadeOffset);
}

void FilesWindow::makeKeyAndOrderFront()
{
    if (!m_host)
        return;
    m_host->selectPage(this);
    m_host->show();
    m_host->raise();
    m_host->activateWindow();
}

void FilesWindow::addTabbedWindow(FilesWindow *other)
{
    if (!m_host || !other || other == this)
        return;
    FilesWindowHost *old = other->host();
    if (old == m_host)
        return;
    if (old) {
        old->removePage(other);
        if (old->pages().isEmpty())
            old->deleteLater();
    }
    m_host->addPage(other);
}

QList<FilesWindow *> FilesWindow::tabbedWindows() const
{
    return m_host ? m_host->pages() : QList<FilesWindow *>{const_cast<FilesWindow *>(this)};
}

void FilesWindow::performClose()
{
    closeWindow();
}

void FilesWindow::closeWindow()
{
    if (m_closed)
        return;
    m_closed = true;
    if (filesController)
        filesController->windowWillClose();
    if (m_host) {
        FilesWindowHost *host = m_host;
        host->removePage(this);
        if (host->pages().isEmpty()) {
            host->hide();
            host->deleteLater();
        }
    }
}

bool FilesWindow::isOnScreen() const
{
    return !m_closed && m_host && m_host->isVisible();
}

bool FilesWindow::isEditingText() const
{
    // The window's own focus, so an inactive window still knows where its typing would go.
    QWidget *focus = m_host ? m_host->focusWidget() : nullptr;
    if (!focus || !isAncestorOf(focus))
        return false;
    return qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) ||
           qobject_cast<QPlainTextEdit *>(focus);
}

bool FilesWindow::performKeyEquivalent(const KeyDownEvent &event, bool editing)
{
    FilesWindowController *controller = filesController;
    if (!controller)
        return false;
    QString unshifted;
    if (const std::optional<KeyboardLayout> layout = InputSources::currentLayout())
        unshifted = layout->translate(event.keyCode).value_or(QString());
    BrowserViewController *browser = controller->browser();
    using FilesWindowKeys::Action;
    const Action action =
        FilesWindowKeys::action(event.keyCode, event.characters, unshifted, event.modifierFlags, editing);
    switch (action) {
    case Action::none:
        return false;
    case Action::detailsView:
        controller->setViewMode(QStringLiteral("details"), true);
        break;
    case Action::iconView:
        controller->setViewMode(QStringLiteral("icons"), true);
        break;
    case Action::togglePreview:
        controller->togglePreview(true);
        break;
    case Action::back:
        controller->goBack();
        break;
    case Action::forward:
        controller->goForward();
        break;
    case Action::up:
        controller->goUp();
        break;
    case Action::newTab:
        controller->services().windows.open(controller->current(), {}, controller);
        break;
    case Action::newWindow:
        controller->services().windows.open(controller->current(), {}, nullptr);
        break;
    case Action::close:
        performClose();
        break;
    case Action::editAddress:
        controller->focusAddressBar();
        break;
    case Action::focusSearch:
        controller->focusSearchField();
        break;
    case Action::reload:
        browser->reload(true, false);
        break;
    case Action::copy:
        browser->copySelection(false);
        break;
    case Action::copyPaths:
        browser->copyPaths();
        break;
    case Action::cut:
        browser->copySelection(true);
        break;
    case Action::paste:
    case Action::pasteMove:
        browser->paste(browser->folder(), action == Action::pasteMove);
        break;
    case Action::selectAll:
        browser->selectAllItems();
        break;
    case Action::undo:
        if (controller->services().undo.manager().canUndo())
            controller->services().undo.manager().undo();
        else
            controller->services().desktop.beep();
        break;
    case Action::redo:
        if (controller->services().undo.manager().canRedo())
            controller->services().undo.manager().redo();
        else
            controller->services().desktop.beep();
        break;
    case Action::open:
        browser->openSelection(false);
        break;
    case Action::properties:
        browser->showProperties();
        break;
    case Action::toggleHidden:
        controller->services().settings.setShowHidden(!controller->services().settings.showHidden());
        break;
    case Action::trash:
        browser->trashSelection();
        break;
    case Action::newFolder:
        browser->newItem(FileOps::NewKind::folder);
        break;
    }
    return true;
}
