#include "FinderFixture.h"
#include "TestWait.h"

#include "finder/FinderSync.h"
#include "platform/CommandChannel.h"
#include "platform/Dispatch.h"
#include "platform/FinderSyncHost.h"
#include "platform/Workspace.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

void fhSelect(const QStringList &selection, const std::optional<QString> &target)
{
    auto &controller = FinderSyncHost::Controller::defaultController();
    controller.selectedItemURLs = selection;
    controller.targetedURL = target;
}

const QString fhToken = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

} // namespace

class FinderHandOffTest : public FinderFixture
{
protected:
    struct FhOpened
    {
        QString url;
        bool activates = false;
    };

    void SetUp() override
    {
        FinderFixture::SetUp();
        Dispatch::setMain(&m_scheduler);
        workspace.setSchemeHandler(AppIdentity::urlScheme, [this](const QString &url, bool activates) {
            m_opened.append({url, activates});
            return m_failure;
        });
    }
    void TearDown() override
    {
        workspace.setSchemeHandler(AppIdentity::urlScheme, {});
        fhSelect({}, std::nullopt);
        FinderFixture::TearDown();
    }
    void writeToken(const QByteArray &bytes) { writeFile(tokenPath(), bytes, 0600); }
    QString tokenPath() const { return runtime() + QStringLiteral("/tessaran/session-token"); }
    int tagOf(const FinderSyncHost::Menu &menu, const QString &path)
    {
        const FinderSyncHost::MenuItem *item = FinderSyncHost::find(menu, path);
        EXPECT_NE(item, nullptr) << path.toStdString();
        return item ? item->tag : -1;
    }

    Dispatch::ManualScheduler m_scheduler;
    QList<FhOpened> m_opened;
    std::optional<FileSystem::Error> m_failure;
};

TEST_F(FinderHandOffTest, SendsTheCommandWithTheCurrentToken)
{
    ContextMenuConfig config;
    config.newEntries = {{QStringLiteral("txt"), QStringLiteral("Metin Belgesi"), QStringLiteral("doc.text"), QStringLiteral("txt"), false}};
    writeConfig(config);
    writeToken(fhToken.toUtf8() + "\n");
    FinderSync sync(workspace);
    fhSelect({}, work());
    const FinderSyncHost::Menu menu = sync.menuForMenuKind(1);

    ASSERT_TRUE(sync.run(tagOf(menu, QStringLiteral("Yeni/Metin Belgesi"))));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].url, ContextCommand::makeNew(QStringLiteral("txt"), work()).urlText(fhToken));
    EXPECT_TRUE(m_opened[0].url.endsWith(QStringLiteral("&t=") + fhToken));
    EXPECT_FALSE(m_opened[0].activates);

    // The file is read again for every command.
    const QString next = QString(64, QLatin1Char('f'));
    writeToken(next.toUtf8());
    ASSERT_TRUE(sync.run(tagOf(menu, QStringLiteral("Tessaran Dosya Yöneticisi'nde Aç"))));
    EXPECT_EQ(m_opened[1].url, ContextCommand::openInFiles({work()}).urlText(next));
    EXPECT_TRUE(m_opened[1].activates);

    // No token file: no "t" at all.
    QFile::remove(tokenPath());
    ASSERT_TRUE(sync.run(tagOf(menu, QStringLiteral("Gizli Dosyaları Göster"))));
    EXPECT_EQ(m_opened[2].url, QStringLiteral("quorrendel://hidden?show=1"));

    // Stale or foreign tags send nothing.
    EXPECT_FALSE(sync.run(-1));
    EXPECT_FALSE(sync.run(static_cast<int>(sync.pending().size())));
    EXPECT_EQ(m_opened.size(), 3);
}

