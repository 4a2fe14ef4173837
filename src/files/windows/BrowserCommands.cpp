// The folder browser's commands: context menus, opening, Trash, properties, new items, paths,
// the file clipboard, inline rename and type-select.
#include "files/engine/ConflictNaming.h"
#include "shared/FileErrorText.h"
#include "files/engine/FilesClipboard.h"
#include "files/engine/Places.h"
#include "files/windows/BrowserRules.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/BrowserViews.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindows.h"
#include "files/windows/PropertiesWindow.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/KeyDownMonitor.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "ui/MenuKeys.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

QColor browserMenuTint(const QWidget *widget)
{
    return widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
}

QAction *browserMenuItem(QMenu *menu, const QString &title, const QString &symbol, const QString &shortcut,
                         std::function<void()> action)
{
    QAction *item = menu->addAction(title);
    if (!symbol.isEmpty())
        item->setIcon(Symbols::icon(symbol, browserMenuTint(menu)));
    item->setProperty("title", title);
    // Qt draws the hint from the keys themselves, in this desktop's words for them.
    item->setShortcut(BrowserRules::menuShortcut(shortcut));
    if (action)
        QObject::connect(item, &QAction::triggered, menu, std::move(action));
    return item;
}

// Watches the inline rename's editor: Return commits, Escape cancels, leaving commits.
class BrowserRenameFilter : public QObject
{
public:
    BrowserRenameFilter(BrowserViewController *browser, QObject *parent) : QObject(parent), m_browser(browser)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!m_browser)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                m_browser->endRename(key == Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_browser->endRename(false);
        }
        return false;
    }

private:
    QPointer<BrowserViewController> m_browser;
};

} // namespace

