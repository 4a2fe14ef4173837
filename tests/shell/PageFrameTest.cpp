#include "../support/ScopedLaunchArgs.h"
#include "../ui/UiFixture.h"
#include "app/ModuleDescriptor.h"
#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
#include "platform/Pasteboard.h"
#include "shell/ModuleList.h"
#include "shell/ModulePage.h"
#include "shell/ModuleServices.h"
#include "shell/PageSwitch.h"
#include "ui/Chip.h"
#include "ui/ComingSoonContent.h"
#include "ui/KeyCaps.h"
#include "ui/ModuleIcon.h"
#include "ui/OffNotice.h"
#include "ui/PageHeader.h"
#include "ui/PendingPageContent.h"
#include "ui/SwitchToggle.h"
#include "ui/SystemColor.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class PageFrameTest : public UiTest
{
protected:
    ModulePage *frame(const QString &id)
    {
        const auto module = ModuleList::find(id);
        EXPECT_TRUE(module.has_value());
        ModuleServices &services = ModuleServices::shared();
        PageContext context{*state,
                            services.tasks(),
                            services.workspace(),
                            services.dialogs(),
                            services.desktop(),
                            Pasteboard::general(),
                            Defaults::standard()};
        auto *page = new ModulePage(*module, *state, PageSwitch::page(*module, context));
        owned.reset(page);
        page->resize(900, 640);
        page->show();
        return page;
    }
    std::unique_ptr<QWidget> owned;

    void TearDown() override
    {
        owned.reset();
        UiTest::TearDown();
    }
};

TEST_F(PageFrameTest, ReadyModuleOffShowsTheNoticeUntilSwitchedOn)
{
    makeState();
    PageSwitch::registerPage(QStringLiteral("alttab"), [](const ModuleDescriptor &, PageContext &) {
        auto *page = new QLabel(QStringLiteral("alttab page"));
        page->setObjectName(QStringLiteral("fakeAltTab"));
        return page;
    });
    ModulePage *page = frame(QStringLiteral("alttab"));
    EXPECT_FALSE(page->showsContent());
    ASSERT_NE(page->offNotice(), nullptr);
    EXPECT_EQ(page->offNotice()->heading(), QStringLiteral("Alt-Tab kapalı"));
    // Alt-Tab has a global shortcut, so the notice mentions it.
    EXPECT_EQ(page->offNotice()->message(),
              QStringLiteral("Kapalıyken kısayolu kayıtlı değil, hiç çalışmaz ve pil harcamaz."));
    EXPECT_EQ(page->moduleSwitch()->text(), QStringLiteral("Kapalı"));
    EXPECT_FALSE(page->moduleSwitch()->isChecked());

    page->offNotice()->button()->click();
    EXPECT_TRUE(state->isEnabled(QStringLiteral("alttab")));
    EXPECT_TRUE(page->showsContent());
    EXPECT_EQ(page->moduleSwitch()->text(), QStringLiteral("Açık"));
    EXPECT_TRUE(page->moduleSwitch()->isChecked());

    // The header switch takes it away again.
    page->moduleSwitch()->click();
    EXPECT_FALSE(state->isEnabled(QStringLiteral("alttab")));
    EXPECT_FALSE(page->showsContent());
}

TEST_F(PageFrameTest, PreviewContentShowsTheOffPageButTheSwitchStaysOff)
{
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--preview-content")});
    makeState();
    ModulePage *page = frame(QStringLiteral("mouse"));
    EXPECT_TRUE(page->showsContent());
    EXPECT_EQ(page->moduleSwitch()->text(), QStringLiteral("Kapalı"));
}

TEST_F(PageFrameTest, ModuleWithoutShortcutHasNoCapsAndTheShortNotice)
{
    makeState();
    ModulePage *page = frame(QStringLiteral("redquit"));
    auto *caps = page->findChild<KeyCaps *>(QStringLiteral("headerCaps"));
    ASSERT_NE(caps, nullptr);
    EXPECT_TRUE(caps->isHidden());
    EXPECT_EQ(page->offNotice()->message(), QStringLiteral("Kapalıyken hiç çalışmaz ve pil harcamaz."));
}

