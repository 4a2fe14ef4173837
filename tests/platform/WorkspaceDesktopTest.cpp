// Opening with desktop entries, revealing through the session's file manager and opening
// terminals, each judged by what a recording program or service receives.
#include "TempHome.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <condition_variable>
#include <mutex>

namespace {

// A workspace whose XDG folders are the test's own.
class TempWorkspace : public Workspace
{
public:
    XdgDirs dirs;
    XdgDirs xdgDirs() const override { return dirs; }
};

// Records every ShowItems call on org.freedesktop.FileManager1.
class FileManagerRecorder : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        std::lock_guard lock(mutex);
        calls.append(message.arguments().value(0).toStringList());
        connection.send(message.createReply());
        return true;
    }
    QList<QStringList> recorded()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    QList<QStringList> calls;
};

class WorkspaceDesktopTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_savedPath = qgetenv("PATH");
        m_savedTerminal = qgetenv("TERMINAL");
        m_savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("TERMINAL");
        workspace.dirs.dataHome = scratch() + QStringLiteral("/data");
        workspace.dirs.dataDirs = {scratch() + QStringLiteral("/sys")};
        workspace.dirs.configHome = scratch() + QStringLiteral("/config");
        workspace.dirs.configDirs = {scratch() + QStringLiteral("/etc-xdg")};
        Workspace::setShared(&workspace);
        // Only the test's programs are in PATH, besides the system tools the scripts need.
        bin = scratch() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        qputenv("PATH", TestSupport::sealedPath({bin}));
    }

    void TearDown() override
    {
        Workspace::setShared(nullptr);
        if (m_bus) {
            QDBusConnection::disconnectFromBus(QStringLiteral("test-file-manager"));
            m_bus->kill();
            m_bus->waitForFinished();
        }
        qputenv("PATH", m_savedPath);
        m_savedTerminal.isNull() ? qunsetenv("TERMINAL") : qputenv("TERMINAL", m_savedTerminal);
        m_savedBus.isNull() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS") : qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedBus);
        TempHomeTest::TearDown();
    }

    // A program that writes its working folder, then each argument, one per line, to `log`.
    QString recorder(const QString &name, const QString &log)
    {
        return writeScript(bin + QLatin1Char('/') + name,
                           "{ printf '%s\\n' \"$PWD\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                               log.toUtf8() + ".tmp'\n/bin/mv '" + log.toUtf8() + ".tmp' '" + log.toUtf8() + "'\n");
    }

    QString entry(const QString &id, const QByteArray &body)
    {
        return writeFile(workspace.dirs.dataHome + QStringLiteral("/applications/") + id,
                         "[Desktop Entry]\nType=Application\n" + body);
    }

    static QStringList linesOf(const QString &log)
    {
        QStringList lines;
        waitUntil([&] { return QFile::exists(log); }, 20000);
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    std::optional<QString> openAndWait(const QStringList &paths, const QString &app)
    {
        std::optional<QString> result;
        bool done = false;
        workspace.open(paths, app, [&](const std::optional<QString> &error) {
            result = error;
            done = true;
        });
        EXPECT_TRUE(done) << "a desktop entry's start is reported at once";
        return result;
    }

    std::optional<QString> revealAndWait(const QStringList &paths)
    {
        std::mutex m;
        std::optional<QString> result;
        bool done = false;
        workspace.revealItems(paths, [&](const std::optional<QString> &error) {
            std::lock_guard lock(m);
            result = error;
            done = true;
        });
        EXPECT_TRUE(waitUntil(
            [&] {
                std::lock_guard lock(m);
                return done;
            },
            30000));
        std::lock_guard lock(m);
        return result;
    }

    // A private session bus; its address becomes the environment's.
    bool startBus()
    {
        // A bus of its own configuration: no service files, so nothing installed here can answer.
        const QString config = writeFile(
            scratch() + QStringLiteral("/bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        m_bus = std::make_unique<QProcess>();
        m_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_bus->waitForStarted(10000))
            return false;
        waitUntil([&] { return m_bus->canReadLine(); }, 20000);
        const QByteArray address = m_bus->readLine().trimmed();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

    TempWorkspace workspace;
    QString bin;
    std::unique_ptr<QProcess> m_bus;

private:
    QByteArray m_savedPath, m_savedTerminal, m_savedBus;
};

TEST_F(WorkspaceDesktopTest, OpenWithListsDesktopEntriesInTheirOrder)
{
    const QString log = scratch() + QStringLiteral("/log");
    recorder(QStringLiteral("rec"), log);
    entry(QStringLiteral("editor.desktop"), "Name=Editor\nName[tr]=Düzenleyici\nExec=rec %F\nMimeType=text/plain;\n");
    entry(QStringLiteral("viewer.desktop"), "Name=Viewer\nExec=rec %f\nMimeType=text/plain;\n");
    entry(QStringLiteral("gone.desktop"), "Name=Gone\nExec=not-installed %f\nMimeType=text/plain;\n");
    writeFile(workspace.dirs.configHome + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/plain=viewer.desktop\n");
    const QString file = writeFile(scratch() + QStringLiteral("/notes.txt"), "hello\n");
    const QString editor = workspace.dirs.dataHome + QStringLiteral("/applications/editor.desktop");
    const QString viewer = workspace.dirs.dataHome + QStringLiteral("/applications/viewer.desktop");
    EXPECT_EQ(workspace.applicationsToOpen(file), (QStringList{editor, viewer}));
    EXPECT_EQ(workspace.defaultApplication(file), viewer);
    EXPECT_EQ(workspace.applicationName(editor), QStringLiteral("Düzenleyici"));
    EXPECT_EQ(workspace.applicationsForExtension(QStringLiteral("txt")), (QStringList{editor, viewer}));
}

TEST_F(WorkspaceDesktopTest, HostileNamesReachTheProgramAsSingleArguments)
{
    const QString log = scratch() + QStringLiteral("/log");
    recorder(QStringLiteral("rec"), log);
    entry(QStringLiteral("all.desktop"), "Name=All\nExec=rec --open %F\n");
    QStringList files;
    for (const char *name : {"two words.txt", "quote \"and\" 'single'.txt", "$(touch pwned).txt", "-rf", "`id`;|&.txt"})
        files.append(writeFile(scratch() + QStringLiteral("/files/") + QString::fromUtf8(name), "x"));
    EXPECT_EQ(openAndWait(files, workspace.dirs.dataHome + QStringLiteral("/applications/all.desktop")), std::nullopt);
    const QStringList lines = linesOf(log);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.mid(1), QStringList{QStringLiteral("--open")} + files);
    EXPECT_FALSE(QFile::exists(scratch() + QStringLiteral("/files/pwned")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));

    // By ID as well, and a missing entry says so.
    EXPECT_EQ(openAndWait({files.at(3)}, QStringLiteral("all.desktop")), std::nullopt);
    EXPECT_TRUE(openAndWait({files.at(0)}, QStringLiteral("nothing.desktop")).has_value());
}

TEST_F(WorkspaceDesktopTest, TerminalEntriesRunInTheUsersTerminal)
{
    const QString log = scratch() + QStringLiteral("/log");
    recorder(QStringLiteral("x-terminal-emulator"), log);
    writeScript(bin + QStringLiteral("/vim-like"), "exit 0\n");
    entry(QStringLiteral("tui.desktop"), "Name=Tui\nExec=vim-like %F\nTerminal=true\n");
    const QString file = writeFile(scratch() + QStringLiteral("/a b.txt"), "x");
    EXPECT_EQ(openAndWait({file}, QStringLiteral("tui.desktop")), std::nullopt);
    const QStringList lines = linesOf(log);
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("-e"), QStringLiteral("vim-like"), file}));
}

