#include "taskmanager/StartupStore.h"

#include "../support/ScopedLaunchArgs.h"
#include "FakeLaunchctl.h"
#include "StartupSteps.h"
#include "TempHome.h"
#include "platform/AppleScript.h"
#include "platform/Dispatch.h"
#include "platform/InstalledApps.h"
#include "platform/ProcessTable.h"
#include "platform/StaticCode.h"
#include "platform/SystemSettings.h"
#include "platform/ToolPaths.h"
#include "platform/sim/SimDesktop.h"
#include "taskmanager/StartupPrint.h"
#include "taskmanager/StartupRows.h"
#include "taskmanager/StartupSource.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct GatedWork
{
    QList<std::function<void()>> blocks;
    StartupStore::Executor executor()
    {
        return [this](std::function<void()> fn) { blocks.append(std::move(fn)); };
    }
    void runNext()
    {
        if (!blocks.isEmpty())
            blocks.takeFirst()();
    }
};

QByteArray agent(const QByteArray &label)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Label</key><string>" +
           label + "</string><key>RunAtLoad</key><true/></dict></plist>\n";
}

// A source of a kind the store knows nothing of: it alone tells which of its items run and runs
// its own switch lines.
class OwnSource final : public StartupSource
{
public:
    QString name() const override { return QStringLiteral("own"); }
    void scan(StartupSourceScan &) const override {}
    void findRunning(const QList<StartupItem *> &items, const StartupQueries &queries) const override
    {
        QStringList labels;
        for (StartupItem *item : items) {
            labels << item->label;
            item->state = StartupState::running;
            item->pid = qint32(queries.uid) + 1;
        }
        asked << labels;
    }
    bool canSwitch(const StartupItem &) const override { return true; }
    QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable, quint32) const override
    {
        return {{QStringLiteral("/opt/own/bin/owntool"), enable ? QStringLiteral("on") : QStringLiteral("off"),
                 item.label}};
    }
    std::optional<QString> runCommand(const StartupItem &, const StartupCommands::CommandLine &line,
                                      const StartupQueries &) const override
    {
        ran << line;
        if (line.at(1) == QLatin1String("on"))
            return QStringLiteral("owntool on: reddedildi");
        return std::nullopt;
    }
    QString unreadText() const override { return {}; }
    QString keptText() const override { return {}; }

    mutable QList<QStringList> asked;
    mutable QList<StartupCommands::CommandLine> ran;
};

class StartupStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        state = scratch() + "/launchd";
        QDir().mkpath(state + "/loaded");
        QDir().mkpath(state + "/disabled");
        ToolPaths::set("launchctl", writeScript(scratch() + "/bin/launchctl", fakeLaunchctlScript(state.toUtf8())));
        extra = scratch() + "/extra";
        writeFile(extra + "/com.tessaran.deneme.a.plist", agent("com.tessaran.deneme.a"));
        writeFile(home() + "/Library/LaunchAgents/com.acme.sync.plist", agent("com.acme.sync"));
        writeFile(root() + "/Library/LaunchAgents/com.acme.all.plist", agent("com.acme.all"));
        loaded("com.tessaran.deneme.a", "0");
        launch.set({"Tessaran", "--startup-extra", extra});
        store = std::make_unique<StartupStore>(apps, desktop, ProcessTable::shared());
        store->setWorkExecutor(work.executor());
    }
    void TearDown() override
    {
        store.reset();
        AppleScript::reset();
        SystemSettings::reset();
        StaticCode::setReader({});
        TempHomeTest::TearDown();
    }
    void loaded(const QString &label, const QByteArray &pid) { writeFile(state + "/loaded/" + label, pid + "\n"); }
    void set(const QString &name, const QByteArray &text = {}) { writeFile(state + "/" + name, text); }
    QStringList argv()
    {
        QFile file(state + "/argv.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            while (!work.blocks.isEmpty())
                work.runNext();
            clock.runPending();
        }
    }
    std::optional<StartupItem> item(const QString &label) { return StartupSteps::item(*store, label); }
    std::optional<bool> toggle(const QString &label, bool enable)
    {
        return StartupSteps::toggle(*store, label, enable, [this] { settle(); });
    }
    QString uid() const { return QString::number(store->uid()); }

    // The launch each test poses as; the one before it is back when the test ends.
    ScopedLaunchArgs launch{{QStringLiteral("Tessaran")}};
    Dispatch::ManualScheduler clock;
    InstalledApps apps;
    SimDesktop desktop;
    GatedWork work;
    QString state;
    QString extra;
    std::unique_ptr<StartupStore> store;
};

} // namespace

