#include "app/Module.h"

#include "../support/TempHome.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "platform/KeyboardLayout.h"
#include "platform/sim/SimHotKeyRegistrar.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Module moduleWithID(const char *id)
{
    if (const auto found = Module::find(QString::fromUtf8(id)))
        return *found;
    return Module{QString::fromUtf8(id), QStringLiteral("X"), QStringLiteral("questionmark"),
                  QStringLiteral("özet"), true};
}

TEST(ModuleTest, CatalogOrderAndReadiness)
{
    QStringList ids;
    QStringList notReady;
    for (const Module &module : Module::all()) {
        ids << module.id;
        if (!module.ready)
            notReady << module.id;
    }
    EXPECT_EQ(ids, (QStringList{"taskmgr", "files", "taskbar", "alttab", "snap", "mouse", "mixer", "keys",
                                "redquit", "contextmenu", "programs", "permissions", "doctor", "envvars"}));
    EXPECT_EQ(notReady, (QStringList{"taskbar", "mixer"}));
    EXPECT_FALSE(Module::find(QStringLiteral("overview")));
    EXPECT_FALSE(Module::find(QStringLiteral("Files")));
    EXPECT_EQ(Module::find(QStringLiteral("alttab"))->summary,
              QStringLiteral("⌥⇥ · Windows Alt+Tab gibi pencereler arasında önizlemeli geçiş"));
    EXPECT_EQ(Module::find(QStringLiteral("permissions"))->title, QStringLiteral("İzinler"));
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
    for (const Module &module : Module::all())
        EXPECT_NE(module.detail(), module.summary) << module.id.toStdString();
}

class ModuleShortcutTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        InputSources::reset();
        store = std::make_unique<ShortcutStore>(nullptr, &hotKeys);
        store->setModuleQuery([](const QString &) { return true; });
        store->setApplyHook([] {});
    }
    SimHotKeyRegistrar system;
    HotKeys hotKeys{&system};
    std::unique_ptr<ShortcutStore> store;
};

TEST_F(ModuleShortcutTest, CapsFollowTheUsersShortcut)
{
    const Module taskmgr = moduleWithID("taskmgr");
    EXPECT_THAT(taskmgr.shortcutCaps(*store), ElementsAre("⌃", "⇧", "esc"));
    store->set(Shortcut(17, Shortcut::commandMask | Shortcut::optionMask), QStringLiteral("taskmgr.show"));
    EXPECT_THAT(taskmgr.shortcutCaps(*store), ElementsAre("⌥", "⌘", "T"));
    store->set(std::nullopt, QStringLiteral("taskmgr.show"));
    EXPECT_THAT(taskmgr.shortcutCaps(*store), IsEmpty());

    EXPECT_THAT(moduleWithID("files").shortcutCaps(*store), ElementsAre("⌥", "⌘", "E"));
    EXPECT_THAT(moduleWithID("alttab").shortcutCaps(*store), ElementsAre("⌥", "⇥"));
    for (const char *id : {"snap", "keys", "nosuch", "Files"})
        EXPECT_THAT(moduleWithID(id).shortcutCaps(*store), IsEmpty()) << id;
}

} // namespace
