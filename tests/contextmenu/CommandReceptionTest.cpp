#include "QtPrint.h"
#include "TempHome.h"
#include "TestWait.h"
#include "app/SessionToken.h"
#include "contextmenu/ExtensionCommandGate.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <thread>

namespace {

const QString kSep = QStringLiteral(" \u2014 ");
const QString kNote = QStringLiteral("com.zelvantoria.quorrendel.finder "
                                     "/App/Tessaran.app/Contents/PlugIns/TessaranFinder.appex [audit pid 7]");

class CommandReceptionTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&scheduler);
    }

    ExtensionCommandGate::Services services()
    {
        return {
            [] {},
            [this](const std::optional<QString> &token) { return token == QStringLiteral("gut"); },
            [this](const CommandChannel::Peer &) { return verdict; },
            [this](const QString &id) { return !modulesOff.contains(id); },
            [this](const QString &line) { lines.append(line); },
            [this](const ContextCommand &command) { executed.append(command); },
            [this](const QString &message) { reports.append(message); },
            [this](const QString &problem) { channelProblems.append(problem); },
        };
    }

    Dispatch::ManualScheduler scheduler;
    CommandSender::Verdict verdict{CommandAuth::Sender::ownExtension(), kNote};
    QSet<QString> modulesOff;
    QStringList lines;
    QStringList channelProblems;
    QList<ContextCommand> executed;
    QStringList reports;
};

