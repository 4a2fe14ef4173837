#include "sdk/views/SdkPanel.h"
#include "TestWait.h"

#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/WindowShots.h"
#include "../../ui/UiFixture.h"
#include "env/EnvStore.h"
#include "env/EnvTab.h"
#include "env/views/EnvContent.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/Pasteboard.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"
#include "sdk/SdkStore.h"
#include "sdk/views/SdkLanguageCard.h"
#include "shell/MainWindow.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

// Readable failures.
void PrintTo(const SdkPanel::ActiveChip &chip, std::ostream *out)
{
    *out << int(chip.kind) << " \"" << chip.text.toStdString() << "\" tooltip \""
         << chip.tooltip.toStdString() << '"';
}

namespace {

// Records what the panel asks the file viewer to show.
class RevealRecorder final : public Workspace
{
public:
    void activateFileViewerSelecting(const QStringList &paths) override { revealed.append(paths); }
    QList<QStringList> revealed;
};

class SdkPanelTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Dialogs::setShared(&dialogs);
        EnvTabRequest::setPending(std::nullopt);
        ToolPaths::set(QStringLiteral("java_home"), scratch() + QStringLiteral("/none"));
        ToolPaths::set(QStringLiteral("launchctl"), scratch() + QStringLiteral("/none"));
        // Homebrew on the PATH: the install hints are its commands.
        writeScript(programs() + QStringLiteral("/brew"), "exit 0");
    }
    void TearDown() override
    {
        Dialogs::setShared(nullptr);
        EnvTabRequest::setPending(std::nullopt);
        UiTest::TearDown();
    }

    // Runs the manual main queue and the event loop until the condition holds.
    bool pumpUntil(const std::function<bool()> &done, int ms = 15000)
    {
        const auto pump = [this] {
            scheduler.runPending();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        pump();
        return TestWait::stepUntil(pump, done, ms);
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            scheduler.runPending();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QString sdk(const QString &rel) const { return home() + QLatin1Char('/') + rel; }

    // Java from SDKMAN!, Node.js from nvm and Volta, Python from pyenv, Ruby from rbenv and RVM,
    // .NET SDKs in ~/.dotnet; no Go.
    void makeWorld()
    {
        writeFile(sdk(QStringLiteral(".sdkman/candidates/java/21.0.2-tem/release")),
                  "JAVA_VERSION=\"21.0.2\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\n");
        writeFile(sdk(QStringLiteral(".sdkman/candidates/java/17.0.10-zulu/release")),
                  "JAVA_VERSION=\"17.0.10\"\nIMPLEMENTOR=\"Azul Systems, Inc.\"\n");
        for (const char *rel : {".nvm/versions/node/v22.1.0/bin", ".nvm/versions/node/v20.11.0/bin",
                                ".volta/tools/image/node/18.19.0/bin", ".pyenv/versions/3.12.1/bin",
                                ".pyenv/versions/3.11.7/bin", ".rbenv/versions/3.3.0/bin",
                                ".rvm/rubies/ruby-3.2.2/bin", ".dotnet/sdk/8.0.100", ".dotnet/sdk/6.0.417"})
            QDir().mkpath(sdk(QString::fromLatin1(rel)));
    }

    // A login shell that reports what a typical terminal would run.
    void fakeShell()
    {
        const QByteArray body =
            "H=\"$HOME\"\n"
            "printf '\\n@@cmd java %s\\n' \"$H/.sdkman/candidates/java/21.0.2-tem/bin/java\"\n"
            "printf '\\n@@cmd node %s\\n' \"$H/.nvm/versions/node/v20.11.0/bin/node\"\n"
            "printf '\\n@@cmd python3 /usr/bin/python3\\n'\n"
            "printf '\\n@@cmd go \\n'\n"
            "printf '\\n@@cmd ruby %s\\n' \"$H/.rbenv/versions/3.3.0/bin/ruby\"\n"
            "printf '\\n@@cmd dotnet %s\\n' \"$H/.dotnet/dotnet\"\n"
            "printf '\\n@@ver java openjdk version \"21.0.2\" 2024-01-16\\n'\n"
            "printf '\\n@@ver node v20.11.0\\n'\n"
            "printf '\\n@@ver python3 Python 3.9.6\\n'\n"
            "printf '\\n@@ver ruby ruby 3.3.0 (2023-12-25 revision 5124f9ac75) [arm64-darwin23]\\n'\n"
            "printf '\\n@@ver dotnet 8.0.100\\n'\n";
        SystemInfo::setAccountShell(writeScript(scratch() + QStringLiteral("/zsh"), body));
    }

    // Scans and probes to the end.
    void scanned(SdkStore &store)
    {
        store.scan();
        ASSERT_TRUE(pumpUntil([&] { return store.scanned() && !store.scanning() && !store.probing(); }));
    }

    // The stores of the fake world, in dry-run mode on the test's home.
    struct World
    {
        explicit World(const QString &home) : env(home, true), store(env) {}
        EnvStore env;
        SdkStore store;
    };
    // The world scanned, with the typical shell (or the one already set).
    std::unique_ptr<World> scannedWorld(bool typicalShell = true)
    {
        makeWorld();
        if (typicalShell)
            fakeShell();
        auto world = std::make_unique<World>(home());
        scanned(world->store);
        return world;
    }

    static QWidget *card(SdkPanel &panel, const QString &lang)
    {
        return panel.findChild<QWidget *>(QStringLiteral("sdkCard-") + lang);
    }
    static QStringList texts(QWidget *in, const QString &name)
    {
        QStringList out;
        for (const QLabel *label : in->findChildren<QLabel *>(name))
            out.append(label->text());
        return out;
    }
    static QString chipText(QWidget *in, const QString &name)
    {
        const auto chips = in->findChildren<Chip *>(name);
        return chips.size() == 1 ? chips.first()->text() : QStringLiteral("<%1 chips>").arg(chips.size());
    }
    static QList<QWidget *> rows(QWidget *in)
    {
        return in->findChildren<QWidget *>(QStringLiteral("sdkInstallRow"));
    }
    static void click(QWidget *w)
    {
        const QPointF at(5, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    static QAction *menuEntry(QWidget *card, const QString &button, const QString &text)
    {
        auto *tool = card->findChild<QToolButton *>(button);
        auto *menu = tool ? tool->findChild<QMenu *>() : nullptr;
        if (!menu)
            return nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    ScriptedDialogs dialogs;
    RevealRecorder workspace;
};

TEST_F(SdkPanelTest, ShortVersionTable)
{
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("Python 3.12.1"), QStringLiteral("3.12.1")},
        {QStringLiteral("ruby 3.3.0 (2023-12-25 revision 5124f9ac75) [arm64-darwin23]"),
         QStringLiteral("3.3.0")},
        {QStringLiteral("v22.1.0"), QStringLiteral("22.1.0")},
        // "version" is taken first and holds no digits: the first 24 characters.
        {QStringLiteral("openjdk version \"21.0.1\" 2023-10-17"),
         QStringLiteral("openjdk version \"21.0.1\"")},
        {QStringLiteral("go version go1.22.3 darwin/arm64"), QStringLiteral("go version go1.22.3 darw")},
        {QStringLiteral("/usr/bin/python3"), QStringLiteral("3")},
        {QStringLiteral("\"17.0.9\""), QStringLiteral("17.0.9")},
        {QStringLiteral("8.0.100"), QStringLiteral("8.0.100")},
        {QStringLiteral("  1.2.3.4.5 x"), QStringLiteral("1.2.3.4")}, // empty tokens are passed over
        {QStringLiteral("dotnet"), QStringLiteral("dotnet")},
        {QString(), QString()},
        // Cut at whole characters: the flag of two code points stays whole.
        {QStringLiteral("abcdefghijklmnopqrstuvw\U0001F1F9\U0001F1F7yz"),
         QStringLiteral("abcdefghijklmnopqrstuvw\U0001F1F9\U0001F1F7")},
    };
    for (const auto &[input, shown] : cases)
        EXPECT_EQ(SdkPanel::shortVersion(input), shown) << qPrintable(input);
}

TEST_F(SdkPanelTest, FourChipOutcomes)
{
    using Kind = SdkPanel::ActiveChip::Kind;
    SdkInstall python{SdkLanguage::python,
                      QStringLiteral("3.12.1"),
                      QStringLiteral("pyenv"),
                      SdkTool::pyenv,
                      QStringLiteral("/h/.pyenv/versions/3.12.1"),
                      QStringLiteral("/h/.pyenv/versions/3.12.1/bin"),
                      QStringLiteral("3.12.1")};
    SdkProbe::Result result;
    result.active[SdkLanguage::python] = {QStringLiteral("/usr/bin/python3"), QStringLiteral("Python 3.9.6")};
    result.active[SdkLanguage::ruby] = {QStringLiteral("/usr/bin/ruby"), std::nullopt};
    result.active[SdkLanguage::go] = {std::nullopt, std::nullopt};

    // No probe has completed (or the shell could not start): nothing at all.
    EXPECT_EQ(SdkPanel::activeChip(std::nullopt, SdkLanguage::python, python), std::nullopt);
    // Matched: the install's version, the shell's line as tooltip.
    EXPECT_EQ(SdkPanel::activeChip(result, SdkLanguage::python, python),
              (SdkPanel::ActiveChip{Kind::matched, QStringLiteral("Etkin: 3.12.1"),
                                    QStringLiteral("Python 3.9.6")}));
    EXPECT_EQ(SdkPanel::activeChip(result, SdkLanguage::java, python)->tooltip, QString());
    // Unmatched: the version line, else the path, shortened.
    EXPECT_EQ(SdkPanel::activeChip(result, SdkLanguage::python, std::nullopt),
              (SdkPanel::ActiveChip{Kind::unmatched, QStringLiteral("Etkin: 3.9.6"),
                                    QStringLiteral("Python 3.9.6")}));
    EXPECT_EQ(SdkPanel::activeChip(result, SdkLanguage::ruby, std::nullopt),
              (SdkPanel::ActiveChip{Kind::unmatched, QStringLiteral("Etkin: /usr/bin/ruby"),
                                    QStringLiteral("/usr/bin/ruby")}))
        << "a path without digits keeps its first 24 characters";
    // Missing: no entry, or an entry without path and line.
    for (SdkLanguage lang : {SdkLanguage::go, SdkLanguage::node})
        EXPECT_EQ(SdkPanel::activeChip(result, lang, std::nullopt),
                  (SdkPanel::ActiveChip{Kind::missing, QStringLiteral("Uçbirimde yok"), QString()}));
}

TEST_F(SdkPanelTest, HomeIsShortenedOnlyAtAPathBoundary)
{
    const QString h = QStringLiteral("/Users/ada");
    const QList<std::pair<QString, QString>> cases{
        {h, QStringLiteral("~")},
        {h + QStringLiteral("/.nvm/versions/node/v22.1.0"), QStringLiteral("~/.nvm/versions/node/v22.1.0")},
        {QStringLiteral("/Users/ada2/.nvm"), QStringLiteral("/Users/ada2/.nvm")},
        {QStringLiteral("/Volumes/x/Users/ada/jdk"), QStringLiteral("/Volumes/x/Users/ada/jdk")},
        {QStringLiteral("/opt/homebrew/opt/node@22"), QStringLiteral("/opt/homebrew/opt/node@22")},
    };
    for (const auto &[path, shown] : cases)
        EXPECT_EQ(FileSystem::abbreviateHome(path, h), shown) << qPrintable(path);
    EXPECT_EQ(FileSystem::abbreviateHome(h, QString()), h);

    auto world = scannedWorld();
    EnvStore &env = world->env;
    SdkStore &store = world->store;
    SdkPanel panel(env, store, workspace, dialogs, Pasteboard::general());
    panel.redraw();
    const QList<QWidget *> node = rows(card(panel, QStringLiteral("node")));
    ASSERT_EQ(node.size(), 3);
    auto *path = node.first()->findChild<KitLabel *>(QStringLiteral("sdkHomePath"));
    EXPECT_EQ(path->text(), QStringLiteral("~/.nvm/versions/node/v22.1.0"));
    EXPECT_EQ(path->toolTip(), sdk(QStringLiteral(".nvm/versions/node/v22.1.0")));
}

TEST_F(SdkPanelTest, FreshPanelScansAndShowsProgress)
{
    makeWorld();
    // Tools that take a moment, so the scanning state can be seen.
    ToolPaths::set(QStringLiteral("java_home"),
                   writeScript(scratch() + QStringLiteral("/java_home"), "sleep 0.4\n"));
    SystemInfo::setAccountShell(writeScript(scratch() + QStringLiteral("/zsh"), "sleep 0.2\n"));
    EnvStore env(home(), true);
    SdkStore store(env);
    SdkPanel panel(env, store, workspace, dialogs, Pasteboard::general());
    for (const QString &lang : {QStringLiteral("java"), QStringLiteral("node"), QStringLiteral("python"),
                                QStringLiteral("go"), QStringLiteral("ruby"), QStringLiteral("dotnet")})
        EXPECT_EQ(texts(card(panel, lang), QStringLiteral("sdkEmpty")),
                  QStringList{QStringLiteral("Taranıyor…")})
            << qPrintable(lang);
    EXPECT_FALSE(store.scanning()) << "creating the view starts nothing";

    panel.resize(900, 700);
    panel.show();
    EXPECT_TRUE(store.scanning());
    settle();
    EXPECT_TRUE(panel.findChild<QProgressBar *>(QStringLiteral("sdkBusy")));
    EXPECT_FALSE(panel.findChild<QAbstractButton *>(QStringLiteral("sdkRefresh"))->isEnabled());
    EXPECT_TRUE(panel.findChildren<Chip *>(QStringLiteral("sdkActiveChip")).isEmpty());

    ASSERT_TRUE(pumpUntil([&] { return store.scanned() && !store.probing(); }));
    settle();
    EXPECT_FALSE(panel.findChild<QProgressBar *>(QStringLiteral("sdkBusy")));
    EXPECT_TRUE(panel.findChild<QAbstractButton *>(QStringLiteral("sdkRefresh"))->isEnabled());
    QWidget *go = card(panel, QStringLiteral("go"));
    EXPECT_EQ(texts(go, QStringLiteral("sdkEmpty")),
              QStringList{QStringLiteral("Kurulu sürüm bulunamadı · ör. brew install go")});
    EXPECT_FALSE(go->findChild<QToolButton *>(QStringLiteral("sdkFolderMenu")));
    EXPECT_TRUE(go->findChild<QToolButton *>(QStringLiteral("sdkHintsMenu")));
    // The shell printed nothing: every language reads as missing.
    EXPECT_EQ(chipText(go, QStringLiteral("sdkActiveChip")), QStringLiteral("Uçbirimde yok"));

    // Shown again after the first scan: nothing new starts.
    panel.hide();
    panel.show();
    EXPECT_FALSE(store.scanning());
}

// Without brew on the PATH no card names it: the distribution's package where it has one, else
// no example and no install menu.
TEST_F(SdkPanelTest, EmptyCardsNameOnlyCommandsThisMachineHas)
{
    ASSERT_TRUE(QFile::remove(programs() + QStringLiteral("/brew")));
    const auto emptyCard = [&](const QString &lang) {
        World world(home());
        scanned(world.store);
        SdkPanel panel(world.env, world.store, workspace, dialogs, Pasteboard::general());
        panel.redraw();
        QWidget *shown = card(panel, lang);
        return std::pair{texts(shown, QStringLiteral("sdkEmpty")).value(0),
                         shown->findChild<QToolButton *>(QStringLiteral("sdkHintsMenu")) != nullptr};
    };
    EXPECT_EQ(emptyCard(QStringLiteral("go")), std::pair(QStringLiteral("Kurulu sürüm bulunamadı"), false));
    writeScript(root() + QStringLiteral("/usr/bin/apt-get"), "exit 0");
    EXPECT_EQ(emptyCard(QStringLiteral("go")),
              std::pair(QStringLiteral("Kurulu sürüm bulunamadı · ör. sudo apt install golang-go"), true));
    EXPECT_EQ(emptyCard(QStringLiteral("dotnet")), std::pair(QStringLiteral("Kurulu sürüm bulunamadı"), false));
}

// A rebuilt column (after a scan, a probe, any change of the stores) is shown and laid out at once:
// no turn of the event loop draws its cards squeezed into the old column's height, the last lines
// of their wrapped texts cut off.
TEST_F(SdkPanelTest, ARebuiltColumnIsLaidOutAtOnce)
{
    auto world = scannedWorld();
    SdkPanel panel(world->env, world->store, workspace, dialogs, Pasteboard::general());
    panel.resize(800, 420);
    panel.show();
    settle();
    world->store.setMessage(QStringLiteral("Kopyalandı: sudo apt install golang-go"));
    panel.redraw();
    QWidget *body = panel.findChild<QWidget *>(QStringLiteral("sdkBody"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isVisible()) << "the new column is not shown yet";
    QStringList squeezed;
    for (const KitLabel *label : body->findChildren<KitLabel *>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(body))
            continue;
        if (label->hasHeightForWidth() && label->height() + 1 < label->heightForWidth(label->width()))
            squeezed << QStringLiteral("%1 px high, needs %2: %3")
                            .arg(label->height())
                            .arg(label->heightForWidth(label->width()))
                            .arg(label->text());
    }
    EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SdkPanelTest, RowsChipsDefaultsAndCommands)
{
    auto world = scannedWorld();
    EnvStore &env = world->env;
    SdkStore &store = world->store;
    SdkPanel panel(env, store, workspace, dialogs, Pasteboard::general());
    panel.resize(1000, 900);
    panel.show();
    settle();

    // What the shell runs.
    EXPECT_EQ(chipText(card(panel, QStringLiteral("java")), QStringLiteral("sdkActiveChip")),
              QStringLiteral("Etkin: 21.0.2"));
    EXPECT_EQ(chipText(card(panel, QStringLiteral("node")), QStringLiteral("sdkActiveChip")),
              QStringLiteral("Etkin: 20.11.0"));
    EXPECT_EQ(
        card(panel, QStringLiteral("node"))->findChild<Chip *>(QStringLiteral("sdkActiveChip"))->symbol(),
        QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(chipText(card(panel, QStringLiteral("python")), QStringLiteral("sdkActiveChip")),
              QStringLiteral("Etkin: 3.9.6"));
    EXPECT_EQ(chipText(card(panel, QStringLiteral("go")), QStringLiteral("sdkActiveChip")),
              QStringLiteral("Uçbirimde yok"));
    EXPECT_EQ(chipText(card(panel, QStringLiteral("ruby")), QStringLiteral("sdkActiveChip")),
              QStringLiteral("Etkin: 3.3.0"));
    // The "Etkin" row chip sits on the matched install only.
    QList<QWidget *> node = rows(card(panel, QStringLiteral("node")));
    ASSERT_EQ(node.size(), 3);
    EXPECT_EQ(node[1]->findChildren<Chip *>(QStringLiteral("sdkActiveRowChip")).size(), 1);
    EXPECT_TRUE(node[0]->findChildren<Chip *>(QStringLiteral("sdkActiveRowChip")).isEmpty());
    EXPECT_EQ(chipText(node[0], QStringLiteral("sdkVendorChip")), QStringLiteral("nvm"));
    const QList<QWidget *> java = rows(card(panel, QStringLiteral("java")));
    ASSERT_EQ(java.size(), 2);
    EXPECT_EQ(chipText(java[0], QStringLiteral("sdkVendorChip")),
              QStringLiteral("Eclipse Adoptium · SDKMAN!"));

    // Header before linking.
    EXPECT_TRUE(panel.findChild<QAbstractButton *>(QStringLiteral("sdkLinkShell")));
    EXPECT_TRUE(texts(&panel, QStringLiteral("sdkHeaderHint"))
                    .value(0)
                    .endsWith(QStringLiteral("Uçbirimin görmesi için önce kabuğa bağlayın.")));

    // A click on a row makes it the default; the source's own command follows.
    click(java[0]);
    settle();
    EXPECT_EQ(store.message(), QStringLiteral("Java (JDK) varsayılanı 21.0.2 (Eclipse Adoptium). Uçbirimin "
                                              "görmesi için “Kabuğa Bağla”."));
    EXPECT_EQ(env.config().vars.value(0).name, QStringLiteral("JAVA_HOME"));
    QWidget *javaCard = card(panel, QStringLiteral("java"));
    auto *command = javaCard->findChild<QWidget *>(QStringLiteral("sdkCommandRow"));
    ASSERT_TRUE(command);
    EXPECT_EQ(texts(command, QString()).value(0), QStringLiteral("Ya da SDKMAN! ile:"));
    EXPECT_EQ(texts(command, QStringLiteral("sdkCommand")),
              QStringList{QStringLiteral("sdk default java 21.0.2-tem")});
    EXPECT_EQ(texts(&panel, QStringLiteral("sdkMessageText")), QStringList{*store.message()});

    // The default's row again, or the no-default row while a default exists.
    store.setMessage(std::nullopt);
    settle();
    click(rows(card(panel, QStringLiteral("java")))[0]);
    settle();
    EXPECT_EQ(store.message(), std::nullopt) << "the default's row does nothing";
    click(card(panel, QStringLiteral("java"))->findChild<QWidget *>(QStringLiteral("sdkNoDefaultRow")));
    settle();
    EXPECT_EQ(store.message(),
              QStringLiteral("Java (JDK) için Tessaran varsayılanı kaldırıldı; sistem ya da sürüm "
                             "yöneticisi seçer."));
    EXPECT_FALSE(card(panel, QStringLiteral("java"))->findChild<QWidget *>(QStringLiteral("sdkCommandRow")));
    store.setMessage(std::nullopt);
    settle();
    click(card(panel, QStringLiteral("java"))->findChild<QWidget *>(QStringLiteral("sdkNoDefaultRow")));
    settle();
    EXPECT_EQ(store.message(), std::nullopt) << "no default to remove";

    // "Kopyala" copies the shown command.
    click(rows(card(panel, QStringLiteral("node")))[1]);
    settle();
    auto *copy =
        card(panel, QStringLiteral("node"))->findChild<QAbstractButton *>(QStringLiteral("sdkCopyCommand"));
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(Pasteboard::general().string(), QStringLiteral("nvm alias default 20.11.0"));
    EXPECT_EQ(store.message(), QStringLiteral("Kopyalandı: nvm alias default 20.11.0"));

    // .NET: no radio rows take a click, the note follows, the folder menu writes global.json.
    QWidget *dotnet = card(panel, QStringLiteral("dotnet"));
    EXPECT_FALSE(dotnet->findChild<QWidget *>(QStringLiteral("sdkNoDefaultRow")));
    EXPECT_EQ(texts(dotnet, QStringLiteral("sdkDotnetNote")).size(), 1);
    EXPECT_EQ(rows(dotnet).size(), 2);
    EXPECT_EQ(chipText(dotnet, QStringLiteral("sdkActiveChip")), QStringLiteral("Etkin: 8.0.100"));
    store.setMessage(std::nullopt);
    settle();
    dotnet = card(panel, QStringLiteral("dotnet"));
    click(rows(dotnet)[0]);
    settle();
    dotnet = card(panel, QStringLiteral("dotnet"));
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_TRUE(menuEntry(dotnet, QStringLiteral("sdkFolderMenu"), QStringLiteral("8.0.100 · Microsoft")));
    EXPECT_EQ(dotnet->findChild<QToolButton *>(QStringLiteral("sdkFolderMenu"))->toolTip(),
              QStringLiteral("Seçilen klasöre global.json yazar (o klasörde bu sürüm)"));

    // The folder button reveals the install's home.
    rows(card(panel, QStringLiteral("ruby")))[0]
        ->findChild<QAbstractButton *>(QStringLiteral("sdkReveal"))
        ->click();
    EXPECT_EQ(workspace.revealed,
              QList<QStringList>{QStringList{sdk(QStringLiteral(".rbenv/versions/3.3.0"))}});

    // Linked: the other hint, no link button.
    env.linkToShell();
    settle();
    EXPECT_TRUE(env.zshLinked());
    EXPECT_FALSE(panel.findChild<QAbstractButton *>(QStringLiteral("sdkLinkShell")));
    EXPECT_TRUE(texts(&panel, QStringLiteral("sdkHeaderHint"))
                    .value(0)
                    .endsWith(QStringLiteral("Yeni uçbirim pencereleri görür.")));
}

TEST_F(SdkPanelTest, FolderFlowThroughScriptedDialogs)
{
    auto world = scannedWorld();
    EnvStore &env = world->env;
    SdkStore &store = world->store;
    SdkPanel panel(env, store, workspace, dialogs, Pasteboard::general());
    panel.show();
    settle();
    const SdkInstall node = store.installs(SdkLanguage::node).at(1);
    ASSERT_EQ(node.version, QStringLiteral("20.11.0"));
    const QString project = sdk(QStringLiteral("proj"));
    QDir().mkpath(project);

    // Cancelled: nothing written, no message.
    dialogs.queuePanelAnswer(std::nullopt);
    panel.pickFolder(node);
    ASSERT_EQ(dialogs.panels().size(), 1);
    const Dialogs::OpenPanel asked = dialogs.panels().first();
    EXPECT_EQ(asked.message, QStringLiteral(".nvmrc bu klasöre yazılacak (20.11.0)."));
    EXPECT_EQ(asked.prompt, QStringLiteral("Yaz"));
    EXPECT_TRUE(asked.canChooseDirectories);
    EXPECT_FALSE(asked.canChooseFiles);
    EXPECT_TRUE(asked.directory.isEmpty());
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/.nvmrc")));
    EXPECT_EQ(store.message(), std::nullopt);

    // A folder without the file: written at once, no question.
    dialogs.queuePanelAnswer(QStringList{project});
    panel.pickFolder(node);
    EXPECT_TRUE(dialogs.alerts().isEmpty());
    EXPECT_EQ(store.message(), QStringLiteral("~/proj/.nvmrc yazıldı (20.11.0)."));

    // The file is there now: the question comes; "Vazgeç" leaves it and says nothing.
    writeFile(project + QStringLiteral("/.nvmrc"), "18\n");
    store.setMessage(std::nullopt);
    dialogs.queuePanelAnswer(QStringList{project});
    dialogs.queueAlertAnswer(SdkPanel::OverwriteAnswer::cancel);
    panel.pickFolder(node);
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, QStringLiteral(".nvmrc zaten var; üzerine yazılsın mı?"));
    EXPECT_EQ(dialogs.alerts().first().buttons,
              (QStringList{QStringLiteral("Üzerine Yaz"), QStringLiteral("Vazgeç")}));
    QFile kept(project + QStringLiteral("/.nvmrc"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "18\n");
    kept.close();
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_FALSE(panel.pendingFile());

    // "Üzerine Yaz": replaced, and the last line names it with "~".
    dialogs.queuePanelAnswer(QStringList{project});
    dialogs.queueAlertAnswer(SdkPanel::OverwriteAnswer::overwrite);
    panel.pickFolder(node);
    QFile replaced(project + QStringLiteral("/.nvmrc"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), "20.11.0\n");
    EXPECT_FALSE(panel.pendingFile());
    settle();
    EXPECT_EQ(texts(&panel, QStringLiteral("sdkMessageText")),
              QStringList{QStringLiteral("~/proj/.nvmrc yazıldı (20.11.0).")});

    // A folder menu entry goes the same way, once the menu has closed.
    const QList<QAction *> folderMenu = card(panel, QStringLiteral("node"))
                                            ->findChild<QToolButton *>(QStringLiteral("sdkFolderMenu"))
                                            ->findChild<QMenu *>()
                                            ->actions();
    ASSERT_EQ(folderMenu.size(), 4);
    // The group title: not an entry to choose, indented like the entries.
    EXPECT_FALSE(folderMenu.first()->isEnabled());
    EXPECT_EQ(folderMenu.first()->text(), QStringLiteral("Klasöre .nvmrc yaz…"));
    const auto *title = qobject_cast<QWidgetAction *>(folderMenu.first());
    ASSERT_TRUE(title && title->defaultWidget());
    EXPECT_GE(title->defaultWidget()->contentsMargins().left(), Spacing::s);
    dialogs.queuePanelAnswer(std::nullopt);
    QAction *entry = menuEntry(card(panel, QStringLiteral("node")), QStringLiteral("sdkFolderMenu"),
                               QStringLiteral("20.11.0 · nvm"));
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_EQ(dialogs.panels().size(), 4);
    settle();
    EXPECT_EQ(dialogs.panels().size(), 5);

    // Copying a hint puts exactly that text on the pasteboard.
    QAction *hint = menuEntry(card(panel, QStringLiteral("go")), QStringLiteral("sdkHintsMenu"),
                              QStringLiteral("brew install go"));
    ASSERT_TRUE(hint);
    hint->trigger();
    EXPECT_EQ(Pasteboard::general().string(), QStringLiteral("brew install go"));
    settle();
    EXPECT_EQ(texts(&panel, QStringLiteral("sdkMessageText")),
              QStringList{QStringLiteral("Kopyalandı: brew install go")});
}

// A version file that is a link to nothing is still the user's file: the question comes first.
TEST_F(SdkPanelTest, DanglingVersionFileIsAskedAbout)
{
    auto world = scannedWorld();
    SdkPanel panel(world->env, world->store, workspace, dialogs, Pasteboard::general());
    panel.show();
    settle();
    const SdkInstall node = world->store.installs(SdkLanguage::node).at(1);
    const QString project = sdk(QStringLiteral("linked"));
    QDir().mkpath(project);
    ASSERT_TRUE(QFile::link(project + QStringLiteral("/nowhere"), project + QStringLiteral("/.nvmrc")));
    dialogs.queuePanelAnswer(QStringList{project});
    dialogs.queueAlertAnswer(SdkPanel::OverwriteAnswer::cancel);
    panel.pickFolder(node);
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, QStringLiteral(".nvmrc zaten var; üzerine yazılsın mı?"));
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("/.nvmrc")).isSymLink());
}

