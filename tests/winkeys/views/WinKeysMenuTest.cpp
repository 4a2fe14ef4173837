#include "winkeys/views/WinKeysMenu.h"

#include "TempHome.h"
#include "platform/Defaults.h"
#include "platform/KeyboardLayout.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "winkeys/WinKeysService.h"

namespace {

class WinKeysMenuTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        InputSources::reset();
        SessionEventStream::setShared(&taps);
        service = std::make_unique<WinKeysService>(desktop, workspace, taps, Defaults::standard());
    }
    void TearDown() override
    {
        service.reset();
        SessionEventStream::setShared(nullptr);
        InputSources::reset();
        TempHomeTest::TearDown();
    }
    QStringList titles(const WinKeysMenu &menu) const
    {
        QStringList result;
        for (QAction *action : menu.actions())
            result << (action->isChecked() ? "✓ " : "") + action->text();
        return result;
    }

    SimDesktop desktop;
    Workspace workspace;
    SimEventTaps taps;
    std::unique_ptr<WinKeysService> service;
};

TEST_F(WinKeysMenuTest, FollowsTheEnabledLayouts)
{
    WinKeysMenu menu(*service);
    EXPECT_EQ(menu.title(), "Klavye düzeni");
    EXPECT_FALSE(menu.menuAction()->isVisible());

    service->install();
    for (WinLayoutID id : {WinLayoutID::turkishQ, WinLayoutID::usEnglish})
        InputSources::disable(WinLayouts::inputSourceID(id));
    service->refresh();
    EXPECT_TRUE(menu.menuAction()->isVisible());
    EXPECT_EQ(titles(menu), (QStringList{QString::fromUtf8("✓ ABD (önceki düzen)"),
                                         QString::fromUtf8("Türkçe F (Windows) — Tessaran")}));

    menu.actions().at(1)->trigger();
    EXPECT_EQ(service->currentSourceID(), WinLayouts::inputSourceID(WinLayoutID::turkishF));
    EXPECT_EQ(titles(menu), (QStringList{QString::fromUtf8("ABD (önceki düzen)"),
                                         QString::fromUtf8("✓ Türkçe F (Windows) — Tessaran")}));
    menu.actions().at(1)->trigger(); // the checked item: nothing changes
    EXPECT_EQ(service->currentSourceID(), WinLayouts::inputSourceID(WinLayoutID::turkishF));
    menu.actions().at(0)->trigger();
    EXPECT_EQ(service->currentSourceID(), InputSources::usID);
}

// Ours chosen elsewhere, never through the menu: the way back is still the layout used before.
TEST_F(WinKeysMenuTest, WayBackIsTheLayoutUsedBeforeOurs)
{
    const auto before = InputSources::currentKeyboardLayout();
    ASSERT_TRUE(before);
    service->install();
    InputSources::select(WinLayouts::inputSourceID(WinLayoutID::turkishQ));
    service->refresh();
    WinKeysMenu menu(*service);
    EXPECT_EQ(menu.actions().at(0)->text(), before->localizedName + QString::fromUtf8(" (önceki düzen)"));
    EXPECT_FALSE(menu.actions().at(0)->isChecked());
    menu.actions().at(0)->trigger();
    EXPECT_EQ(service->currentSourceID(), before->id);
}

} // namespace