TEST_F(CommandReceptionTest, AcceptanceSteps)
{
    const CommandSender::Verdict own{CommandAuth::Sender::ownExtension(), kNote};
    const CommandSender::Verdict unknown{CommandAuth::Sender::unknown(),
                                         QStringLiteral("gönderen özniteliği yok")};
    const CommandSender::Verdict other{
        CommandAuth::Sender::other(QStringLiteral("org.example.spy /tmp/spy [audit pid 9]")),
        QStringLiteral("org.example.spy /tmp/spy [audit pid 9]")};
    const QString newURL = QStringLiteral("quorrendel://new?type=txt&dir=/tmp/a&t=gut");
    const ContextCommand newCommand =
        ContextCommand::makeNew(QStringLiteral("txt"), QStringLiteral("/tmp/a"));
    struct Case
    {
        const char *name;
        QString url;
        CommandSender::Verdict sender;
        bool contextMenuOn;
        QStringList expectedLines;
        QList<ContextCommand> expectedExecuted;
        QStringList expectedReports = {};
    };
    const std::vector<Case> cases = {
        {"accepted",
         newURL,
         own,
         true,
         {QStringLiteral("quorrendel:// kabul new") + kSep + kNote},
         {newCommand}},
        {"capitals kept in the log",
         QStringLiteral("quorrendel://NEW?type=txt&dir=/tmp/a&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// kabul NEW") + kSep + kNote},
         {newCommand}},
        {"no token",
         QStringLiteral("quorrendel://new?type=txt&dir=/tmp/a"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep +
          QStringLiteral("oturum belirteci yok ya da yanlış") + kSep + kNote},
         {}},
        {"wrong token",
         QStringLiteral("quorrendel://new?type=txt&dir=/tmp/a&t=schlecht"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep +
          QStringLiteral("oturum belirteci yok ya da yanlış") + kSep + kNote},
         {}},
        {"unknown sender",
         newURL,
         unknown,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep + QStringLiteral("gönderen doğrulanamadı") +
          kSep + QStringLiteral("gönderen özniteliği yok")},
         {}},
        {"another program",
         newURL,
         other,
         true,
         // The sender named once: the reason names it already.
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep +
          QStringLiteral("gönderen uzantı değil: org.example.spy /tmp/spy [audit pid 9]")},
         {}},
        {"module off: no trace", newURL, own, false, {}, {}},
        {"rejected even with the module off",
         QStringLiteral("quorrendel://cut?path=/a"),
         unknown,
         false,
         {QStringLiteral("quorrendel:// REDDEDİLDİ cut") + kSep + QStringLiteral("gönderen doğrulanamadı") +
          kSep + QStringLiteral("gönderen özniteliği yok")},
         {}},
        {"settings from anyone, module off",
         QStringLiteral("quorrendel://settings"),
         unknown,
         false,
         {QStringLiteral("quorrendel:// kabul settings") + kSep + QStringLiteral("gönderen özniteliği yok")},
         {ContextCommand::settings()}},
        // What is no command is refused aloud, with its reason, whoever sent it.
        {"other scheme",
         QStringLiteral("https://new?type=txt&dir=/tmp&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep + QStringLiteral("başka bir şema: https") + kSep +
          kNote},
         {}},
        {"no command word",
         QStringLiteral("quorrendel://format?dir=/&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ format") + kSep + QStringLiteral("bilinmeyen komut") + kSep + kNote},
         {}},
        {"missing value",
         QStringLiteral("quorrendel://new?type=txt&t=gut"),
         unknown,
         false,
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep +
          QStringLiteral("klasör eksik ya da mutlak değil: dir") + kSep + QStringLiteral("gönderen özniteliği yok")},
         {}},
        {"empty",
         QString(),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ ?") + kSep + QStringLiteral("boş komut") + kSep + kNote},
         {}},
        {"undecodable folder",
         QStringLiteral("quorrendel://new?type=txt&dir=%zz&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ new") + kSep +
          QStringLiteral("klasör eksik ya da mutlak değil: dir") + kSep + kNote},
         {}},
        {"open with a desktop entry",
         QStringLiteral("quorrendel://openwith?app=/usr/share/applications/gedit.desktop&path=/tmp/a.txt&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// kabul openwith") + kSep + kNote},
         {ContextCommand::openWith(QStringLiteral("/usr/share/applications/gedit.desktop"),
                                   {QStringLiteral("/tmp/a.txt")})}},
        {"open with something that is no application",
         QStringLiteral("quorrendel://openwith?app=/bin/sh&path=/tmp/a.txt&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ openwith") + kSep +
          QStringLiteral("uygulama ne .app paketi ne masaüstü girdisi: app") + kSep + kNote},
         {}},
        // A selection with a path that is not UTF-8 is refused whole, never cut without it; the
        // user hears why only when the command would otherwise have run.
        {"a path that is not UTF-8 among others",
         QStringLiteral("quorrendel://cut?path=/tmp/a%20b&path=/tmp/bozuk%FF%20ad&path=/tmp/c&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ cut") + kSep + QStringLiteral("yol UTF-8 değil: path") + kSep +
          kNote},
         {},
         {QStringLiteral("“/tmp/bozuk� ad” adı UTF-8 değil; komut çalıştırılmadı.")}},
        {"a folder that is not UTF-8",
         QStringLiteral("quorrendel://paste?dir=/tmp/k%C3%B6%FE&t=gut"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ paste") + kSep + QStringLiteral("yol UTF-8 değil: dir") + kSep +
          kNote},
         {},
         {QStringLiteral("“/tmp/kö�” adı UTF-8 değil; komut çalıştırılmadı.")}},
        {"not UTF-8 and a wrong token: no alert",
         QStringLiteral("quorrendel://cut?path=/tmp/a&path=/tmp/b%FF&t=schlecht"),
         own,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ cut") + kSep + QStringLiteral("yol UTF-8 değil: path") + kSep +
          kNote},
         {}},
        {"not UTF-8 from another program: no alert",
         QStringLiteral("quorrendel://cut?path=/tmp/b%FF&t=gut"),
         other,
         true,
         {QStringLiteral("quorrendel:// REDDEDİLDİ cut") + kSep + QStringLiteral("yol UTF-8 değil: path") + kSep +
          QStringLiteral("org.example.spy /tmp/spy [audit pid 9]")},
         {}},
        {"not UTF-8 with the module off: no alert",
         QStringLiteral("quorrendel://cut?path=/tmp/b%FF&t=gut"),
         own,
         false,
         {QStringLiteral("quorrendel:// REDDEDİLDİ cut") + kSep + QStringLiteral("yol UTF-8 değil: path") + kSep +
          kNote},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        executed.clear();
        reports.clear();
        verdict = c.sender;
        modulesOff = c.contextMenuOn ? QSet<QString>{} : QSet<QString>{QStringLiteral("contextmenu")};
        ExtensionCommandGate gate(services());
        const std::optional<QString> refusal = gate.handleURL(c.url, CommandChannel::Peer{7, 0, -1});
        EXPECT_EQ(lines, c.expectedLines);
        // The sender hears whether anything will be done, and why not: the logged reason, or the
        // switch (which logs nothing).
        EXPECT_EQ(refusal.has_value(), c.expectedExecuted.isEmpty());
        if (refusal && !lines.isEmpty()) {
            EXPECT_TRUE(lines.first().contains(kSep + *refusal)) << refusal->toStdString();
        } else if (refusal) {
            EXPECT_EQ(*refusal, QStringLiteral("Sağ Tık Menüsü kapalı"));
        }
        scheduler.runPending();
        EXPECT_EQ(executed, c.expectedExecuted);
        EXPECT_EQ(reports, c.expectedReports);
    }
}

