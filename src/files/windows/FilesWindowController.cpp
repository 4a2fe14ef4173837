#include "files/windows/FilesWindowController.h"

#include "files/engine/FilesUndo.h"
#include "files/engine/PathResolver.h"
#include "files/engine/Places.h"
#include "files/engine/VolumeStore.h"
#include "files/windows/AddressBar.h"
#include "files/windows/BrowserRules.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/FilesSidebar.h"
#include "files/windows/FilesWindow.h"
#include "files/windows/FilesWindows.h"
#include "files/windows/PreviewViewController.h"
#include "platform/AliasFile.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDirs.h"
#include "platform/Workspace.h"
#include "shared/ProductName.h"
#include "shared/TerminalApp.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcessEnvironment>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString filesStandardized(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

QString filesParentPath(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A tooltip and the keys it names, kept on the button so that both come from one list.
struct FilesKeyTip
{
    QString text;
    QList<QKeySequence> keys;
};

FilesKeyTip filesKeyTip(const QString &label, const QStringList &shortcuts)
{
    QList<QKeySequence> keys;
    for (const QString &shortcut : shortcuts)
        keys.append(BrowserRules::menuShortcut(shortcut));
    return {BrowserRules::keyHint(label, keys), keys};
}

QAction *filesToolbarButton(QToolBar *toolbar, const QString &id, const QString &label, const FilesKeyTip &tip,
                            const QString &symbol)
{
    QAction *action =
        toolbar->addAction(Symbols::icon(symbol, toolbar->palette().color(QPalette::WindowText)), label);
    action->setObjectName(id);
    action->setToolTip(tip.text);
    action->setProperty("keys", QVariant::fromValue(tip.keys));
    return action;
}

} // namespace

