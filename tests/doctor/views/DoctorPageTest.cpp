#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/TestWait.h"
#include "../../support/WindowShots.h"
#include "../../ui/UiFixture.h"
#include "doctor/DoctorStore.h"
#include "doctor/views/CommandLine_.h"
#include "doctor/views/DoctorCheckRow.h"
#include "doctor/views/DoctorContent.h"
#include "doctor/views/StatusDot.h"
#include "env/EnvTab.h"
#include "platform/DesktopEntry.h"
#include "platform/Pasteboard.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "shell/MainWindow.h"
#include "ui/Appearance.h"
#include "ui/KitLabel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using S = DoctorStatus;

class DoctorPageTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        EnvTabRequest::setPending(std::nullopt);
        store.setWork([this](DoctorStore &, int generation) { runs << generation; });
    }
    void TearDown() override
    {
        EnvTabRequest::setPending(std::nullopt);
        UiTest::TearDown();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
        }
    }

    // Results of one run on this system (no developer-tools switch): tool-chain and gpg problems,
    // a PATH warning, the rest fine.
    void finishRun()
    {
        const int generation = store.generation();
        for (const DoctorCheck &check : DoctorCatalog::pendingChecks(false)) {
            store.apply(check.id, generation, [](DoctorCheck &c) {
                if (c.id == "toolchain") {
                    DoctorEvaluate::toolchain(c, {}, {}, std::nullopt);
                } else if (c.id == "gpg") {
                    DoctorEvaluate::gpg(c, std::nullopt, false, true, std::nullopt);
                } else if (c.id == "path") {
                    DoctorEvaluate::path(c, {"/a", "/a"}, "/h", [](const QString &) { return true; });
                } else if (c.id == "languages") {
                    DoctorEvaluate::languages(c, {{"Node", "22.3.0", "/opt/homebrew/bin/node"}});
                } else if (c.id == "brew") {
                    DoctorEvaluate::brew(c, "/opt/homebrew/bin/brew", true, "/opt/homebrew", 0, true,
                                         std::nullopt);
                } else if (c.id == "git") {
                    DoctorEvaluate::git(c, "2.43.0", "Ada", "a@b", "osxkeychain");
                } else if (c.id == "disk") {
                    DoctorEvaluate::disk(c, 300000000000, 500000000000);
                } else {
                    c.status = S::ok;
                    c.summary = "İyi";
                }
            });
        }
        settle();
        store.finish(generation);
        settle();
    }

    DoctorStore store;
    QList<int> runs;
};

TEST_F(DoctorPageTest, FirstVisitDuringARunThenResults)
{
    AppState &state = makeState();
    store.run();
    DoctorContent page(store, Pasteboard::general(), [&state](const QString &target) { state.setSelected(target); });
    page.resize(900, 700);
    page.show();
    settle();
    EXPECT_EQ(runs, QList<int>{1}) << "the run in progress is not restarted";
    EXPECT_TRUE(page.badgeSpinning());
    EXPECT_EQ(page.totalText(), "12 kontrol");
    EXPECT_EQ(page.chipTexts(), QStringList{"0 iyi"});
    EXPECT_EQ(page.statusLine(), "Bakılıyor… (12 kaldı)");
    EXPECT_FALSE(page.rerunButton()->isEnabled());
    EXPECT_FALSE(page.markdownButton()->isEnabled());
    for (const DoctorCheck &check : store.checks()) {
        DoctorCheckRow *row = page.row(check.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->dot()->status(), S::pending);
        EXPECT_FALSE(row->chevronShown());
        EXPECT_EQ(row->summaryLabel()->text(), "Bakılıyor…");
        page.toggleRow(check.id);
    }
    EXPECT_TRUE(page.expanded().isEmpty());

    finishRun();
    EXPECT_FALSE(page.badgeSpinning());
    EXPECT_EQ(page.verdict(), (DoctorPageModel::Verdict{DoctorPageModel::Tint::red, "xmark"}));
    EXPECT_EQ(page.chipTexts(), QStringList({"9 iyi", "1 uyarı", "2 sorun"}));
    EXPECT_EQ(page.expanded(), (QSet<QString>{"toolchain", "gpg", "path"}));
    EXPECT_TRUE(page.row("toolchain")->body());
    EXPECT_FALSE(page.row("git")->body());
    EXPECT_EQ(page.statusLine(), "Son kontrol şimdi · yalnız okuma, hiçbir şey değiştirilmez");
    EXPECT_TRUE(page.rerunButton()->isEnabled());

    // Closed and opened by hand: both stay so across "Yeniden Kontrol Et".
    page.toggleRow("toolchain");
    page.toggleRow("git");
    page.toggleRow("case"); // "İyi" without anything to show
    EXPECT_EQ(page.expanded(), (QSet<QString>{"git", "gpg", "path"}));
    page.rerunButton()->click();
    EXPECT_EQ(runs, (QList<int>{1, 2}));
    settle();
    EXPECT_TRUE(page.badgeSpinning());
    finishRun();
    EXPECT_EQ(page.expanded(), (QSet<QString>{"git", "gpg", "path"}));
    EXPECT_FALSE(page.row("toolchain")->body());
    EXPECT_TRUE(page.row("git")->body());
}