TEST_F(StartupStoreTest, ScanJoinsLaunchdAndSkipsRescansWithin20Seconds)
{
    EXPECT_EQ(store->queueLabel(), "tessaran.startup");
    EXPECT_EQ(StartupStore::extraRoots(), QStringList{extra});
    store->scan(false);
    EXPECT_TRUE(store->scanning());
    EXPECT_EQ(store->generation(), 1u);
    store->scan(true); // ignored while scanning, forced or not
    EXPECT_EQ(work.blocks.size(), 1);
    settle();
    EXPECT_FALSE(store->scanning());
    EXPECT_TRUE(store->scanned());
    EXPECT_EQ(argv(), (QStringList{"print gui/" + uid(), "print system"}));
    ASSERT_TRUE(item("com.tessaran.deneme.a"));
    EXPECT_EQ(item("com.tessaran.deneme.a")->state, StartupState::loaded);
    EXPECT_EQ(item("com.tessaran.deneme.a")->scope, StartupScope::userAgent);
    EXPECT_EQ(item("com.tessaran.deneme.a")->plistPath, extra + "/com.tessaran.deneme.a.plist");
    ASSERT_TRUE(item("com.acme.all"));
    EXPECT_EQ(item("com.acme.all")->scope, StartupScope::systemAgent);
    EXPECT_EQ(store->displayName(*item("com.acme.sync")), "sync");
    EXPECT_EQ(store->impact(*item("com.tessaran.deneme.a")), StartupImpact::low);
    EXPECT_EQ(store->impactDetail(*item("com.acme.sync")), "Tahmini: oturum açılınca başlar");

    clock.advance(19);
    store->scan(false);
    EXPECT_FALSE(store->scanning());
    EXPECT_TRUE(work.blocks.isEmpty());
    clock.advance(2);
    store->scan(false);
    EXPECT_TRUE(store->scanning());
    settle();
    clock.advance(1);
    store->scan(true);
    EXPECT_TRUE(store->scanning());
    settle();
}

// "--startup-print" ends as the scan comes in, without waiting for a timer.
TEST_F(StartupStoreTest, PrintEndsWhenTheScanIsIn)
{
    // The child runs the test again from the start rather than as a fork of this process, whose
    // other threads may hold a lock at the fork and leave the child waiting for it forever.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto printAndSettle = [this] {
        StartupPrint::run(*store);
        settle(); // the scan's work and its answer; the clock never moves on
        std::_Exit(3);
    };
    EXPECT_EXIT(printAndSettle(), testing::ExitedWithCode(0), "");
}

TEST_F(StartupStoreTest, CancelledScanCannotEndTheNewerOne)
{
    store->scan(false);
    store->cancelScan();
    EXPECT_FALSE(store->scanning());
    loaded("com.acme.sync", "4242");
    store->scan(false); // before the first accepted scan an unforced request always scans
    EXPECT_TRUE(store->scanning());
    ASSERT_EQ(work.blocks.size(), 2);

    work.runNext(); // the cancelled scan finishes first...
    clock.runPending();
    EXPECT_TRUE(store->scanning()) << "a stale result must not end the running scan";
    EXPECT_FALSE(store->scanned());
    EXPECT_TRUE(store->items().isEmpty());

    work.runNext(); // ...then the current one
    clock.runPending();
    EXPECT_FALSE(store->scanning());
    EXPECT_TRUE(store->scanned());
    ASSERT_TRUE(item("com.acme.sync"));
    EXPECT_EQ(item("com.acme.sync")->state, StartupState::running);
    EXPECT_EQ(item("com.acme.sync")->pid, 4242);
}