TEST_F(WorkspaceDesktopTest, TerminalStartsInTheFolder)
{
    const QString folder = scratch() + QStringLiteral("/a folder $(x) -n");
    QDir().mkpath(folder);
    // Nothing in PATH: the "not found" answer, nothing started.
    qputenv("PATH", QFile::encodeName(bin));
    EXPECT_EQ(workspace.openTerminal(folder), QStringLiteral("Uçbirim bulunamadı."));

    const QString systemLog = scratch() + QStringLiteral("/x-log");
    recorder(QStringLiteral("x-terminal-emulator"), systemLog);
    EXPECT_EQ(workspace.openTerminal(folder), std::nullopt);
    EXPECT_EQ(linesOf(systemLog), QStringList{folder}) << "the folder is the working folder, not an argument";

    // $TERMINAL comes first, with its own arguments.
    const QString userLog = scratch() + QStringLiteral("/user-log");
    recorder(QStringLiteral("my-term"), userLog);
    qputenv("TERMINAL", "my-term --single");
    EXPECT_EQ(workspace.openTerminal(folder), std::nullopt);
    EXPECT_EQ(linesOf(userLog), (QStringList{folder, QStringLiteral("--single")}));

    // The picker's choice: an installed terminal's desktop entry.
    const QString pickedLog = scratch() + QStringLiteral("/picked-log");
    recorder(QStringLiteral("fancy-term"), pickedLog);
    entry(QStringLiteral("fancy.desktop"), "Name=Fancy\nExec=fancy-term\nCategories=System;TerminalEmulator;\n");
    entry(QStringLiteral("broken.desktop"), "Name=Broken\nExec=missing-term\nCategories=TerminalEmulator;\n");
    entry(QStringLiteral("editor.desktop"), "Name=Editor\nExec=fancy-term\nCategories=Utility;\n");
    const QList<DesktopEntry> terminals = workspace.installedTerminals();
    ASSERT_EQ(terminals.size(), 1);
    EXPECT_EQ(terminals.first().id, QStringLiteral("fancy.desktop"));
    EXPECT_EQ(workspace.openTerminal(folder, QStringLiteral("fancy.desktop")), std::nullopt);
    EXPECT_EQ(linesOf(pickedLog), QStringList{folder});
}

