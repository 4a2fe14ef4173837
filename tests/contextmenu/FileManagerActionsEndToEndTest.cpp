// Each written action run as its file manager runs it: the field codes filled in with awkward
// paths, the line split by the file manager's own rules, the extension started with what results.
#include "TempHome.h"
#include "TestWait.h"
#include "contextmenu/FileManagerActions.h"
#include "platform/AppPaths.h"
#include "platform/CommandChannel.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "shared/UserTemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Format = FileManagerFormat;
using Args = QList<QByteArray>;

QString finderExecutable()
{
    return QStringLiteral(
        TESSARAN_BUILD_DIR
        "/Tessaran.app/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder");
}

struct RawRun
{
    int status = -1;
    QByteArray errors;
};

// Starts argv as bytes (QProcess would re-encode them) and serves this thread's event loop,
// where a stand-in for the application may be listening, until it ends.
RawRun runRaw(const Args &argv, const QByteArray &cwd, const Args &extraEnv = {})
{
    std::vector<QByteArray> keep(argv.begin(), argv.end());
    std::vector<char *> args;
    for (QByteArray &a : keep)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<QByteArray> envKeep;
    for (char **e = environ; *e; ++e)
        envKeep.emplace_back(*e);
    for (const QByteArray &e : extraEnv)
        envKeep.push_back(e);
    std::vector<char *> env;
    for (QByteArray &e : envKeep)
        env.push_back(e.data());
    env.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        if (::chdir(cwd.constData()) != 0)
            ::_exit(126);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    RawRun run;
    int status = 0;
    const auto ended = [&] {
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0 && run.errors.size() < 64 * 1024)
            run.errors.append(buffer, n);
        return ::waitpid(pid, &status, WNOHANG) == pid;
    };
    if (!TestWait::until(ended, 30000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeFds[0]);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// g_shell_parse_argv's rules (Nemo and Thunar split their lines with it): no expansion; single
// quotes literal; in double quotes a backslash escapes $ ` " \ and a newline.
std::optional<Args> glibSplit(const QByteArray &line)
{
    Args words;
    QByteArray word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const qsizetype end = line.indexOf('\'', i + 1);
            if (end < 0)
                return std::nullopt;
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && QByteArray("$`\"\\\n").contains(line[i + 1])) {
                    if (line[i + 1] != '\n')
                        word += line[i + 1];
                    ++i;
                } else {
                    word += line[i];
                }
            }
            if (i >= line.size())
                return std::nullopt;
        } else if (c == '\\' && i + 1 < line.size()) {
            if (line[i + 1] != '\n')
                word += line[i + 1];
            ++i;
        } else {
            word += c;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QByteArray keyFileUnescape(const QByteArray &value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return out;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Exec value (still escaped) of `group` in a key file.
QByteArray execOf(const QString &path, const QByteArray &group)
{
    bool inGroup = false;
    for (const QByteArray &line : readBytes(path).split('\n')) {
        if (line.startsWith('['))
            inGroup = line == "[" + group + "]";
        else if (inGroup && line.startsWith("Exec="))
            return line.mid(5);
    }
    return {};
}

QByteArray uriOf(const QByteArray &path)
{
    return FileSystem::urlFromNative(path).toEncoded();
}

QByteArray shellQuote(const QByteArray &bytes)
{
    QByteArray out = "'";
    for (const char c : bytes)
        out += c == '\'' ? QByteArray("'\\''") : QByteArray(1, c);
    return out + "'";
}

// Field codes filled in one pass from the left, as the file managers do: "%%" is one "%", a
// code in `codes` is replaced, any other "%" stays.
QByteArray fillCodes(const QByteArray &line, const QHash<char, QByteArray> &codes)
{
    QByteArray out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (line[i] == '%' && (next == '%' || codes.contains(next))) {
            out += next == '%' ? QByteArray("%") : codes.value(next);
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

// A desktop entry's Exec line as KIO and the file-manager actions fill it: whole arguments,
// one per URL for %U; any other code inside an argument shows as "<kod>".
Args desktopCommand(const QByteArray &exec, const Args &paths)
{
    static const QHash<char, QByteArray> inside = {{'f', "<kod>"}, {'F', "<kod>"}, {'u', "<kod>"},
                                                   {'U', "<kod>"}, {'i', "<kod>"}, {'c', "<kod>"},
                                                   {'k', "<kod>"}, {'d', "<kod>"}, {'n', "<kod>"}};
    Args argv;
    const auto tokens = DesktopEntry::tokenizeExec(QString::fromUtf8(keyFileUnescape(exec)));
    if (!tokens)
        return argv;
    for (const DesktopEntry::Token &token : *tokens) {
        if (!token.quoted && token.text == QLatin1String("%U")) {
            for (const QByteArray &path : paths)
                argv.append(uriOf(path));
        } else {
            argv.append(fillCodes(token.text.toUtf8(), inside));
        }
    }
    return argv;
}

// Nemo puts the selection's URLs between double quotes (Quote=double) into the line, or the
// folder's path for %P, then splits the line. Its other codes name the selection too.
Args nemoCommand(const QByteArray &exec, const Args &paths, const QByteArray &folder)
{
    QByteArrayList quoted;
    QByteArrayList files;
    for (const QByteArray &path : paths) {
        quoted.append('"' + uriOf(path) + '"');
        files.append('"' + path + '"');
    }
    const QByteArray first =
        paths.isEmpty() ? QByteArray() : QFileInfo(QFile::decodeName(paths[0])).fileName().toUtf8();
    const QByteArray line = fillCodes(keyFileUnescape(exec), {{'U', quoted.join(' ')},
                                                              {'F', files.join(' ')},
                                                              {'P', '"' + folder + '"'},
                                                              {'f', first},
                                                              {'N', first},
                                                              {'p', "ust"},
                                                              {'D', "/dev/x"},
                                                              {'e', first},
                                                              {'X', "1"}});
    return glibSplit(line).value_or(Args());
}

// Thunar quotes each path for the shell, joins them with spaces and splits the line.
Args thunarCommand(const QByteArray &command, const Args &paths)
{
    QByteArrayList quoted;
    QByteArrayList uris;
    for (const QByteArray &path : paths) {
        quoted.append(shellQuote(path));
        uris.append(shellQuote(uriOf(path)));
    }
    const QByteArray line = fillCodes(command, {{'F', quoted.join(' ')},
                                                {'f', quoted.value(0)},
                                                {'U', uris.join(' ')},
                                                {'u', uris.value(0)},
                                                {'D', "'/ust'"},
                                                {'d', "'/ust'"},
                                                {'N', "'ad'"},
                                                {'n', "'ad'"}});
    return glibSplit(line).value_or(Args());
}

QByteArray thunarCommandOf(const QString &file, const QString &uniqueId)
{
    QXmlStreamReader reader(readBytes(file));
    QString id;
    QString command;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("action")) {
            id.clear();
            command.clear();
        } else if (reader.name() == QLatin1String("unique-id")) {
            id = reader.readElementText();
        } else if (reader.name() == QLatin1String("command")) {
            command = reader.readElementText();
        }
        if (id == uniqueId && !command.isEmpty())
            return command.toUtf8();
    }
    return {};
}

// The query of a command URL: its values by key as bytes.
QHash<QByteArray, Args> queryOf(const QString &url)
{
    QHash<QByteArray, Args> values;
    const QByteArray text = url.toUtf8();
    const qsizetype q = text.indexOf('?');
    if (q < 0)
        return values;
    for (const QByteArray &piece : text.mid(q + 1).split('&')) {
        const qsizetype eq = piece.indexOf('=');
        values[piece.left(eq)].append(QByteArray::fromPercentEncoding(piece.mid(eq + 1)));
    }
    return values;
}

QByteArray hostOf(const QString &url)
{
    const QByteArray text = url.toUtf8();
    const qsizetype start = text.indexOf("://") + 3;
    qsizetype end = text.indexOf('?', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

class FileManagerActionsEndToEndTest : public TempHomeTest
{
protected:
    static ContextMenuConfig config()
    {
        ContextMenuConfig c;
        c.newEntries = {{QStringLiteral("txt"), QStringLiteral("Metin Belgesi"), QStringLiteral("doc.text"),
                         QStringLiteral("txt"), false}};
        return c;
    }

    static QString folderOf(Format format)
    {
        return FileManagerActions::folder(format);
    }

    // The command line the file manager starts for the "Kes" action on `paths`.
    Args cutCommand(Format format, const Args &paths) const
    {
        const QString folder = folderOf(format);
        switch (format) {
        case Format::fileManagerActions:
            return desktopCommand(
                execOf(folder + QStringLiteral("/tessaran-0-cut.desktop"), "X-Action-Profile main"), paths);
        case Format::dolphin:
            return desktopCommand(
                execOf(folder + QStringLiteral("/tessaran-menu.desktop"), "Desktop Action 0-cut"), paths);
        case Format::nemo:
            return nemoCommand(execOf(folder + QStringLiteral("/tessaran-0-cut.nemo_action"), "Nemo Action"),
                               paths, {});
        case Format::thunar:
            return thunarCommand(
                thunarCommandOf(folder + QStringLiteral("/uca.xml"), QStringLiteral("tessaran-0-cut")),
                paths);
        case Format::nautilus:
            return Args{"/bin/sh", QFile::encodeName(folder + QStringLiteral("/Kes"))} + paths;
        }
        return {};
    }

    // The command line for "Yeni/Metin Belgesi" on the background of `dir` (Thunar and Dolphin:
    // on the folder itself, which is how they offer it).
    Args newCommand(Format format, const QByteArray &dir) const
    {
        const QString folder = folderOf(format);
        switch (format) {
        case Format::fileManagerActions:
            return desktopCommand(
                execOf(folder + QStringLiteral("/tessaran-1-new-1.desktop"), "X-Action-Profile main"), {dir});
        case Format::dolphin:
            return desktopCommand(
                execOf(folder + QStringLiteral("/tessaran-new.desktop"), "Desktop Action 1-new-1"), {dir});
        case Format::nemo:
            return nemoCommand(
                execOf(folder + QStringLiteral("/tessaran-1-new-1.nemo_action"), "Nemo Action"), {}, dir);
        case Format::thunar:
            return thunarCommand(
                thunarCommandOf(folder + QStringLiteral("/uca.xml"), QStringLiteral("tessaran-1-new-1")),
                {dir});
        case Format::nautilus:
            return Args{"/bin/sh", QFile::encodeName(folder + QStringLiteral("/Yeni/Metin Belgesi"))};
        }
        return {};
    }

    void writeActions(const ContextMenuConfig &c)
    {
        const WriteResult result =
            FileManagerActions::write(c, finderExecutable(), FileManagerActions::allFormats);
        ASSERT_TRUE(result.errors.isEmpty()) << result.errors.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(FileManagerActionsEndToEndTest, EveryFormatHandsTheExactPathsToTheExtension)
{
    ASSERT_FALSE(config().save(ContextMenuConfig::supportDirectory(home())));
    writeActions(config());
    CommandChannel channel;
    QStringList received;
    ASSERT_FALSE(
        channel.start([&](const CommandChannel::Request &request) { received.append(request.url); }));

    // Quotes, a dollar, a backslash and spaces in the folder; a line break and a byte that is
    // not UTF-8 in the names.
    const QByteArray base = QFile::encodeName(scratch()) + "/Klasör 'tek' \"çift\" $HOME \\ son";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(base)));
    const Args paths{base + "/a b.txt", base + "/satır\nsonu.txt", base + "/bozuk\xff ad.txt"};
    // Nemo writes a background folder's path between quotes as it is: one without '"' or '\'.
    const QByteArray folder = QFile::encodeName(scratch()) + "/Yeni klasör 'x' $y \xfe";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);

    for (Format format : FileManagerActions::allFormats) {
        SCOPED_TRACE(FileManagerActions::formatId(format).toStdString());
        received.clear();
        const Args cut = cutCommand(format, paths);
        ASSERT_GT(cut.size(), 1);
        const RawRun run = runRaw(cut, base);
        EXPECT_EQ(run.status, 0) << run.errors.constData();
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(hostOf(received[0]), "cut");
        EXPECT_EQ(queryOf(received[0]).value("path"), paths);

        received.clear();
        const RawRun made =
            runRaw(newCommand(format, folder), folder, {"NAUTILUS_SCRIPT_CURRENT_URI=" + uriOf(folder)});
        EXPECT_EQ(made.status, 0) << made.errors.constData();
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(hostOf(received[0]), "new");
        EXPECT_EQ(queryOf(received[0]).value("dir"), Args{folder});
        EXPECT_EQ(queryOf(received[0]).value("type"), Args{"txt"});
    }

    // Nautilus: "Yeni" on one selected folder creates in that folder.
    received.clear();
    Args onFolder = newCommand(Format::nautilus, {});
    onFolder.append(base);
    EXPECT_EQ(runRaw(onFolder, QFile::encodeName(scratch())).status, 0);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(queryOf(received[0]).value("dir"), Args{base});
    ::rmdir(folder.constData()); // the temporary folder's clean-up cannot name it
}

// An application of "Birlikte Aç", written for its types, is one the extension offers for a
// file of that type: its command opens the file with that application.
TEST_F(FileManagerActionsEndToEndTest, AnOpenWithApplicationReachesTheExtensionsOwnItem)
{
    const QString viewer =
        writeFile(AppPaths::dataHome() + QStringLiteral("/applications/gorsel.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Görsel\nExec=" +
                      writeScript(programs() + QStringLiteral("/gorsel"), "exit 0\n").toUtf8() +
                      " %f\nMimeType=image/png;text/plain;\n");
    ASSERT_FALSE(config().save(ContextMenuConfig::supportDirectory(home())));
    writeActions(config());
    CommandChannel channel;
    QStringList received;
    ASSERT_FALSE(
        channel.start([&](const CommandChannel::Request &request) { received.append(request.url); }));
    const QByteArray file = QFile::encodeName(writeFile(scratch() + QStringLiteral("/not 'a' $b.txt"), "x"));

    const QString uca = folderOf(Format::thunar) + QStringLiteral("/uca.xml");
    const struct
    {
        Format format;
        Args command;
    } cases[] = {
        {Format::fileManagerActions,
         desktopCommand(execOf(folderOf(Format::fileManagerActions) + QStringLiteral("/tessaran-0-app-001.desktop"),
                               "X-Action-Profile main"),
                        {file})},
        {Format::dolphin,
         desktopCommand(execOf(folderOf(Format::dolphin) + QStringLiteral("/tessaran-open-with-app-001.desktop"),
                               "Desktop Action 0-app-001"),
                        {file})},
        {Format::nemo,
         nemoCommand(execOf(folderOf(Format::nemo) + QStringLiteral("/tessaran-0-app-001.nemo_action"), "Nemo Action"),
                     {file}, {})},
        {Format::thunar, thunarCommand(thunarCommandOf(uca, QStringLiteral("tessaran-0-app-001")), {file})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(FileManagerActions::formatId(c.format).toStdString());
        received.clear();
        ASSERT_GT(c.command.size(), 1);
        const RawRun run = runRaw(c.command, QFile::encodeName(scratch()));
        EXPECT_EQ(run.status, 0) << run.errors.constData();
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(hostOf(received[0]), "openwith");
        EXPECT_EQ(queryOf(received[0]).value("app"), Args{QFile::encodeName(viewer)});
        EXPECT_EQ(queryOf(received[0]).value("path"), Args{file});
    }
}

// A template may be named with what a file manager reads as its field codes: the command that
// names it reaches the extension whole, and the folder comes after "--", in every format.
TEST_F(FileManagerActionsEndToEndTest, FieldCodesInATemplateNameStayText)
{
    const QString name = QStringLiteral("Rapor %U %F %P %f %N %% %d 100%.txt");
    writeFile(UserTemplates::directory(home()) + QLatin1Char('/') + name, "x");
    writeActions(config());
    const QByteArray dir = QFile::encodeName(scratch()) + "/hedef klasör";
    const Args head{QFile::encodeName(finderExecutable()), "--kind", "1", "--command",
                    "new:template:" + name.toUtf8(),       "--"};
    const QString fma = folderOf(Format::fileManagerActions);
    EXPECT_EQ(desktopCommand(
                  execOf(fma + QStringLiteral("/tessaran-1-new-2.desktop"), "X-Action-Profile main"), {dir}),
              head + Args{uriOf(dir)});
    EXPECT_EQ(desktopCommand(execOf(folderOf(Format::dolphin) + QStringLiteral("/tessaran-new.desktop"),
                                    "Desktop Action 1-new-2"),
                             {dir}),
              head + Args{uriOf(dir)});
    const QString nemo = folderOf(Format::nemo) + QStringLiteral("/tessaran-1-new-2.nemo_action");
    EXPECT_EQ(nemoCommand(execOf(nemo, "Nemo Action"), {}, dir), head + Args{dir});
    EXPECT_EQ(thunarCommand(thunarCommandOf(folderOf(Format::thunar) + QStringLiteral("/uca.xml"),
                                            QStringLiteral("tessaran-1-new-2")),
                            {dir}),
              head + Args{dir});
    // Nemo fills its codes into the title as well.
    QByteArray title;
    for (const QByteArray &line : readBytes(nemo).split('\n'))
        if (line.startsWith("Name="))
            title = fillCodes(line.mid(5),
                              {{'N', "<ad>"}, {'f', "<ad>"}, {'U', "<ad>"}, {'F', "<ad>"}, {'P', "<ad>"}});
    EXPECT_EQ(QString::fromUtf8(title), QStringLiteral("Yeni: ") + name.chopped(4));
}

TEST_F(FileManagerActionsEndToEndTest, TheApplicationAcceptsEachFormatsCommandWithThosePaths)
{
    const QString runtimeFolder = runtime() + QStringLiteral("/tessaran");
    const QString support = ContextMenuConfig::supportDirectory(home());
    const std::unique_ptr<QProcess> app = startApplication({QStringLiteral("--log-commands")});
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(runtimeFolder + QStringLiteral("/commands.sock")); }, 15000));
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(support + QStringLiteral("/ContextMenu.json")); }, 15000));
    writeActions(ContextMenuConfig::load(support + QStringLiteral("/ContextMenu.json")));

    const QString base = scratch() + QStringLiteral("/Belgeler 'tek' \"çift\" $HOME \\ son");
    int expected = 0;
    for (Format format : FileManagerActions::allFormats) {
        SCOPED_TRACE(FileManagerActions::formatId(format).toStdString());
        const QString id = FileManagerActions::formatId(format);
        const QStringList paths{
            writeFile(base + QLatin1Char('/') + id + QStringLiteral(" a b.txt"), "x"),
            writeFile(base + QLatin1Char('/') + id + QStringLiteral(" it's \"q\".txt"), "y")};
        Args bytes;
        for (const QString &path : paths)
            bytes.append(QFile::encodeName(path));
        const RawRun run = runRaw(cutCommand(format, bytes), QFile::encodeName(base));
        EXPECT_EQ(run.status, 0) << run.errors.constData();
        ++expected;
        EXPECT_TRUE(waitUntil(
            [&] {
                return ContextMenuConfig::load(support + QStringLiteral("/ContextMenu.json")).cutPaths ==
                       paths;
            },
            15000));
    }
    EXPECT_TRUE(endApplication(*app));
    const QString log = QString::fromUtf8(app->readAllStandardError());
    EXPECT_EQ(log.count(QStringLiteral("quorrendel:// kabul cut \u2014 com.zelvantoria.quorrendel.finder ")),
              expected)
        << log.toStdString();
}

