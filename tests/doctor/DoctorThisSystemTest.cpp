// The checks on a system without the developer-tools switch: facts come from the machine itself.
#include "doctor/DoctorEvaluate.h"
#include "doctor/DoctorFormat.h"
#include "doctor/DoctorStore.h"

#include "TempHome.h"
#include "TestWait.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Something listening on a Unix socket path, for as long as it lives.
class SessionSocket
{
public:
    explicit SessionSocket(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::copy(bytes.begin(), bytes.end(), address.sun_path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::listen(m_fd, 4);
    }
    ~SessionSocket() { ::close(m_fd); }
    SessionSocket(const SessionSocket &) = delete;
    SessionSocket &operator=(const SessionSocket &) = delete;

private:
    int m_fd = -1;
};

class DoctorThisSystemTest : public TempHomeTest
{
protected:
    QString tool(const QString &name, const QByteArray &body) { return writeScript(scratch() + "/t/" + name, body); }

    static const DoctorCheck &check(const DoctorStore &store, const QString &id)
    {
        for (const DoctorCheck &c : store.checks())
            if (c.id == id)
                return c;
        static const DoctorCheck none;
        return none;
    }

    // A run with no developer-tools switch, a login shell that reports `bashVersion` and a git
    // that answers like the system's.
    void runWith(DoctorStore &store, const QByteArray &bashVersion, const QByteArray &records = {})
    {
        for (const char *name : {"xcode-select", "xcrun", "xcodebuild", "launchctl", "brew", "brew-local",
                                 "brew-linux", "ssh-add", "zsh"})
            ToolPaths::set(name, scratch() + "/none/" + name);
        ToolPaths::set("git", tool("git", "case \"$*\" in\n"
                                          "--version) echo 'git version 2.39.5';;\n"
                                          "*user.name) echo Ada;;\n"
                                          "*user.email) echo ada@example.org;;\n"
                                          "*credential.helper) echo cache;;\n"
                                          "*) exit 1;;\nesac\n"));
        SystemInfo::setAccountShell(
            tool("bash", "[ \"$1\" = --version ] && { echo 'GNU bash, version " + bashVersion +
                             "(1)-release (x86_64-pc-linux-gnu)'; echo 'Copyright'; exit 0; }\n" + records +
                             "exit 0\n"));
        store.run();
        ASSERT_TRUE(TestWait::until([&] { return !store.running(); }, 60000));
    }
};

TEST(DoctorThisSystem, ParsesShellVersionsAndOsRelease)
{
    EXPECT_EQ(DoctorParse::shellVersion("GNU bash, version 5.2.15(1)-release (x86_64-pc-linux-gnu)"), "5.2.15");
    EXPECT_EQ(DoctorParse::shellVersion("GNU bash, version 3.2.57(1)-release (arm64-apple-darwin23)"), "3.2.57");
    EXPECT_EQ(DoctorParse::shellVersion("zsh 5.9 (x86_64-debian-linux-gnu)"), "5.9");
    EXPECT_EQ(DoctorParse::shellVersion("bash: --version: invalid option"), std::nullopt);

    EXPECT_EQ(DoctorParse::osReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(DoctorParse::osReleaseName("# x\nNAME=Fedora\n"), "Fedora");
    EXPECT_EQ(DoctorParse::osReleaseName("PRETTY_NAME='Arch \"Linux\"'\n"), "Arch \"Linux\"");
    EXPECT_EQ(DoctorParse::osReleaseName("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
    EXPECT_EQ(DoctorParse::osReleaseName("ID=x\n"), std::nullopt);
}

TEST(DoctorThisSystem, ShellWarnsOnlyForAnOldBash)
{
    struct Case
    {
        QString shell;
        std::optional<QString> version;
        bool mac;
        bool warned;
    } cases[] = {
        {"/bin/bash", "5.2.15", false, false},
        {"/usr/bin/bash", "5.2.15", true, false}, // even where the old bash would be expected
        {"/bin/bash", "3.2.57", false, true},
        {"/opt/homebrew/bin/bash", "3.2.57", true, true},
        {"/bin/zsh", "3.2", false, false}, // not a bash at all
        {"/bin/bash", std::nullopt, true, true},   // unknown version where bash is the old one
        {"/bin/bash", std::nullopt, false, false}, // unknown version here: no guess
    };
    for (const Case &c : cases) {
        DoctorCheck check("shell", "Kabuk", "terminal");
        DoctorEvaluate::shell(check, c.shell, std::nullopt, {}, 0.2, c.version, c.mac);
        EXPECT_EQ(check.status, c.warned ? DoctorStatus::warning : DoctorStatus::ok) << c.shell.toStdString();
        EXPECT_EQ(check.summary.contains("macOS'un bash'i 3.2 (2007)"), c.warned);
        EXPECT_EQ(check.fixes.contains("chsh -s /bin/zsh"), c.warned);
    }
}

TEST(DoctorThisSystem, FixesNameOnlyWhatIsHere)
{
    const auto here = [](const QString &t) {
        return QStringList{"git", "chsh", "ssh-add", "echo", "/bin/bash", "/bin/sh"}.contains(t);
    };
    const QStringList fixes{"xcode-select --install",
                            "sudo spctl --master-enable",
                            "chsh -s /bin/zsh",
                            "chsh -s /bin/sh",
                            "git config --global credential.helper osxkeychain",
                            "ssh-add --apple-use-keychain ~/.ssh/id_ed25519",
                            "brew upgrade",
                            "/bin/bash -c \"$(curl -fsSL https://example.org/install.sh)\"",
                            "echo 'ulimit -n 10240' >> ~/.zshrc"};
    EXPECT_EQ(DoctorEvaluate::adaptFixes(fixes, false, here),
              (QStringList{"chsh -s /bin/sh", "git config --global credential.helper cache",
                           "ssh-add ~/.ssh/id_ed25519", "echo 'ulimit -n 10240' >> ~/.zshrc"}));
    // On the system the checks were written for, the keychain forms stay.
    EXPECT_TRUE(DoctorEvaluate::adaptFixes(fixes, true, here).contains("ssh-add --apple-use-keychain ~/.ssh/id_ed25519"));
}

// The fixes of this system: gpg from the package manager that is here, the open-files limit in
// the start file of the account's own shell, and no word of another system's disks.
// (Before: "brew install gnupg" only, so no fix without Homebrew; always ~/.zshrc; APFS.)
TEST(DoctorThisSystem, FixesAndNotesOfThisSystem)
{
    DoctorCheck gpg;
    DoctorEvaluate::gpg(gpg, std::nullopt, false, true, std::nullopt, false);
    const auto only = [](const QString &program) { return [program](const QString &t) { return t == program; }; };
    EXPECT_EQ(DoctorEvaluate::adaptFixes(gpg.fixes, false, only("apt")), QStringList{"sudo apt install gnupg"});
    EXPECT_EQ(DoctorEvaluate::adaptFixes(gpg.fixes, false, only("dnf")), QStringList{"sudo dnf install gnupg2"});

    const struct
    {
        QString shell;
        QString fix;
    } shells[] = {
        {"/bin/zsh", "echo 'ulimit -n 10240' >> ~/.zshrc"},
        {"/usr/bin/bash", "echo 'ulimit -n 10240' >> ~/.bashrc"},
        {"/bin/dash", "echo 'ulimit -n 10240' >> ~/.profile"},
        {"/bin/ksh93", "echo 'ulimit -n 10240' >> ~/.profile"},
    };
    for (const auto &c : shells) {
        DoctorCheck fd;
        DoctorEvaluate::fd(fd, 256, std::nullopt, c.shell);
        EXPECT_EQ(fd.fixes, QStringList{c.fix}) << c.shell.toStdString();
    }

    DoctorCheck insensitive;
    DoctorEvaluate::caseSensitivity(insensitive, false, false);
    EXPECT_EQ(insensitive.summary, "Duyarsız");
    for (const QString &line : insensitive.details)
        EXPECT_FALSE(line.contains("APFS") || line.contains("Disk İzlencesi")) << line.toStdString();
}

TEST(DoctorThisSystem, SystemPythonIsNotTheDeveloperToolsOne)
{
    const QList<DoctorLanguage> entries{{"Node", std::nullopt, std::nullopt},
                                        {"Python", "3.11.2", "/usr/bin/python3"},
                                        {"Java", std::nullopt, std::nullopt}};
    DoctorCheck here("languages", "Dil sürümleri", "x");
    DoctorEvaluate::languages(here, entries, false);
    EXPECT_EQ(here.status, DoctorStatus::ok);
    EXPECT_EQ(here.summary, "Python 3.11.2");
    EXPECT_TRUE(here.fixes.isEmpty());
    DoctorCheck mac("languages", "Dil sürümleri", "x");
    DoctorEvaluate::languages(mac, entries, true);
    EXPECT_EQ(mac.status, DoctorStatus::warning);
}

TEST_F(DoctorThisSystemTest, ReportNamesThisSystem)
{
    DoctorStore store;
    store.setWork([](DoctorStore &, int) {});
    const QString osRelease = writeFile(scratch() + "/os-release",
                                        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    store.setOsReleasePath(osRelease);
    const QStringList lines = store.markdown().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(2).startsWith("Debian GNU/Linux 12 (bookworm) · ")) << lines.at(2).toStdString();
    EXPECT_FALSE(store.markdown().contains("macOS"));
    EXPECT_TRUE(DoctorStore::machineLine(scratch() + "/missing").isEmpty());
}

TEST_F(DoctorThisSystemTest, RunOnThisSystemsFacts)
{
    DoctorStore modern;
    runWith(modern, "5.2.15");
    const DoctorCheck &shell = check(modern, "shell");
    EXPECT_EQ(shell.status, DoctorStatus::ok) << shell.summary.toStdString();
    EXPECT_FALSE(shell.summary.contains("3.2"));

    // A git that runs is installed, without any developer tools.
    const DoctorCheck &git = check(modern, "git");
    EXPECT_EQ(git.status, DoctorStatus::ok) << git.summary.toStdString();
    EXPECT_EQ(git.summary, "2.39.5 · Ada");

    // Checks whose subject is not here are not shown, and the summary counts what is shown; the
    // compiler tool chain stands where Xcode's tools stood.
    QStringList ids;
    for (const DoctorCheck &c : modern.checks())
        ids << c.id;
    EXPECT_EQ(ids, QStringList({"toolchain", "brew", "shell", "path", "git", "ssh", "gpg", "containers", "languages",
                                "fd", "disk", "case"}));
    const DoctorSummary::Counts counts = DoctorSummary::counts(modern.checks());
    EXPECT_EQ(counts.ok + counts.warning + counts.problem + counts.info, ids.size());
    EXPECT_EQ(check(modern, "toolchain").title, "Derleme araçları");
    EXPECT_EQ(check(modern, "containers").title, "Docker / Podman");
    EXPECT_FALSE(DoctorFormat::markdown(modern.checks(), "makine", QDateTime::currentDateTime()).contains("macOS"));
    // No fix anywhere names a program that is not on this system.
    for (const DoctorCheck &c : modern.checks())
        for (const QString &fix : c.fixes) {
            EXPECT_FALSE(fix.startsWith("xcode-select")) << fix.toStdString();
            EXPECT_FALSE(fix.contains("osxkeychain")) << fix.toStdString();
            EXPECT_FALSE(fix.contains("spctl") || fix.contains("softwareupdate")) << fix.toStdString();
        }

    DoctorStore old;
    runWith(old, "3.2.57");
    EXPECT_EQ(check(old, "shell").status, DoctorStatus::warning);
    EXPECT_TRUE(check(old, "shell").summary.contains("macOS'un bash'i 3.2 (2007)"));
}

// A low limit for a bash account: the copied fix appends to the file bash reads for a terminal.
TEST_F(DoctorThisSystemTest, OpenFilesFixGoesToTheShellsOwnFile)
{
    DoctorStore low;
    runWith(low, "5.2.15", "echo '@@dr ulimit 256'\n");
    EXPECT_EQ(check(low, "fd").summary, "Terminal'de 256 (düşük)");
    EXPECT_EQ(check(low, "fd").fixes, QStringList{"echo 'ulimit -n 10240' >> ~/.bashrc"});
}

// Docker and Podman as the login shell finds them, with their versions; Docker's daemon through the
// system's and the session's sockets, Podman (which has none) by whether `podman info` answers.
// (Docker on the login PATH read as "Kurulu değil"; a working Podman as "çalışmıyor".)
TEST_F(DoctorThisSystemTest, ContainersOnTheLoginPath)
{
    const QString docker = tool("bin/docker", "[ \"$1\" = --version ] && echo 'Docker version 28.2.2, build e6534b4'\n");
    const QString answers = scratch() + "/podman-answers";
    const QString podman = tool("bin/podman", "[ \"$1\" = --version ] && { echo 'podman version 4.3.1'; exit 0; }\n"
                                              "[ \"$1\" = info ] && [ -f '" + answers.toUtf8() + "' ] && "
                                              "{ echo amd64; exit 0; }\nexit 125\n");
    const QByteArray records = "echo '@@dr tool docker " + docker.toUtf8() + "'\necho '@@dr tool podman " +
                               podman.toUtf8() + "'\n";
    DoctorStore idle;
    runWith(idle, "5.2.15", records);
    const DoctorCheck &stopped = check(idle, "containers");
    EXPECT_EQ(stopped.summary, "Docker 28.2.2, Podman 4.3.1 · çalışmıyor");
    EXPECT_EQ(stopped.details, QStringList({"Kurulu: Docker 28.2.2", "Kurulu: Podman 4.3.1",
                                            "Docker kurulu, hizmeti (dockerd) çalışmıyor"}));
    {
        // Docker alone, its daemon not running: said so, with the service's start as the fix.
        // (Before, "Docker 28.2.2 · çalışmıyor" with nothing on the daemon.)
        writeScript(programs() + "/systemctl", "exit 0\n");
        DoctorStore alone;
        runWith(alone, "5.2.15", "echo '@@dr tool docker " + docker.toUtf8() + "'\n");
        EXPECT_EQ(check(alone, "containers").summary, "Docker 28.2.2 · hizmeti çalışmıyor");
        EXPECT_EQ(check(alone, "containers").fixes, QStringList({"sudo systemctl start docker"}));
        QFile::remove(programs() + "/systemctl");
    }

    {
        // A rootless Docker in the session's runtime folder, and a Podman that answers, with no
        // service socket at all.
        SessionSocket rootless(runtime() + "/docker.sock");
        writeFile(answers, "");
        DoctorStore busy;
        runWith(busy, "5.2.15", records);
        EXPECT_EQ(check(busy, "containers").summary, "Docker, Podman çalışıyor");
        QFile::remove(answers);
    }
    {
        SessionSocket system(root() + "/var/run/docker.sock");
        DoctorStore busy;
        runWith(busy, "5.2.15", records);
        EXPECT_EQ(check(busy, "containers").summary, "Docker çalışıyor");
    }

    // Colima where Homebrew on Linux keeps it; a Mac's applications are not looked for here.
    writeScript(root() + "/home/linuxbrew/.linuxbrew/bin/colima", "exit 0\n");
    QDir().mkpath(root() + "/Applications/OrbStack.app");
    DoctorStore colima;
    runWith(colima, "5.2.15");
    EXPECT_EQ(check(colima, "containers").details, QStringList({"Kurulu: Colima"}));
}

TEST_F(DoctorThisSystemTest, HomebrewIsFoundAtItsLinuxPrefix)
{
    for (const char *name : {"brew", "brew-local"})
        ToolPaths::set(name, scratch() + "/none/" + name);
    const QString brew = tool("linuxbrew/bin/brew", "exit 0\n");
    ToolPaths::set("brew-linux", brew);
    EXPECT_EQ(DoctorStore::brewPath(), brew);
    ToolPaths::reset();
    EXPECT_EQ(ToolPaths::path("brew-linux"), "/home/linuxbrew/.linuxbrew/bin/brew");
}


// The compiler and make as the login shell finds them, and Debian's build-essential in the system's
// package database. (Before, the row read "Xcode Komut Satırı Araçları: Bu sistemde yok".)
TEST_F(DoctorThisSystemTest, CompilerToolChainOnTheLoginPath)
{
    DoctorStore none;
    runWith(none, "5.2.15");
    EXPECT_EQ(check(none, "toolchain").status, DoctorStatus::problem);
    EXPECT_EQ(check(none, "toolchain").summary, "Kurulu değil");

    const QString cc = tool("bin/cc", "exit 0\n");
    const QString make = tool("bin/make", "exit 0\n");
    const QByteArray onlyCc = "echo '@@dr tool cc " + cc.toUtf8() + "'\n";
    DoctorStore half;
    runWith(half, "5.2.15", onlyCc);
    EXPECT_EQ(check(half, "toolchain").status, DoctorStatus::problem);
    EXPECT_EQ(check(half, "toolchain").summary, "make yok");

    // dpkg's database in the test's system root: the package's file list says it is installed.
    writeFile(root() + "/var/lib/dpkg/status", "");
    DoctorStore noPackage;
    runWith(noPackage, "5.2.15", onlyCc + "echo '@@dr tool make " + make.toUtf8() + "'\n");
    const DoctorCheck &bare = check(noPackage, "toolchain");
    EXPECT_EQ(bare.status, DoctorStatus::ok);
    EXPECT_EQ(bare.summary, "cc, make");
    EXPECT_EQ(bare.details, QStringList({"Derleyici: " + cc, "make: " + make, "build-essential paketi kurulu değil"}));

    writeFile(root() + "/var/lib/dpkg/info/build-essential.list", "/.\n");
    DoctorStore full;
    runWith(full, "5.2.15", onlyCc + "echo '@@dr tool make " + make.toUtf8() + "'\n");
    EXPECT_EQ(check(full, "toolchain").summary, "cc, make · build-essential");
}

} // namespace

// An install fix names Homebrew only where brew is found: without it the fix of the package
// manager that is here, or none; where both are, this system's own package manager.
TEST(DoctorThisSystem, InstallFixesNameBrewOnlyWhereItIsFound)
{
    const auto found = [](const QStringList &programs) {
        return [programs](const QString &t) { return programs.contains(t); };
    };
    const auto gpgFixes = [](bool mac) {
        DoctorCheck gpg;
        DoctorEvaluate::gpg(gpg, std::nullopt, false, true, std::nullopt, mac);
        return gpg.fixes;
    };
    const auto pythonFixes = [](bool mac) {
        DoctorCheck languages;
        DoctorEvaluate::languages(languages, {{"Python", "3.9.6", "/usr/bin/python3"}}, mac);
        return languages.fixes;
    };
    const struct
    {
        bool mac;
        QStringList programs;
        QStringList gpg;
        QStringList python;
    } cases[] = {
        {false, {"apt"}, {"sudo apt install gnupg"}, {}},
        {false, {"apt", "brew"}, {"sudo apt install gnupg"}, {}},
        {false, {}, {}, {}},
        {true, {"brew"}, {"brew install gnupg"}, {"brew install python"}},
        {true, {}, {}, {}},
    };
    for (const auto &c : cases) {
        const std::string where = (c.mac ? "mac " : "") + c.programs.join(',').toStdString();
        EXPECT_EQ(DoctorEvaluate::adaptFixes(gpgFixes(c.mac), c.mac, found(c.programs)), c.gpg) << where;
        EXPECT_EQ(DoctorEvaluate::adaptFixes(pythonFixes(c.mac), c.mac, found(c.programs)), c.python) << where;
    }
}