TEST_F(FinderHandOffTest, OnlyOtherFilesAndSettingsBringTheAppForward)
{
    const QString doc = writeFile(work() + QStringLiteral("/tablo.csv"), "x");
    const QString app = addApp(QStringLiteral("Tablo"), QStringLiteral("com.example.tablo"), {QStringLiteral("csv")});
    ContextMenuConfig config;
    config.cutPaths = {QStringLiteral("/tmp/a")};
    config.vscodePath = QStringLiteral("/Applications/Code.app");
    writeConfig(config);
    FinderSync sync(workspace);
    fhSelect({doc}, work());
    const FinderSyncHost::Menu menu = sync.menuForMenuKind(0);
    struct Case { QString path; bool activates; };
    const Case cases[] = {
        {QStringLiteral("Birlikte Aç/Diğer…"), true},
        {QStringLiteral("Birlikte Aç/Tablo (varsayılan)"), false},
        {QStringLiteral("Tessaran Dosya Yöneticisi'nde Aç"), true},
        {QStringLiteral("Terminal'de Aç"), false},
        {QStringLiteral("VS Code ile Aç"), false},
        {QStringLiteral("Yolu Kopyala"), false},
        {QStringLiteral("Kes"), false},
        {QStringLiteral("Buraya Taşı"), false},
        {QStringLiteral("Gizli Dosyaları Göster"), false},
    };
    for (const Case &c : cases) {
        m_opened.clear();
        ASSERT_TRUE(sync.run(tagOf(menu, c.path))) << c.path.toStdString();
        ASSERT_EQ(m_opened.size(), 1);
        EXPECT_EQ(m_opened[0].activates, c.activates) << c.path.toStdString();
    }
    EXPECT_EQ(sync.pending().at(tagOf(menu, QStringLiteral("Birlikte Aç/Tablo (varsayılan)"))),
              ContextCommand::openWith(app, {doc}));
}

TEST_F(FinderHandOffTest, AFailedOpenIsLoggedWithoutTheToken)
{
    writeConfig(ContextMenuConfig());
    writeToken(fhToken.toUtf8());
    FinderSync sync(workspace);
    fhSelect({}, work());
    const FinderSyncHost::Menu menu = sync.menuForMenuKind(1);
    m_failure = FileSystem::Error{ECONNREFUSED, QStringLiteral("quorrendel://hidden?show=1&t=") + fhToken + QStringLiteral(" açılamadı")};
    EXPECT_FALSE(sync.run(tagOf(menu, QStringLiteral("Gizli Dosyaları Göster"))));
    const QString line = FinderSync::failureLine(*m_failure, fhToken);
    EXPECT_TRUE(line.startsWith(QStringLiteral("TessaranFinder: komut açılamadı: ")));
    EXPECT_FALSE(line.contains(fhToken));
}

// The executable itself, as Finder's stand-in drives it.
class FinderExecutableTest : public FinderFixture
{
protected:
    static QString executable()
    {
        return QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder");
    }

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the extension while this thread's event loop serves any listener of the test.
    // The same with arguments as bytes, which QProcess would re-encode: a shell rebuilds them.
    Run runFinderRaw(const QList<QByteArray> &args)
    {
        return runFinder({}, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(rawScript(args)), executable()});
    }

    static QByteArray rawScript(const QList<QByteArray> &args)
    {
        // Each argument rebuilt from octal escapes, so no byte of it passes through Qt's encoding.
        QByteArray script = "set --";
        for (const QByteArray &arg : args) {
            QByteArray octal;
            for (const char c : arg)
                octal += "\\" + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
            script += " \"$(printf '" + octal + "')\"";
        }
        return script + "; exec \"$0\" \"$@\"";
    }

    Run runFinder(const QStringList &args, const QString &program = QString(), const QStringList &programArgs = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        // The machine's own applications stay out of the menus; its MIME database stays in.
        const QString share = root() + QStringLiteral("/usr/share");
        QDir().mkpath(share);
        QFile::link(QStringLiteral("/usr/share/mime"), share + QStringLiteral("/mime"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), share);
        process.setProcessEnvironment(env);
        if (program.isEmpty())
            process.start(executable(), args);
        else
            process.start(program, programArgs);
        EXPECT_TRUE(process.waitForStarted(10000));
        TestWait::stepUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                process.waitForFinished(10);
            },
            [&] { return process.state() == QProcess::NotRunning; }, 30000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(FinderExecutableTest, PrintsTheMenuOfEachKind)
{
    writeConfig(fixtureConfig());
    addTemplate(QStringLiteral("Şablon 2.docx"));
    const QString file = writeFile(work() + QStringLiteral("/a.txt"), "x");
    const Run container = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), work(), QStringLiteral("--print")});
    EXPECT_EQ(container.exitCode, 0) << container.err.toStdString();
    EXPECT_EQ(container.out, QStringLiteral("Yeni\n"
                                            "  Klasör [0]\n"
                                            "  Metin Belgesi [1]\n"
                                            "  ---\n"
                                            "  Microsoft Word Belgesi [2]\n"
                                            "  ---\n"
                                            "  Şablon 2 [3]\n"
                                            "iTerm'de Aç [4]\n"
                                            "Tessaran Dosya Yöneticisi'nde Aç [5]\n"
                                            "VS Code ile Aç [6]\n"
                                            "Yolu Kopyala [7]\n"
                                            "Buraya Taşı (3 öğe) [8]\n"
                                            "Gizli Dosyaları Göster [9]\n"));
    const Run items = runFinder({QStringLiteral("--kind"), QStringLiteral("0"), QStringLiteral("--target"), work(),
                                 QStringLiteral("--select"), file, QStringLiteral("--print")});
    EXPECT_EQ(items.exitCode, 0);
    EXPECT_TRUE(items.out.startsWith(QStringLiteral("Birlikte Aç\n  ---\n  Diğer… [0]\niTerm'de Aç [1]\n"))) << items.out.toStdString();
    EXPECT_TRUE(items.out.contains(QStringLiteral("\nKes [5]\n")));
    const Run sidebar = runFinder({QStringLiteral("--kind"), QStringLiteral("2"), QStringLiteral("--target"), work(), QStringLiteral("--print")});
    EXPECT_EQ(sidebar.exitCode, 0);
    EXPECT_EQ(sidebar.out, QString());

    ContextMenuConfig off = fixtureConfig();
    off.enabled = false;
    writeConfig(off);
    const Run disabled = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), work(), QStringLiteral("--print")});
    EXPECT_EQ(disabled.exitCode, 0);
    EXPECT_EQ(disabled.out, QString());

    EXPECT_EQ(runFinder({QStringLiteral("--kind"), QStringLiteral("1")}).exitCode, 2); // neither --print nor --choose
}