TEST_F(FileManagerActionsEndToEndTest, ASelectionWithANameThatIsNotUtf8IsRefusedWhole)
{
    const QString runtimeFolder = runtime() + QStringLiteral("/tessaran");
    const QString support = ContextMenuConfig::supportDirectory(home());
    const std::unique_ptr<QProcess> app = startApplication({QStringLiteral("--log-commands")});
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(runtimeFolder + QStringLiteral("/commands.sock")); }, 15000));
    ASSERT_TRUE(
        waitUntil([&] { return QFile::exists(support + QStringLiteral("/ContextMenu.json")); }, 15000));
    writeActions(ContextMenuConfig::load(support + QStringLiteral("/ContextMenu.json")));

    const QByteArray base = QFile::encodeName(scratch()) + "/Karışık 'tek' \"çift\"";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(base)));
    int formats = 0;
    for (Format format : FileManagerActions::allFormats) {
        SCOPED_TRACE(FileManagerActions::formatId(format).toStdString());
        const QByteArray id = FileManagerActions::formatId(format).toUtf8();
        const Args mixed{base + "/" + id + " a b.txt", base + "/" + id + " bozuk\xff ad.txt",
                         base + "/" + id + " it's \"q\".txt"};
        for (const QByteArray &path : mixed) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        // The extension ends once the application has answered: it says the refusal and fails.
        const RawRun run = runRaw(cutCommand(format, mixed), base);
        EXPECT_EQ(run.status, 1) << run.errors.constData();
        EXPECT_TRUE(run.errors.contains("TessaranFinder: komut reddedildi: yol UTF-8 değil: path"))
            << run.errors.constData();
        ++formats;
    }
    EXPECT_TRUE(endApplication(*app));
    const QString log = QString::fromUtf8(app->readAllStandardError());
    // Each selection refused with its reason, none accepted, and nothing cut: not even the rest.
    EXPECT_EQ(log.count(QStringLiteral("quorrendel:// REDDEDİLDİ cut \u2014 yol UTF-8 değil: path \u2014 "
                                       "com.zelvantoria.quorrendel.finder ")),
              formats)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("quorrendel:// kabul")), 0) << log.toStdString();
    EXPECT_EQ(ContextMenuConfig::load(support + QStringLiteral("/ContextMenu.json")).cutPaths, QStringList());
}

