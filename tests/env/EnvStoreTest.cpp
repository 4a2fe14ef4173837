#include "env/EnvStore.h"

#include "../support/ScopedLaunchArgs.h"
#include "ConcurrentAppender.h"
#include "TempHome.h"
#include "TestWait.h"
#include "env/EnvScript.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "shared/FileExists.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray envStoreRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int envStoreMode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool envStoreWaitUntil(const std::function<bool()> &done)
{
    return TestWait::until(done, 15000);
}

class EnvStoreTest : public TempHomeTest
{
protected:
    // A zsh account unless a test says otherwise: the block then goes into ~/.zprofile.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        SystemInfo::setAccountShell(QStringLiteral("/bin/zsh"));
    }

    const QDateTime fixedTime{QDate(2026, 3, 7), QTime(9, 5, 2)};

    QString configFile() const { return home() + QStringLiteral("/.config/tessaran/env.json"); }
    QString zprofile() const { return home() + QStringLiteral("/.zprofile"); }
    QString sessionFile() const { return EnvPaths(home()).sessionFile(); }
    QString agent() const { return EnvPaths(home()).agentPlist(); }
    QString legacyAgent() const { return EnvPaths(home()).legacyAgentPlist(); }

    std::unique_ptr<EnvStore> makeStore(bool dryRun = false)
    {
        auto store = std::make_unique<EnvStore>(home(), dryRun);
        store->setClock([this] { return fixedTime; });
        return store;
    }

    // A user manager's systemctl stand-in that logs each call's arguments on one line and fails
    // for the verbs in `failing`; "none" for no manager at all.
    QString fakeSystemctl(const QByteArray &failing = "nothing")
    {
        const QString log = scratch() + QStringLiteral("/systemctl.log");
        const QString path = writeScript(scratch() + QStringLiteral("/systemctl"),
                                         "echo \"$*\" >> '" + log.toUtf8() +
                                             "'\n"
                                             "case \"$2\" in " +
                                             failing +
                                             ") echo 'denied here' >&2; exit 1;; esac\n"
                                             "[ \"$2\" = show-environment ] && echo 'PATH=/from/session'\nexit 0\n");
        ToolPaths::set(QStringLiteral("systemctl"), path);
        return log;
    }
};

TEST_F(EnvStoreTest, MissingDocumentIsTheDefaultAndNothingIsWritten)
{
    auto store = makeStore();
    EXPECT_EQ(store->config(), EnvConfig());
    EXPECT_FALSE(store->message());
    EXPECT_FALSE(QFile::exists(configFile()));

    // An unchanged document saves nothing and leaves an earlier message alone.
    store->setSessionFile(false);
    store->setSessionFile(true);
    ASSERT_TRUE(QFile::exists(sessionFile()));
    QFile::remove(configFile());
    EXPECT_TRUE(store->update([](EnvConfig &) {}));
    EXPECT_FALSE(QFile::exists(configFile()));
}

TEST_F(EnvStoreTest, UpdateSavesPrivateFilesAndQueuesRemovedNames)
{
    auto store = makeStore();
    EXPECT_TRUE(store->update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("A"), QStringLiteral("1")),
                  EnvVar(QStringLiteral("B"), QStringLiteral("2"))};
    }));
    EXPECT_EQ(envStoreMode(configFile()), 0600);
    EXPECT_EQ(envStoreMode(home() + QStringLiteral("/.config/tessaran/env.sh")), 0600);
    // The session file is not installed, so saving does not create it.
    EXPECT_FALSE(QFile::exists(sessionFile()));

    const auto reread = EnvConfig::fromJson(envStoreRead(configFile()));
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, store->config());

    store->update([](EnvConfig &c) { c.vars[0].name = QStringLiteral("A2"); });
    store->update([](EnvConfig &c) {
        c.vars.removeLast();
        c.vars.append(EnvVar(QStringLiteral("B"), QStringLiteral("3")));
    });
    EXPECT_EQ(store->pendingUnset(),
              (QList<EnvScript::Command>{
                  {QStringLiteral("systemctl"), QStringLiteral("--user"), QStringLiteral("unset-environment"),
                   QStringLiteral("A")}}));
    EXPECT_EQ(store->ownNames(), (QSet<QString>{QStringLiteral("A2"), QStringLiteral("B")}));

    // A save that cannot write reports it to the caller.
    ::chmod(QFile::encodeName(home() + QStringLiteral("/.config/tessaran")).constData(), 0500);
    if (::geteuid() != 0) {
        EXPECT_FALSE(store->update([](EnvConfig &c) { c.bash = true; }));
        EXPECT_TRUE(store->message()->startsWith(QStringLiteral("Kaydedilemedi: ")));
    }
    ::chmod(QFile::encodeName(home() + QStringLiteral("/.config/tessaran")).constData(), 0700);
}