TEST_F(CommandReceptionTest, HostAsWritten)
{
    EXPECT_EQ(ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel://OpenWith?x=1")),
              QStringLiteral("OpenWith"));
    EXPECT_EQ(ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel://settings")),
              QStringLiteral("settings"));
    EXPECT_EQ(ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel://paste/x#y")),
              QStringLiteral("paste"));
    EXPECT_EQ(ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel:settings")), QStringLiteral("?"));
    EXPECT_EQ(ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel://?t=1")), QStringLiteral("?"));
    // Refused texts are logged: their host can neither break the line nor fill it.
    EXPECT_EQ(ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel://a\x1b[2Jb\rc?x=1")),
              QStringLiteral("a\uFFFD[2Jb\uFFFDc"));
    const QString longHost = ExtensionCommandGate::hostAsWritten(QStringLiteral("quorrendel://") + QString(5000, u'x'));
    EXPECT_EQ(longHost, QString(ExtensionCommandGate::maxLoggedHost, u'x') + QStringLiteral("…"));
}

// A command whose sender asks for the application to come forward ("Diğer…", the file window)
// brings it forward, through the real channel, before it is carried out; one that does not ask,
// or is refused, moves nothing. (Before: the request was dropped on the way.)
TEST_F(CommandReceptionTest, ACommandThatAsksToActivateBringsTheApplicationForward)
{
    QStringList steps;
    ExtensionCommandGate::Services s = services();
    s.execute = [&steps](const ContextCommand &command) { steps << QStringLiteral("execute ") + command.urlText(); };
    s.activate = [&steps] { steps << QStringLiteral("activate"); };
    ExtensionCommandGate gate(s);
    const QString socket = runtime() + QStringLiteral("/kanal/commands.sock");
    gate.applicationWillFinishLaunching(socket);
    gate.applicationDidFinishLaunching();
    ASSERT_TRUE(gate.channel() && gate.channel()->isListening());
    std::optional<FileSystem::Error> error;
    const auto send = [&](const QString &url, bool activates) {
        error.reset();
        std::atomic<bool> sent{false};
        std::thread client([&] {
            error = CommandChannel::send(url, socket, 3000, activates);
            sent = true;
        });
        TestWait::until([&] {
            QCoreApplication::processEvents();
            return sent.load();
        });
        client.join();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            scheduler.runPending();
        }
        return !error;
    };
    const QString other = QStringLiteral("quorrendel://openwith?path=/tmp/a&t=gut");
    const QString files = QStringLiteral("quorrendel://files?path=/tmp/a&t=gut");
    const QString paste = QStringLiteral("quorrendel://paste?dir=/tmp&t=gut");
    ASSERT_TRUE(send(other, true));
    ASSERT_TRUE(send(files, true));
    ASSERT_TRUE(send(paste, false));
    // A refused one is answered so, over the same channel.
    ASSERT_FALSE(send(QStringLiteral("quorrendel://files?path=/tmp/a&t=kotu"), true));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, CommandChannel::refusedCode);
    EXPECT_EQ(error->message, QStringLiteral("oturum belirteci yok ya da yanlış"));
    const auto executed = [](const QString &url) -> QString {
        const std::optional<ContextCommand> command = ContextCommand::parse(url);
        return QStringLiteral("execute ") + (command ? command->urlText() : url);
    };
    EXPECT_EQ(steps, (QStringList{QStringLiteral("activate"), executed(other), QStringLiteral("activate"),
                                  executed(files), executed(paste)}));
}

TEST_F(CommandReceptionTest, PreviousLaunchTokenOnlyDuringTheFirstFifteenSeconds)
{
    const QString folder = runtime() + QStringLiteral("/tessaran");
    const QString previous = QString(64, QLatin1Char('a'));
    writeFile(folder + QStringLiteral("/session-token"), previous.toUtf8() + "\n");
    SessionToken token(folder);
    ExtensionCommandGate::Services s = services();
    s.tokenAccepts = [&token](const std::optional<QString> &t) { return token.accepts(t); };
    ExtensionCommandGate gate(s);
    const QString url = QStringLiteral("quorrendel://copypath?path=/a&t=");

    scheduler.advance(10);
    gate.handleURL(url + previous, {});
    gate.handleURL(url + token.current(), {});
    scheduler.advance(6); // 16 s after launch
    gate.handleURL(url + previous, {});
    gate.handleURL(url + token.current(), {});
    const QString ok = QStringLiteral("quorrendel:// kabul copypath") + kSep + kNote;
    const QString refused = QStringLiteral("quorrendel:// REDDEDİLDİ copypath") + kSep +
                            QStringLiteral("oturum belirteci yok ya da yanlış") + kSep + kNote;
    EXPECT_EQ(lines, (QStringList{ok, ok, refused, ok}));
}

