#include "files/windows/AddressBar.h"

#include "FilesWindowsFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

TEST(AddressBarFold, FoldsLeadingCrumbsUntilTheRestFits)
{
    struct Case
    {
        QList<int> widths;
        int overflow;
        int room;
        int hidden;
    };
    // room - 58 is what the crumbs may use; each chevron 12, the overflow its width plus 12.
    const QList<Case> cases = {
        {{}, 20, 100, 0},
        {{500}, 20, 100, 0},             // one crumb never folds
        {{50, 50, 50}, 20, 58 + 174, 0}, // all fit exactly
        {{50, 50, 50}, 20, 58 + 173, 1}, // one folded: 50+50+12 + 20+12 = 144
        {{50, 50, 50}, 20, 58 + 144, 1},
        {{50, 50, 50}, 20, 58 + 143, 2}, // 50 + 20 + 12 = 82
        {{50, 50, 50}, 20, 58 + 81, 2},  // none fits: n - 1, the last stays
        {{80, 300}, 20, 100, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddressBar::foldCount(c.widths, c.overflow, c.room), c.hidden)
            << c.widths.size() << " crumbs in " << c.room;
}

TEST_F(FilesWindowsTest, CompletesFolders)
{
    mkdir(QStringLiteral("Documents"));
    mkdir(QStringLiteral("Downloads"));
    mkdir(QStringLiteral("Masaüstü"));
    mkdir(QStringLiteral("Proje Alfa"));
    mkdir(QStringLiteral("Proje Beta"));
    mkdir(QStringLiteral(".gizli"));
    writeFile(home() + QStringLiteral("/Dosya.txt"), "x");
    mkdir(QStringLiteral("hedef/iç"));
    QFile::link(home() + QStringLiteral("/hedef"), home() + QStringLiteral("/bağ"));
    QDir().mkpath(home() + QStringLiteral("2024")); // beside the home, its name going on

    struct Case
    {
        QString typed;
        std::optional<QString> completed;
    };
    const QString h = home();
    const QList<Case> cases = {
        {h + QStringLiteral("/mas"), h + QStringLiteral("/Masaüstü/")}, // the folder's own case
        {QStringLiteral("~/doc"), QStringLiteral("~/Documents/")},      // tilde kept
        {QStringLiteral("~/Do"), QStringLiteral("~/Do")},               // Documents and Downloads share "Do"
        {QStringLiteral("~/pro"), QStringLiteral("~/Proje ")},          // shared beginning, no slash
        {QStringLiteral("~/g"), std::nullopt},                          // hidden only after a dot
        {QStringLiteral("~/.g"), QStringLiteral("~/.gizli/")},
        {QStringLiteral("~/Dosya"), std::nullopt},               // files never
        {QStringLiteral("~/ba"), QStringLiteral("~/bağ/")},      // a link to a folder counts
        {QStringLiteral("~/bağ/"), QStringLiteral("~/bağ/iç/")}, // inside a folder: every entry
        {QStringLiteral("Documents"), std::nullopt},             // relative text
        {QStringLiteral("~2"), std::nullopt},                    // another name, not the home
        {h + QStringLiteral("/yok/x"), std::nullopt},            // unreadable folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddressBar::complete(c.typed), c.completed) << c.typed.toStdString();
}

TEST_F(FilesWindowsTest, AddressBarCrumbsEditingAndOverflow)
{
    const QString deep = mkdir(QStringLiteral("Documents/Rapor/2024/Ocak"));
    FilesWindowController *w = openAt(deep);
    AddressBar *bar = w->address();
    EXPECT_EQ(bar->iconSymbol(), QStringLiteral("house"));
    ASSERT_EQ(bar->crumbs().size(), 5);
    EXPECT_EQ(bar->crumbs().first().title, QStringLiteral("Ev"));
    EXPECT_TRUE(bar->crumbButtons().last()->isLast());

    // Narrow: crumbs fold from the left; the menu lists the nearest folded first.
    AddressBar narrow(files.volumes());
    QString picked;
    narrow.onCrumb = [&picked](const QString &path) { picked = path; };
    narrow.setURL(deep);
    narrow.show();
    narrow.resize(210, 28);
    QCoreApplication::processEvents();
    ASSERT_GT(narrow.hiddenCount(), 0);
    EXPECT_TRUE(narrow.overflowButton()->isVisibleTo(&narrow));
    EXPECT_TRUE(narrow.crumbButtons().last()->isVisibleTo(&narrow));
    EXPECT_FALSE(narrow.crumbButtons().first()->isVisibleTo(&narrow));
    std::unique_ptr<QMenu> menu(narrow.makeOverflowMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), narrow.hiddenCount());
    EXPECT_EQ(menu->actions().first()->data().toString(), narrow.crumbs()[narrow.hiddenCount() - 1].path);
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Ev"));
    menu->actions().last()->trigger();
    EXPECT_EQ(picked, home());
    // Wide again: everything unfolds.
    narrow.resize(1200, 28);
    QCoreApplication::processEvents();
    EXPECT_EQ(narrow.hiddenCount(), 0);
    EXPECT_FALSE(narrow.overflowButton()->isVisibleTo(&narrow));

    // Root and other volumes.
    w->navigate(QStringLiteral("/"));
    EXPECT_EQ(bar->iconSymbol(), QStringLiteral("internaldrive"));
    EXPECT_EQ(bar->crumbs().size(), 1);
    EXPECT_FALSE(bar->overflowButton()->isVisibleTo(bar));

    // Edit mode: Return on a missing path keeps text and mode; Escape restores the crumbs.
    w->navigate(deep);
    w->focusAddressBar();
    EXPECT_TRUE(bar->isEditing());
    EXPECT_EQ(bar->field()->text(), deep);
    EXPECT_EQ(bar->field()->selectedText(), deep);
    bar->field()->setText(QStringLiteral("/yok/böyle"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_TRUE(bar->isEditing());
    EXPECT_EQ(bar->field()->text(), QStringLiteral("/yok/böyle"));
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isEditing());

    // Return on a taken address leaves edit mode at the new folder.
    w->focusAddressBar();
    bar->field()->setText(QStringLiteral("~"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(w->current(), home());

    // Tab completes in the field.
    w->focusAddressBar();
    bar->field()->setText(QStringLiteral("~/Docu"));
    QTest::keyClick(bar->field(), Qt::Key_Tab);
    EXPECT_EQ(bar->field()->text(), QStringLiteral("~/Documents/"));
    EXPECT_EQ(bar->field()->cursorPosition(), bar->field()->text().size());
}
