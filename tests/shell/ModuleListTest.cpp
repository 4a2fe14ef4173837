#include "shell/ModuleList.h"

#include "../support/TempHome.h"
#include "LoggedModules.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "contextmenu/ContextMenuPrefs.h"
#include "contextmenu/ContextMenuStore.h"
#include "files/engine/FileWindowRegistry.h"
#include "platform/Defaults.h"
#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "shell/ModuleServices.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ModuleDescriptor moduleWithID(const char *id)
{
    if (const auto found = ModuleList::find(QString::fromUtf8(id)))
        return *found;
    ModuleDescriptor unknown;
    unknown.id = QString::fromUtf8(id);
    unknown.title = QStringLiteral("X");
    unknown.symbol = QStringLiteral("questionmark");
    unknown.summary = QStringLiteral("özet");
    return unknown;
}

TEST(ModuleTest, CatalogOrderReadinessAndDefaults)
{
    // The one statement of the catalogue's order and its switches' defaults; the other tests read
    // them from the descriptors.
    const struct
    {
        const char *id;
        bool ready;
        bool defaultOn;
    } catalog[] = {
        {"taskmgr", true, true},     {"files", true, true},    {"taskbar", false, false},
        {"alttab", true, false},     {"snap", true, true},     {"mouse", true, false},
        {"mixer", false, false},     {"keys", true, false},    {"redquit", true, false},
        {"contextmenu", true, true}, {"programs", true, true}, {"permissions", true, true},
        {"doctor", true, true},      {"envvars", true, true},
    };
    const QList<ModuleDescriptor> &modules = ModuleList::all();
    ASSERT_EQ(modules.size(), qsizetype(std::size(catalog)));
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const ModuleDescriptor &module = modules.at(i);
        EXPECT_EQ(module.id, QString::fromUtf8(catalog[i].id)) << i;
        EXPECT_EQ(module.ready, catalog[i].ready) << catalog[i].id;
        EXPECT_EQ(module.defaultOn, catalog[i].defaultOn) << catalog[i].id;
    }
    EXPECT_FALSE(ModuleList::find(QStringLiteral("overview")));
    EXPECT_FALSE(ModuleList::find(QStringLiteral("Files")));
    EXPECT_EQ(ModuleList::find(QStringLiteral("alttab"))->summary,
              QStringLiteral("Alt+Tab · Windows'taki gibi pencereler arasında önizlemeli geçiş"));
    EXPECT_EQ(ModuleList::find(QStringLiteral("permissions"))->title, QStringLiteral("İzinler"));
}

TEST(ModuleTest, ServiceOrderHoldsEveryModuleOnceWithTheSwitchFollowersFirst)
{
    QStringList ids;
    for (const ModuleDescriptor &module : ModuleList::inServiceOrder())
        ids << module.id;
    EXPECT_EQ(ids.mid(0, 5), (QStringList{"redquit", "mouse", "keys", "contextmenu", "files"}));
    QStringList sorted = ids;
    QStringList all;
    for (const ModuleDescriptor &module : ModuleList::all())
        all << module.id;
    sorted.sort();
    all.sort();
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(all.removeDuplicates(), 0);
}

// Records what the files module asks of the file-manager windows.
class RecordingWindows final : public FileWindowRegistry
{
public:
    void openNew() override { calls << QStringLiteral("openNew"); }
    void open(const QString &, const QStringList &) override {}
    void closeAll() override { calls << QStringLiteral("closeAll"); }
    bool hasWindows() const override { return false; }
    int count() const override { return 0; }
    QStringList calls;
};

class ModuleServiceTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        ModuleServices::shared().setFileWindows(nullptr);
        TempHomeTest::TearDown();
    }
};

TEST_F(ModuleServiceTest, FilesOffWithdrawsTheMenuItemAndClosesTheWindowsOnlyThen)
{
    RecordingWindows windows;
    ModuleServices::shared().setFileWindows(&windows);
    const ModuleDescriptor files = moduleWithID("files");
    files.services.follow(false);
    EXPECT_FALSE(ModuleServices::shared().contextMenu().config().filesAvailable);
    EXPECT_EQ(windows.calls, QStringList{QStringLiteral("closeAll")});
    files.services.follow(true);
    EXPECT_TRUE(ModuleServices::shared().contextMenu().config().filesAvailable);
    EXPECT_EQ(windows.calls, QStringList{QStringLiteral("closeAll")}) << "switching on closes nothing";
}

