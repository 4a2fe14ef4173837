// The built application on a temporary home, driven from outside as the Finder extension would.
#include "QtPrint.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/CommandChannel.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "shared/ContextCommand.h"
#include "shared/ContextMenuConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ApplicationEndToEndTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        stopApp();
        TempHomeTest::TearDown();
    }

    QString support() const { return home() + QStringLiteral("/.local/share/tessaran"); }
    // The application's and the extension's runtime folder: $XDG_RUNTIME_DIR/tessaran, or the
    // temporary folder's private one when that variable is unusable.
    QString runtimeFolder() const
    {
        return m_runtimeFolder.isEmpty() ? runtime() + QStringLiteral("/tessaran") : m_runtimeFolder;
    }
    QString socketPath() const { return runtimeFolder() + QStringLiteral("/commands.sock"); }
    static QString bundle() { return QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        return env;
    }

    static bool waitFor(const std::function<bool()> &done, int ms = 15000) { return TestWait::untilPaused(done, ms); }

    void startApp()
    {
        m_app.setProcessEnvironment(environment());
        m_app.setProgram(bundle() + QStringLiteral("/Contents/MacOS/Tessaran"));
        m_app.setArguments({QStringLiteral("--log-commands")});
        m_app.start();
        ASSERT_TRUE(m_app.waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] { return QFile::exists(socketPath()); })) << "no command channel";
        // The extension builds its menus from the configuration the launch sequence writes.
        ASSERT_TRUE(
            waitFor([this] { return QFile::exists(support() + QStringLiteral("/ContextMenu.json")); }));
    }

    // Ends the application and returns what it wrote to standard error.
    QString stopApp()
    {
        if (m_app.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_app.processId()), SIGTERM);
            if (!m_app.waitForFinished(10000)) {
                m_app.kill();
                m_app.waitForFinished(5000);
            }
        }
        m_stderr += QString::fromUtf8(m_app.readAllStandardError());
        return m_stderr;
    }

    QString token() const
    {
        QFile f(runtimeFolder() + QStringLiteral("/session-token"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QString finderExecutable()
    {
        return bundle() +
               QStringLiteral("/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder");
    }

    struct Chosen
    {
        int exitCode = -1;
        QString errors;
    };

    // Plays Finder: the menu of `kind` for `target` with `selection`, then picks `title`.
    Chosen chooseAndTell(int kind, const QString &target, const QStringList &selection, const QString &title,
                         const QString &executable = finderExecutable())
    {
        QStringList args{QStringLiteral("--kind"), QString::number(kind), QStringLiteral("--target"), target};
        for (const QString &path : selection)
            args << QStringLiteral("--select") << path;
        args << QStringLiteral("--choose") << title;
        QProcess finder;
        finder.setProcessEnvironment(environment());
        finder.start(executable, args);
        EXPECT_TRUE(finder.waitForFinished(15000));
        return {finder.exitCode(), QString::fromUtf8(finder.readAllStandardError())};
    }

    // The same, for a command the application takes.
    int choose(int kind, const QString &target, const QStringList &selection, const QString &title)
    {
        const Chosen chosen = chooseAndTell(kind, target, selection, title);
        if (chosen.exitCode != 0)
            ADD_FAILURE() << "TessaranFinder: " << chosen.errors.toStdString();
        return chosen.exitCode;
    }

    ContextMenuConfig configOnDisk() const
    {
        return ContextMenuConfig::load(support() + QStringLiteral("/ContextMenu.json"));
    }

    // The application carries a command out on the turn after it acknowledged it.
    bool settle(const std::function<bool()> &done) { return waitFor(done, 10000); }

    QProcess m_app;
    QString m_stderr;
    QString m_runtimeFolder;
    QHash<QString, QString> m_environment; // over the test's own; a null value removes the variable
};

TEST_F(ApplicationEndToEndTest, WritesTheConfigurationAndRefusesCommandsFromOtherPrograms)
{
    startApp();
    ASSERT_TRUE(waitFor([this] { return QFile::exists(support() + QStringLiteral("/ContextMenu.json")); }));
    const ContextMenuConfig config = ContextMenuConfig::load(support() + QStringLiteral("/ContextMenu.json"));
    EXPECT_TRUE(config.enabled);
    EXPECT_FALSE(config.newEntries.isEmpty());
    EXPECT_EQ(token().size(), 64);

    // This test program holds the right token but is not the extension.
    const QString target = scratch() + QStringLiteral("/ziel");
    QDir().mkpath(target);
    const QString url = ContextCommand::makeNew(QStringLiteral("txt"), target).urlText(token());
    // The application answers after hashing this test program, which under the sanitizers is about
    // 200 MB: more than the extension's three seconds on a loaded machine.
    const auto refused = CommandChannel::send(url, socketPath(), 30000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, CommandChannel::refusedCode);
    EXPECT_TRUE(refused->message.startsWith(QStringLiteral("gönderen uzantı değil: "))) << refused->message.toStdString();
    const QString log = stopApp();
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("quorrendel:// REDDEDİLDİ new \u2014 gönderen uzantı değil: ")))
        << log.toStdString();
    // The token never reaches the log.
    EXPECT_FALSE(log.contains(token())) << log.toStdString();
}