namespace {

// The process that listens on the application's command socket, as the kernel names it.
pid_t listenerPid()
{
    const std::optional<QString> path = CommandChannel::listeningSocket();
    if (!path)
        return 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(*path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return 0;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool known = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    if (fd >= 0)
        ::close(fd);
    return known ? peer.pid : 0;
}

class ApplicationNotRunningTest : public FileManagerActionsEndToEndTest
{
protected:
    void SetUp() override
    {
        FileManagerActionsEndToEndTest::SetUp();
        // The last place the extension looks for a running copy lies under TMPDIR: a copy running
        // on this machine must not answer in the test's place.
        m_temporary = qgetenv("TMPDIR");
        m_hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        QDir().mkpath(scratch() + QStringLiteral("/tmp"));
        qputenv("TMPDIR", QFile::encodeName(scratch() + QStringLiteral("/tmp")));
    }

    void TearDown() override
    {
        // The copy the extension started is no child of ours: asked to quit, and awaited.
        if (m_started > 0) {
            const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_started, 0));
            ::kill(m_started, SIGTERM);
            pollfd ended{pidfd, POLLIN, 0};
            if (pidfd >= 0 && ::poll(&ended, 1, 30000) != 1)
                ::kill(m_started, SIGKILL);
            if (pidfd >= 0)
                ::close(pidfd);
        }
        if (m_hadTemporary)
            qputenv("TMPDIR", m_temporary);
        else
            qunsetenv("TMPDIR");
        FileManagerActionsEndToEndTest::TearDown();
    }