QMenu *BrowserViewController::contextMenu(bool onItem)
{
    auto *menu = new QMenu(m_view);
    menu->setObjectName(QStringLiteral("files.contextMenu"));
    const QList<FileItemPtr> selection = selectedItems();
    QPointer<BrowserViewController> weak(this);
    if (!onItem || selection.isEmpty()) {
        QMenu *fresh = menu->addMenu(Symbols::icon(QStringLiteral("plus"), browserMenuTint(menu)),
                                     QStringLiteral("Yeni"));
        fresh->menuAction()->setProperty("title", QStringLiteral("Yeni"));
        browserMenuItem(fresh, QStringLiteral("Klasör"), QStringLiteral("folder.badge.plus"),
                        QStringLiteral("Ctrl+Shift+N"), [weak] {
                            if (weak)
                                weak->newItem(FileOps::NewKind::folder);
                        });
        browserMenuItem(fresh, QStringLiteral("Metin Belgesi (.txt)"), QStringLiteral("doc.text"), {},
                        [weak] {
                            if (weak)
                                weak->newItem(FileOps::NewKind::text);
                        });
        browserMenuItem(fresh, QStringLiteral("Markdown Belgesi (.md)"), QStringLiteral("doc.richtext"), {},
                        [weak] {
                            if (weak)
                                weak->newItem(FileOps::NewKind::markdown);
                        });
        menu->addSeparator();
        browserMenuItem(menu, QStringLiteral("Yapıştır"), QStringLiteral("doc.on.clipboard"),
                        QStringLiteral("Ctrl+V"),
                        [weak] {
                            if (weak)
                                weak->pasteHere();
                        })
            ->setEnabled(m_services.clipboard.canPaste());
        menu->addSeparator();
        menu->addMenu(viewMenu(menu));
        menu->addMenu(sortMenu(menu));
        browserMenuItem(menu, QStringLiteral("Yenile"), QStringLiteral("arrow.clockwise"),
                        QStringLiteral("F5"), [weak] {
                            if (weak)
                                weak->reload(true, false);
                        });
        menu->addSeparator();
        browserMenuItem(menu, QStringLiteral("Yolu kopyala"), QStringLiteral("link"), QStringLiteral("Ctrl+Alt+C"),
                        [weak] {
                            if (weak)
                                weak->copyPaths();
                        });
    } else {
        const FileItemPtr single = selection.size() == 1 ? selection.first() : nullptr;
        const bool folder = single && single->isDirectory;
        browserMenuItem(menu, QStringLiteral("Aç"), QStringLiteral("arrow.up.forward.app"),
                        QStringLiteral("Return"), [weak] {
                            if (weak)
                                weak->openSelection(false);
                        });
        if (folder) {
            const QString path = single->path();
            browserMenuItem(menu, QStringLiteral("Yeni sekmede aç"), QStringLiteral("plus.square.on.square"),
                            {}, [weak, path] {
                                if (weak && weak->controller)
                                    weak->controller->openInNewTab(path);
                            });
            browserMenuItem(
                menu, QStringLiteral("Yeni pencerede aç"), QStringLiteral("macwindow.badge.plus"), {},
                [&windows = m_services.windows, path] { windows.open(std::optional<QString>(path), {}, nullptr); });
        }
        if (single && !folder)
            menu->addMenu(openWithMenu(single, menu));
        menu->addSeparator();
        browserMenuItem(menu, QStringLiteral("Kes"), QStringLiteral("scissors"), QStringLiteral("Ctrl+X"),
                        [weak] {
                            if (weak)
                                weak->copySelection(true);
                        });
        browserMenuItem(menu, QStringLiteral("Kopyala"), QStringLiteral("doc.on.doc"), QStringLiteral("Ctrl+C"),
                        [weak] {
                            if (weak)
                                weak->copySelection(false);
                        });
        if (folder) {
            const QString path = single->path();
            browserMenuItem(menu, QStringLiteral("Buraya yapıştır"), QStringLiteral("doc.on.clipboard"), {},
                            [weak, path] {
                                if (weak)
                                    weak->paste(path, false);
                            })
                ->setEnabled(m_services.clipboard.canPaste());
        }
        menu->addSeparator();
        browserMenuItem(
            menu, QStringLiteral("Kısayol oluştur"), QStringLiteral("arrowshape.turn.up.right"), {}, [weak] {
                if (weak) {
                    QList<QUrl> urls;
                    for (const FileItemPtr &item : weak->selectedItems())
                        urls.append(item->url());
                    weak->m_services.fileOps.makeAliases(urls, weak->m_view ? weak->m_view->window() : nullptr);
                }
            });
        browserMenuItem(menu, QStringLiteral("Yeniden adlandır"), QStringLiteral("pencil"),
                        QStringLiteral("F2"),
                        [weak] {
                            if (weak)
                                weak->beginRename(std::nullopt);
                        })
            ->setEnabled(single != nullptr);
        browserMenuItem(menu, QStringLiteral("Sil"), QStringLiteral("trash"), QStringLiteral("Del"), [weak] {
            if (weak)
                weak->trashSelection();
        });
        menu->addSeparator();
        browserMenuItem(
            menu, selection.size() == 1 ? QStringLiteral("Yolu kopyala") : QStringLiteral("Yolları kopyala"),
            QStringLiteral("link"), QStringLiteral("Ctrl+Alt+C"), [weak] {
                if (weak)
                    weak->copyPaths();
            });
        if (folder) {
            const QUrl url = single->url();
            QuickAccessStore &quickAccess = m_services.quickAccess;
            const bool pinned = quickAccess.isPinned(url);
            browserMenuItem(menu,
                            pinned ? QStringLiteral("Hızlı Erişim'den kaldır")
                                   : QStringLiteral("Hızlı Erişim'e sabitle"),
                            QStringLiteral("pin"), {}, [&quickAccess, url] {
                                if (quickAccess.isPinned(url))
                                    quickAccess.unpin(url.toLocalFile());
                                else
                                    quickAccess.pin({url});
                            });
        }
    }
    const QString terminalTitle = FilesWindowController::openTerminalTitle(m_services.workspace);
    browserMenuItem(menu, terminalTitle, QStringLiteral("terminal"), {}, [weak] {
        if (!weak)
            return;
        const QList<FileItemPtr> items = weak->selectedItems();
        const QString target =
            items.size() == 1 && items.first()->isDirectory ? items.first()->path() : weak->m_folder;
        if (!target.isEmpty())
            FilesWindowController::openTerminal(weak->m_services.workspace, target);
    });
    browserMenuItem(menu, QStringLiteral("Dosya yöneticisinde göster"), QStringLiteral("macwindow"), {}, [weak] {
        if (!weak)
            return;
        QStringList paths = weak->selectedPaths();
        if (paths.isEmpty() && !weak->m_folder.isEmpty())
            paths = {weak->m_folder};
        weak->m_services.workspace.activateFileViewerSelecting(paths);
    });
    menu->addSeparator();
    browserMenuItem(menu, QStringLiteral("Özellikler"), QStringLiteral("info.circle"), QStringLiteral("Ctrl+I"),
                    [weak] {
                        if (weak)
                            weak->showProperties();
                    });
    MenuKeys::answerWhileOpen(menu);
    return menu;
}

