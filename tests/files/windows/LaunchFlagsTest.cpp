#include "../../support/ScopedLaunchArgs.h"
#include "FilesWindowsFixture.h"
#include "files/engine/FilesFlags.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/FilesDebug.h"
#include "files/windows/FilesSelfTestSupport.h"
#include "platform/LaunchArgs.h"

#include <QTemporaryDir>

TEST_F(FilesWindowsTest, FlagValues)
{
    struct Case
    {
        QStringList arguments;
        const LaunchFlag &flag;
        std::optional<QStringList> values;
    };
    const QList<Case> cases = {
        {{"--files-open"}, FilesFlags::open, std::nullopt}, // last, no value
        {{"--files-open", "/tmp/a", "--files-open", "/tmp/b"},
         FilesFlags::open,
         QStringList{"/tmp/a"}},                                   // first counts
        {{"--files-size", "800"}, FilesFlags::size, std::nullopt}, // too few
        {{"--files-size", "800", "600"}, FilesFlags::size, QStringList{"800", "600"}},
        {{"--files-open", "--files-preview"},
         FilesFlags::open,
         QStringList{"--files-preview"}},                             // a flag-like value
        {{"--Files-open", "/tmp/a"}, FilesFlags::open, std::nullopt}, // exact match only
    };
    for (const Case &c : cases) {
        const ScopedLaunchArgs launch(QStringList{"Tessaran"} + c.arguments);
        EXPECT_EQ(LaunchArgs::values(c.flag), c.values) << c.arguments.join(' ').toStdString();
    }
    ScopedLaunchArgs launch({"Tessaran", "--files-open", "--files-preview"});
    EXPECT_TRUE(LaunchArgs::has(FilesFlags::preview));

    struct PinCase
    {
        QStringList arguments;
        std::optional<QStringList> pins;
    };
    const QList<PinCase> pinCases = {
        {{}, std::nullopt},
        {{"--files-pins"}, std::nullopt},
        {{"--files-pins", "/a::/b:"}, QStringList{"/a", "/b"}},
        {{"--files-pins", ":"}, QStringList{}},
    };
    for (const PinCase &c : pinCases) {
        launch.set(QStringList{"Tessaran"} + c.arguments);
        EXPECT_EQ(FilesDebug::pins(), c.pins) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(FilesWindowsTest, OpenFlagStages)
{
    const QString folder = mkdir(QStringLiteral("Proje"));
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    const ScopedLaunchArgs launch({"Tessaran", "--files-open", folder, "--files-view", "Icons",
                                   "--files-preview", "--files-size", "100", "900", "--files-select",
                                   "a.txt"});
    FilesDebug::runOpenArgument(windows);
    scheduler.advance(0.79);
    EXPECT_EQ(windows.count(), 0);
    scheduler.advance(0.02);
    ASSERT_EQ(windows.count(), 1);
    FilesWindowController *w = windows.controllers().first();
    EXPECT_EQ(w->current(), folder);
    EXPECT_EQ(w->browser()->mode(), QStringLiteral("details")); // "Icons" is not "icons"
    EXPECT_TRUE(w->isPreviewVisible());
    // Clamped to the minimum width, the top-left corner kept.
    FilesWindowHost *host = w->window()->host();
    EXPECT_EQ(host->geometry().size(), QSize(780, 900));
    // Nothing stored.
    w->togglePreview(false);
    FilesWindowController *plain = openAt(folder);
    EXPECT_FALSE(plain->isPreviewVisible());

    EXPECT_TRUE(w->browser()->selectedPaths().isEmpty());
    scheduler.advance(0.6);
    EXPECT_EQ(w->browser()->selectedPaths(), QStringList{folder + QStringLiteral("/a.txt")});
}

// "--files-select" selects its item also when the folder's listing comes after the selection is
// asked for (a real read runs on another thread), and when the folder was given with "..";
// "--files-props" then acts on that item, not on the folder. (It selected nothing.)
TEST_F(FilesWindowsTest, SelectFlagWaitsForTheListing)
{
    const QString folder = mkdir(QStringLiteral("Proje"));
    writeFile(folder + QStringLiteral("/a.txt"), "a");
    QList<std::pair<QUrl, std::function<void(const DirectoryReader::Result &)>>> pending;
    BrowserViewController::setReader([&pending](const QUrl &url, auto completion) {
        pending.append({url, completion});
    });
    const ScopedLaunchArgs launch({"Tessaran", "--files-open", folder + QStringLiteral("/../Proje"),
                                   "--files-select", "a.txt"});
    FilesDebug::runOpenArgument(windows);
    scheduler.advance(0.81);
    ASSERT_EQ(windows.count(), 1);
    FilesWindowController *w = windows.controllers().first();
    scheduler.advance(0.6);
    EXPECT_TRUE(w->browser()->selectedPaths().isEmpty());
    ASSERT_FALSE(pending.isEmpty());
    const auto reads = pending;
    for (const auto &read : reads)
        read.second(DirectoryReader::readNow(read.first));
    EXPECT_EQ(w->browser()->selectedPaths(), QStringList{folder + QStringLiteral("/a.txt")});
}

TEST_F(FilesWindowsTest, SizeFlagIgnoresWhatIsNoNumber)
{
    for (const QStringList &size : {QStringList{"inf", "700"}, QStringList{"nan", "700"},
                                    QStringList{"9x", "700"}, QStringList{" 900", "700"}}) {
        const ScopedLaunchArgs launch(QStringList{"Tessaran", "--files-size"} + size);
        FilesWindowController *w = FilesDebug::openWindow(windows, home());
        EXPECT_EQ(w->window()->host()->geometry().size(), QSize(1060, 660)) << size.join(' ').toStdString();
        w->window()->performClose();
        flush();
    }
}

TEST(FilesSelfTestSupport, ResultLines)
{
    using FilesSelfTestSupport::resultLine;
    EXPECT_EQ(resultLine(true, "kopyala → Hedef", {"x"}), QStringLiteral("✓ kopyala → Hedef"));
    EXPECT_EQ(resultLine(false, "yeni", {}), QStringLiteral("✗ yeni  hatalar: []"));
    EXPECT_EQ(resultLine(false, "ad", {"“a/b” olmaz", "Çöp'e", "C:\\x", "bir\niki\rüç\tdört", "[]"}),
              QStringLiteral(
                  "✗ ad  hatalar: [\"“a/b” olmaz\", \"Çöp\\'e\", \"C:\\\\x\", \"bir\\niki\\rüç\\tdört\", "
                  "\"[]\"]"));
    EXPECT_EQ(resultLine(false, "q", {"\"alıntı\""}), QStringLiteral("✗ q  hatalar: [\"\\\"alıntı\\\"\"]"));
}

TEST(FilesSelfTestSupport, ScratchFolderRule)
{
    QTemporaryDir tmp(QStringLiteral("/tmp/fmwin-guard-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const QString base = tmp.path();
    QDir().mkpath(base + QStringLiteral("/ok"));
    QFile::link(QStringLiteral("/usr"), base + QStringLiteral("/home-link")); // a folder elsewhere
    QFile::link(base + QStringLiteral("/ok"), base + QStringLiteral("/ok-link"));
    struct Case
    {
        QString argument;
        std::optional<QString> accepted;
    };
    const QList<Case> cases = {
        {"/tmp", std::nullopt},
        {"/tmp/", std::nullopt},
        {base + "/../../home/x", std::nullopt}, // leaves /tmp through ".."
        {base + "/ok", base + "/ok"},
        {base + "/ok/../ok", base + "/ok"},
        {base + "/ok-link", base + "/ok-link"}, // a link that stays under /tmp
        {base + "/home-link", std::nullopt},    // a link out of /tmp
        {base + "/missing", base + "/missing"}, // missing: judged by its text
        {"/private/tmp/fmwin-none", "/private/tmp/fmwin-none"},
        {"/usr/x", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilesSelfTestSupport::scratchFolder(c.argument), c.accepted) << c.argument.toStdString();

    // Relative text is taken from the working folder (the checkout itself may lie under /tmp).
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    EXPECT_EQ(FilesSelfTestSupport::scratchFolder(QStringLiteral("relative/x")), std::nullopt);
    ASSERT_TRUE(QDir::setCurrent(base));
    EXPECT_EQ(FilesSelfTestSupport::scratchFolder(QStringLiteral("ok")), base + QStringLiteral("/ok"));
    QDir::setCurrent(previous);
}