TEST_F(SdkPanelTest, FolderChooserShowsItsMessage)
{
    QtDialogs qt(Workspace::shared());
    Dialogs::OpenPanel chooser;
    chooser.canChooseFiles = false;
    chooser.canChooseDirectories = true;
    chooser.prompt = QStringLiteral("Yaz");
    chooser.message = QStringLiteral(".nvmrc bu klasöre yazılacak (20.11.0).");
    chooser.directory = home();
    QStringList seen;
    QString title;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            seen.append(label->text());
        dialog->reject();
    });
    EXPECT_EQ(qt.runOpenPanel(chooser), std::nullopt);
    EXPECT_TRUE(seen.contains(chooser.message)) << qPrintable(seen.join(QLatin1Char('|')));
    EXPECT_EQ(title, chooser.message);
}

TEST_F(SdkPanelTest, ProbeFailuresShowUnderTheHeader)
{
    SystemInfo::setAccountShell(scratch() + QStringLiteral("/missing/zsh"));
    auto world = scannedWorld(false);
    EnvStore &env = world->env;
    SdkStore &store = world->store;
    SdkPanel panel(env, store, workspace, dialogs, Pasteboard::general());
    panel.show();
    settle();
    // The shell never started: the error under the header, and no chip claims anything is missing.
    const QStringList error = texts(&panel, QStringLiteral("sdkProbeErrorText"));
    ASSERT_EQ(error.size(), 1);
    EXPECT_TRUE(error.first().startsWith(QStringLiteral("Kabuk başlatılamadı (")));
    EXPECT_TRUE(panel.findChildren<Chip *>(QStringLiteral("sdkActiveChip")).isEmpty());

    // A shell that hangs after one line: the time-out text, and what arrived still shows.
    SdkTiming timing;
    timing.probeTimeout = 2; // the first lines must arrive before it, also on a loaded machine
    timing.killGrace = 0.2;
    timing.drainLimit = 0.2;
    store.setTiming(timing);
    SystemInfo::setAccountShell(writeScript(scratch() + QStringLiteral("/zsh"),
                                            "echo '@@cmd ruby /r/ruby'\necho '@@ver ruby ruby 3.1.4'\n"
                                            "sleep 30\n"));
    store.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !store.probing(); }));
    settle();
    EXPECT_EQ(texts(&panel, QStringLiteral("sdkProbeErrorText")),
              QStringList{QStringLiteral("Kabuk 8 sn içinde yanıt vermedi; etkin sürümler eksik olabilir.")});
    EXPECT_EQ(chipText(card(panel, QStringLiteral("ruby")), QStringLiteral("sdkActiveChip")),
              QStringLiteral("Etkin: 3.1.4"));

    // The next probe clears it.
    fakeShell();
    store.runProbe();
    ASSERT_TRUE(pumpUntil([&] { return !store.probing(); }));
    settle();
    EXPECT_TRUE(texts(&panel, QStringLiteral("sdkProbeErrorText")).isEmpty());
}