QMenu *BrowserViewController::openWithMenu(const FileItemPtr &item, QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Birlikte aç"), parent);
    menu->setIcon(Symbols::icon(QStringLiteral("square.on.square"), browserMenuTint(parent)));
    menu->menuAction()->setProperty("title", QStringLiteral("Birlikte aç"));
    Workspace &workspace = m_services.workspace;
    const QString path = item->path();
    const QStringList all = workspace.applicationsToOpen(path);
    std::optional<QString> defaultApp = workspace.defaultApplication(path);
    const QStringList apps = BrowserRules::openWithApplications(all, defaultApp);
    const bool hasDefault = defaultApp && all.contains(*defaultApp);
    QPointer<BrowserViewController> weak(this);
    for (int i = 0; i < apps.size(); ++i) {
        QString title = workspace.applicationName(apps[i]);
        if (i == 0 && hasDefault)
            title += QStringLiteral(" (varsayılan)");
        const QString app = apps[i];
        QAction *entry = browserMenuItem(menu, title, {}, {}, [weak, app] {
            if (weak)
                weak->m_services.workspace.open(weak->selectedPaths(), app, {});
        });
        entry->setData(app);
        entry->setIcon(workspace.applicationIcon(app));
        if (i == 0 && hasDefault && apps.size() >= 2)
            menu->addSeparator();
    }
    if (!apps.isEmpty())
        menu->addSeparator();
    browserMenuItem(menu, QStringLiteral("Başka bir uygulama seç…"), {}, {}, [weak] {
        if (!weak)
            return;
        const QStringList paths = weak->selectedPaths();
        if (!weak->m_view || !weak->m_view->window())
            return;
        Dialogs::ApplicationPanel panel;
        panel.title = QStringLiteral("Birlikte aç");
        panel.prompt = QStringLiteral("Aç");
        panel.opensFiles = true;
        panel.message = QStringLiteral("“") +
                        (paths.isEmpty() ? QString() : QFileInfo(paths.first()).fileName()) +
                        QStringLiteral("” hangi uygulamayla açılsın?");
        // The window may close while the panel is up: what is needed after it is taken now.
        Workspace &workspace = weak->m_services.workspace;
        const std::optional<QStringList> chosen = weak->m_services.dialogs.runApplicationPanel(panel);
        if (chosen && !chosen->isEmpty())
            workspace.open(paths, chosen->first(), {});
    });
    return menu;
}

QMenu *BrowserViewController::viewMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Görünüm"), parent);
    menu->setIcon(Symbols::icon(QStringLiteral("eye"), browserMenuTint(parent)));
    menu->menuAction()->setProperty("title", QStringLiteral("Görünüm"));
    QPointer<BrowserViewController> weak(this);
    auto checked = [](QAction *action, bool on) {
        action->setCheckable(true);
        action->setChecked(on);
    };
    checked(browserMenuItem(menu, QStringLiteral("Ayrıntılar"), QStringLiteral("list.bullet"),
                            QStringLiteral("Ctrl+1"),
                            [weak] {
                                if (weak && weak->controller)
                                    weak->controller->setViewMode(QStringLiteral("details"), true);
                            }),
            m_mode == QLatin1String("details"));
    checked(browserMenuItem(menu, QStringLiteral("Büyük simgeler"), QStringLiteral("square.grid.2x2"),
                            QStringLiteral("Ctrl+2"),
                            [weak] {
                                if (weak && weak->controller)
                                    weak->controller->setViewMode(QStringLiteral("icons"), true);
                            }),
            m_mode == QLatin1String("icons"));
    menu->addSeparator();
    checked(browserMenuItem(menu, QStringLiteral("Önizleme bölmesi"), {}, QStringLiteral("Ctrl+Shift+P"),
                            [weak] {
                                if (weak && weak->controller)
                                    weak->controller->togglePreview(true);
                            }),
            controller && controller->isPreviewVisible());
    checked(browserMenuItem(
                menu, QStringLiteral("Gizli dosyaları göster"), {}, QStringLiteral("Ctrl+Shift+."),
                [&settings = m_services.settings] { settings.setShowHidden(!settings.showHidden()); }),
            m_services.settings.showHidden());
    checked(browserMenuItem(menu, QStringLiteral("Dosya uzantılarını göster"), {}, {},
                            [&settings = m_services.settings] {
                                settings.setShowExtensions(!settings.showExtensions());
                            }),
            m_services.settings.showExtensions());
    return menu;
}