TEST_F(StartupStoreTest, SwitchingRunsTheLinesAndReportsEachOutcome)
{
    store->scan(true);
    settle();
    const QString target = "gui/" + uid() + "/com.tessaran.deneme.a";
    const QString plist = extra + "/com.tessaran.deneme.a.plist";

    // Disable: the job was loaded, bootout takes it down; a forced rescan follows.
    QFile::remove(state + "/argv.log");
    EXPECT_EQ(toggle("com.tessaran.deneme.a", false), true);
    EXPECT_EQ(argv(), (QStringList{"disable " + target, "bootout " + target, "print gui/" + uid(), "print system"}));
    EXPECT_EQ(item("com.tessaran.deneme.a")->state, StartupState::disabled);
    EXPECT_EQ(store->message(), "“deneme a” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir "
                                "ile geri alınır.");
    EXPECT_TRUE(store->busy().isEmpty());

    // Enable: enable, then bootstrap with the plist path.
    QFile::remove(state + "/argv.log");
    EXPECT_EQ(toggle("com.tessaran.deneme.a", true), true);
    EXPECT_EQ(argv().mid(0, 2), (QStringList{"enable " + target, "bootstrap gui/" + uid() + " " + plist}));
    EXPECT_EQ(item("com.tessaran.deneme.a")->state, StartupState::loaded);
    EXPECT_EQ(store->message(), "“deneme a” etkinleştirildi; oturum açılınca yeniden başlar.");

    const struct
    {
        const char *name;
        bool enable;
        QStringList files; // state files, "name=text"
        std::optional<bool> ok;
        QString message;   // empty: the success message
        QStringList notRun;
    } cases[] = {
        {"bootout 3: the job was not loaded", false, {"exit-bootout=3"}, true, {}, {}},
        {"bootout 113", false, {"exit-bootout=113"}, true, {}, {}},
        {"bootstrap 17", true, {"exit-bootstrap=17"}, true, {}, {}},
        {"bootstrap 37", true, {"exit-bootstrap=37"}, true, {}, {}},
        {"bootstrap 5 with the job loaded after all", true, {"exit-bootstrap=5", "apply-bootstrap="}, true, {}, {}},
        {"bootstrap 5 with the job unloaded", true,
         {"exit-bootstrap=5", "err-bootstrap=Bootstrap failed: 5: Input/output error\n"}, false,
         "“deneme a” değiştirilemedi — /bin/launchctl bootstrap gui/" + uid() +
             ": Bootstrap failed: 5: Input/output error",
         {}},
        {"disable fails: bootout never runs", false, {"exit-disable=1", "err-disable=  \n Not privileged \n\n"}, false,
         "“deneme a” değiştirilemedi — /bin/launchctl disable " + target + ": Not privileged",
         {"bootout"}},
        {"enable fails without a word: bootstrap never runs", true, {"exit-enable=1"}, false,
         "“deneme a” değiştirilemedi — /bin/launchctl enable " + target + ": çıkış 1", {"bootstrap"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : QDir(state).entryList({"exit-*", "err-*", "apply-*", "argv.log"}, QDir::Files))
            QFile::remove(state + "/" + name);
        // The job starts in the state the direction expects: loaded for a disable, off for an enable.
        QFile::remove(state + "/disabled/com.tessaran.deneme.a");
        if (c.enable)
            QFile::remove(state + "/loaded/com.tessaran.deneme.a");
        else
            loaded("com.tessaran.deneme.a", "0");
        for (const QString &file : c.files) {
            const qsizetype at = file.indexOf('=');
            set(file.left(at), file.mid(at + 1).toUtf8());
        }
        store->scan(true);
        settle();
        EXPECT_EQ(toggle("com.tessaran.deneme.a", c.enable), c.ok);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(store->message()->contains("değiştirilemedi")) << store->message()->toStdString();
        } else {
            EXPECT_EQ(store->message(), c.message);
        }
        for (const QString &verb : c.notRun)
            for (const QString &line : argv())
                EXPECT_FALSE(line.startsWith(verb + " ")) << line.toStdString();
        EXPECT_EQ(argv().last(), "print system") << "every switch ends with a rescan";
        // A bootstrap that ended with 5 is judged by one more print of the gui domain.
        const QStringList lines = argv();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith("bootstrap ") && c.files.contains("exit-bootstrap=5")) {
                EXPECT_EQ(lines.value(i + 1), "print gui/" + uid());
            }
    }
}