TEST_F(SdkPanelTest, RendersInTheEnvironmentPageLightAndDark)
{
    TESSARAN_PAGE_PLATFORM();
    auto world = scannedWorld();
    EnvStore &env = world->env;
    SdkStore &store = world->store;
    const QList<SdkInstall> java = store.installs(SdkLanguage::java);
    store.setDefault(java.value(0), SdkLanguage::java);
    store.setDefault(store.installs(SdkLanguage::node).value(1), SdkLanguage::node);
    store.setMessage(QStringLiteral("Kopyalandı: brew install go"));
    PageSwitch::registerPage(QStringLiteral("envvars"), [&](const ModuleDescriptor &, PageContext &) {
        return new EnvContent(env, dialogs, [&](EnvStore &e) {
            return new SdkPanel(e, store, workspace, dialogs, Pasteboard::general());
        });
    });
    AppState &s = makeState();
    LookShots::eachLook([&](Appearance::Mode mode) {
        for (const QSize size : LookShots::windowSizes) {
            EnvTabRequest::setPending(EnvTab::sdk);
            s.setSelected(QStringLiteral("envvars"));
            MainWindow window(&s);
            WindowShots::showSettled(window, size, [this] { settle(); });
            auto *panel = window.findChild<SdkPanel *>();
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_FALSE(store.scanning()) << "scanned already: showing starts nothing";
            const QString suffix = QStringLiteral("%1%2.png").arg(size.width()).arg(LookShots::suffix(mode));
            const QImage image = window.grab().toImage();
            ASSERT_EQ(image.size(), size);
            image.save(WindowShots::path(QStringLiteral("sdk-panel-") + suffix));
            if (size == PageAudit::minimumWindow) {
                // The panel gets the page's height, not a strip of it.
                EXPECT_GE(panel->height(), 300);
                // Every tab of the page fits the smallest window.
                auto *content = window.findChild<EnvContent *>();
                ASSERT_TRUE(content);
                for (EnvTab tab : EnvTabs::all()) {
                    content->setTab(tab);
                    settle();
                    PageAudit::expectFits(window, QStringLiteral("env tab ") + EnvTabs::title(tab) + suffix);
                    window.grab().save(WindowShots::path(QStringLiteral("env-%1-").arg(int(tab)) + suffix));
                }
            }
            window.close();
        }
        // The whole column, for the cards below the fold.
        SdkPanel column(env, store, workspace, dialogs, Pasteboard::general());
        column.resize(820, 1900);
        column.show();
        settle();
        const QString dark = LookShots::suffix(mode);
        column.grab().toImage().save(WindowShots::path(QStringLiteral("sdk-panel-column%1.png").arg(dark)));
        for (const QString &lang : {QStringLiteral("node"), QStringLiteral("go")}) {
            auto *menu =
                card(column, lang)
                    ->findChild<QToolButton *>(lang == QLatin1String("go") ? QStringLiteral("sdkHintsMenu")
                                                                           : QStringLiteral("sdkFolderMenu"))
                    ->findChild<QMenu *>();
            menu->ensurePolished();
            menu->resize(menu->sizeHint());
            menu->grab().toImage().save(
                WindowShots::path(QStringLiteral("sdk-menu-%1%2.png").arg(lang, dark)));
        }
    });

    // The drawn symbols large, on their tiles, to judge their shapes.
    QImage symbols(8 * 72, 72, QImage::Format_ARGB32);
    symbols.fill(Qt::white);
    QPainter p(&symbols);
    int x = 4;
    for (SdkLanguage lang : SdkLanguages::allCases) {
        p.setBrush(SdkLanguageCard::tint(lang));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(x, 4, 64, 64), 14, 14);
        p.drawPixmap(x + 12, 16, Symbols::pixmap(SdkLanguages::symbol(lang), Qt::white, 40));
        x += 72;
    }
    p.drawPixmap(x + 12, 16, Symbols::pixmap(QStringLiteral("switch.2"), SystemColor::mint(), 40));
    p.drawPixmap(x + 84, 16,
                 Symbols::pixmap(QStringLiteral("largecircle.fill.circle"), SystemColor::accent(), 40));
    p.end();
    symbols.save(WindowShots::path(QStringLiteral("sdk-symbols.png")));
}

} // namespace