TEST_F(EnvStoreTest, UnreadableDocumentIsSetAsideNeverOverwritten)
{
    const QByteArray broken = R"({"vars": [{"name": "SECRET", "value": "keep me"}]})";
    writeFile(configFile(), broken);
    writeFile(legacyAgent(), "<plist/>");
    auto store = makeStore();
    ASSERT_TRUE(store->message());
    EXPECT_TRUE(store->message()->startsWith(QStringLiteral("env.json okunamadı: ")));
    EXPECT_EQ(store->config(), EnvConfig());
    // No agent rebuilt from the default document; the former one waits.
    EXPECT_FALSE(QFile::exists(agent()));
    EXPECT_TRUE(QFile::exists(legacyAgent()));

    // The set-aside name is taken: the save stops and writes nothing.
    const QString aside = home() + QStringLiteral("/.config/tessaran/env.json.bozuk-20260307-090502");
    writeFile(aside, "someone else's");
    EXPECT_FALSE(store->update([](EnvConfig &c) { c.path = {QStringLiteral("/opt")}; }));
    EXPECT_TRUE(store->message()->startsWith(QStringLiteral("Kaydedilemedi: ")));
    EXPECT_EQ(envStoreRead(configFile()), broken);
    EXPECT_EQ(envStoreRead(aside), QByteArray("someone else's"));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.config/tessaran/env.sh")));

    QFile::remove(aside);
    EXPECT_TRUE(store->update([](EnvConfig &c) { c.path = {QStringLiteral("/opt/b")}; }));
    EXPECT_EQ(store->message(),
              QStringLiteral("Okunamayan env.json env.json.bozuk-20260307-090502 olarak saklandı."));
    EXPECT_EQ(envStoreRead(aside), broken);
    EXPECT_EQ(EnvConfig::fromJson(envStoreRead(configFile()))->path, QStringList{QStringLiteral("/opt/b")});

    // Unreadable as a file (a folder in its place) reads the same way.
    QFile::remove(configFile());
    QDir().mkpath(configFile());
    auto second = makeStore();
    EXPECT_TRUE(second->message()->startsWith(QStringLiteral("env.json okunamadı: ")));
}

TEST_F(EnvStoreTest, LinkingWritesTheBlockWithBackupsAndKeepsModes)
{
    writeFile(zprofile(), "export A=1\n", 0640);
    auto store = makeStore();
    store->linkToShell();
    EXPECT_TRUE(store->zshLinked());
    EXPECT_FALSE(store->bashLinked());
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.bash_profile")));
    EXPECT_EQ(store->message(), QStringLiteral(".zprofile güncellendi (yedek alındı)."));
    EXPECT_EQ(envStoreRead(zprofile()), "export A=1\n\n" + EnvScript::block().toUtf8() + "\n");
    EXPECT_EQ(envStoreMode(zprofile()), 0640);
    const QString backup = home() + QStringLiteral("/.zprofile.tessaran-bak-20260307-090502");
    EXPECT_EQ(envStoreRead(backup), QByteArray("export A=1\n"));
    EXPECT_TRUE(store->sessionFileInstalled());
    EXPECT_EQ(envStoreMode(sessionFile()), 0600);

    // Linked already: nothing to write, the save at the start cleared the message.
    store->linkToShell();
    EXPECT_FALSE(store->message());

    // A second rewrite in the same second finds its backup name taken and leaves the profile alone.
    const QByteArray linked = envStoreRead(zprofile());
    store->unlinkFromShell();
    EXPECT_EQ(store->message(), QStringLiteral(".zprofile yazılamadı: Aynı adla bir öğe zaten var."));
    EXPECT_EQ(envStoreRead(zprofile()), linked);
    EXPECT_TRUE(store->zshLinked());

    store->setClock([this] { return fixedTime.addSecs(1); });
    store->unlinkFromShell();
    EXPECT_EQ(envStoreRead(zprofile()), QByteArray("export A=1\n"));
    EXPECT_FALSE(store->zshLinked());

    // A new profile is created 0644 without a backup: for bash ~/.profile, never ~/.bash_profile,
    // which would hide it. (.zprofile's backup name of this second is taken again; that failure
    // stays in the message.)
    store->update([](EnvConfig &c) { c.bash = true; });
    store->linkToShell();
    EXPECT_EQ(envStoreMode(home() + QStringLiteral("/.profile")), 0644);
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.bash_profile")));
    // Neither .profile nor .bashrc was there: created, and not said to be backed up.
    EXPECT_EQ(store->message(), QStringLiteral(".zprofile yazılamadı: Aynı adla bir öğe zaten var. "
                                               ".profile oluşturuldu. .bashrc oluşturuldu."));
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral(".profile.*")}, QDir::Hidden | QDir::Files).size(), 0);
}