TEST_F(FinderExecutableTest, ChooseReachesTheApplicationsChannel)
{
    writeConfig(fixtureConfig());
    addTemplate(QStringLiteral("Şablon 2.docx"));
    writeFile(runtime() + QStringLiteral("/tessaran/session-token"), fhToken.toUtf8() + "\n", 0600);
    CommandChannel channel;
    QStringList received;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &request) { received.append(request.url); }));

    const Run chosen = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), work(),
                                  QStringLiteral("--choose"), QStringLiteral("Yeni/Şablon 2")});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], ContextCommand::makeNew(QStringLiteral("template:Şablon 2.docx"), work()).urlText(fhToken));
    const auto parsed = ContextCommand::parse(received[0]);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dir(), work());

    const Run missing = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), work(),
                                   QStringLiteral("--choose"), QStringLiteral("Yeni/Yok")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_EQ(received.size(), 1);
}

// A command the application refuses is no success: the extension says why and fails.
TEST_F(FinderExecutableTest, ARefusedCommandIsSaidAndFails)
{
    writeConfig(fixtureConfig());
    writeFile(runtime() + QStringLiteral("/tessaran/session-token"), fhToken.toUtf8(), 0600);
    CommandChannel channel;
    ASSERT_FALSE(channel.start([](CommandChannel::Request &request) {
        request.refusal = QStringLiteral("oturum belirteci yok ya da yanlış");
    }));
    const Run refused = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), work(),
                                   QStringLiteral("--choose"), QStringLiteral("Gizli Dosyaları Göster")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("TessaranFinder: komut reddedildi: oturum belirteci yok ya da yanlış")))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(fhToken));
}