TEST_F(StartupStoreTest, OnlyTheUsersOwnAgentsSwitch)
{
    store->scan(true);
    settle();
    const StartupItem test = *item("com.tessaran.deneme.a");
    const StartupItem sync = *item("com.acme.sync");
    const StartupItem all = *item("com.acme.all");
    EXPECT_TRUE(store->canToggle(test));
    EXPECT_TRUE(store->canToggle(sync));
    EXPECT_FALSE(store->canToggle(all));
    StartupItem noPlist = sync;
    noPlist.plistPath.reset();
    EXPECT_FALSE(store->canToggle(noPlist));

    launch.set({"Tessaran", "--startup-safe"});
    EXPECT_TRUE(StartupStore::safeMode());
    EXPECT_TRUE(StartupStore::extraRoots().isEmpty());
    EXPECT_TRUE(store->canToggle(test));
    EXPECT_FALSE(store->canToggle(sync));
    QFile::remove(state + "/argv.log");
    std::optional<bool> answer;
    store->toggle(sync, false, [&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false) << "refused at once";
    EXPECT_EQ(store->message(), "Bu öğe Tessaran'dan değiştirilemez; masaüstünün oturum ayarlarını kullanın.");
    settle();
    EXPECT_TRUE(argv().isEmpty());

    EXPECT_EQ(store->commands(sync, false), StartupCommands::disable("com.acme.sync", store->uid()));
    EXPECT_EQ(store->commands(noPlist, true)[1].last(), "");

    launch.set({"Tessaran", "--startup-extra", "a", "--startup-selftest", "--startup-extra", "/b",
                "--startup-extra"});
    EXPECT_TRUE(StartupStore::safeMode());
    EXPECT_EQ(StartupStore::extraRoots(), (QStringList{QDir::current().absoluteFilePath("a"), "/b"}));
}

// A label that passes the safe-mode prefix but climbs out of the gui domain is never handed to
// launchctl: refused for both directions, no command shown, marked in the table.
TEST_F(StartupStoreTest, ForgedLabelsAreRefusedForEveryAction)
{
    const QStringList forged{"com.tessaran.deneme.x/../../../system/com.victim", "com.tessaran.deneme.a b",
                             "com.tessaran.deneme.tab\tx", "com.tessaran.deneme.nl\nx",
                             QString("com.tessaran.deneme.nbsp") + QChar(0xA0) + "x"};
    for (qsizetype i = 0; i < forged.size(); ++i)
        writeFile(extra + QString("/forged%1.plist").arg(i), agent(forged.at(i).toUtf8()));
    launch.set({"Tessaran", "--startup-extra", extra, "--startup-safe"});
    store->scan(true);
    settle();
    for (const QString &label : forged) {
        SCOPED_TRACE(label.toStdString());
        const auto found = item(label);
        ASSERT_TRUE(found);
        EXPECT_FALSE(store->canToggle(*found));
        EXPECT_TRUE(store->commands(*found, false).isEmpty());
        EXPECT_TRUE(store->commands(*found, true).isEmpty());
        EXPECT_EQ(StartupRows::stateCellText(*found), "Geçersiz etiket.");
        EXPECT_TRUE(StartupRows::detailParts(*found).contains("Geçersiz etiket."));
        QFile::remove(state + "/argv.log");
        EXPECT_EQ(toggle(label, false), false);
        EXPECT_EQ(store->message(), "Geçersiz etiket.");
        EXPECT_EQ(toggle(label, true), false);
        EXPECT_TRUE(argv().isEmpty()) << argv().join(" | ").toStdString();
    }
    // The well-formed test agent beside them still switches.
    EXPECT_EQ(StartupRows::stateCellText(*item("com.tessaran.deneme.a")), "Yüklü");
    EXPECT_EQ(toggle("com.tessaran.deneme.a", false), true);
}

TEST_F(StartupStoreTest, LegacyLoginItemsFromSystemEvents)
{
    EXPECT_EQ(StartupStore::legacyScript(), "tell application \"System Events\"\n"
                                            "    set out to \"\"\n"
                                            "    repeat with i in every login item\n"
                                            "        set out to out & (name of i) & tab & (path of i) & linefeed\n"
                                            "    end repeat\n"
                                            "    return out\n"
                                            "end tell");
    using P = QPair<QString, QString>;
    EXPECT_EQ(StartupStore::legacyPairs("Notes\t/Applications/Notes.app\n"
                                        "no tab here\n"
                                        "Trailing\t\n"
                                        "\r\n"
                                        "\t\tLead\t/opt/with\ttab\tinside\r\n"
                                        "Double\t\t/x"),
              (QList<P>{{"Notes", "/Applications/Notes.app"}, {"Lead", "/opt/with\ttab\tinside"}, {"Double", "\t/x"}}));

    AppleScript::setRunner([](const QString &) {
        AppleScript::Result result;
        result.errorWithoutMessage = true;
        return result;
    });
    store->loadLegacyItems();
    EXPECT_EQ(store->legacyState().kind, StartupStore::LegacyState::loading);
    clock.runPending();
    EXPECT_EQ(store->legacyState(), (StartupStore::LegacyState{StartupStore::LegacyState::failed,
                                                                "yanıt yok"}));

    writeFile(root() + "/Applications/Notes.app/Contents/Info.plist", agent("x"));
    AppleScript::setRunner([this](const QString &) {
        AppleScript::Result result;
        result.answer = "Notes\t" + root() + "/Applications/Notes.app\nbroken line\n";
        return result;
    });
    store->loadLegacyItems();
    clock.runPending();
    EXPECT_EQ(store->legacyState().kind, StartupStore::LegacyState::loaded);
    ASSERT_EQ(store->legacyItems().size(), 1);
    const StartupItem notes = store->legacyItems().first();
    EXPECT_EQ(notes.state, StartupState::loaded);
    EXPECT_EQ(store->displayName(notes), "Notes");
    EXPECT_EQ(store->developers().value(notes.id()), "İmzasız / yerel imza");
    EXPECT_EQ(store->allItems().size(), store->items().size() + 1);

    AppleScript::setRunner([](const QString &) {
        AppleScript::Result result;
        result.error = "Erişim reddedildi";
        return result;
    });
    store->loadLegacyItems();
    clock.runPending();
    EXPECT_EQ(store->legacyState().error, "Erişim reddedildi");
    EXPECT_EQ(store->legacyItems().size(), 1) << "the previous list stays";
}

TEST_F(StartupStoreTest, OwnersDevelopersAndMeasurements)
{
    // An agent whose program is a system tool, one with a relative program, one inside a bundle
    // that is running (this test process stands in for it).
    writeFile(home() + "/Library/LaunchAgents/com.acme.sys.plist",
              "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>com.acme.sys</string>"
              "<key>Program</key><string>/usr/libexec/x</string></dict></plist>");
    writeFile(home() + "/Library/LaunchAgents/com.acme.rel.plist",
              "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>com.acme.rel</string>"
              "<key>Program</key><string>bin/x</string></dict></plist>");
    const QString owner = root() + "/Applications/Acme Suite.app";
    writeFile(owner + "/Contents/MacOS/agent", "");
    writeFile(home() + "/Library/LaunchAgents/com.acme.owned.plist",
              "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>com.acme.owned</string>"
              "<key>Program</key><string>" + (owner + "/Contents/MacOS/agent").toUtf8() +
                  "</string></dict></plist>");
    loaded("com.acme.owned", QByteArray::number(::getpid()));
    // Owned through the identifiers it declares: the first one installed wins.
    writeFile(owner + "/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key><string>com.acme.suite</string>"
              "</dict></plist>");
    writeFile(home() + "/Library/LaunchAgents/com.acme.assoc.plist",
              "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>com.acme.assoc</string>"
              "<key>AssociatedBundleIdentifiers</key><array><string>com.acme.nowhere</string>"
              "<string>com.acme.suite</string></array></dict></plist>");
    QStringList asked;
    StaticCode::setReader([&asked](const QString &path) -> std::optional<StaticCode::SigningInformation> {
        asked << path;
        return StaticCode::SigningInformation{"T", QList<std::optional<QString>>{"Developer ID Application: Acme Ltd (Z9Y8X7W6V5)"}};
    });
    store->scan(true);
    settle();
    const StartupItem owned = *item("com.acme.owned");
    EXPECT_EQ(owned.ownerAppPath, owner);
    EXPECT_EQ(store->ownerNames().value(owned.id()), "Acme Suite");
    EXPECT_EQ(store->displayName(owned), "Acme Suite");
    EXPECT_EQ(store->developers().value(owned.id()), "Acme Ltd");
    EXPECT_FALSE(store->developers().contains(item("com.acme.sys")->id()));
    EXPECT_FALSE(store->developers().contains(item("com.acme.rel")->id()));
    const StartupItem assoc = *item("com.acme.assoc");
    EXPECT_EQ(assoc.ownerAppPath, owner);
    EXPECT_EQ(store->displayName(assoc), "Acme Suite");
    EXPECT_EQ(store->developers().value(assoc.id()), "Acme Ltd");
    EXPECT_EQ(asked, QStringList{owner}) << "one signature read per path, none for system tools";

    ASSERT_TRUE(store->metrics().contains(owned.id()));
    const StartupMetrics m = store->metrics().value(owned.id());
    ASSERT_TRUE(m.resident && m.cpuSeconds && m.uptime);
    EXPECT_GT(*m.resident, 0u);
    EXPECT_GE(*m.uptime, 0.0);
    EXPECT_EQ(store->metrics().size(), 1);
    EXPECT_EQ(StartupStore::metrics(ProcessTable::shared(), -5), StartupMetrics{});
}

// The store's own serial queue and the real main loop: a slow print of a cancelled scan arrives
// while the newer scan waits behind it, and a print past its time-out leaves its domain empty.
TEST_F(StartupStoreTest, RealQueueSlowPrintAndTimeOut)
{
    Dispatch::setMain(nullptr);
    StartupStore real(apps, desktop, ProcessTable::shared());
    // Prints get the usual time here: a loaded machine can take more than a fraction of a second
    // to run the fake launchctl.
    real.setTiming({5, 8});
    QList<bool> scanningSeen;
    QObject::connect(&real, &StartupStore::changed, [&] { scanningSeen << real.scanning(); });

    set("slow-print", "1");
    real.scan(false);
    real.cancelScan();
    real.scan(false);
    scanningSeen.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return real.scanned(); }, 15000));
    EXPECT_EQ(scanningSeen, QList<bool>{false}) << "only the current scan's result ends scanning";
    ASSERT_EQ(argv().size(), 4);
    const auto first = [&real](const QString &label) {
        for (const StartupItem &i : real.items())
            if (i.label == label)
                return i;
        return StartupItem();
    };
    EXPECT_EQ(first("com.tessaran.deneme.a").state, StartupState::loaded);

    real.setTiming({1, 8});
    set("slow-print", "4");
    real.scan(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !real.scanning(); }, 15000));
    EXPECT_EQ(first("com.tessaran.deneme.a").state, StartupState::off) << "the gui print timed out";
}