// The real channel and the real sender check: this test program is not the extension.
TEST(CommandReceptionChannelTest, CommandFromAnotherProgramIsRefusedAndLogged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines;
    QList<ContextCommand> executed;
    ExtensionCommandGate::Services s;
    const CommandSender sender(CommandSender::ownBundlePath());
    s.verifySender = [&sender](const CommandChannel::Peer &peer) { return sender.verify(peer); };
    s.startSession = [] {};
    s.tokenAccepts = [](const std::optional<QString> &) { return true; };
    s.isEnabled = [](const QString &) { return true; };
    s.log = [&lines](const QString &line) { lines.append(line); };
    s.execute = [&executed](const ContextCommand &c) { executed.append(c); };
    ExtensionCommandGate gate(s);
    const QString socket = dir.path() + QStringLiteral("/run/commands.sock");
    gate.applicationWillFinishLaunching(socket);
    ASSERT_TRUE(gate.channel() && gate.channel()->isListening());

    std::optional<FileSystem::Error> sendError;
    std::atomic<bool> sent{false};
    std::thread client([&] {
        sendError = CommandChannel::send(QStringLiteral("quorrendel://cut?path=/etc/passwd&t=x"), socket);
        sent = true;
    });
    TestWait::until([&] { return sent.load(); });
    client.join();
    ASSERT_TRUE(sendError);
    EXPECT_EQ(sendError->code, CommandChannel::refusedCode);
    EXPECT_TRUE(sendError->message.startsWith(QStringLiteral("gönderen uzantı değil: "))) << sendError->message.toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("quorrendel:// REDDEDİLDİ cut") + kSep +
                                         QStringLiteral("gönderen uzantı değil: ")))
        << lines.first().toStdString();
    EXPECT_EQ(lines.first().count(QStringLiteral(" pid %1]").arg(QCoreApplication::applicationPid())), 1)
        << "the sender named once: " << lines.first().toStdString();
    EXPECT_TRUE(executed.isEmpty());
}

// A second copy finds the channel taken: it says so where its page can show it, not only in the log;
// the first copy, listening, has no problem to show. (Before, the second copy said it on standard
// error alone.)
TEST(CommandReceptionChannelTest, SecondCopySaysTheChannelIsTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.path() + QStringLiteral("/run/commands.sock");
    QStringList problems[2];
    std::unique_ptr<ExtensionCommandGate> gates[2];
    for (int i = 0; i < 2; ++i) {
        ExtensionCommandGate::Services s;
        s.startSession = [] {};
        s.channelProblem = [&problems, i](const QString &problem) { problems[i].append(problem); };
        gates[i] = std::make_unique<ExtensionCommandGate>(s);
        gates[i]->applicationWillFinishLaunching(socket);
    }
    ASSERT_TRUE(gates[0]->channel()->isListening());
    EXPECT_EQ(problems[0], QStringList{QString()});
    ASSERT_FALSE(problems[1].isEmpty());
    EXPECT_TRUE(problems[1].last().startsWith(QStringLiteral("Başka bir Tessaran kopyası komut kanalını tutuyor")))
        << problems[1].last().toStdString();
}

} // namespace

namespace {

// An alert that, like a real one, runs a loop of its own while it is up.
class NestingDialogs final : public Dialogs
{
public:
    int runAlert(const Alert &) override
    {
        const ModalScope modal;
        maxDepth = std::max(maxDepth, Dialogs::modalDepth());
        ++shown;
        // The alert's loop serves the main queue, where further commands arrive.
        scheduler->runPending();
        return 0;
    }
    std::optional<QStringList> runOpenPanel(const OpenPanel &) override { return std::nullopt; }
    std::optional<QString> runSavePanel(const SavePanel &) override { return std::nullopt; }
    std::optional<QStringList> runApplicationPanel(const ApplicationPanel &) override { return std::nullopt; }

    Dispatch::ManualScheduler *scheduler = nullptr;
    int maxDepth = 0;
    int shown = 0;
};

} // namespace

TEST_F(CommandReceptionTest, FailingCommandsNeverNestTheirAlerts)
{
    NestingDialogs dialogs;
    dialogs.scheduler = &scheduler;
    Dialogs::setShared(&dialogs);
    ExtensionCommandGate::Services fake = services();
    fake.execute = [](const ContextCommand &) {
        Dialogs::Alert alert;
        alert.messageText = QStringLiteral("Komut başarısız");
        Dialogs::shared().runAlert(alert);
    };
    ExtensionCommandGate gate(fake);
    for (int i = 0; i < 100; ++i)
        gate.handleURL(QStringLiteral("quorrendel://paste?dir=/tmp/yok&t=gut"), {});
    for (int i = 0; i < 10 && (dialogs.shown < 100 || scheduler.pendingCount() > 0); ++i)
        scheduler.runPending();
    Dialogs::setShared(nullptr);
    EXPECT_EQ(dialogs.shown, 100);
    EXPECT_EQ(dialogs.maxDepth, 1);
    EXPECT_EQ(Dialogs::waitingCount(), 0);
}
