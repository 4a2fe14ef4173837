#include "FinderFixture.h"

#include "finder/FinderSync.h"
#include "platform/Dispatch.h"
#include "platform/FinderSyncHost.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using Kind = FinderSyncHost::MenuKind;

void fmSelect(const QStringList &selection, const std::optional<QString> &target)
{
    auto &controller = FinderSyncHost::Controller::defaultController();
    controller.selectedItemURLs = selection;
    controller.targetedURL = target;
}

QString fmRender(FinderSync &sync, Kind kind)
{
    return FinderSyncHost::render(sync.menuForMenuKind(static_cast<int>(kind)));
}

void fmTouch(const QString &path, long seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class FinderMenuTest : public FinderFixture
{
protected:
    void SetUp() override
    {
        FinderFixture::SetUp();
        Dispatch::setMain(&m_scheduler);
        fmSelect({}, std::nullopt);
    }
    void TearDown() override
    {
        fmSelect({}, std::nullopt);
        FinderFixture::TearDown();
    }
    Dispatch::ManualScheduler m_scheduler;
};

TEST_F(FinderMenuTest, EachKindFromAFixtureHome)
{
    writeConfig(fixtureConfig());
    addTemplate(QStringLiteral("Şablon 10.docx"));
    addTemplate(QStringLiteral("Şablon 2.docx"));
    addTemplate(QStringLiteral("Notlar"));
    const QString file = writeFile(work() + QStringLiteral("/rapor.txt"), "x");
    const QString other = writeFile(work() + QStringLiteral("/ek.txt"), "x");

    FinderSync sync(workspace);
    EXPECT_EQ(sync.home(), home());

    fmSelect({}, work());
    EXPECT_EQ(fmRender(sync, Kind::contextualMenuForContainer),
              QStringLiteral("Yeni\n"
                             "  Klasör [0]\n"
                             "  Metin Belgesi [1]\n"
                             "  ---\n"
                             "  Microsoft Word Belgesi [2]\n"
                             "  ---\n"
                             "  Notlar [3]\n"
                             "  Şablon 2 [4]\n"
                             "  Şablon 10 [5]\n"
                             "iTerm'de Aç [6]\n"
                             "Tessaran Dosya Yöneticisi'nde Aç [7]\n"
                             "VS Code ile Aç [8]\n"
                             "Yolu Kopyala [9]\n"
                             "Buraya Taşı (3 öğe) [10]\n"
                             "Gizli Dosyaları Göster [11]\n"));
    ASSERT_EQ(sync.pending().size(), 12);
    EXPECT_EQ(sync.pending().at(1), ContextCommand::makeNew(QStringLiteral("txt"), work()));
    EXPECT_EQ(sync.pending().at(4), ContextCommand::makeNew(QStringLiteral("template:Şablon 2.docx"), work()));
    EXPECT_EQ(sync.pending().at(6), ContextCommand::terminal(work()));
    EXPECT_EQ(sync.pending().at(9), ContextCommand::copyPath({work()}));
    EXPECT_EQ(sync.pending().at(10), ContextCommand::paste(work()));
    EXPECT_EQ(sync.pending().at(11), ContextCommand::setHidden(true));
    EXPECT_EQ(fmRender(sync, Kind::toolbarItemMenu), fmRender(sync, Kind::contextualMenuForContainer));

    // Two files selected: no "Yeni" on items, copy reads plural, "Kes" cuts both.
    fmSelect({file, other}, work());
    EXPECT_EQ(fmRender(sync, Kind::contextualMenuForItems),
              QStringLiteral("Birlikte Aç\n"
                             "  ---\n"
                             "  Diğer… [0]\n"
                             "iTerm'de Aç [1]\n"
                             "Tessaran Dosya Yöneticisi'nde Aç [2]\n"
                             "VS Code ile Aç [3]\n"
                             "Yolları Kopyala [4]\n"
                             "Kes [5]\n"
                             "Buraya Taşı (3 öğe) [6]\n"
                             "Gizli Dosyaları Göster [7]\n"));
    EXPECT_EQ(sync.pending().at(0), ContextCommand::openWith(std::nullopt, {file, other}));
    EXPECT_EQ(sync.pending().at(5), ContextCommand::cut({file, other}));

    EXPECT_EQ(fmRender(sync, Kind::contextualMenuForSidebar), QString());
    EXPECT_TRUE(sync.pending().isEmpty());
    EXPECT_EQ(FinderSyncHost::render(sync.menuForMenuKind(7)), QString());
}

// The terminal's name takes the ending its own letters ask for.
TEST_F(FinderMenuTest, TerminalItemTakesTheNamesEnding)
{
    ContextMenuConfig config = fixtureConfig();
    for (const auto &[name, title] : {std::pair{"Tilix", "Tilix'te Aç"}, std::pair{"Terminator", "Terminator'da Aç"},
                                      std::pair{"Sakura", "Sakura'da Aç"}}) {
        config.terminalName = QString::fromUtf8(name);
        writeConfig(config);
        FinderSync sync(workspace);
        fmSelect({}, work());
        EXPECT_TRUE(fmRender(sync, Kind::contextualMenuForContainer).contains(QString::fromUtf8(title) + QStringLiteral(" ["))) << name;
    }
}

TEST_F(FinderMenuTest, SwitchedOffGivesEmptyMenus)
{
    ContextMenuConfig config = fixtureConfig();
    config.enabled = false;
    writeConfig(config);
    fmSelect({work()}, work());
    FinderSync sync(workspace);
    for (int kind = 0; kind <= 3; ++kind) {
        EXPECT_TRUE(sync.menuForMenuKind(kind).items.isEmpty()) << kind;
        EXPECT_TRUE(sync.pending().isEmpty());
    }
}

TEST_F(FinderMenuTest, ItemOrderSwitchesAndConditions)
{
    ContextMenuConfig config;
    config.items = {{ContextMenuItemKind::hiddenFiles, true}, {ContextMenuItemKind::copyPath, false},
                    {ContextMenuItemKind::cutPaste, true}, {ContextMenuItemKind::terminal, true}};
    config = config.normalized();
    config.filesAvailable = false;
    config.hiddenShown = true;
    config.cutPaths = {QStringLiteral("/tmp/a")};
    writeConfig(config);
    FinderSync sync(workspace);

    // One plain folder: it is the folder; not openable; no "Yeni" in the items menu.
    const QString sub = work() + QStringLiteral("/alt");
    QDir().mkpath(sub);
    fmSelect({sub}, work());
    EXPECT_EQ(fmRender(sync, Kind::contextualMenuForItems),
              QStringLiteral("Gizli Dosyaları Gizle [0]\nKes [1]\nBuraya Taşı [2]\nTerminal'de Aç [3]\n"));
    EXPECT_EQ(sync.pending().at(0), ContextCommand::setHidden(false));
    EXPECT_EQ(sync.pending().at(2), ContextCommand::paste(sub));
    EXPECT_EQ(sync.pending().at(3), ContextCommand::terminal(sub));

    // Folders named as another system's packages are folders here: each is the target, and none
    // is opened with something.
    const QString app = addApp(QStringLiteral("Hesap"), QStringLiteral("com.example.hesap"), {});
    const QString package = work() + QStringLiteral("/Sunum.key");
    QDir().mkpath(package + QStringLiteral("/Data"));
    for (const QString &folder : {app, package}) {
        SCOPED_TRACE(folder.toStdString());
        fmSelect({folder}, QFileInfo(folder).path());
        EXPECT_EQ(fmRender(sync, Kind::contextualMenuForItems),
                  QStringLiteral("Gizli Dosyaları Gizle [0]\nKes [1]\nBuraya Taşı [2]\nTerminal'de Aç [3]\n"));
        EXPECT_EQ(sync.pending().at(3), ContextCommand::terminal(folder));
    }

    // No target and nothing selected: only what needs no folder and no paths.
    fmSelect({}, std::nullopt);
    EXPECT_EQ(fmRender(sync, Kind::contextualMenuForContainer), QStringLiteral("Gizli Dosyaları Gizle [0]\n"));
}

TEST_F(FinderMenuTest, NewSubmenuEdges)
{
    ContextMenuConfig config;
    writeConfig(config);
    FinderSync sync(workspace);
    fmSelect({}, work());
    EXPECT_FALSE(fmRender(sync, Kind::contextualMenuForContainer).contains(QStringLiteral("Yeni")));
    addTemplate(QStringLiteral("Teklif.docx"));
    EXPECT_TRUE(fmRender(sync, Kind::contextualMenuForContainer).startsWith(QStringLiteral("Yeni\n  ---\n  Teklif [0]\n")));

    config.newEntries = {{QStringLiteral("txt"), QStringLiteral("Metin Belgesi"), QStringLiteral("doc.text"), QStringLiteral("txt"), true}};
    writeConfig(config);
    fmTouch(support() + QStringLiteral("/ContextMenu.json"), 2000000000);
    EXPECT_TRUE(fmRender(sync, Kind::contextualMenuForContainer).startsWith(QStringLiteral("Yeni\n  ---\n  Metin Belgesi [0]\n  ---\n  Teklif [1]\n")));
}

TEST_F(FinderMenuTest, OpenWithLimitsDefaultAndPinned)
{
    const QString doc = writeFile(work() + QStringLiteral("/tablo.csv"), "a,b");
    QStringList apps;
    for (int i = 1; i <= 15; ++i)
        apps.append(addApp(QStringLiteral("Uygulama %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("com.example.app%1").arg(i),
                           {QStringLiteral("csv")}, i == 3 ? QStringLiteral("Owner") : QString()));
    ContextMenuConfig config;
    config.pinnedApps = {{apps.at(14), QStringLiteral("Onbeşinci")},           // offered but beyond twelve: hidden
                         {apps.at(0), QStringLiteral("Birinci")},              // offered and shown: once only
                         {QStringLiteral("/opt/Başka.app"), QStringLiteral("Başka")}};
    writeConfig(config);
    FinderSync sync(workspace);
    fmSelect({doc}, work());
    const FinderSyncHost::Menu menu = sync.menuForMenuKind(0);
    ASSERT_EQ(menu.items.first().title, QStringLiteral("Birlikte Aç"));
    const FinderSyncHost::Menu &openWith = *menu.items.first().submenu;
    QStringList titles;
    for (const auto &item : openWith.items)
        titles.append(item.separator ? QStringLiteral("---") : item.title);
    QStringList expected{QStringLiteral("Uygulama 03 (varsayılan)"), QStringLiteral("---")};
    for (int i = 1; i <= 12; ++i)
        if (i != 3)
            expected.append(QStringLiteral("Uygulama %1").arg(i, 2, 10, QLatin1Char('0')));
    expected << QStringLiteral("---") << QStringLiteral("Başka") << QStringLiteral("---") << QStringLiteral("Diğer…");
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(sync.pending().at(0), ContextCommand::openWith(apps.at(2), {doc}));
    // Tags run in the order the items were made.
    for (qsizetype i = 0, tag = 0; i < openWith.items.size(); ++i)
        if (!openWith.items.at(i).separator) {
            EXPECT_EQ(openWith.items.at(i).tag, tag++);
        }
}

TEST_F(FinderMenuTest, OpenWithWithoutADefault)
{
    const QString doc = writeFile(work() + QStringLiteral("/notlar.tessaranfixture"), "x");
    addApp(QStringLiteral("Yan"), QStringLiteral("com.example.yan"), {QStringLiteral("tessaranfixture")}, QStringLiteral("Alternate"));
    addApp(QStringLiteral("Her Şey"), QStringLiteral("com.example.any"), {QStringLiteral("*")});
    writeConfig(ContextMenuConfig());
    FinderSync sync(workspace);
    fmSelect({doc}, work());
    const FinderSyncHost::Menu menu = sync.menuForMenuKind(0);
    EXPECT_EQ(FinderSyncHost::render(*menu.items.first().submenu),
              QStringLiteral("Her Şey [0]\nYan [1]\n---\nDiğer… [2]\n"));
}

TEST_F(FinderMenuTest, ConfigurationIsDecodedOncePerModificationDate)
{
    writeConfig(ContextMenuConfig());
    const QString file = support() + QStringLiteral("/ContextMenu.json");
    fmTouch(file, 1700000000);
    FinderSync sync(workspace);
    m_scheduler.runPending(); // the warm-up
    EXPECT_EQ(sync.configLoads(), 1);
    EXPECT_TRUE(sync.icons().contains(QStringLiteral("sym:eye.slash")));
    fmSelect({}, work());
    const QString before = fmRender(sync, Kind::contextualMenuForContainer);
    fmRender(sync, Kind::contextualMenuForContainer);
    EXPECT_EQ(sync.configLoads(), 1);

    ContextMenuConfig changed;
    changed.hiddenShown = true;
    writeConfig(changed);
    fmTouch(file, 1700000100);
    EXPECT_NE(fmRender(sync, Kind::contextualMenuForContainer), before);
    EXPECT_TRUE(fmRender(sync, Kind::contextualMenuForContainer).contains(QStringLiteral("Gizli Dosyaları Gizle")));
    EXPECT_EQ(sync.configLoads(), 2);

    // A missing file: the defaults, decoded once and then reused.
    QFile::remove(file);
    fmRender(sync, Kind::contextualMenuForContainer);
    fmRender(sync, Kind::contextualMenuForContainer);
    EXPECT_EQ(sync.configLoads(), 3);
}

TEST_F(FinderMenuTest, ImagesAreCached)
{
    FinderSync sync(workspace);
    EXPECT_FALSE(sync.symbolImage(QStringLiteral("no.such.symbol")).has_value());
    EXPECT_FALSE(sync.icons().contains(QStringLiteral("sym:no.such.symbol")));
    ASSERT_TRUE(sync.fileTypeIcon(std::nullopt).has_value());
    EXPECT_EQ(sync.fileTypeIcon(std::nullopt)->size, QSize(16, 16));
    EXPECT_TRUE(sync.icons().contains(QStringLiteral("ext:folder")));
    EXPECT_FALSE(sync.fileTypeIcon(QStringLiteral("tessaranfixture")).has_value());
    EXPECT_FALSE(sync.icons().contains(QStringLiteral("ext:tessaranfixture")));
    EXPECT_FALSE(sync.appIcon(std::nullopt).has_value());
    EXPECT_TRUE(sync.appIcon(QStringLiteral("/Applications/X.app")).has_value());
    EXPECT_TRUE(sync.icons().contains(QStringLiteral("app:/Applications/X.app")));
}