    pid_t m_started = 0;
    QByteArray m_temporary;
    bool m_hadTemporary = false;
};

} // namespace

// The application not running, an item chosen in the file manager starts it (the copy the
// extension's bundle belongs to, in the home folder), waits for it and hands it the command,
// with the token the new copy wrote: none was there before, as after a restart. (Before: "komut
// açılamadı: Connection refused", exit 1, nothing done.)
TEST_F(ApplicationNotRunningTest, AnItemChosenStartsTheApplicationAndIsCarriedOut)
{
    ASSERT_FALSE(config().save(ContextMenuConfig::supportDirectory(home())));
    writeActions(config());
    ASSERT_FALSE(CommandChannel::listeningSocket());
    ASSERT_FALSE(QFile::exists(runtime() + QStringLiteral("/tessaran/session-token")));
    const QByteArray folder = QFile::encodeName(scratch()) + "/Belgeler 'tek' $HOME";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));

    const RawRun made = runRaw(newCommand(Format::fileManagerActions, folder), folder);
    m_started = listenerPid();
    EXPECT_EQ(made.status, 0) << made.errors.constData();
    ASSERT_GT(m_started, 0) << "no application listens";
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(QFile::decodeName(folder) + QStringLiteral("/Yeni Metin Belgesi.txt")); },
                          15000));
    const QString proc = QStringLiteral("/proc/") + QString::number(m_started);
    EXPECT_EQ(QFileInfo(proc + QStringLiteral("/exe")).canonicalFilePath(),
              QFileInfo(QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran")).canonicalFilePath());
    EXPECT_EQ(QFileInfo(proc + QStringLiteral("/cwd")).canonicalFilePath(), QFileInfo(home()).canonicalFilePath());
}