QMenu *BrowserViewController::sortMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Sırala"), parent);
    menu->setIcon(Symbols::icon(QStringLiteral("arrow.up.arrow.down"), browserMenuTint(parent)));
    menu->menuAction()->setProperty("title", QStringLiteral("Sırala"));
    QPointer<BrowserViewController> weak(this);
    for (FileSortKey key : FileSortKeys::allCases()) {
        QAction *item = browserMenuItem(menu, FileSortKeys::title(key), {}, {}, [weak, key] {
            if (weak)
                weak->setSort(key, weak->m_services.settings.sortAscending());
        });
        item->setData(FileSortKeys::rawValue(key));
        item->setCheckable(true);
        item->setChecked(key == m_services.settings.sortKey());
    }
    menu->addSeparator();
    QAction *up = browserMenuItem(menu, QStringLiteral("Artan"), {}, {}, [weak] {
        if (weak)
            weak->setSort(weak->m_services.settings.sortKey(), true);
    });
    up->setCheckable(true);
    up->setChecked(m_services.settings.sortAscending());
    QAction *down = browserMenuItem(menu, QStringLiteral("Azalan"), {}, {}, [weak] {
        if (weak)
            weak->setSort(weak->m_services.settings.sortKey(), false);
    });
    down->setCheckable(true);
    down->setChecked(!m_services.settings.sortAscending());
    return menu;
}

void BrowserViewController::trashSelection()
{
    const QList<FileItemPtr> items = selectedItems();
    if (items.isEmpty()) {
        m_services.desktop.beep();
        return;
    }
    if (const std::optional<int> next =
            BrowserRules::nextSelectionAfterTrash(selectedIndexes(), int(m_shown.size())))
        m_pendingSelect = {m_shown[*next]->path()};
    QList<QUrl> urls;
    for (const FileItemPtr &item : items)
        urls.append(item->url());
    m_services.fileOps.trash(urls, m_view ? m_view->window() : nullptr);
}

void BrowserViewController::showProperties()
{
    QList<QUrl> urls;
    for (const FileItemPtr &item : selectedItems())
        urls.append(item->url());
    if (urls.isEmpty() && !m_folder.isEmpty())
        urls.append(QUrl::fromLocalFile(m_folder));
    PropertiesWindow::show(urls, m_services.volumes, m_services.workspace);
}

void BrowserViewController::newItem(FileOps::NewKind kind)
{
    if (m_folder.isEmpty())
        return;
    const std::optional<QUrl> created =
        m_services.fileOps.newItem(kind, QUrl::fromLocalFile(m_folder), m_view ? m_view->window() : nullptr);
    if (!created)
        return;
    if (!m_query.isEmpty()) {
        if (controller)
            controller->clearSearchField();
        setQuery(QString());
    }
    const QString path = created->toLocalFile();
    const QString folder = m_folder;
    QPointer<BrowserViewController> weak(this);
    auto completion = [weak, folder, path](const DirectoryReader::Result &result) {
        const auto *items = std::get_if<QList<FileItemPtr>>(&result);
        if (!weak || !items || weak->m_folder != folder)
            return;
        weak->setAll(*items);
        // The rename starts on the new item's row, once a large folder's rows are sorted too.
        weak->applyFilter(QStringList{path}, true, [weak, path] {
            Dispatch::mainAsync(weak, [weak, path] {
                if (weak)
                    weak->beginRename(path);
            });
        });
    };
    readFolderAt(QUrl::fromLocalFile(folder), completion);
}

void BrowserViewController::copyPaths()
{
    QStringList paths = selectedPaths();
    if (paths.isEmpty() && !m_folder.isEmpty())
        paths = {m_folder};
    Pasteboard &board = m_services.pasteboard;
    board.clearContents();
    board.setString(paths.join(QLatin1Char('\n')));
}

void BrowserViewController::copySelection(bool cut)
{
    QList<QUrl> urls;
    for (const FileItemPtr &item : selectedItems())
        urls.append(item->url());
    if (urls.isEmpty()) {
        m_services.desktop.beep();
        return;
    }
    m_services.clipboard.write(urls, cut);
}

void BrowserViewController::pasteHere()
{
    if (!m_folder.isEmpty())
        paste(m_folder, false);
}

void BrowserViewController::paste(const std::optional<QString> &into, bool forceMove)
{
    if (!into || into->isEmpty())
        return;
    const FilesClipboard::Contents contents = m_services.clipboard.read();
    if (contents.urls.isEmpty()) {
        m_services.desktop.beep();
        return;
    }
    m_services.fileOps.transfer(contents.urls, QUrl::fromLocalFile(*into),
                               contents.isCut || forceMove ? TransferKind::move : TransferKind::copy,
                               m_view ? m_view->window() : nullptr);
}

