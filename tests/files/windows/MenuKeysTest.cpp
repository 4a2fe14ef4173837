#include "../../support/LookShots.h"
#include "../../support/TestWait.h"
#include "../../support/WindowShots.h"
#include "FilesWindowsFixture.h"
#include "files/windows/PropertiesWindow.h"
#include "ui/Appearance.h"
#include "ui/QtTurkish.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

void menuKeysCollect(QMenu *menu, QList<QAction *> &into)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        into.append(action);
        if (action->menu())
            menuKeysCollect(action->menu(), into);
    }
}

QAction *menuKeysFind(QMenu *menu, const QString &title)
{
    QList<QAction *> all;
    menuKeysCollect(menu, all);
    for (QAction *action : all)
        if (action->property("title").toString() == title)
            return action;
    return nullptr;
}

// What a menu row shows at its right: the text after a tab, else Qt's text of its shortcut.
QString menuKeysHint(const QAction *action)
{
    const qsizetype tab = action->text().indexOf(QLatin1Char('\t'));
    return tab >= 0 ? action->text().mid(tab + 1) : action->shortcut().toString(QKeySequence::NativeText);
}

bool menuKeysHasGlyph(const QString &text)
{
    for (const QChar glyph : {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7)})
        if (text.contains(glyph))
            return true;
    return false;
}

// A workspace where every file has an application, so opening one is seen.
class MenuKeysWorkspace final : public Workspace
{
public:
    QList<QStringList> opened;
    std::optional<QString> defaultApplication(const QString &) const override { return QStringLiteral("metin"); }
    void open(const QStringList &paths, const QString &application, OpenCompletion) override
    {
        opened.append(paths + QStringList{application});
    }
};

enum class MenuKind
{
    file,
    folder,
    background
};

} // namespace