TEST_F(StartupStoreTest, EachSourceAsksAndSwitchesForItsOwnItems)
{
    const OwnSource own;
    StartupItem mine;
    mine.label = "com.own.watcher";
    mine.source = &own;
    mine.plistPath = scratch() + "/own/com.own.watcher";
    mine.state = StartupState::loaded;
    StartupItem off = mine;
    off.label = "com.own.off";
    off.state = StartupState::disabled;
    StartupItem agent;
    agent.label = "com.acme.sync";
    agent.state = StartupState::loaded;

    // Asked once, of its items that are neither switched off nor running already.
    QList<StartupItem> items{mine, agent, off};
    StartupQueries queries;
    queries.uid = 41;
    StartupScan::findRunning(items, queries);
    EXPECT_EQ(own.asked, QList<QStringList>{{"com.own.watcher"}});
    EXPECT_EQ(items[0].state, StartupState::running);
    EXPECT_EQ(items[0].pid, 42);
    EXPECT_EQ(items[1].state, StartupState::loaded);
    EXPECT_EQ(items[2].state, StartupState::disabled);

    // Its lines are its own to run, and shown by its tool's name.
    EXPECT_EQ(StartupCommands::describe(store->commands(mine, false)), "owntool off com.own.watcher");
    std::optional<bool> answer;
    store->toggle(mine, false, [&answer](bool ok) { answer = ok; });
    settle();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(own.ran, (QList<StartupCommands::CommandLine>{{"/opt/own/bin/owntool", "off", "com.own.watcher"}}));
    EXPECT_EQ(store->message(), "“watcher” devre dışı bırakıldı; oturum açılınca başlamaz. Etkinleştir ile "
                                "geri alınır.");
    answer.reset();
    store->toggle(mine, true, [&answer](bool ok) { answer = ok; });
    settle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(store->message(), "“watcher” değiştirilemedi — owntool on: reddedildi");
}