TEST_F(WorkspaceDesktopTest, RevealAsksTheSessionFileManager)
{
    ASSERT_TRUE(startBus());
    auto *service = new FileManagerRecorder;
    QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                        QStringLiteral("test-file-manager"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), service));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    const QString item = writeFile(scratch() + QStringLiteral("/a b #1 ü.txt"), "x");
    EXPECT_EQ(revealAndWait({item}), std::nullopt);
    ASSERT_EQ(service->recorded().size(), 1);
    const QStringList uris = service->recorded().first();
    ASSERT_EQ(uris.size(), 1);
    EXPECT_EQ(QUrl(uris.first()).toLocalFile(), item);
    EXPECT_TRUE(uris.first().startsWith(QStringLiteral("file:///")));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    delete service;
}

TEST_F(WorkspaceDesktopTest, RevealFallsBackToTheFolderApplication)
{
    ASSERT_TRUE(startBus()); // a bus where no file manager answers
    const QString item = writeFile(scratch() + QStringLiteral("/in here/file.txt"), "x");
    EXPECT_TRUE(revealAndWait({item}).has_value()) << "no file manager at all is a failure, said";

    const QString log = scratch() + QStringLiteral("/log");
    recorder(QStringLiteral("folders"), log);
    entry(QStringLiteral("folders.desktop"), "Name=Folders\nExec=folders %U\nMimeType=inode/directory;\n");
    EXPECT_EQ(revealAndWait({item}), std::nullopt);
    EXPECT_EQ(linesOf(log).mid(1), QStringList{scratch() + QStringLiteral("/in here")});
}