TEST_F(EnvStoreTest, ProfilesThatCannotBeReadAreLeftAlone)
{
    writeFile(zprofile(), QByteArray("export A='\xff'\n"));
    {
        auto store = makeStore();
        EXPECT_FALSE(store->zshLinked());
        store->linkToShell();
        EXPECT_FALSE(store->zshLinked());
        EXPECT_TRUE(store->message()->startsWith(QStringLiteral(".zprofile yazılamadı: ")));
        EXPECT_EQ(envStoreRead(zprofile()), QByteArray("export A='\xff'\n"));
        EXPECT_TRUE(
            QDir(home()).entryList({QStringLiteral(".zprofile.*")}, QDir::Hidden | QDir::Files).isEmpty());
    }
    if (::geteuid() != 0) {
        writeFile(zprofile(), "secret\n", 0000);
        auto store = makeStore();
        store->linkToShell();
        EXPECT_TRUE(store->message()->startsWith(QStringLiteral(".zprofile yazılamadı: ")));
        ::chmod(QFile::encodeName(zprofile()).constData(), 0600);
        EXPECT_EQ(envStoreRead(zprofile()), QByteArray("secret\n"));
    }
}

// Linking and unlinking on the start files a user may really have: the block is edited only
// when it is well formed and the file can be rewritten the way it is kept; otherwise every byte
// stays, no backup is made and the message says why.
TEST_F(EnvStoreTest, StartFilesKeepEveryUserLine)
{
    const QByteArray b = EnvScript::beginMarker.toUtf8();
    const QByteArray e = EnvScript::endMarker.toUtf8();
    const QByteArray source = EnvScript::sourceLine.toUtf8();
    const QString broken = QStringLiteral("“.zprofile” içindeki işaretler bozuk; dosya değiştirilmedi.");
    auto backups = [this] {
        return QDir(home()).entryList({QStringLiteral(".zprofile.tessaran-bak-*")}, QDir::Hidden | QDir::Files);
    };
    auto clean = [&] {
        QFile::remove(zprofile());
        for (const QString &f : backups())
            QFile::remove(home() + QLatin1Char('/') + f);
    };

    struct Broken
    {
        const char *name;
        QByteArray bytes;
    };
    const Broken brokenCases[] = {
        {"lone begin", "export A=1\n" + b + "\nexport MINE=1\nalias ll='ls -l'\n"},
        {"end before begin", "export A=1\n" + e + "\nexport MINE=1\n" + b + "\n" + source + "\n"},
        {"begin-less end", "export A=1\n" + e + "\nexport MINE=1\n"},
        {"two begins", b + "\nexport MINE=1\n" + b + "\n" + source + "\n" + e + "\nexport AFTER=1\n"},
    };
    for (const Broken &c : brokenCases) {
        SCOPED_TRACE(c.name);
        clean();
        writeFile(zprofile(), c.bytes);
        auto store = makeStore();
        EXPECT_FALSE(store->zshLinked());
        store->linkToShell();
        EXPECT_EQ(store->message(), broken);
        EXPECT_EQ(envStoreRead(zprofile()), c.bytes);
        store->unlinkFromShell();
        EXPECT_EQ(store->message(), broken);
        EXPECT_EQ(envStoreRead(zprofile()), c.bytes);
        EXPECT_TRUE(backups().isEmpty());
        EXPECT_FALSE(store->zshLinked());
    }

    // A block written on another system with CRLF line ends is a block: linked, and unlinking
    // takes out only its lines.
    {
        SCOPED_TRACE("CRLF block");
        clean();
        writeFile(zprofile(), "export A=1\r\n\r\n" + b + "\r\n" + source + "\r\n" + e + "\r\nexport B=2\r\n");
        auto store = makeStore();
        EXPECT_TRUE(store->zshLinked());
        store->setClock([this] { return fixedTime.addSecs(1); });
        store->unlinkFromShell();
        EXPECT_EQ(envStoreRead(zprofile()), QByteArray("export A=1\r\nexport B=2\r\n"));
        EXPECT_FALSE(store->zshLinked());
        EXPECT_EQ(backups().size(), 1);
    }

    // Dotfiles not checked out yet: the link to nothing stays a link to nothing.
    {
        SCOPED_TRACE("dangling link");
        clean();
        const QString missing = scratch() + QStringLiteral("/dotfiles/zprofile");
        ASSERT_TRUE(QFile::link(missing, zprofile()));
        auto store = makeStore();
        store->linkToShell();
        EXPECT_EQ(store->message(),
                  QStringLiteral("“.zprofile” bir bağlantı ama gösterdiği dosya yok; dosya değiştirilmedi."));
        EXPECT_TRUE(QFileInfo(zprofile()).isSymLink());
        EXPECT_EQ(QFileInfo(zprofile()).symLinkTarget(), missing);
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_TRUE(backups().isEmpty());
    }

    // Read-only by the user's choice (also for root, who could write it anyway).
    {
        SCOPED_TRACE("0444");
        clean();
        writeFile(zprofile(), "export A=1\n", 0444);
        auto store = makeStore();
        store->linkToShell();
        EXPECT_EQ(store->message(), QStringLiteral("“.zprofile” salt okunur; dosya değiştirilmedi."));
        EXPECT_EQ(envStoreRead(zprofile()), QByteArray("export A=1\n"));
        EXPECT_EQ(envStoreMode(zprofile()), 0444);
        EXPECT_TRUE(backups().isEmpty());
    }

    // A second hard link (a dotfiles folder that links instead of symlinking) sees the change.
    {
        SCOPED_TRACE("hard link");
        clean();
        const QString other = writeFile(scratch() + QStringLiteral("/dotfiles/zprofile"), "export A=1\n");
        ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(zprofile()).constData()), 0);
        auto store = makeStore();
        store->linkToShell();
        EXPECT_EQ(store->message(), QStringLiteral(".zprofile güncellendi (yedek alındı)."));
        const QByteArray linked = "export A=1\n\n" + EnvScript::block().toUtf8() + "\n";
        EXPECT_EQ(envStoreRead(zprofile()), linked);
        EXPECT_EQ(envStoreRead(other), linked);
        struct stat a;
        struct stat c;
        ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &a), 0);
        ASSERT_EQ(::stat(QFile::encodeName(zprofile()).constData(), &c), 0);
        EXPECT_EQ(a.st_ino, c.st_ino);
        EXPECT_EQ(c.st_nlink, 2u);
        EXPECT_EQ(backups().size(), 1);
        store->setClock([this] { return fixedTime.addSecs(1); });
        store->unlinkFromShell();
        EXPECT_EQ(envStoreRead(other), QByteArray("export A=1\n"));
        QFile::remove(other);
    }

    // One refused profile is not hidden by the next one's success.
    {
        SCOPED_TRACE("refusal kept beside a success");
        clean();
        writeFile(zprofile(), "export A=1\n" + b + "\n");
        auto store = makeStore();
        store->update([](EnvConfig &c) { c.bash = true; });
        store->linkToShell();
        EXPECT_EQ(store->message(), broken + QStringLiteral(" .profile oluşturuldu. .bashrc oluşturuldu."));
        EXPECT_TRUE(store->bashLinked());
        QFile::remove(home() + QStringLiteral("/.profile"));
        QFile::remove(home() + QStringLiteral("/.bashrc"));
    }
}