// No copy of the application takes commands: the extension starts the one its bundle belongs to,
// through the launcher an install put beside it, else the bundle's executable, in the home folder
// rather than the file manager's. One that ends without taking commands, or none at all, is said
// (without the token) and the extension fails.
TEST_F(FinderExecutableTest, AnApplicationThatDoesNotComeUpIsSaid)
{
    writeConfig(fixtureConfig());
    writeFile(runtime() + QStringLiteral("/tessaran/session-token"), fhToken.toUtf8(), 0600);
    const struct
    {
        const char *name;
        bool inBundle;
        const char *executable; // the bundle's: what it says it is; nullptr: there is none
        const char *launcher;   // the install's, beside the bundle; nullptr: none
        QString said;
        const char *started; // which of the two ran
    } cases[] = {
        {"the bundle's executable", true, "uygulama", nullptr,
         QStringLiteral("Tessaran başladı ama komut almadan kapandı (çıkış kodu 3)"), "uygulama"},
        {"an install's launcher first", true, "uygulama", "başlatıcı",
         QStringLiteral("Tessaran başladı ama komut almadan kapandı (çıkış kodu 3)"), "başlatıcı"},
        {"a bundle without its executable", true, nullptr, nullptr, QStringLiteral("Tessaran başlatılamadı: "), nullptr},
        {"no bundle", false, nullptr, nullptr, QStringLiteral("Tessaran çalışmıyor ve bu uzantı onun paketinde değil"),
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString place = scratch() + QLatin1Char('/') + QString::number(&c - cases);
        const QString app = place + QStringLiteral("/lib/Uygulama.app");
        const QString appex = app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex/Contents");
        const QString extension =
            c.inBundle ? appex + QStringLiteral("/MacOS/TessaranFinder") : place + QStringLiteral("/TessaranFinder");
        const QString marker = place + QStringLiteral("/started");
        // Says what it is and where it was started, then ends without ever listening.
        const auto program = [&](const QString &path, const char *word) {
            writeScript(path, QByteArray("{ echo ") + word + "; pwd -P; } > '" + QFile::encodeName(marker) + "'\nexit 3\n");
        };
        QDir().mkpath(QFileInfo(extension).absolutePath());
        ASSERT_TRUE(QFile::copy(executable(), extension));
        QFile::setPermissions(extension, QFile::permissions(executable()));
        if (c.inBundle) {
            ASSERT_TRUE(QFile::copy(QFileInfo(executable()).absolutePath() + QStringLiteral("/../Info.plist"),
                                    appex + QStringLiteral("/Info.plist")));
        }
        QByteArray info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>CFBundleExecutable</key><string>Uygulama</string>";
        if (c.launcher) {
            info += "<key>TessaranLauncher</key><string>../../bin/uygulama</string>";
            program(place + QStringLiteral("/bin/uygulama"), c.launcher);
        }
        writeFile(app + QStringLiteral("/Contents/Info.plist"), info + "</dict></plist>");
        if (c.executable)
            program(app + QStringLiteral("/Contents/MacOS/Uygulama"), c.executable);

        const Run run = runFinder({}, extension,
                                  {QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--target"), work(),
                                   QStringLiteral("--choose"), QStringLiteral("Gizli Dosyaları Göster")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("TessaranFinder: komut açılamadı: ") + c.said))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(fhToken));
        const std::optional<QByteArray> started = FileSystem::readAll(marker);
        if (!c.started) {
            EXPECT_FALSE(started);
        } else {
            EXPECT_EQ(started.value_or("?"),
                      QByteArray(c.started) + '\n' + QFile::encodeName(QFileInfo(home()).canonicalFilePath()) + '\n');
        }
    }
}

TEST_F(FinderExecutableTest, PathsAreTakenAsBytesAndACommandByItsKind)
{
    writeConfig(fixtureConfig());
    CommandChannel channel;
    QStringList received;
    ASSERT_FALSE(channel.start([&](const CommandChannel::Request &request) { received.append(request.url); }));

    // Qt's decoding of the arguments turns the byte into U+FFFD: another name.
    const QByteArray bad = QFile::encodeName(work()) + "/bozuk\xff.txt";
    const Run chosen = runFinderRaw({"--kind", "0", "--select", bad, "--choose", "Kes"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].startsWith(QStringLiteral("quorrendel://cut?path=")
                                       + ContextCommand::encodeQueryValue(QFile::decodeName(QFile::encodeName(work())))
                                       + QStringLiteral("/bozuk%FF.txt")))
        << received[0].toStdString();

    // A file manager gives file URLs and paths after "--", and names the item by its command: the
    // title for two paths is not the one for one.
    received.clear();
    const QString one = writeFile(work() + QStringLiteral("/bir.txt"), "1");
    const QString two = writeFile(work() + QStringLiteral("/iki ş.txt"), "2");
    const Run copied = runFinder({QStringLiteral("--kind"), QStringLiteral("0"), QStringLiteral("--command"), QStringLiteral("copypath"),
                                  QStringLiteral("--"), QUrl::fromLocalFile(one).toString(QUrl::FullyEncoded), two});
    EXPECT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(ContextCommand::parse(received[0]), ContextCommand::copyPath({one, two}));

    received.clear();
    const Run made = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--command"), QStringLiteral("new:txt"),
                                QStringLiteral("--"), work()});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(ContextCommand::parse(received[0]), ContextCommand::makeNew(QStringLiteral("txt"), work()));

    // Not in this menu: "Kes" is the items menu's.
    const Run absent = runFinder({QStringLiteral("--kind"), QStringLiteral("1"), QStringLiteral("--command"), QStringLiteral("cut"),
                                  QStringLiteral("--"), work()});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(received.size(), 1);
}