// Every key a file-manager menu names is one that does the same in the window: the menu's
// command and the key are run on fresh windows alike, and a probe must see the same change.
TEST_F(FilesWindowsTest, MenuHintsAreKeysThatWorkInTheWindow)
{
    const QString folder = home() + QStringLiteral("/menü");
    MenuKeysWorkspace opener;
    FilesWindows own(files, desktop, opener, dialogs); // its windows open with `opener`
    const QString outside = writeFile(home() + QStringLiteral("/dış.txt"), "d");
    auto at = [&](const QString &name) -> QString { return folder + QLatin1Char('/') + name; };
    BrowserViewController *browser = nullptr;
    FilesWindowController *window = nullptr;

    auto fresh = [&](MenuKind kind, const QString &mode) {
        own.closeAll();
        for (PropertiesWindow *open : PropertiesWindow::open())
            open->close();
        flush();
        QDir(folder).removeRecursively();
        mkdir(QStringLiteral("menü/Klasör"));
        writeFile(at(QStringLiteral("a.txt")), "a");
        writeFile(at(QStringLiteral("b.txt")), "b");
        clipboard.write({QUrl::fromLocalFile(outside)}, false);
        // Stored, as the commands store them, so that a later change notice keeps them.
        settings.setShowHidden(false);
        settings.setPreviewPane(false);
        settings.setViewMode(mode == QLatin1String("icons") ? FilesViewMode::icons : FilesViewMode::details);
        opener.opened.clear();
        const QStringList select = kind == MenuKind::file     ? QStringList{at(QStringLiteral("a.txt"))}
                                   : kind == MenuKind::folder ? QStringList{at(QStringLiteral("Klasör"))}
                                                              : QStringList{};
        window = own.open(std::optional<QString>(folder), select, nullptr);
        browser = window->browser();
        window->setViewMode(mode, true);
        window->window()->makeKeyAndOrderFront();
        browser->focusList();
        flush();
    };
    // The menus belong to the window's list and go with it.
    auto menuOf = [&](MenuKind kind) { return browser->contextMenu(kind != MenuKind::background); };

    const QMap<QString, std::function<QString()>> probes = {
        {"Aç", [&] { return QString::number(opener.opened.size()); }},
        {"Kes",
         [&]() -> QString {
             const FilesClipboard::Contents c = clipboard.read();
             return (c.isCut ? QStringLiteral("kes ") : QString()) + QUrl::toStringList(c.urls).join(' ');
         }},
        {"Kopyala",
         [&]() -> QString {
             const FilesClipboard::Contents c = clipboard.read();
             return (c.isCut ? QStringLiteral("kes ") : QString()) + QUrl::toStringList(c.urls).join(' ');
         }},
        {"Yeniden adlandır", [&] { return QString::number(browser->renameEditor() != nullptr); }},
        {"Sil", [&] { return QString::number(QFileInfo::exists(at(QStringLiteral("a.txt")))); }},
        {"Yolu kopyala", [&] { return pasteboard.string().value_or(QString()); }},
        {"Özellikler", [&] { return QString::number(PropertiesWindow::open().size()); }},
        {"Klasör", [&] { return QString::number(QFileInfo::exists(at(QStringLiteral("Yeni Klasör")))); }},
        {"Yapıştır", [&] { return QString::number(QFileInfo::exists(at(QStringLiteral("dış.txt")))); }},
        {"Yenile", [&] { return QString::number(browser->reloadCount()); }},
        {"Ayrıntılar", [&] { return browser->mode(); }},
        {"Büyük simgeler", [&] { return browser->mode(); }},
        {"Önizleme bölmesi", [&] { return QString::number(window->isPreviewVisible()); }},
        {"Gizli dosyaları göster", [&] { return QString::number(settings.showHidden()); }},
    };
    // Runs the command one way and waits (bounded) for its probe to change; the value after.
    auto run = [&](const std::function<QString()> &probe, const std::function<void()> &how) {
        const QString before = probe();
        how();
        TestWait::stepUntil(
            [&] {
                scheduler.runPending();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            },
            [&] { return probe() != before; }, 5000);
        return std::pair(before, probe());
    };

    QSet<QString> checked;
    for (const MenuKind kind : {MenuKind::file, MenuKind::folder, MenuKind::background}) {
        fresh(kind, QStringLiteral("details"));
        QList<QAction *> actions;
        menuKeysCollect(menuOf(kind), actions);
        QList<std::pair<QString, QKeySequence>> hinted;
        for (QAction *action : actions) {
            const QString title = action->property("title").toString();
            const QString hint = menuKeysHint(action);
            EXPECT_FALSE(menuKeysHasGlyph(action->text())) << action->text().toStdString();
            EXPECT_FALSE(menuKeysHasGlyph(hint)) << title.toStdString() << ": " << hint.toStdString();
            EXPECT_EQ(hint, action->shortcut().toString(QKeySequence::NativeText)) << title.toStdString();
            if (!action->shortcut().isEmpty() && !checked.contains(title))
                hinted.append({title, action->shortcut()});
        }
        for (const auto &[title, keys] : hinted) {
            SCOPED_TRACE(title.toStdString() + " " + keys.toString().toStdString());
            checked.insert(title);
            ASSERT_TRUE(probes.contains(title)) << "a hinted command needs a probe";
            const QString mode = title == QStringLiteral("Ayrıntılar") ? QStringLiteral("icons")
                                                                       : QStringLiteral("details");
            fresh(kind, mode);
            QAction *action = menuKeysFind(menuOf(kind), title);
            ASSERT_TRUE(action);
            ASSERT_TRUE(action->isEnabled());
            const auto byMenu = run(probes[title], [&] { action->trigger(); });
            EXPECT_NE(byMenu.first, byMenu.second) << "the menu command changed nothing";

            fresh(kind, mode);
            QWidget *list = window->window()->host()->focusWidget();
            ASSERT_TRUE(list);
            const QKeyCombination key = keys[0];
            const auto byKey = run(probes[title], [&] { QTest::keyClick(list, key.key(), key.keyboardModifiers()); });
            EXPECT_EQ(byKey, byMenu) << "the key does not do what its menu row does";
        }
    }
    EXPECT_TRUE(checked.contains(QStringLiteral("Kopyala")));
    EXPECT_TRUE(checked.contains(QStringLiteral("Gizli dosyaları göster")));
    own.closeAll();
    for (PropertiesWindow *open : PropertiesWindow::open())
        open->close();
    flush();
}