// Another editor saving the profile while we rewrite it: its change is read again and kept, by
// whatever way it saved (appending, writing a new file and renaming it over, creating it).
TEST_F(EnvStoreTest, ProfileChangedDuringTheRewriteKeepsTheOtherEditorsLine)
{
    const QByteArray theirs = "export THEIRS=1\n";
    const QByteArray block = EnvScript::block().toUtf8();
    auto appendTo = [&](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(theirs);
    };
    auto replaceBy = [&](const QString &path) {
        const QByteArray old = envStoreRead(path);
        const QString fresh = scratch() + QStringLiteral("/editor-save");
        writeFile(fresh, old + theirs);
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    };
    const struct
    {
        const char *name;
        std::optional<QByteArray> before; // nullopt: no profile yet
        bool link;
        std::function<void(const QString &)> edit;
        QByteArray after;
        bool hardLinked = false; // rewritten in place
    } cases[] = {
        {"link, appended", QByteArray("export A=1\n"), true, appendTo,
         "export A=1\n" + theirs + "\n" + block + "\n"},
        {"link, saved as a new file", QByteArray("export A=1\n"), true, replaceBy,
         "export A=1\n" + theirs + "\n" + block + "\n"},
        {"link, created meanwhile", std::nullopt, true, appendTo, theirs + "\n" + block + "\n"},
        {"unlink, appended", "export A=1\n\n" + block + "\n", false, appendTo, "export A=1\n" + theirs},
        {"link, hard-linked, appended", QByteArray("export A=1\n"), true, appendTo,
         "export A=1\n" + theirs + "\n" + block + "\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        if (c.before)
            writeFile(zprofile(), *c.before);
        const QString otherName = scratch() + QStringLiteral("/dotfiles-zprofile");
        if (c.hardLinked) {
            ASSERT_EQ(
                ::link(QFile::encodeName(zprofile()).constData(), QFile::encodeName(otherName).constData()),
                0);
        }
        auto store = makeStore();
        int edits = 0;
        store->setProfileReplaceHook([&](const QString &path) {
            if (edits++ == 0)
                c.edit(path);
        });
        c.link ? store->linkToShell() : store->unlinkFromShell();
        EXPECT_EQ(envStoreRead(zprofile()), c.after);
        EXPECT_EQ(store->zshLinked(), c.link);
        EXPECT_EQ(store->message(), QStringLiteral(".zprofile güncellendi (yedek alındı)."));
        if (c.before) {
            EXPECT_EQ(envStoreRead(home() + QStringLiteral("/.zprofile.tessaran-bak-20260307-090502")),
                      *c.before);
        }
        if (c.hardLinked) {
            EXPECT_EQ(envStoreRead(otherName), c.after);
        }
        QFile::remove(otherName);
    }

    // A program that appends on every try: the last try carries its lines onto the end of ours.
    QDir(home()).removeRecursively();
    QDir().mkpath(home());
    writeFile(zprofile(), "export A=1\n");
    auto store = makeStore();
    int edits = 0;
    store->setProfileReplaceHook([&](const QString &path) {
        ++edits;
        appendTo(path);
    });
    store->linkToShell();
    EXPECT_EQ(edits, 5);
    EXPECT_EQ(envStoreRead(zprofile()), "export A=1\n" + theirs.repeated(4) + "\n" + block + "\n" + theirs);
    EXPECT_TRUE(store->zshLinked());
    EXPECT_EQ(store->message(), QStringLiteral(".zprofile güncellendi (yedek alındı)."));

    // An editor that saves a new file with a line on top on every try: after a few, the profile is
    // left as it wrote it.
    QDir(home()).removeRecursively();
    QDir().mkpath(home());
    writeFile(zprofile(), "export A=1\n");
    store = makeStore();
    edits = 0;
    store->setProfileReplaceHook([&](const QString &path) {
        ++edits;
        const QString fresh = scratch() + QStringLiteral("/editor-save");
        writeFile(fresh, theirs + envStoreRead(path));
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    });
    store->linkToShell();
    EXPECT_EQ(edits, 5);
    EXPECT_EQ(envStoreRead(zprofile()), theirs.repeated(edits) + "export A=1\n");
    EXPECT_FALSE(store->zshLinked());
    EXPECT_EQ(store->message(),
              QStringLiteral(
                  "“.zprofile” yazılırken başka bir program da değiştirip duruyor; dosya değiştirilmedi."));
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*.tmp-*")}, QDir::Hidden | QDir::Files), QStringList());
}

// Programs appending to the shell's start files every millisecond while the store links and
// unlinks itself again and again, also with the moments around each swap drawn out: every line
// they wrote is there once, and our block is gone at the end. For a zsh account and a bash one
// (whose login file and .bashrc both get the block).
TEST_F(EnvStoreTest, ProgramsAppendingToTheStartFilesLoseNoLine)
{
    const auto unhook = qScopeGuard([] { ForeignFile::setSwappedHook({}); });
    const struct
    {
        const char *name;
        QString shell;
        QStringList files;
        int rounds;
        int delay; // ms before and after each swap
    } cases[] = {
        {"zsh", QStringLiteral("/bin/zsh"), {QStringLiteral(".zprofile")}, 30, 0},
        {"bash", QStringLiteral("/bin/bash"), {QStringLiteral(".profile"), QStringLiteral(".bashrc")}, 20, 0},
        {"zsh, slow swaps", QStringLiteral("/bin/zsh"), {QStringLiteral(".zprofile")}, 4, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        SystemInfo::setAccountShell(c.shell);
        for (const QString &file : c.files)
            writeFile(home() + QLatin1Char('/') + file, "export A=1\n", 0600);
        auto store = makeStore();
        int tick = 0; // a backup of its own for every rewrite
        store->setClock([&] { return fixedTime.addSecs(++tick); });
        store->setProfileReplaceHook([&](const QString &) { QThread::msleep(c.delay); });
        ForeignFile::setSwappedHook([&](const QString &) { QThread::msleep(c.delay); });
        std::vector<std::unique_ptr<ConcurrentAppender>> appenders;
        for (const QString &file : c.files) {
            appenders.push_back(std::make_unique<ConcurrentAppender>(home() + QLatin1Char('/') + file));
            ASSERT_TRUE(appenders.back()->started());
        }
        for (int round = 0; round < c.rounds; ++round) {
            store->linkToShell();
            EXPECT_TRUE(store->shellLinked()) << round << ": " << store->message().value_or(QString()).toStdString();
            store->unlinkFromShell();
            EXPECT_FALSE(store->shellLinked()) << round << ": " << store->message().value_or(QString()).toStdString();
        }
        for (qsizetype i = 0; i < c.files.size(); ++i) {
            const unsigned long written = appenders.at(size_t(i))->finish();
            const QByteArray text = envStoreRead(home() + QLatin1Char('/') + c.files.at(i));
            EXPECT_GT(written, 0u);
            EXPECT_EQ(appenders.at(size_t(i))->missingFrom(text), QList<unsigned long>()) << c.files.at(i).toStdString();
            EXPECT_TRUE(text.startsWith("export A=1\n")) << c.files.at(i).toStdString();
            EXPECT_FALSE(EnvScript::hasBlock(QString::fromUtf8(text))) << c.files.at(i).toStdString();
        }
    }
}

// The temporary a profile is written through is hidden by the profile's own dot, and gone after.
TEST_F(EnvStoreTest, ProfileTemporaryHasOneDotAndIsNotLeftBehind)
{
    writeFile(zprofile(), "export A=1\n");
    auto store = makeStore();
    QStringList during;
    store->setProfileReplaceHook([&](const QString &) {
        during = QDir(home()).entryList({QStringLiteral("*.tmp-*")}, QDir::Hidden | QDir::Files);
    });
    store->linkToShell();
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during.first().startsWith(QStringLiteral(".zprofile.tmp-"))) << during.first().toStdString();
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*.tmp-*")}, QDir::Hidden | QDir::Files), QStringList());
    EXPECT_TRUE(store->zshLinked());
}

TEST_F(EnvStoreTest, ProfileKeptAsALinkStaysALink)
{
    const QString real = writeFile(scratch() + QStringLiteral("/dotfiles/zprofile"), "export A=1\n");
    ASSERT_TRUE(QFile::link(real, zprofile()));
    auto store = makeStore();
    store->linkToShell();
    EXPECT_TRUE(QFileInfo(zprofile()).isSymLink());
    EXPECT_TRUE(envStoreRead(real).contains(EnvScript::beginMarker.toUtf8()));
    EXPECT_EQ(envStoreRead(home() + QStringLiteral("/.zprofile.tessaran-bak-20260307-090502")),
              QByteArray("export A=1\n"));
}

// The first link writes the session file for the first time: its note on what it left out is
// there at once, not only after a later save.
TEST_F(EnvStoreTest, FirstLinkNamesWhatTheSessionFileLeavesOut)
{
    auto store = makeStore();
    store->update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("SECRET"), QStringLiteral("pa$$word")),
                  EnvVar(QStringLiteral("EDITOR"), QStringLiteral("vim"))};
    });
    ASSERT_FALSE(QFile::exists(sessionFile()));
    store->linkToShell();
    ASSERT_TRUE(QFile::exists(sessionFile()));
    ASSERT_TRUE(store->message());
    EXPECT_TRUE(store->message()->contains(
        QStringLiteral("Oturum dosyasına yazılamayanlar (yalnız kabuklar görür): SECRET")))
        << qPrintable(*store->message());
}