FilesWindowController::FilesWindowController(const FilesServices &services, const QString &folder,
                                             const QStringList &select)
    : m_services(services), m_browser(new BrowserViewController(services, this)),
      m_sidebar(new SidebarViewController(services, this)),
      m_preview(new PreviewViewController(services.workspace, this)), m_current(filesStandardized(folder))
{
    m_window = new FilesWindow(m_services.settings);
    m_window->filesController = this;

    m_browser->controller = this;
    m_sidebar->controller = this;
    QPointer<FilesWindowController> weak(this);
    m_browser->onSelectionChange = [weak] {
        if (weak)
            weak->selectionDidChange();
    };

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(m_window);
    m_toolbar->setObjectName(QStringLiteral("TessaranFilesToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setMovable(false);
    layout->addWidget(m_toolbar);

    m_split = new QSplitter(Qt::Horizontal, m_window);
    m_split->setObjectName(QStringLiteral("files.split"));
    m_split->setChildrenCollapsible(true);
    m_split->addWidget(m_sidebar->view());
    m_split->addWidget(m_browser->view());
    m_split->addWidget(m_preview->view());
    m_split->setCollapsible(0, true);
    m_split->setCollapsible(1, false);
    m_split->setCollapsible(2, true);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({220, 600, 240});
    const QByteArray savedSplit = m_services.settings.read(FilesPrefs::Settings::splitState);
    if (!savedSplit.isEmpty())
        m_split->restoreState(savedSplit);
    m_preview->view()->setVisible(m_services.settings.previewPane());
    connect(m_split, &QSplitter::splitterMoved, this,
            [this] { m_services.settings.write(FilesPrefs::Settings::splitState, m_split->saveState()); });
    layout->addWidget(m_split, 1);

    m_window->host()->restoreFrame();

    m_address = new AddressBar(m_services.volumes);
    m_search = new QLineEdit;
    buildToolbar();

    m_address->onNavigate = [weak](const QString &text) { return weak && weak->openTyped(text); };
    m_address->onCrumb = [weak](const QString &path) {
        if (weak)
            weak->navigate(path, true, {});
    };
    m_address->onRefresh = [weak] {
        if (weak)
            weak->m_browser->reload(true, false);
    };
    m_address->onEndEditing = [weak] {
        if (weak)
            weak->m_browser->focusList();
    };

    m_search->setObjectName(QStringLiteral("files.search"));
    m_search->setPlaceholderText(QStringLiteral("Bu klasörde ara"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Symbols::icon(QStringLiteral("magnifyingglass"), SystemColor::secondaryLabel(), 13),
                        QLineEdit::LeadingPosition);
    m_search->setFixedWidth(200);
    m_search->setToolTip(
        QStringLiteral("Yazarak bu klasörü süzün; Enter ile alt klasörlerde arayın. * ve ? joker "
                       "karakterleri kullanılabilir."));
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_browser->setQuery(text); });
    m_search->installEventFilter(this);

    navigate(m_current, false, select);

    NotificationCenter &center = m_services.notifications;
    m_tokens.append(center.addObserver(VolumeStore::didChangeNotification, this, [weak](const QVariant &) {
        if (weak)
            weak->updateChrome();
    }));
    m_tokens.append(center.addObserver(
        FilesWindowController::willUnmountNotification, this, [weak](const QVariant &object) {
            if (weak)
                weak->volumeWillUnmount(object.toMap().value(QStringLiteral("NSDevicePath")).toString());
        }));
}

FilesWindow *FilesWindowController::window() const
{
    return m_window;
}

FilesWindowController::~FilesWindowController()
{
    delete m_window;
}

void FilesWindowController::buildToolbar()
{
    QAction *toggle = filesToolbarButton(
        m_toolbar, QStringLiteral("files.toggleSidebar"), QStringLiteral("Kenar çubuğu"),
        FilesKeyTip{QStringLiteral("Kenar çubuğunu göster ya da gizle"), {}}, QStringLiteral("sidebar.left"));
    connect(toggle, &QAction::triggered, this,
            [this] { m_sidebar->view()->setVisible(m_sidebar->view()->isHidden()); });
    m_backItem =
        filesToolbarButton(m_toolbar, QStringLiteral("files.back"), QStringLiteral("Geri"),
                           filesKeyTip(QStringLiteral("Geri"), {QStringLiteral("Ctrl+["), QStringLiteral("Alt+Left"), QStringLiteral("Backspace")}), QStringLiteral("chevron.left"));
    m_backItem->setEnabled(!m_back.isEmpty());
    connect(m_backItem, &QAction::triggered, this, &FilesWindowController::goBack);
    m_forwardItem = filesToolbarButton(m_toolbar, QStringLiteral("files.forward"), QStringLiteral("İleri"),
                                       filesKeyTip(QStringLiteral("İleri"), {QStringLiteral("Ctrl+]"), QStringLiteral("Alt+Right")}), QStringLiteral("chevron.right"));
    m_forwardItem->setEnabled(!m_forward.isEmpty());
    connect(m_forwardItem, &QAction::triggered, this, &FilesWindowController::goForward);
    m_upItem = filesToolbarButton(m_toolbar, QStringLiteral("files.up"), QStringLiteral("Yukarı"),
                                  filesKeyTip(QStringLiteral("Üst klasör"), {QStringLiteral("Alt+Up")}), QStringLiteral("arrow.up"));
    connect(m_upItem, &QAction::triggered, this, &FilesWindowController::goUp);

    QAction *address = m_toolbar->addWidget(m_address);
    address->setObjectName(QStringLiteral("files.address"));
    QAction *search = m_toolbar->addWidget(m_search);
    search->setObjectName(QStringLiteral("files.searchItem"));

    // One pop-up control for the two views, as the toolbar's group collapsed: its face is the
    // chosen view's symbol and its list checks that view.
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setObjectName(QStringLiteral("files.view"));
    m_viewGroup->setExclusive(true);
    auto *viewButton = new QToolButton(m_toolbar);
    viewButton->setObjectName(QStringLiteral("files.view"));
    viewButton->setPopupMode(QToolButton::InstantPopup);
    viewButton->setAutoRaise(true);
    viewButton->setToolTip(QStringLiteral("Görünüm"));
    viewButton->setAccessibleName(QStringLiteral("Görünüm"));
    auto *viewMenu = new QMenu(viewButton);
    viewMenu->setObjectName(QStringLiteral("files.viewMenu"));
    viewMenu->setToolTipsVisible(true);
    viewButton->setMenu(viewMenu);
    const QColor tint = m_toolbar->palette().color(QPalette::WindowText);
    auto viewEntry = [&](const QString &id, const QString &label, const FilesKeyTip &tip,
                         const QString &symbol) {
        QAction *action = viewMenu->addAction(Symbols::icon(symbol, tint), label);
        action->setObjectName(id);
        action->setToolTip(tip.text);
        action->setProperty("keys", QVariant::fromValue(tip.keys));
        action->setCheckable(true);
        m_viewGroup->addAction(action);
        connect(action, &QAction::toggled, viewButton, [viewButton, action](bool on) {
            if (on)
                viewButton->setIcon(action->icon());
        });
        return action;
    };
    QAction *details = viewEntry(QStringLiteral("files.view.details"), QStringLiteral("Ayrıntılar"),
                                 filesKeyTip(QStringLiteral("Ayrıntılar"), {QStringLiteral("Ctrl+1")}),
                                 QStringLiteral("list.bullet"));
    QAction *icons = viewEntry(QStringLiteral("files.view.icons"), QStringLiteral("Simgeler"),
                               filesKeyTip(QStringLiteral("Büyük simgeler"), {QStringLiteral("Ctrl+2")}),
                               QStringLiteral("square.grid.2x2"));
    (m_browser->mode() == QLatin1String("icons") ? icons : details)->setChecked(true);
    connect(details, &QAction::triggered, this, [this] { setViewMode(QStringLiteral("details"), true); });
    connect(icons, &QAction::triggered, this, [this] { setViewMode(QStringLiteral("icons"), true); });
    m_toolbar->addWidget(viewButton)->setObjectName(QStringLiteral("files.viewItem"));

    QAction *preview =
        filesToolbarButton(m_toolbar, QStringLiteral("files.preview"), QStringLiteral("Önizleme"),
                           filesKeyTip(QStringLiteral("Önizleme bölmesi"), {QStringLiteral("Ctrl+Shift+P")}), QStringLiteral("sidebar.right"));
    connect(preview, &QAction::triggered, this, [this] { togglePreview(true); });
}

void FilesWindowController::navigate(const QString &url, bool record, const QStringList &select)
{
    QString target = filesStandardized(url);
    // An alias file that resolves stands for its target; one that does not is used as itself.
    if (FileSystem::isAliasFile(target))
        if (const std::optional<QString> resolved = FileSystem::resolveAlias(target))
            target = filesStandardized(*resolved);
    const QFileInfo info(target);
    if (info.exists() && !info.isDir()) {
        navigate(filesParentPath(target), record, {target});
        return;
    }
    if (record && target != m_current) {
        m_back.append(m_current);
        m_forward.clear();
    }
    m_current = target;
    showTarget(target, select);
}

void FilesWindowController::showTarget(const QString &target, const QStringList &select)
{
    m_search->clear();
    m_browser->show(target, select);
    updateChrome();
}

void FilesWindowController::goBack()
{
    if (m_back.isEmpty()) {
        m_services.desktop.beep();
        return;
    }
    const QString target = m_back.takeLast();
    const QString left = m_current;
    m_forward.append(m_current);
    m_current = target;
    const bool parent =
        filesParentPath(filesStandardized(left)) == filesStandardized(target) && left != target;
    showTarget(target, parent ? QStringList{left} : QStringList{});
}

void FilesWindowController::goForward()
{
    if (m_forward.isEmpty()) {
        m_services.desktop.beep();
        return;
    }
    const QString target = m_forward.takeLast();
    m_back.append(m_current);
    m_current = target;
    showTarget(target, {});
}

void FilesWindowController::goUp()
{
    if (m_current == QLatin1String("/")) {
        m_services.desktop.beep();
        return;
    }
    navigate(filesParentPath(m_current), true, {m_current});
}

void FilesWindowController::updateChrome()
{
    if (m_window)
        m_window->setTitle(Places::displayName(QUrl::fromLocalFile(m_current), m_services.volumes, m_services.workspace));
    m_address->setURL(m_current);
    m_sidebar->highlight(m_current);
    m_backItem->setEnabled(!m_back.isEmpty());
    m_forwardItem->setEnabled(!m_forward.isEmpty());
    m_upItem->setEnabled(m_current != QLatin1String("/"));
    if (isPreviewVisible())
        m_preview->show(m_browser->selectedItems());
}

bool FilesWindowController::openTyped(const QString &text)
{
    const std::optional<QString> resolved =
        PathResolver::resolve(text, FileSystem::homeFolder(), PathResolver::processEnvironment(), m_current,
                              UserDirs::current(), Volumes::mediaFolder());
    if (!resolved)
        return false;
    if (QFileInfo::exists(*resolved)) {
        navigate(*resolved, true, {});
        return true;
    }
    if (!m_window)
        return false;
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("“") + text + QStringLiteral("” bulunamadı");
    alert.informativeText = QStringLiteral(
        "Yazımı denetleyip yeniden deneyin. ~, $HOME ve %USERPROFILE% gibi kısaltmalar kullanılabilir.");
    alert.buttons = {QStringLiteral("Tamam")};
    m_services.dialogs.runAlert(alert);
    return false;
}

void FilesWindowController::openInNewTab(const QString &folder)
{
    m_services.windows.open(folder, {}, this);
}

void FilesWindowController::newTab()
{
    m_services.windows.open(m_current, {}, this);
}

void FilesWindowController::newWindow()
{
    m_services.windows.open(m_current, {}, nullptr);
}

void FilesWindowController::focusAddressBar()
{
    m_address->beginEditing();
}

void FilesWindowController::focusSearchField()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void FilesWindowController::clearSearchField()
{
    m_search->clear();
}

void FilesWindowController::setViewMode(const QString &mode, bool persist)
{
    m_browser->setMode(mode);
    if (persist)
        m_services.settings.setViewMode(mode == QLatin1String("icons") ? FilesViewMode::icons
                                                                       : FilesViewMode::details);
    const QList<QAction *> actions = m_viewGroup->actions();
    actions.value(mode == QLatin1String("icons") ? 1 : 0)->setChecked(true);
}

void FilesWindowController::togglePreview(bool persist)
{
    QWidget *pane = m_preview->view();
    pane->setVisible(pane->isHidden());
    const bool expanded = isPreviewVisible();
    if (persist)
        m_services.settings.setPreviewPane(expanded);
    if (expanded)
        m_preview->show(m_browser->selectedItems());
}

bool FilesWindowController::isPreviewVisible() const
{
    return !m_preview->view()->isHidden();
}

void FilesWindowController::selectionDidChange()
{
    if (isPreviewVisible())
        m_preview->show(m_browser->selectedItems());
}

void FilesWindowController::volumeWillUnmount(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return;
    if (m_current == devicePath || m_current.startsWith(devicePath + QLatin1Char('/')))
        navigate(FileSystem::homeFolder(), true, {});
}

void FilesWindowController::openTerminal(Workspace &workspace, const QString &folder)
{
    if (const std::optional<QString> terminal = workspace.urlForApplication(QStringLiteral("com.apple.Terminal"))) {
        // The folder is one argument of the terminal's own start, never shell text.
        workspace.open({folder}, *terminal, {});
        return;
    }
    // The user's terminal, started in the folder; none found leaves things as they are.
    if (const std::optional<QString> error = workspace.openTerminal(folder))
        Log::info(QStringLiteral("files"), QStringLiteral("uçbirim açılamadı: ") + *error);
}

QString FilesWindowController::openTerminalTitle(const Workspace &workspace)
{
    const QString name = workspace.urlForApplication(QStringLiteral("com.apple.Terminal"))
                             ? QStringLiteral("Terminal")
                             : TerminalApp::defaultName(workspace);
    return ProductName::locative(name) + QStringLiteral(" aç");
}

bool FilesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_browser->startDeepSearch();
        return true;
    case Qt::Key_Escape:
        m_search->clear();
        m_browser->setQuery(QString());
        m_browser->focusList();
        return true;
    case Qt::Key_Down:
        m_browser->focusList();
        if (m_browser->selectedIndexes().isEmpty())
            m_browser->selectItem(0);
        return true;
    default:
        return false;
    }
}

void FilesWindowController::windowWillClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_browser->tearDown();
    m_sidebar->stopObserving();
    m_preview->tearDown();
    for (quint64 token : std::as_const(m_tokens))
        m_services.notifications.removeObserver(token);
    m_tokens.clear();
    m_services.windows.controllerDidClose(this);
}