void BrowserViewController::beginRename(const std::optional<QString> &path)
{
    // A rename started during another ends the open one first, on its own entry.
    if (m_renaming)
        endRename(false);
    QString target = path.value_or(QString());
    if (!path) {
        const QList<FileItemPtr> items = selectedItems();
        if (!items.isEmpty())
            target = items.first()->path();
    }
    int row = -1;
    for (int i = 0; i < m_shown.size() && !target.isEmpty(); ++i)
        if (QDir::cleanPath(m_shown[i]->path()) == QDir::cleanPath(target)) {
            row = i;
            break;
        }
    if (row < 0) {
        m_services.desktop.beep();
        return;
    }
    select({target}, true);
    QAbstractItemView *list = activeView();
    if (!list)
        return;
    const QRect cell = list->visualRect(m_model->index(row, nameColumn));
    const FileItemPtr item = m_shown[row];
    m_renaming = true;
    m_renameItem = item;
    QString text = item->name;
    m_renameHidExtension.clear();
    if (!m_services.settings.showExtensions() && !item->isDirectory) {
        m_renameHidExtension = ConflictNaming::split(item->name, false).extension;
        text = item->fileDisplayName(false); // a launcher's file, not its application's name
    }
    auto *editor = new QLineEdit(list->viewport());
    editor->setObjectName(QStringLiteral("files.renameEditor"));
    editor->setText(text);
    QRect area = cell.isValid() ? cell : QRect(0, 0, 200, 24);
    if (m_mode == QLatin1String("icons"))
        area = QRect(area.left(), area.bottom() - 40, area.width(), 24);
    editor->setGeometry(area);
    editor->installEventFilter(new BrowserRenameFilter(this, editor));
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    const int selected = m_renameHidExtension.isEmpty() && m_services.settings.showExtensions()
                             ? ConflictNaming::baseNameLength(item->name, item->isDirectory)
                             : int(text.size());
    editor->setSelection(0, item->isDirectory ? int(text.size()) : selected);
    m_renameEditor = editor;
}

void BrowserViewController::endRename(bool cancel)
{
    if (!m_renaming || !m_renameEditor)
        return;
    QLineEdit *editor = m_renameEditor;
    m_renameEditor = nullptr;
    const FileItemPtr item = m_renameItem;
    const QString hidden = m_renameHidExtension;
    m_renaming = false;
    m_renameItem.reset();
    m_renameHidExtension.clear();
    const QString typed = editor->text();
    editor->removeEventFilter(editor->findChild<QObject *>());
    editor->hide();
    editor->deleteLater();
    // An emptied name keeps its hidden extension out, so the engine refuses it rather than
    // making a dot-file of the extension alone.
    const QString name = typed.trimmed().isEmpty() ? typed : typed + hidden;
    bool renamed = false;
    if (!cancel && name.normalized(QString::NormalizationForm_C) !=
                       item->name.normalized(QString::NormalizationForm_C)) {
        if (const std::optional<QUrl> url =
                m_services.fileOps.rename(item->url(), name, m_view ? m_view->window() : nullptr)) {
            m_pendingSelect = {url->toLocalFile()};
            reload(false, false);
            renamed = true;
        }
    }
    if (!renamed)
        applyFilter(std::nullopt, false);
    QPointer<BrowserViewController> weak(this);
    Dispatch::mainAsync(this, [weak] {
        if (!weak)
            return;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !(qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) ||
                        qobject_cast<QPlainTextEdit *>(focus)))
            weak->focusList();
    });
}

bool BrowserViewController::typeSelect(const QString &characters)
{
    const double now = Dispatch::now();
    if (now - m_typeTime <= 1.0)
        m_typeBuffer += characters;
    else
        m_typeBuffer = characters;
    m_typeTime = now;
    const QList<int> selected = selectedIndexes();
    const int first = selected.isEmpty() ? -1 : selected.first();
    const int from = m_typeBuffer.size() == 1 ? first + 1 : std::max(first, 0);
    QStringList names;
    for (const FileItemPtr &item : m_shown)
        names.append(item->name);
    if (const std::optional<int> match = TypeSelect::match(m_typeBuffer, names, from))
        selectItem(*match);
    else
        m_services.desktop.beep();
    return true;
}