TEST_F(EnvStoreTest, SessionFileSwitchNamesWhatItLeavesOut)
{
    auto store = makeStore();
    store->setSessionFile(false);
    EXPECT_FALSE(store->sessionFileInstalled());
    EXPECT_FALSE(store->message());

    store->setSessionFile(true);
    ASSERT_TRUE(store->sessionFileInstalled());
    EXPECT_EQ(envStoreMode(sessionFile()), 0600);

    // What environment.d cannot carry is left out of the file and named; the rest is written.
    store->update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("CTRL"), QStringLiteral("a\x1b[0m")),
                  EnvVar(QStringLiteral("EDITOR"), QStringLiteral("vim"))};
    });
    EXPECT_EQ(store->sessionLeftOut(), QStringList{QStringLiteral("CTRL")});
    EXPECT_EQ(store->message(),
              QStringLiteral("Oturum dosyasına yazılamayanlar (yalnız kabuklar görür): CTRL"));
    const QByteArray text = envStoreRead(sessionFile());
    EXPECT_TRUE(text.contains("\nEDITOR=vim\n"));
    EXPECT_FALSE(text.contains("CTRL"));

    // An unwritable folder: the old file stays, the save says so.
    const QString folder = QFileInfo(sessionFile()).absolutePath();
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    if (::geteuid() != 0) {
        store->update([](EnvConfig &c) { c.vars.removeFirst(); });
        EXPECT_TRUE(store->message()->startsWith(QStringLiteral("Kaydedilemedi: ")))
            << store->message()->toStdString();
        EXPECT_EQ(envStoreRead(sessionFile()), text);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    store->setSessionFile(false);
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_FALSE(store->sessionFileInstalled());
}