// Links open in the desktop's default application for their kind: web addresses through the
// scheme's handler, files and folders through their type; never through a shell.
TEST_F(WorkspaceDesktopTest, LinksOpenInTheDesktopsDefaultApplication)
{
    const QString browserLog = scratch() + QStringLiteral("/browser-log");
    recorder(QStringLiteral("browser"), browserLog);
    recorder(QStringLiteral("other-browser"), scratch() + QStringLiteral("/other-log"));
    entry(QStringLiteral("browser.desktop"), "Name=Tarayıcı\nExec=browser %u\nMimeType=x-scheme-handler/http;\n");
    entry(QStringLiteral("other.desktop"), "Name=Öteki\nExec=other-browser %u\nMimeType=x-scheme-handler/http;\n");
    writeFile(workspace.dirs.configHome + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/http=browser.desktop\n");
    const QString folderLog = scratch() + QStringLiteral("/folder-log");
    recorder(QStringLiteral("folders"), folderLog);
    entry(QStringLiteral("folders.desktop"), "Name=Klasörler\nExec=folders %U\nMimeType=inode/directory;\n");

    auto openURL = [this](const QString &url) {
        std::optional<std::optional<FileSystem::Error>> result;
        workspace.openURL(url, true, [&result](const std::optional<FileSystem::Error> &error) { result = error; });
        EXPECT_TRUE(result.has_value()) << "the opener answers at once";
        return result.value_or(std::nullopt);
    };

    const std::optional<FileSystem::Error> web = openURL(QStringLiteral("http://localhost:5173"));
    EXPECT_FALSE(web.has_value()) << web.value_or(FileSystem::Error{}).message.toStdString();
    EXPECT_EQ(linesOf(browserLog).mid(1), QStringList{QStringLiteral("http://localhost:5173")});
    EXPECT_FALSE(QFile::exists(scratch() + QStringLiteral("/other-log")));

    const QString folder = scratch() + QStringLiteral("/Şablonlar $(touch x) -n");
    QDir().mkpath(folder);
    const std::optional<FileSystem::Error> local = openURL(QUrl::fromLocalFile(folder).toString());
    EXPECT_FALSE(local.has_value()) << local.value_or(FileSystem::Error{}).message.toStdString();
    EXPECT_EQ(linesOf(folderLog).mid(1), QStringList{folder});

    // Nothing opens this scheme: the caller is told, and without a caller the user is.
    const std::optional<FileSystem::Error> none = openURL(QStringLiteral("https://localhost:8443"));
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->message, QStringLiteral("“https://localhost:8443” adresini açacak bir uygulama yok."));
    Dispatch::ManualScheduler scheduler;
    Dispatch::setMain(&scheduler);
    QStringList told;
    workspace.setFailureReporter([&told](const QString &text) { told.append(text); });
    workspace.openURL(QStringLiteral("https://localhost:8443"), true, {});
    scheduler.runPending();
    Dispatch::setMain(nullptr);
    EXPECT_EQ(told, QStringList{QStringLiteral("“https://localhost:8443” adresini açacak bir uygulama yok.")});
    // A missing file is not handed to anyone.
    const std::optional<FileSystem::Error> gone =
        openURL(QUrl::fromLocalFile(scratch() + QStringLiteral("/yok")).toString());
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->message, QStringLiteral("“") + scratch() + QStringLiteral("/yok” bulunamadı."));
}

// A failure no caller takes is told by the workspace that met it, not by the installed one, and
// not at all once that workspace is gone.
TEST_F(WorkspaceDesktopTest, UnclaimedFailuresGoToTheirOwnWorkspace)
{
    Dispatch::ManualScheduler scheduler;
    Dispatch::setMain(&scheduler);
    QStringList toldInstalled;
    workspace.setFailureReporter([&toldInstalled](const QString &text) { toldInstalled.append(text); });
    const QString url = QStringLiteral("https://localhost:8443");
    const QString failure = QStringLiteral("“https://localhost:8443” adresini açacak bir uygulama yok.");

    QStringList toldOwn;
    TempWorkspace own;
    own.dirs = workspace.dirs;
    own.setFailureReporter([&toldOwn](const QString &text) { toldOwn.append(text); });
    own.openURL(url, true, {});
    scheduler.runPending();
    EXPECT_EQ(toldOwn, QStringList{failure});

    QStringList toldGone;
    {
        TempWorkspace gone;
        gone.dirs = workspace.dirs;
        gone.setFailureReporter([&toldGone](const QString &text) { toldGone.append(text); });
        gone.openURL(url, true, {});
    }
    scheduler.runPending();
    Dispatch::setMain(nullptr);
    EXPECT_TRUE(toldGone.isEmpty());
    EXPECT_TRUE(toldInstalled.isEmpty());
}

} // namespace

// Names without a dot are answered without the type database unless one of its few dotless
// patterns could match; the answer must be the database's own either way.
TEST(WorkspaceTypesTest, NamesWithoutADotGetTheDatabasesAnswer)
{
    const QStringList names = {"Makefile", "makefile", "GNUmakefile", "README", "Readme-ilk", "notlar~", "yedek%",
                               "kayıt,v",  "core",     "CORE",        "Dosya 12", "a",     "ÇİZİM",   "rapor.txt",
                               "arşiv.tar.gz", ".bashrc", "x.1"};
    for (const QString &name : names) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        const std::optional<QString> expected =
            type.isValid() && !type.isDefault() ? std::optional<QString>(type.name()) : std::nullopt;
        EXPECT_EQ(Workspace::contentTypeForName(name, false), expected) << name.toStdString();
    }
}