TEST_F(PageFrameTest, HeaderCapsAndNoticeFollowTheStatesShortcuts)
{
    // A shortcut the user changed in the state's own table before the page was built.
    makeState();
    store->set(Shortcut(KeyCode::t, Shortcut::controlMask | Shortcut::optionMask),
               QStringLiteral("alttab.all"));
    ModulePage *page = frame(QStringLiteral("alttab"));
    auto *caps = page->findChild<KeyCaps *>(QStringLiteral("headerCaps"));
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->keys(), (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("T")}));
    // Removed: no caps, and the notice no longer mentions a key.
    store->set(std::nullopt, QStringLiteral("alttab.all"));
    EXPECT_TRUE(caps->isHidden());
    EXPECT_EQ(page->offNotice()->message(), QStringLiteral("Kapalıyken hiç çalışmaz ve pil harcamaz."));
    store->reset(QStringLiteral("alttab"));
    EXPECT_FALSE(caps->isHidden());
    EXPECT_EQ(caps->keys(), (QStringList{QStringLiteral("Alt"), QStringLiteral("Tab")}));
}

TEST_F(PageFrameTest, NotReadyModuleShowsComingSoonWithoutSwitch)
{
    makeState();
    // Even a stored "on" does not matter for a module that is not ready.
    state->setModuleEnabled(QStringLiteral("mixer"), false);
    ModulePage *page = frame(QStringLiteral("mixer"));
    EXPECT_EQ(page->moduleSwitch(), nullptr);
    EXPECT_EQ(page->offNotice(), nullptr);
    EXPECT_TRUE(page->showsContent());
    auto *soon = qobject_cast<ComingSoonContent *>(page->content());
    ASSERT_NE(soon, nullptr);
    EXPECT_EQ(soon->rows(), ModuleList::find(QStringLiteral("mixer"))->highlights());
    const auto chips = page->header()->chips();
    ASSERT_FALSE(chips.isEmpty());
    auto *chip = qobject_cast<Chip *>(chips.first());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Yakında"));
    auto *icon = page->findChild<ModuleIcon *>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->color(), SystemColor::gray());
}

TEST_F(PageFrameTest, ReadyModuleWithoutAPageSaysSoHonestly)
{
    makeState();
    // Every ready module may have its page by now: take one away.
    PageSwitch::unregisterPage(QStringLiteral("doctor"));
    ASSERT_FALSE(PageSwitch::hasPage(QStringLiteral("doctor")));
    ModulePage *page = frame(QStringLiteral("doctor")); // on by default
    EXPECT_TRUE(page->showsContent());
    auto *pending = qobject_cast<PendingPageContent *>(page->content());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->findChild<QLabel *>(QStringLiteral("pendingHeading"))->text(),
              QStringLiteral("Bu sayfa henüz hazır değil"));
}

TEST_F(PageFrameTest, RegisteredFactoryGetsTheStateAndBuildsThePage)
{
    AppState &s = makeState();
    AppState *seen = nullptr;
    PageSwitch::registerPage(QStringLiteral("permissions"), [&seen](const ModuleDescriptor &m, PageContext &c) {
        seen = &c.state;
        auto *page = new QLabel(m.title);
        page->setObjectName(QStringLiteral("fakePermissions"));
        return page;
    });
    ModulePage *page = frame(QStringLiteral("permissions"));
    EXPECT_EQ(seen, &s);
    EXPECT_EQ(page->content()->objectName(), QStringLiteral("fakePermissions"));
    PageSwitch::unregisterPage(QStringLiteral("permissions"));
    EXPECT_FALSE(PageSwitch::hasPage(QStringLiteral("permissions")));
}

TEST_F(PageFrameTest, HeaderChipsVanishTogetherWhenNarrow)
{
    makeState();
    ModulePage *page = frame(QStringLiteral("taskmgr"));
    QApplication::processEvents();
    EXPECT_TRUE(page->header()->chipsShown());
    EXPECT_EQ(page->findChild<KeyCaps *>(QStringLiteral("headerCaps"))->keys(),
              (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Esc")}));
    page->resize(400, page->height()); // the header gets 400 less the page insets
    QApplication::processEvents();
    EXPECT_FALSE(page->header()->chipsShown());
    EXPECT_EQ(page->header()->title(), QStringLiteral("Görev Yöneticisi"));
}

} // namespace