// The real systemd generator that builds a session's environment reads what we wrote as we meant.
TEST_F(EnvStoreTest, SystemdReadsTheSessionFileAsWritten)
{
    const QString generator =
        QStringLiteral("/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator");
    if (!QFileInfo(generator).isExecutable())
        GTEST_SKIP() << "systemd's environment.d generator is not installed";
    auto store = makeStore();
    store->setSessionFile(true);
    store->update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("EDITOR"), QStringLiteral("vim -f")),
                  EnvVar(QStringLiteral("PADDED"), QStringLiteral(" a \"b\" ")),
                  EnvVar(QStringLiteral("TAKEN"), QStringLiteral("$HOME/x")),
                  EnvVar(QStringLiteral("EMPTY"), QString()), EnvVar(QStringLiteral("BLANKS"), QStringLiteral("  "))};
        c.path = {QStringLiteral("~/bin"), QStringLiteral("/opt/my tools")};
    });
    QProcess run;
    run.setProcessEnvironment(QProcessEnvironment());
    run.setEnvironment({QStringLiteral("HOME=") + home(), QStringLiteral("PATH=/usr/bin:/bin"),
                        QStringLiteral("XDG_CONFIG_HOME=") + home() + QStringLiteral("/.config")});
    run.start(generator, {});
    ASSERT_TRUE(run.waitForFinished(20000));
    // Every line written is one the generator takes.
    const QString complaints = QString::fromUtf8(run.readAllStandardError());
    EXPECT_FALSE(complaints.contains(QStringLiteral("environment.d"))) << qPrintable(complaints);
    // The generator prints "NAME=value", quoting values with blanks as the manager shows them.
    QMap<QString, QString> seen;
    for (const QString &line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        QString value = line.section(u'=', 1);
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        seen.insert(line.section(u'=', 0, 0), value);
    }
    EXPECT_EQ(seen.value(QStringLiteral("EDITOR")), QStringLiteral("vim -f"));
    EXPECT_EQ(seen.value(QStringLiteral("PADDED")), QStringLiteral(" a \"b\" "));
    EXPECT_FALSE(seen.contains(QStringLiteral("TAKEN")));
    EXPECT_EQ(seen.value(QStringLiteral("BLANKS")), QStringLiteral("  "));
    EXPECT_FALSE(seen.contains(QStringLiteral("EMPTY")));
    EXPECT_EQ(store->sessionLeftOut(), (QStringList{QStringLiteral("TAKEN"), QStringLiteral("EMPTY")}));
    EXPECT_EQ(seen.value(QStringLiteral("PATH")),
              home() + QStringLiteral("/bin:/opt/my tools:/usr/bin:/bin"));
}