// The toolbar's tooltips name keys the same way, and each of them does what its button does.
TEST_F(FilesWindowsTest, ToolbarTipsNameKeysThatWork)
{
    const QString folder = mkdir(QStringLiteral("araç"));
    const QString inner = mkdir(QStringLiteral("araç/iç"));
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    FilesWindowController *w = nullptr;
    // Each button from a state where it has something to do: back and forward with history.
    auto fresh = [&](const QString &button) {
        windows.closeAll();
        flush();
        settings.setPreviewPane(false);
        w = openAt(button == QLatin1String("files.up") ? inner : folder);
        if (button == QLatin1String("files.back") || button == QLatin1String("files.forward"))
            w->navigate(inner);
        if (button == QLatin1String("files.forward"))
            w->goBack();
        w->setViewMode(button == QLatin1String("files.view.details") ? QStringLiteral("icons")
                                                                      : QStringLiteral("details"),
                       true);
        w->window()->makeKeyAndOrderFront();
        w->browser()->focusList();
        flush();
    };
    auto probe = [&] {
        return QStringList{w->current(), w->browser()->mode(), QString::number(w->isPreviewVisible())};
    };

    fresh({});
    // The view pop-up's two entries are buttons of the toolbar as well, in the pop-up's place.
    auto toolbarActions = [&] {
        QList<QAction *> actions;
        for (QAction *action : w->toolbar()->actions()) {
            auto *view = qobject_cast<QToolButton *>(w->toolbar()->widgetForAction(action));
            if (view && view->objectName() == QLatin1String("files.view") && view->menu())
                actions += view->menu()->actions();
            else
                actions.append(action);
        }
        return actions;
    };
    QStringList buttons;
    for (QAction *action : toolbarActions()) {
        const QString tip = action->toolTip();
        EXPECT_FALSE(menuKeysHasGlyph(tip)) << tip.toStdString();
        const auto keys = action->property("keys").value<QList<QKeySequence>>();
        for (const QKeySequence &key : keys)
            EXPECT_TRUE(tip.contains(key.toString(QKeySequence::NativeText))) << tip.toStdString();
        if (!keys.isEmpty())
            buttons.append(action->objectName());
    }
    EXPECT_EQ(buttons, (QStringList{"files.back", "files.forward", "files.up", "files.view.details",
                                    "files.view.icons", "files.preview"}));
    for (const QString &button : buttons) {
        fresh(button);
        QAction *action = nullptr;
        for (QAction *candidate : toolbarActions())
            if (candidate->objectName() == button)
                action = candidate;
        ASSERT_TRUE(action);
        const QStringList before = probe();
        action->trigger();
        const QStringList byButton = probe();
        EXPECT_NE(byButton, before) << button.toStdString();
        for (const QKeySequence &key : action->property("keys").value<QList<QKeySequence>>()) {
            SCOPED_TRACE(button.toStdString() + " " + key.toString().toStdString());
            fresh(button);
            QWidget *list = w->window()->host()->focusWidget();
            ASSERT_TRUE(list);
            QTest::keyClick(list, key[0].key(), key[0].keyboardModifiers());
            flush();
            EXPECT_EQ(probe(), byButton);
        }
    }
    windows.closeAll();
}

// The context menus over the window, light and dark, for a person to look at.
TEST_F(FilesWindowsTest, MenuShots)
{
    const QString folder = mkdir(QStringLiteral("Belgeler"));
    mkdir(QStringLiteral("Belgeler/Projeler"));
    writeFile(folder + QStringLiteral("/rapor.txt"), "r");
    writeFile(folder + QStringLiteral("/notlar.md"), "n");
    writeFile(folder + QStringLiteral("/bütçe.csv"), "b");
    // Qt's Turkish names for the keys, as the application shows them.
    QtTurkish::install(*qApp);
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        const QString dark = LookShots::suffix(mode);
        FilesWindowController *w = openAt(folder, {folder + QStringLiteral("/rapor.txt")});
        FilesWindowHost *host = w->window()->host();
        WindowShots::showSettled(*host, size, [this] {
            scheduler.runPending();
            flush();
        });
        for (const bool onItem : {true, false}) {
            if (!onItem)
                w->browser()->select({}, false);
            std::unique_ptr<QMenu> menu(w->browser()->contextMenu(onItem));
            const QPoint origin = host->mapToGlobal(QPoint(260, 70));
            menu->popup(origin);
            QMenu *sub = nullptr;
            if (!onItem)
                for (QAction *action : menu->actions())
                    if (action->property("title") == QStringLiteral("Görünüm"))
                        sub = action->menu();
            if (sub)
                sub->popup(menu->mapToGlobal(menu->actionGeometry(sub->menuAction()).topRight()));
            flush();
            QList<QWidget *> layers{host, menu.get()};
            if (sub)
                layers.append(sub);
            QRect bounds;
            for (QWidget *layer : layers)
                bounds |= QRect(layer->mapToGlobal(QPoint(0, 0)), layer->size());
            QImage shot(bounds.size(), QImage::Format_ARGB32);
            shot.fill(Qt::gray);
            QPainter painter(&shot);
            for (QWidget *layer : layers)
                painter.drawPixmap(layer->mapToGlobal(QPoint(0, 0)) - bounds.topLeft(), layer->grab());
            painter.end();
            EXPECT_TRUE(shot.save(
                WindowShots::path(QStringLiteral("files-menu-%1-%2%3.png")
                                      .arg(onItem ? QStringLiteral("item") : QStringLiteral("folder"))
                                      .arg(size.width())
                                      .arg(dark))));
            if (sub)
                sub->hide();
            menu->hide();
        }
        windows.closeAll();
        flush();
    });
    QtTurkish::remove(*qApp);
}