// The fixes are pasted into the user's own terminal, named as its desktop entry names it (the
// system's x-terminal-emulator points at it). (Before: "Terminal'e yapıştır" whatever it was.)
TEST_F(DoctorPageTest, FixesNameTheUsersTerminal)
{
    const QString program = writeScript(scratch() + "/opt/lxterminal", "exit 0\n");
    ASSERT_TRUE(QFile::link(program, programs() + "/x-terminal-emulator"));
    writeFile(XdgDirs::current().dataDirs.first() + "/applications/lxterminal.desktop",
              "[Desktop Entry]\nType=Application\nName=LXTerminal\nCategories=System;TerminalEmulator;\nExec=" +
                  QFile::encodeName(program) + "\n");
    makeState();
    store.run();
    DoctorContent page(store, Pasteboard::general(), [](const QString &) {});
    page.resize(900, 700);
    page.show();
    settle();
    finishRun();
    ASSERT_TRUE(page.row("gpg")->body());
    QStringList texts;
    for (const QLabel *label : page.row("gpg")->body()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Nasıl düzeltilir — LXTerminal'e yapıştır:")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains("Nasıl düzeltilir — Terminal'e yapıştır:"));
}

TEST_F(DoctorPageTest, PendingSpinnerFollowsTheDesktopsMotionSettingWhileShown)
{
    Appearance::setReduceMotion(false);
    DoctorSpinner spinner(12);
    spinner.show();
    const QTimer *turning = spinner.findChild<QTimer *>();
    ASSERT_TRUE(turning);
    EXPECT_TRUE(turning->isActive());
    Appearance::setReduceMotion(true);
    EXPECT_FALSE(turning->isActive());
    Appearance::setReduceMotion(false);
    EXPECT_TRUE(turning->isActive());
    spinner.hide();
    // Changes while hidden start nothing.
    Appearance::setReduceMotion(true);
    Appearance::setReduceMotion(false);
    EXPECT_FALSE(turning->isActive());
}

TEST_F(DoctorPageTest, ShownAgainWithinAMinute)
{
    AppState &state = makeState();
    store.run();
    finishRun();
    scheduler.advance(59);
    DoctorContent page(store, Pasteboard::general(), [&state](const QString &target) { state.setSelected(target); });
    page.show();
    settle();
    EXPECT_EQ(runs, QList<int>{1});
    EXPECT_TRUE(page.expanded().isEmpty());
    EXPECT_FALSE(page.row("toolchain")->body());
    EXPECT_EQ(page.chipTexts(), QStringList({"9 iyi", "1 uyarı", "2 sorun"}));
    page.hide();
    scheduler.advance(1);
    page.show();
    EXPECT_EQ(runs, (QList<int>{1, 2}));
}

TEST_F(DoctorPageTest, LinksCopiesAndTheMessageLine)
{
    AppState &state = makeState();
    store.run();
    finishRun();
    DoctorContent page(store, Pasteboard::general(), [&state](const QString &target) { state.setSelected(target); });
    page.resize(900, 700);
    page.show();
    settle();

    page.toggleRow("languages");
    QPushButton *sdk = page.row("languages")->linkButton();
    ASSERT_TRUE(sdk);
    EXPECT_EQ(sdk->text(), "SDK Sürümleri sayfasını aç");
    sdk->click();
    EXPECT_EQ(EnvTabRequest::pending(), EnvTab::sdk);
    EXPECT_EQ(state.selected(), "envvars");
    EnvTabRequest::setPending(std::nullopt);
    page.toggleRow("disk");
    ASSERT_TRUE(page.row("disk")->linkButton());
    EXPECT_EQ(page.row("disk")->linkButton()->text(), "Programlar sayfasını aç");
    page.row("disk")->linkButton()->click();
    EXPECT_EQ(state.selected(), "programs");
    EXPECT_EQ(EnvTabRequest::pending(), std::nullopt);

    page.toggleRow("brew");
    ASSERT_TRUE(page.row("brew")->deepButton());
    EXPECT_EQ(page.row("brew")->deepButton()->text(), "Derin kontrol (brew doctor)");
    EXPECT_FALSE(page.row("gpg")->deepButton());

    // Shown after the run, so nothing opened by itself.
    EXPECT_FALSE(page.expanded().contains("toolchain"));
    page.toggleRow("toolchain");
    const QList<CommandLine_ *> fixes = page.row("toolchain")->commandLines();
    ASSERT_EQ(fixes.size(), 3); // one per package manager; a run keeps only the one that is here
    CommandLine_ *line = fixes.first();
    EXPECT_EQ(line->buttonSymbol(), "doc.on.doc");
    line->copyButton()->click();
    EXPECT_EQ(Pasteboard::general().string(), "sudo apt install build-essential");
    EXPECT_EQ(page.messageText(), "Komut kopyalandı: sudo apt install build-essential");
    settle();
    ASSERT_EQ(page.row("toolchain")->commandLines().value(0), line) << "the message does not rebuild the row";
    EXPECT_EQ(line->buttonSymbol(), "checkmark");
    scheduler.advance(1.19);
    EXPECT_EQ(line->buttonSymbol(), "checkmark");
    scheduler.advance(0.01);
    EXPECT_EQ(line->buttonSymbol(), "doc.on.doc");

    page.markdownButton()->click();
    EXPECT_EQ(Pasteboard::general().string(), store.markdown());
    EXPECT_EQ(page.messageText(), "Sonuç Markdown olarak panoya kopyalandı (destek / issue için).");
    page.messageCloseButton()->click();
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_TRUE(page.messageLine()->isHidden());
}

TEST_F(DoctorPageTest, HeaderNarrowsInTwoSteps)
{
    AppState &state = makeState();
    store.run();
    finishRun();
    DoctorContent page(store, Pasteboard::general(), [&state](const QString &target) { state.setSelected(target); });
    page.show();
    QList<DoctorPageModel::Arrangement> seen;
    for (int width = 1400; width >= 300; width -= 10) {
        page.resize(width, 600);
        settle();
        if (seen.isEmpty() || seen.last() != page.arrangement())
            seen << page.arrangement();
        const bool icons = page.arrangement() == DoctorPageModel::Arrangement::iconsOnly;
        EXPECT_EQ(page.rerunButton()->text().isEmpty(), icons);
    }
    EXPECT_EQ(seen, (QList<DoctorPageModel::Arrangement>{DoctorPageModel::Arrangement::wide,
                                                         DoctorPageModel::Arrangement::iconsOnly,
                                                         DoctorPageModel::Arrangement::stacked}));
}

// A run on fake tools, then the page in the main window, light and dark, at the default and the
// minimum size, saved for a person to look at.
TEST_F(DoctorPageTest, ScreenshotsFromAFakeToolsRun)
{
    TESSARAN_PAGE_PLATFORM();
    Dispatch::setMain(nullptr);
    const QString t = scratch() + "/t";
    const QString developer = scratch() + "/Library/Developer/CommandLineTools";
    QDir().mkpath(developer);
    SystemInfo::setAppleSilicon(true);
    SystemInfo::setVolume(SystemInfo::Volume{37500000000, 494000000000, false});
    SystemInfo::setAccountShell(writeScript(
        t + "/zsh", "[ \"$4\" = exit ] && exit 0\n"
                    "echo '@@dr shell /bin/zsh'\n"
                    "echo '@@dr path /opt/homebrew/bin:/usr/bin:/bin:/usr/bin:/opt/x/bin'\n"
                    "echo '@@dr ulimit 256'\n"
                    "echo '@@dr tool git " +
                        t.toUtf8() +
                        "/git'\n"
                        "echo '@@dr tool brew /opt/homebrew/bin/brew'\n"
                        "echo '@@cmd node /opt/homebrew/bin/node'\necho '@@ver node v22.3.0'\n"
                        "echo '@@cmd python3 /usr/bin/python3'\necho '@@ver python3 Python 3.9.6'\n"));
    ToolPaths::set("xcode-select", writeScript(t + "/xcode-select", "echo '" + developer.toUtf8() + "'\n"));
    ToolPaths::set("xcrun", writeScript(t + "/xcrun", "echo 'xcrun version 70.'\n"));
    ToolPaths::set("launchctl", writeScript(t + "/launchctl", "echo 'maxfiles 256 unlimited'\n"));
    ToolPaths::set("brew", writeScript(t + "/brew",
                                       "[ \"$1\" = --prefix ] && echo /opt/homebrew\n"
                                       "[ \"$1\" = outdated ] && printf 'node\\ngit\\npython\\n'\nexit 0\n"));
    ToolPaths::set("git", writeScript(t + "/git", "case \"$*\" in --version) echo 'git version 2.43.0';;\n"
                                                  "*user.name) echo Ada;; *user.email) echo ada@ornek.com;;\n"
                                                  "*) exit 1;; esac\n"));
    ToolPaths::set("ssh-add", writeScript(t + "/ssh-add", "exit 1\n"));
    writeFile(home() + "/.ssh/id_ed25519.pub", "ssh-ed25519 AAAA\n");
    writeFile(home() + "/.p10k.zsh", "");

    DoctorStore real;
    real.run();
    ASSERT_TRUE(TestWait::until([&] { return !real.running(); }, 30000));
    real.setMessage(QStringLiteral("Komut kopyalandı: brew upgrade"));

    PageSwitch::registerPage(QStringLiteral("doctor"), [&](const ModuleDescriptor &, PageContext &context) {
        AppState &state = context.state;
        return new DoctorContent(real, Pasteboard::general(),
                                 [&state](const QString &page) { state.setSelected(page); });
    });
    AppState &s = makeState();
    s.setModuleEnabled(QStringLiteral("doctor"), true);
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        s.setSelected(QStringLiteral("doctor"));
        MainWindow window(&s);
        WindowShots::showSettled(window, size, [] {
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
        });
        auto *page = window.findChild<DoctorContent *>();
        ASSERT_TRUE(page);
        // Some rows open, as the page's own rule and a user would.
        for (const QString &id : {QStringLiteral("brew"), QStringLiteral("languages")})
            if (!page->expanded().contains(id))
                page->toggleRow(id);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        if (size == PageAudit::minimumWindow)
            PageAudit::expectFits(window, mode == Appearance::Mode::dark ? QStringLiteral("doctor dark")
                                                                         : QStringLiteral("doctor"));
        const QImage img = window.grab().toImage();
        ASSERT_EQ(img.size(), size);
        img.save(WindowShots::path(
            QStringLiteral("doctor-%1%2.png").arg(size.width()).arg(LookShots::suffix(mode))));
        window.close();
    });
    EXPECT_FALSE(real.running()) << "shown within a minute of the run: no new run";
}

} // namespace