TEST_F(EnvStoreTest, FormerAgentsMakeWayForTheSessionFile)
{
    // Without a session file: one is written from the document, both former agents removed.
    writeFile(configFile(),
              R"({"vars": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "A", "value": "1"}]})");
    writeFile(legacyAgent(), "<plist/>");
    writeFile(agent(), "<plist/>");
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--env-home"), home()});
    ASSERT_TRUE(EnvStore::formerAgentsAtLaunch());
    const auto launched = EnvStore::forLaunch(); // the store of this launch, for this home
    EXPECT_EQ(launched->homePath(), home());
    EXPECT_TRUE(launched->dryRun());
    EXPECT_FALSE(QFile::exists(legacyAgent()));
    EXPECT_FALSE(QFile::exists(agent()));
    EXPECT_FALSE(EnvStore::formerAgentsAtLaunch());
    EXPECT_TRUE(launched->sessionFileInstalled());
    EXPECT_TRUE(envStoreRead(sessionFile()).contains("\nA=1\n"));

    // With a session file: it stays as it is.
    writeFile(agent(), "<plist/>");
    writeFile(sessionFile(), "current");
    auto store = makeStore(false);
    EXPECT_EQ(envStoreRead(sessionFile()), QByteArray("current"));
    EXPECT_FALSE(QFile::exists(agent()));

    // Switched off in the document: the agent goes, no file takes its place.
    QFile::remove(sessionFile());
    writeFile(agent(), "<plist/>");
    writeFile(configFile(), R"({"launchAgent": false})");
    auto off = makeStore(false);
    EXPECT_FALSE(QFile::exists(agent()));
    EXPECT_FALSE(QFile::exists(sessionFile()));
}

