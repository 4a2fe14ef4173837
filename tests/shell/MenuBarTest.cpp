#include "../ui/UiFixture.h"
#include "app/AppPrefs.h"
#include "platform/Defaults.h"
#include "shell/MenuBarContent.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            texts << QStringLiteral("—");
        else if (a->menu())
            texts << QStringLiteral("▸ ") + a->menu()->title();
        else
            texts << a->text() + (a->isCheckable()
                                      ? (a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"))
                                      : QString());
    }
    return texts;
}

class MenuBarTest : public UiTest
{
};

TEST_F(MenuBarTest, DefaultSwitchesGiveTheFullMenu)
{
    MenuBarContent content(makeState());
    EXPECT_EQ(menuTexts(content.menu()), (QStringList{
                                             QStringLiteral("Tessaran'ı aç"),
                                             QStringLiteral("—"),
                                             QStringLiteral("Görev Yöneticisi'ni aç"),
                                             QStringLiteral("Dosya Yöneticisi'ni aç"),
                                             QStringLiteral("—"),
                                             QStringLiteral("▸ Modüller"),
                                             QStringLiteral("—"),
                                             QStringLiteral("Tessaran'dan çık"),
                                         }));
    // The switches, each module once, in their own submenu: no entry of the menu reads twice.
    QMenu *modules = content.menu()->findChild<QMenu *>(QStringLiteral("menu.modules"));
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(menuTexts(modules), (QStringList{
                                             QStringLiteral("Görev Yöneticisi [x]"),
                                             QStringLiteral("Dosya Yöneticisi [x]"),
                                             QStringLiteral("Alt-Tab [ ]"),
                                             QStringLiteral("Pencere Yaslama [x]"),
                                             QStringLiteral("Fare [ ]"),
                                             QStringLiteral("Windows Klavyesi [ ]"),
                                             QStringLiteral("Kapat Tuşuyla Çık [ ]"),
                                             QStringLiteral("Sağ Tık Menüsü [x]"),
                                             QStringLiteral("Programlar [x]"),
                                             QStringLiteral("İzinler [x]"),
                                             QStringLiteral("Ortam Sağlığı [x]"),
                                             QStringLiteral("Ortam Değişkenleri [x]"),
                                         }));
}

TEST_F(MenuBarTest, SwitchingFilesOffStoresAppliesAndDropsItsItem)
{
    AppState &s = makeState();
    MenuBarContent content(s);
    QAction *files = content.menu()->findChild<QAction *>(QStringLiteral("toggle.files"));
    ASSERT_NE(files, nullptr);
    log.clear();
    files->trigger();
    EXPECT_FALSE(s.isEnabled(QStringLiteral("files")));
    // Only the keys ever set are stored.
    EXPECT_EQ(Defaults::standard().value(AppPrefs::enabledModules.name()).toMap(),
              (QVariantMap{{QStringLiteral("files"), false}}));
    EXPECT_TRUE(log.contains(QStringLiteral("files off")));
    Q_EMIT content.menu()->aboutToShow();
    EXPECT_EQ(content.menu()->findChild<QAction *>(QStringLiteral("menu.files")), nullptr);
    EXPECT_FALSE(content.menu()->findChild<QAction *>(QStringLiteral("toggle.files"))->isChecked());
    // Switching the task manager off takes its item too.
    content.menu()->findChild<QAction *>(QStringLiteral("toggle.taskmgr"))->trigger();
    Q_EMIT content.menu()->aboutToShow();
    EXPECT_EQ(content.menu()->findChild<QAction *>(QStringLiteral("menu.taskmgr")), nullptr);
}

TEST_F(MenuBarTest, KeyboardSubmenuOnlyWhileKeysIsOn)
{
    AppState &s = makeState();
    MenuBarContent content(s);
    EXPECT_EQ(content.menu()->findChild<QMenu *>(QStringLiteral("menu.keys")), nullptr);
    s.setModuleEnabled(QStringLiteral("keys"), true);
    QApplication::processEvents(); // the menu follows the switches on the next turn
    const QStringList texts = menuTexts(content.menu());
    EXPECT_EQ(texts.indexOf(QStringLiteral("▸ Klavye düzeni")), 4);
}

TEST_F(MenuBarTest, ItemsOpenTheMainWindowOnTheirPage)
{
    AppState &s = makeState();
    int opened = 0;
    s.openMain = [&] { ++opened; };
    MenuBarContent content(s);
    content.menu()->findChild<QAction *>(QStringLiteral("menu.taskmgr"))->trigger();
    EXPECT_EQ(s.selected(), QStringLiteral("taskmgr"));
    EXPECT_EQ(opened, 1);
    int quits = 0;
    content.setQuitAction([&] { ++quits; });
    content.menu()->findChild<QAction *>(QStringLiteral("menu.quit"))->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarTest, HintsNameKeysThatWorkWhileTheMenuIsOpen)
{
    MenuBarContent content(makeState());
    int quits = 0;
    content.setQuitAction([&] { ++quits; });
    QMenu *menu = content.menu();
    QAction *quit = menu->findChild<QAction *>(QStringLiteral("menu.quit"));
    ASSERT_NE(quit, nullptr);
    ASSERT_FALSE(quit->shortcut().isEmpty());
    for (QAction *action : menu->actions()) {
        const QString shown = action->text() + action->shortcut().toString(QKeySequence::NativeText);
        for (const QChar glyph : {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7)})
            EXPECT_FALSE(shown.contains(glyph)) << shown.toStdString();
        EXPECT_FALSE(action->text().contains(QLatin1Char('\t'))) << "a hint belongs in the shortcut";
    }
    const QKeyCombination key = quit->shortcut()[0];

    // Closed, the menu takes no keys; open, its hint quits.
    QWidget other;
    other.show();
    QTest::keyClick(&other, key.key(), key.keyboardModifiers());
    EXPECT_EQ(quits, 0);
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QTest::keyClick(menu, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(menu->isVisible());

    // Rebuilt on every opening, it still answers once.
    menu->popup(QPoint(0, 0));
    Q_EMIT menu->aboutToShow();
    QApplication::processEvents();
    QTest::keyClick(menu, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
    EXPECT_EQ(quits, 2);
}

} // namespace