TEST_F(ApplicationEndToEndTest, TheExtensionCreatesADocument)
{
    startApp();
    const QString target = scratch() + QStringLiteral("/Belgeler");
    QDir().mkpath(target);
    EXPECT_EQ(choose(1, target, {}, QStringLiteral("Yeni/Metin Belgesi")), 0);
    EXPECT_TRUE(settle([&] { return QFile::exists(target + QStringLiteral("/Yeni Metin Belgesi.txt")); }));
    const QString log = stopApp();
    EXPECT_TRUE(
        log.contains(QStringLiteral("quorrendel:// kabul new \u2014 com.zelvantoria.quorrendel.finder ")))
        << log.toStdString();
}

TEST_F(ApplicationEndToEndTest, CutThenPasteMovesTheFilesAndKeepsTheFailedOnesListed)
{
    startApp();
    const QString from = scratch() + QStringLiteral("/Kaynak");
    const QString to = scratch() + QStringLiteral("/Hedef");
    QDir().mkpath(to);
    writeFile(from + QStringLiteral("/rapor.txt"), "rapor");
    writeFile(from + QStringLiteral("/liste.csv"), "liste");
    writeFile(to + QStringLiteral("/rapor.txt"), "eski rapor"); // taken: the moved one gets a new name
    const QStringList cut{from + QStringLiteral("/rapor.txt"), from + QStringLiteral("/liste.csv")};
    EXPECT_EQ(choose(0, from, cut, QStringLiteral("Kes")), 0);
    ASSERT_TRUE(settle([&] { return configOnDisk().cutPaths == cut; }));

    // One of them disappears before the paste: its move fails and it stays on the cut list.
    QFile::remove(from + QStringLiteral("/liste.csv"));
    EXPECT_EQ(choose(1, to, {}, QStringLiteral("Buraya Taşı (2 öğe)")), 0);
    ASSERT_TRUE(settle([&] { return configOnDisk().cutPaths.size() == 1; }));
    EXPECT_EQ(configOnDisk().cutPaths, QStringList{from + QStringLiteral("/liste.csv")});
    EXPECT_FALSE(QFile::exists(from + QStringLiteral("/rapor.txt")));
    QFile moved(to + QStringLiteral("/rapor (2).txt"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("rapor"));
    QFile old(to + QStringLiteral("/rapor.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("eski rapor"));
}

TEST_F(ApplicationEndToEndTest, WrongTokenAndForeignSendersAreRefusedAndLogged)
{
    startApp();
    const QString target = scratch() + QStringLiteral("/Belgeler");
    QDir().mkpath(target);

    // The extension itself, but with a token that is not this launch's: it hears the refusal,
    // says it and fails, instead of reporting a command done that was not.
    const QString real = token();
    writeFile(runtimeFolder() + QStringLiteral("/session-token"), QByteArray(64, 'f'), 0600);
    const Chosen stale = chooseAndTell(1, target, {}, QStringLiteral("Yeni/Metin Belgesi"));
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_TRUE(stale.errors.contains(
        QStringLiteral("TessaranFinder: komut reddedildi: oturum belirteci yok ya da yanlış")))
        << stale.errors.toStdString();
    writeFile(runtimeFolder() + QStringLiteral("/session-token"), real.toUtf8(), 0600);

    // A copy of the extension outside the application's bundle, with the right token.
    const QString copy = scratch() + QStringLiteral("/TessaranFinder");
    ASSERT_TRUE(QFile::copy(finderExecutable(), copy));
    QFile::setPermissions(copy, QFile::permissions(finderExecutable()));
    const Chosen foreign = chooseAndTell(1, target, {}, QStringLiteral("Yeni/Metin Belgesi"), copy);
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_TRUE(foreign.errors.contains(QStringLiteral("TessaranFinder: komut reddedildi: gönderen uzantı değil: ")))
        << foreign.errors.toStdString();
    EXPECT_FALSE(foreign.errors.contains(real)) << foreign.errors.toStdString();

    const QString log = stopApp();
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(log.contains(
        QStringLiteral("quorrendel:// REDDEDİLDİ new \u2014 oturum belirteci yok ya da yanlış \u2014 "
                       "com.zelvantoria.quorrendel.finder ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("quorrendel:// REDDEDİLDİ new \u2014 gönderen uzantı değil: ")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("kabul"))) << log.toStdString();
}

// A home as an earlier release left it: everything under ~/Library, beside other programs' files.
TEST_F(ApplicationEndToEndTest, TheFilesOfTheOldPlacesMoveOverOnceAndTheExtensionStillReachesTheApp)
{
    const QString library = home() + QStringLiteral("/Library");
    const QString oldSupport = library + QStringLiteral("/Application Support/Tessaran");
    writeFile(library + QStringLiteral("/Preferences/com.zelvantoria.quorrendel.plist"),
              *PropertyList::toXml(QVariantMap{{QStringLiteral("ozelAyar"), QStringLiteral("değer")}}), 0600);
    writeFile(library + QStringLiteral("/Preferences/com.zelvantoria.tessaran.ornek.plist"),
              *PropertyList::toXml(QVariantMap{{QStringLiteral("eskiSurum"), 7}}), 0600);
    ContextMenuConfig old;
    old.renameAfterCreate = false;
    old.cutPaths = {scratch() + QStringLiteral("/kesilen.txt")};
    ASSERT_FALSE(old.save(oldSupport));
    writeFile(oldSupport + QStringLiteral("/Templates/Fatura.docx"), "fatura şablonu");
    writeFile(oldSupport + QStringLiteral("/session-token"), QByteArray(64, 'e'), 0600);
    writeFile(oldSupport + QStringLiteral("/Cache/iWork/Boş.pages"), "boş sayfa");
    writeFile(library + QStringLiteral("/Caches/Tessaran/ProgramSizes.json"), "{}");
    // Other programs' files: never the suite's to move.
    const QStringList others{library + QStringLiteral("/Preferences/com.apple.finder.plist"),
                             library + QStringLiteral("/Preferences/com.apple.WindowManager.plist"),
                             library + QStringLiteral("/LaunchAgents/com.ornek.ajan.plist"),
                             library + QStringLiteral("/Caches/com.ornek.App/veri")};
    for (const QString &path : others)
        writeFile(path, "başkasının");

    startApp();
    const QString config = home() + QStringLiteral("/.config/tessaran");
    const auto prefs = PropertyList::readFile(config + QStringLiteral("/com.zelvantoria.quorrendel.plist"));
    ASSERT_TRUE(prefs);
    // Moved before the former domain was read: its key came over as well.
    EXPECT_EQ(prefs->toMap().value(QStringLiteral("ozelAyar")), QVariant(QStringLiteral("değer")));
    EXPECT_EQ(prefs->toMap().value(QStringLiteral("eskiSurum")).toInt(), 7);
    EXPECT_TRUE(QFile::exists(config + QStringLiteral("/com.zelvantoria.tessaran.ornek.plist")));
    EXPECT_FALSE(configOnDisk().renameAfterCreate);
    EXPECT_EQ(configOnDisk().cutPaths, old.cutPaths);
    EXPECT_EQ(*FileSystem::readAll(support() + QStringLiteral("/Templates/Fatura.docx")), "fatura şablonu");
    EXPECT_EQ(*FileSystem::readAll(home() + QStringLiteral("/.cache/tessaran/iWork/Boş.pages")), "boş sayfa");
    EXPECT_EQ(*FileSystem::readAll(home() + QStringLiteral("/.cache/tessaran/ProgramSizes.json")), "{}");
    EXPECT_FALSE(QFile::exists(oldSupport + QStringLiteral("/ContextMenu.json")));
    EXPECT_FALSE(QFile::exists(library + QStringLiteral("/Preferences/com.zelvantoria.quorrendel.plist")));
    EXPECT_FALSE(QFile::exists(library + QStringLiteral("/Caches/Tessaran")));
    for (const QString &path : others)
        EXPECT_EQ(*FileSystem::readAll(path), "başkasının") << path.toStdString();
    EXPECT_EQ(token().size(), 64);
    EXPECT_NE(token(), QString(64, QLatin1Char('e')));

    // The extension lists the moved template and its command reaches the application.
    const QString target = scratch() + QStringLiteral("/Belgeler");
    QDir().mkpath(target);
    EXPECT_EQ(choose(1, target, {}, QStringLiteral("Yeni/Fatura")), 0);
    EXPECT_TRUE(settle([&] { return QFile::exists(target + QStringLiteral("/Fatura.docx")); }));
    stopApp();

    // Once: what lands in an old place later stays there.
    writeFile(oldSupport + QStringLiteral("/Templates/Sonra.docx"), "sonra");
    startApp();
    stopApp();
    EXPECT_TRUE(QFile::exists(oldSupport + QStringLiteral("/Templates/Sonra.docx")));
    EXPECT_FALSE(QFile::exists(support() + QStringLiteral("/Templates/Sonra.docx")));
}

// No usable $XDG_RUNTIME_DIR for the application, none at all for the extension: both meet in the
// user's private folder of the temporary folder.
TEST_F(ApplicationEndToEndTest, WithoutAUsableRuntimeFolderTheExtensionFindsThePrivateOne)
{
    const QString open = scratch() + QStringLiteral("/acik");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString tmp = scratch() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    m_environment = {{QStringLiteral("XDG_RUNTIME_DIR"), open}, {QStringLiteral("TMPDIR"), tmp}};
    m_runtimeFolder = tmp + QStringLiteral("/tessaran-") + QString::number(::geteuid());
    startApp();
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(runtimeFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_FALSE(QFile::exists(open + QStringLiteral("/tessaran")));

    m_environment[QStringLiteral("XDG_RUNTIME_DIR")] = QString();
    const QString target = scratch() + QStringLiteral("/Belgeler");
    QDir().mkpath(target);
    EXPECT_EQ(choose(1, target, {}, QStringLiteral("Yeni/Metin Belgesi")), 0);
    EXPECT_TRUE(settle([&] { return QFile::exists(target + QStringLiteral("/Yeni Metin Belgesi.txt")); }));
    const QString log = stopApp();
    EXPECT_TRUE(log.contains(QStringLiteral("quorrendel:// kabul new"))) << log.toStdString();
}

// The extension offers the desktop's applications for a file; choosing one reaches the
// application, which accepts the command and starts the entry with the file.
TEST_F(ApplicationEndToEndTest, OpenWithADesktopEntryThroughTheExtension)
{
    const QString received = scratch() + QStringLiteral("/received");
    const QString program = writeScript(scratch() + QStringLiteral("/kayitci"),
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + received.toUtf8() +
                                            ".tmp'\nmv '" + received.toUtf8() + ".tmp' '" + received.toUtf8() + "'\n");
    writeFile(home() + QStringLiteral("/.local/share/applications/kayitci.desktop"),
              "[Desktop Entry]\nType=Application\nName=Kayıtçı\nExec=" + program.toUtf8() +
                  " %F\nMimeType=text/plain;\n");
    writeFile(home() + QStringLiteral("/.config/mimeapps.list"),
              "[Default Applications]\ntext/plain=kayitci.desktop\n");
    const QString folder = scratch() + QStringLiteral("/Belgeler");
    const QString file = writeFile(folder + QStringLiteral("/not defteri.txt"), "merhaba\n");

    startApp();
    EXPECT_EQ(choose(0, folder, {file}, QStringLiteral("Birlikte Aç/Kayıtçı (varsayılan)")), 0);
    EXPECT_TRUE(settle([&] { return QFile::exists(received); })) << "the entry never ran";
    QFile args(received);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), file + QLatin1Char('\n'));
    const QString log = stopApp();
    EXPECT_TRUE(
        log.contains(QStringLiteral("quorrendel:// kabul openwith \u2014 com.zelvantoria.quorrendel.finder ")))
        << log.toStdString();
}

// A text that is no command leaves a refusal with its reason, never silence.
TEST_F(ApplicationEndToEndTest, ACommandThatIsNoneIsRefusedAloud)
{
    startApp();
    const QString url = QStringLiteral("quorrendel://openwith?app=/bin/sh&path=/tmp/x&t=") + token();
    const auto notAnApplication = CommandChannel::send(url, socketPath(), 30000);
    ASSERT_TRUE(notAnApplication);
    EXPECT_EQ(notAnApplication->code, CommandChannel::refusedCode);
    EXPECT_EQ(notAnApplication->message, QStringLiteral("uygulama ne .app paketi ne masaüstü girdisi: app"));
    const auto unknown = CommandChannel::send(QStringLiteral("quorrendel://format?dir=/"), socketPath(), 30000);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->message, QStringLiteral("bilinmeyen komut"));
    const QString log = stopApp();
    EXPECT_TRUE(log.contains(QStringLiteral("quorrendel:// REDDEDİLDİ openwith \u2014 uygulama ne .app paketi ne "
                                            "masaüstü girdisi: app \u2014 ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("quorrendel:// REDDEDİLDİ format \u2014 bilinmeyen komut \u2014 ")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(token())) << log.toStdString();
}

} // namespace