TEST_F(EnvStoreTest, ApplyToSessionReportsFailuresAndKeepsFailedUnsets)
{
    {
        fakeSystemctl();
        auto dry = makeStore(true);
        dry->refreshPaths(); // as the page does when it opens
        ASSERT_TRUE(envStoreWaitUntil([&] { return dry->sessionPath() == QLatin1String("/from/session"); }));
        dry->update([](EnvConfig &c) { c.vars = {EnvVar(QStringLiteral("OLD"), QStringLiteral("x"))}; });
        dry->update([](EnvConfig &c) {
            c.vars[0].name = QStringLiteral("NEW");
            c.path = {QStringLiteral("/opt/a")};
        });
        dry->applyToSession();
        EXPECT_EQ(dry->message(), QStringLiteral("Deneme kipi: systemctl çalıştırılmadı."));
        EXPECT_EQ(dry->lastCommand(),
                  QStringLiteral("'systemctl' '--user' 'unset-environment' 'OLD'; 'systemctl' '--user' "
                                 "'set-environment' 'NEW=x'; 'systemctl' '--user' 'set-environment' "
                                 "'PATH=/opt/a:/from/session'"));
        EXPECT_EQ(dry->pendingUnset().size(), 1);
    }

    QFile::remove(configFile());
    const QString log = fakeSystemctl("unset-environment");
    auto store = makeStore(false);
    store->update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("OLD"), QStringLiteral("x")),
                  EnvVar(QStringLiteral("KEY"), QStringLiteral("s3cret"))};
    });
    store->update([](EnvConfig &c) { c.vars[0].name = QStringLiteral("NEW"); });
    store->refreshPaths();
    ASSERT_TRUE(envStoreWaitUntil([&] { return store->sessionPath() == QLatin1String("/from/session"); }));
    QFile::remove(log);
    store->applyToSession();
    ASSERT_TRUE(envStoreWaitUntil([&] { return store->message() != std::nullopt; }));
    EXPECT_EQ(store->message(),
              QStringLiteral("systemctl başarısız: unset-environment OLD: çıkış kodu 1 (denied here)"));
    EXPECT_EQ(store->pendingUnset().size(), 1);
    ASSERT_TRUE(envStoreWaitUntil([&] { return envStoreRead(log).count('\n') == 5; }));
    EXPECT_EQ(envStoreRead(log), QByteArray("--user show-environment\n--user unset-environment OLD\n"
                                            "--user set-environment NEW=x\n--user set-environment KEY=s3cret\n"
                                            "--user show-environment\n"));

    // A failing set never shows its value.
    fakeSystemctl("set-environment");
    store->update([](EnvConfig &c) { c.bash = !c.bash; }); // clears the message through its save
    store->applyToSession();
    ASSERT_TRUE(envStoreWaitUntil([&] { return store->message() != std::nullopt; }));
    EXPECT_EQ(store->message(),
              QStringLiteral("systemctl başarısız: set-environment NEW: çıkış kodu 1 (denied here)"));
    EXPECT_TRUE(store->pendingUnset().isEmpty());

    // No user manager answers: nothing is set now, the file takes effect at the next login.
    fakeSystemctl("show-environment");
    store->update([](EnvConfig &c) { c.bash = !c.bash; });
    store->applyToSession();
    ASSERT_TRUE(envStoreWaitUntil([&] { return store->message() != std::nullopt; }));
    EXPECT_EQ(store->message(), QStringLiteral("Oturum yöneticisi yanıt vermedi; değişkenler bir sonraki "
                                               "oturum açılışında uygulanır."));

    // All succeed.
    fakeSystemctl();
    store->update([](EnvConfig &c) { c.bash = !c.bash; });
    store->applyToSession();
    ASSERT_TRUE(envStoreWaitUntil([&] { return store->message() != std::nullopt; }));
    EXPECT_EQ(store->message(), QStringLiteral("Uygulandı. Yeni açılan uygulamalar görür."));
}

TEST_F(EnvStoreTest, HomeOverrideNeedsAFollowingArgument)
{
    struct Case
    {
        QStringList args;
        std::optional<QString> home;
    };
    const QList<Case> cases{
        {{QStringLiteral("--env-home")}, std::nullopt},
        {{QStringLiteral("--env-link")}, std::nullopt},
        {{QStringLiteral("--env-home"), QStringLiteral("/tmp/h")}, QStringLiteral("/tmp/h")},
    };
    for (const Case &c : cases) {
        const ScopedLaunchArgs launch(QStringList{QStringLiteral("Tessaran")} + c.args);
        EXPECT_EQ(EnvStore::envHomeOverride(), c.home);
    }

    // "--env-link" links the substitute home at creation.
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--env-link")});
    auto store = makeStore(true);
    EXPECT_TRUE(store->zshLinked());
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/.config/tessaran/env.sh")));
    auto notDry = std::make_unique<EnvStore>(scratch() + QStringLiteral("/other"), false);
    EXPECT_FALSE(notDry->zshLinked());
}

} // namespace

namespace {

TEST_F(TempHomeTest, FileExistsFollowsLinks)
{
    const QString folder = scratch() + QStringLiteral("/dir");
    QDir().mkpath(folder);
    const QString file = writeFile(scratch() + QStringLiteral("/file"), "x");
    QFile::link(folder, scratch() + QStringLiteral("/to-dir"));
    QFile::link(scratch() + QStringLiteral("/gone"), scratch() + QStringLiteral("/dangling"));
    EXPECT_TRUE(fileExists(folder));
    EXPECT_TRUE(fileExists(file));
    EXPECT_TRUE(fileExists(scratch() + QStringLiteral("/to-dir")));
    EXPECT_FALSE(fileExists(scratch() + QStringLiteral("/dangling")));
    EXPECT_FALSE(fileExists(QString()));
}

} // namespace