// The store lives as long as the process; the standard defaults are replaced under it, as each
// test's home folder does.
TEST_F(ModuleServiceTest, TheMenuStoreReadsTheStandardDefaultsOfTheMoment)
{
    ContextMenuStore &store = ModuleServices::shared().contextMenu();
    ContextMenuPrefs::registeredFileManagers.write(
        Defaults::standard(), {FileManagerActions::formatId(FileManagerFormat::dolphin)});
    EXPECT_EQ(store.registeredFormats(), QList<FileManagerFormat>{FileManagerFormat::dolphin});
    Defaults::resetStandard();
    ContextMenuPrefs::registeredFileManagers.write(Defaults::standard(),
                                                   {FileManagerActions::formatId(FileManagerFormat::thunar)});
    EXPECT_EQ(store.registeredFormats(), QList<FileManagerFormat>{FileManagerFormat::thunar});
}

TEST(ModuleTest, ColoursShareTheirSystemTints)
{
    const auto color = [](const char *id) { return moduleWithID(id).color(); };
    EXPECT_EQ(color("doctor"), color("mixer"));
    EXPECT_EQ(color("taskbar"), color("keys"));
    EXPECT_EQ(color("keys"), color("programs"));
    EXPECT_EQ(color("files"), color("mouse"));
    EXPECT_EQ(color("mouse"), color("permissions"));
    EXPECT_NE(color("files"), color("taskbar"));
    EXPECT_EQ(color("nosuch"), QColor(142, 142, 147));
    EXPECT_EQ(color("Files"), QColor(142, 142, 147)) << "case-sensitive";
    EXPECT_EQ(color("redquit"), QColor::fromRgbF(1.0f, 0.37f, 0.34f));
    EXPECT_EQ(moduleWithID("redquit").color(true), color("redquit"));
    EXPECT_NE(moduleWithID("files").color(true), color("files"));
}

TEST(ModuleTest, DetailAndHighlightsFallBackForUnknownIds)
{
    EXPECT_EQ(moduleWithID("snap").detail(),
              QStringLiteral("Kısayolla ya da kenara sürükleyerek yarım, çeyrek, üçte bir."));
    EXPECT_EQ(moduleWithID("nosuch").detail(), QStringLiteral("özet"));
    EXPECT_THAT(moduleWithID("nosuch").highlights(), IsEmpty());
    EXPECT_THAT(moduleWithID("doctor").highlights(), IsEmpty());
    EXPECT_THAT(moduleWithID("files").highlights(),
                ElementsAre("Windows Gezgini düzeni ve yazılabilir adres çubuğu",
                            "Enter ile aç, F2 ile yeniden adlandır, Backspace ile geri",
                            "Kes-yapıştır, sekmeler, sağ tıkta 'Yeni → Metin Belgesi'"));
    for (const char *id : {"taskbar", "alttab", "mixer", "keys"})
        EXPECT_EQ(moduleWithID(id).highlights().size(), 3) << id;
    for (const ModuleDescriptor &module : ModuleList::all())
        EXPECT_NE(module.detail(), module.summary) << module.id.toStdString();
}

class ModuleShortcutTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        InputSources::reset();
        store = std::make_unique<ShortcutStore>(Defaults::standard(), hotKeys);
        store->setModuleQuery([](const QString &) { return true; });
        store->setApplyHook([] {});
    }
    SimHotKeyRegistrar system;
    HotKeys hotKeys{system};
    std::unique_ptr<ShortcutStore> store;
};

TEST_F(ModuleShortcutTest, CapsFollowTheUsersShortcut)
{
    const ModuleDescriptor taskmgr = moduleWithID("taskmgr");
    EXPECT_THAT(taskmgr.shortcutCaps(*store), ElementsAre("Ctrl", "Shift", "Esc"));
    store->set(Shortcut(17, Shortcut::commandMask | Shortcut::optionMask), QStringLiteral("taskmgr.show"));
    EXPECT_THAT(taskmgr.shortcutCaps(*store), ElementsAre("Alt", "Super", "T"));
    store->set(std::nullopt, QStringLiteral("taskmgr.show"));
    EXPECT_THAT(taskmgr.shortcutCaps(*store), IsEmpty());

    EXPECT_THAT(moduleWithID("files").shortcutCaps(*store), ElementsAre("Alt", "Super", "E"));
    EXPECT_THAT(moduleWithID("alttab").shortcutCaps(*store), ElementsAre("Alt", "Tab"));
    for (const char *id : {"snap", "keys", "nosuch", "Files"})
        EXPECT_THAT(moduleWithID(id).shortcutCaps(*store), IsEmpty()) << id;
}

} // namespace
