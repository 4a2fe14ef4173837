// The probes of one run: what each work item runs, reads and hands to its evaluators.
#include "doctor/DoctorStore.h"
#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LoginShell.h"
#include "platform/Process.h"
#include "platform/SettingsFile.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "sdk/SdkProbe.h"
#include "shared/FileExists.h"
#include "shared/TerminalApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <latch>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace {

// The probe threads still running, of every run: the program's end waits for them (see
// DoctorStore::endProbes). Never destroyed, as threads may still reach it at exit.
struct DrThreads
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::vector<std::shared_ptr<Process::StopGroup>> groups;
};

DrThreads &drThreads()
{
    static auto *threads = new DrThreads;
    return *threads;
}

constexpr qint64 kDrKeyFileLimit = 64 * 1024;
constexpr double kDrSlowShell = 10.0;

// What one run shares between its work items. Each fact is written by one item before it
// leaves its group and read by the others only after waiting for that group.
struct DrRunState
{
    DoctorStore *store = nullptr;
    QPointer<QObject> guard; // the store's, made on the main thread: the run may outlive it
    int generation = 0;
    QString home;
    bool arm64 = false;
    bool mac = true; // the developer-tools switch exists: the macOS-only checks have a subject
    QString shell;
    DoctorTiming timing;

    std::latch shellGroup{1};
    std::latch xcodeGroup{1};
    std::atomic<int> remaining{0};

    DoctorProbe::Result probe;
    SdkProbe::Result sdk;
    bool probeTooLarge = false; // the shell printed past the cap and was ended
    std::optional<QString> developerFolder;
    bool toolsPresent = false;

    void apply(const QString &id, DoctorStore::Evaluation evaluate) const
    {
        DoctorStore::apply(guard, store, id, generation, [evaluate = std::move(evaluate), mac = mac](DoctorCheck &c) {
            evaluate(c);
            c.fixes = DoctorEvaluate::adaptFixes(c.fixes, mac, &DoctorStore::toolFound);
        });
    }
};

using DrItem = void (*)(DrRunState &);

std::optional<QString> drFirstLineWhenOk(const CommandResult &r)
{
    return r.ok() ? std::optional<QString>(r.firstLine()) : std::nullopt;
}

CommandResult drRunTool(const QString &tool, const QStringList &arguments, double timeout)
{
    return CommandRunner::run(ToolPaths::path(tool), arguments, std::nullopt, std::nullopt, timeout);
}

CommandResult drRunShell(const DrRunState &s, const QString &command)
{
    return CommandRunner::run(s.shell, LoginShell::arguments(command), DoctorStore::probeEnvironment(s.shell),
                              std::nullopt, s.timing.shell, CommandRunner::Session::own);
}

void drLoginShellProbe(DrRunState &s)
{
    const CommandResult r = drRunShell(s, DoctorProbe::script() + QLatin1Char('\n') + SdkProbe::script());
    s.probe = DoctorParse::probe(r.out);
    s.sdk = SdkProbe::parse(r.out);
    s.probeTooLarge = r.outputTooLarge;
    s.shellGroup.count_down();
}

void drXcodeProbe(DrRunState &s)
{
    if (!s.mac) {
        // No developer-tools switch: the compiler and make the login shell finds stand in for it,
        // and Debian's meta-package that brings them.
        s.xcodeGroup.count_down();
        s.shellGroup.wait();
        const QString cc = s.probe.tools.value(QStringLiteral("cc"));
        const QString make = s.probe.tools.value(QStringLiteral("make"));
        std::optional<bool> buildEssential;
        if (fileExists(FileSystem::systemPath(QStringLiteral("/var/lib/dpkg/status"))))
            buildEssential =
                fileExists(FileSystem::systemPath(QStringLiteral("/var/lib/dpkg/info/build-essential.list")));
        s.apply(QStringLiteral("toolchain"),
                [=](DoctorCheck &c) { DoctorEvaluate::toolchain(c, cc, make, buildEssential); });
        return;
    }
    s.developerFolder = drFirstLineWhenOk(
        drRunTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")}, s.timing.xcodeSelect));
    s.toolsPresent = s.developerFolder && fileExists(*s.developerFolder);
    const std::optional<QString> folder = s.developerFolder;
    const bool present = s.toolsPresent;
    s.xcodeGroup.count_down();

    std::optional<QString> xcrun;
    if (present)
        xcrun = DoctorParse::xcrunVersion(
            drRunTool(QStringLiteral("xcrun"), {QStringLiteral("--version")}, s.timing.xcrun).firstLine());
    s.apply(QStringLiteral("xcode"),
            [=](DoctorCheck &c) { DoctorEvaluate::xcode(c, folder, present, xcrun); });

    std::optional<int> license;
    if (folder && folder->contains(QLatin1String(".app/")))
        license = drRunTool(QStringLiteral("xcodebuild"),
                            {QStringLiteral("-license"), QStringLiteral("check")}, s.timing.xcodebuild)
                      .status;
    s.apply(QStringLiteral("license"), [=](DoctorCheck &c) { DoctorEvaluate::license(c, folder, license); });
}

void drShellChecks(DrRunState &s)
{
    QElapsedTimer clock;
    clock.start();
    const CommandResult timing = drRunShell(s, QStringLiteral("exit"));
    const double startup = timing.timedOut ? kDrSlowShell : static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The shell's own word on its version, not a guess from its path.
    const CommandResult versionRun = CommandRunner::run(s.shell, {QStringLiteral("--version")},
                                                        DoctorStore::probeEnvironment(s.shell), std::nullopt, 3);
    const std::optional<QString> version =
        versionRun.ok() ? DoctorParse::shellVersion(versionRun.firstLine()) : std::nullopt;
    s.shellGroup.wait();

    const QString shell = s.shell;
    const std::optional<QString> probeShell = s.probe.shell;
    const QStringList frameworks = DoctorStore::shellFrameworks(s.probe, s.home);
    const bool tooLarge = s.probeTooLarge;
    const bool mac = s.mac;
    s.apply(QStringLiteral("shell"), [=](DoctorCheck &c) {
        DoctorEvaluate::shell(c, shell, probeShell, frameworks, startup, version, mac);
        if (tooLarge) {
            // What was parsed is only the end of it: say so rather than judge from half a probe.
            c.status = std::min(c.status, DoctorStatus::warning);
            c.summary = QStringLiteral("Giriş kabuğu 1 MB'tan fazla çıktı verdi ve durduruldu");
            c.details << QStringLiteral(
                "Başlangıç dosyalarından biri durmadan yazıyor olabilir (.zshrc, .zprofile).");
        }
    });

    const QStringList path = s.probe.path;
    const QString home = s.home;
    s.apply(QStringLiteral("path"),
            [=](DoctorCheck &c) { DoctorEvaluate::path(c, path, home, &fileExists); });

    QList<DoctorLanguage> languages;
    const std::pair<SdkLanguage, QString> rows[] = {{SdkLanguage::node, QStringLiteral("Node")},
                                                    {SdkLanguage::python, QStringLiteral("Python")},
                                                    {SdkLanguage::java, QStringLiteral("Java")}};
    for (const auto &[lang, name] : rows) {
        const auto active = s.sdk.active.constFind(lang);
        if (active == s.sdk.active.constEnd())
            languages.append({name, std::nullopt, std::nullopt});
        else
            languages.append({name, DoctorParse::version(active->versionLine), active->path});
    }
    s.apply(QStringLiteral("languages"), [=](DoctorCheck &c) { DoctorEvaluate::languages(c, languages, mac); });
}

void drLaunchdLimits(DrRunState &s)
{
    const std::optional<DoctorMaxfiles> limits = DoctorParse::maxfiles(
        drRunTool(QStringLiteral("launchctl"), {QStringLiteral("limit"), QStringLiteral("maxfiles")},
                  s.timing.launchctl)
            .out);
    s.shellGroup.wait();
    const std::optional<qint64> ulimit = DoctorParse::ulimit(s.probe.ulimit);
    const QString terminal = TerminalApp::defaultName();
    s.apply(QStringLiteral("fd"), [=, shell = s.shell](DoctorCheck &c) {
        DoctorEvaluate::fd(c, ulimit, limits, shell, terminal);
    });
}

void drHomebrew(DrRunState &s)
{
    const std::optional<QString> brew = DoctorStore::brewPath();
    std::optional<QString> prefix;
    std::optional<qint64> outdated;
    if (brew) {
        prefix = drFirstLineWhenOk(CommandRunner::run(*brew, {QStringLiteral("--prefix")}, std::nullopt,
                                                      std::nullopt, s.timing.brewPrefix));
        const CommandResult list =
            CommandRunner::run(*brew, {QStringLiteral("outdated"), QStringLiteral("--quiet")}, std::nullopt,
                               std::nullopt, s.timing.brewOutdated);
        if (list.ok())
            outdated = DoctorParse::nonBlankLines(list.out);
    }
    s.shellGroup.wait();
    const bool onPath = s.probe.tools.contains(QStringLiteral("brew"));
    const bool arm64 = s.arm64;
    s.apply(QStringLiteral("brew"), [=](DoctorCheck &c) {
        DoctorEvaluate::brew(c, brew, arm64, prefix, outdated, onPath, std::nullopt);
    });
}

// What the git row asks git.
struct DrGitAnswers
{
    std::optional<QString> version, name, email, helper, format;
    bool signing = false;
};

DrGitAnswers drAskGit(const DrRunState &s, const QString &git)
{
    const auto runGit = [&](const QStringList &arguments) {
        return CommandRunner::run(git, arguments, std::nullopt, std::nullopt, s.timing.git);
    };
    const QString config = QStringLiteral("config");
    const QString get = QStringLiteral("--get");
    DrGitAnswers a;
    a.version = DoctorParse::gitVersion(runGit({QStringLiteral("--version")}).firstLine());
    a.name =
        drFirstLineWhenOk(runGit({config, QStringLiteral("--global"), get, QStringLiteral("user.name")}));
    a.email =
        drFirstLineWhenOk(runGit({config, QStringLiteral("--global"), get, QStringLiteral("user.email")}));
    a.helper = drFirstLineWhenOk(runGit({config, get, QStringLiteral("credential.helper")}));
    a.signing =
        drFirstLineWhenOk(runGit({config, get, QStringLiteral("commit.gpgsign")})) == QStringLiteral("true");
    a.format = drFirstLineWhenOk(runGit({config, get, QStringLiteral("gpg.format")}));
    return a;
}

void drGitAndGpg(DrRunState &s)
{
    const QString systemGit = ToolPaths::path(QStringLiteral("git"));
    // Away from the developer-tools switch the system's git is asked in any case: it is asked
    // while the login shell starts, and asked again only if the shell finds another git.
    std::optional<DrGitAnswers> early;
    if (!s.mac)
        early = drAskGit(s, systemGit);
    s.shellGroup.wait();
    s.xcodeGroup.wait();
    const QString git = s.probe.tools.value(QStringLiteral("git"), systemGit);
    DrGitAnswers answers;
    // Without the developer tools the system's git is only a stub that offers to install them;
    // that holds only where the developer-tools switch exists. Elsewhere a git that answers
    // "--version" is installed.
    if (git != systemGit || s.toolsPresent || !s.mac)
        answers = early && git == systemGit ? *early : drAskGit(s, git);
    const std::optional<QString> version = answers.version, name = answers.name, email = answers.email,
                                 helper = answers.helper, format = answers.format;
    const bool signing = answers.signing;
    s.apply(QStringLiteral("git"),
            [=](DoctorCheck &c) { DoctorEvaluate::git(c, version, name, email, helper); });

    const std::optional<QString> gpg =
        s.probe.tools.contains(QStringLiteral("gpg"))
            ? std::optional<QString>(s.probe.tools.value(QStringLiteral("gpg")))
            : std::nullopt;
    const bool keyFolder = fileExists(s.home + QStringLiteral("/.gnupg"));
    s.apply(QStringLiteral("gpg"),
            [=, mac = s.mac](DoctorCheck &c) { DoctorEvaluate::gpg(c, gpg, keyFolder, signing, format, mac); });
}

void drSshCheck(DrRunState &s)
{
    const QList<DoctorSshKey> keys = DoctorStore::sshKeys(s.home);
    const CommandResult r = drRunTool(QStringLiteral("ssh-add"), {QStringLiteral("-l")}, s.timing.sshAdd);
    std::optional<int> agent;
    if (!r.timedOut && !r.failedToStart)
        agent = DoctorParse::sshAgentKeyCount(r.status, r.out);
    s.apply(QStringLiteral("ssh"), [=](DoctorCheck &c) { DoctorEvaluate::ssh(c, keys, agent); });
}

// A container tool on the login PATH, named with the version it reports.
QString drContainerTool(const DrRunState &s, const QString &path, const QString &name)
{
    const CommandResult r = CommandRunner::run(path, {QStringLiteral("--version")}, std::nullopt, std::nullopt,
                                               s.timing.containerVersion);
    const std::optional<QString> version = r.ok() ? DoctorParse::containerVersion(r.firstLine()) : std::nullopt;
    return version ? name + QLatin1Char(' ') + *version : name;
}

// Podman has no daemon: it works when it answers.
bool drPodmanAnswers(const DrRunState &s, const QString &path)
{
    return CommandRunner::run(path, {QStringLiteral("info")}, std::nullopt, std::nullopt, s.timing.containerInfo).ok();
}

void drContainerCheck(DrRunState &s)
{
    // Where no desktop application can stand in for it, the Docker on our own PATH is asked for
    // its version while the login shell starts: mostly it is the one the shell finds.
    const QString earlyDocker = s.mac ? QString() : findExecutable(QStringLiteral("docker"));
    std::optional<QString> earlyDockerName;
    if (!earlyDocker.isEmpty())
        earlyDockerName = drContainerTool(s, earlyDocker, QStringLiteral("Docker"));
    s.shellGroup.wait();
    QStringList installed;
    // The desktop applications exist only where the developer-tools switch does.
    if (s.mac && fileExists(FileSystem::systemPath(QStringLiteral("/Applications/Docker.app"))))
        installed << QStringLiteral("Docker Desktop");
    if (s.mac && fileExists(FileSystem::systemPath(QStringLiteral("/Applications/OrbStack.app"))))
        installed << QStringLiteral("OrbStack");
    // The command-line engines, from the login shell's PATH; Docker Desktop's own CLI is not a second one.
    const QString docker = s.probe.tools.value(QStringLiteral("docker"));
    if (!docker.isEmpty() && !installed.contains(QStringLiteral("Docker Desktop")))
        installed << (docker == earlyDocker ? *earlyDockerName
                                            : drContainerTool(s, docker, QStringLiteral("Docker")));
    if (const QString podman = s.probe.tools.value(QStringLiteral("podman")); !podman.isEmpty())
        installed << drContainerTool(s, podman, QStringLiteral("Podman"));
    if (s.probe.tools.contains(QStringLiteral("colima")) ||
        FileSystem::isExecutableFile(FileSystem::systemPath(QStringLiteral("/opt/homebrew/bin/colima"))) ||
        FileSystem::isExecutableFile(
            FileSystem::systemPath(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/colima"))))
        installed << QStringLiteral("Colima");

    QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtimeFolder.isEmpty())
        runtimeFolder = QStringLiteral("/run/user/") + QString::number(::getuid());
    QStringList running;
    if (DoctorStore::socketAccepts(s.home + QStringLiteral("/.docker/run/docker.sock")))
        running << QStringLiteral("Docker Desktop");
    if (DoctorStore::socketAccepts(s.home + QStringLiteral("/.orbstack/run/docker.sock")))
        running << QStringLiteral("OrbStack");
    if (DoctorStore::socketAccepts(s.home + QStringLiteral("/.colima/default/docker.sock")) ||
        DoctorStore::socketAccepts(s.home + QStringLiteral("/.config/colima/default/docker.sock")))
        running << QStringLiteral("Colima");
    // The system daemon, or a rootless one in the session's runtime folder.
    if (running.isEmpty() &&
        (DoctorStore::socketAccepts(FileSystem::systemPath(QStringLiteral("/var/run/docker.sock"))) ||
         DoctorStore::socketAccepts(runtimeFolder + QStringLiteral("/docker.sock"))))
        running << QStringLiteral("Docker");
    if (const QString podman = s.probe.tools.value(QStringLiteral("podman"));
        !podman.isEmpty() && drPodmanAnswers(s, podman))
        running << QStringLiteral("Podman");
    s.apply(QStringLiteral("containers"),
            [=, mac = s.mac](DoctorCheck &c) { DoctorEvaluate::containers(c, installed, running, mac); });
}

void drSystemFacts(DrRunState &s)
{
    const bool arm64 = s.arm64;
    const bool rosetta = fileExists(
        FileSystem::systemPath(QStringLiteral("/Library/Apple/usr/libexec/oah/libRosettaRuntime")));
    // Rosetta and Gatekeeper have no subject without the developer-tools switch: not shown there.
    if (s.mac)
        s.apply(QStringLiteral("rosetta"), [=](DoctorCheck &c) { DoctorEvaluate::rosetta(c, arm64, rosetta); });
    const SystemInfo::Volume volume = SystemInfo::volume(s.home);
    s.apply(QStringLiteral("disk"),
            [=](DoctorCheck &c) { DoctorEvaluate::disk(c, volume.available, volume.total); });
    s.apply(QStringLiteral("case"),
            [=, mac = s.mac](DoctorCheck &c) { DoctorEvaluate::caseSensitivity(c, volume.caseSensitive, mac); });
    if (!s.mac)
        return;
    const std::optional<bool> gatekeeper = DoctorStore::gatekeeperEnabled();
    s.apply(QStringLiteral("gatekeeper"), [=](DoctorCheck &c) { DoctorEvaluate::gatekeeper(c, gatekeeper); });
}

} // namespace

CommandRunner::Environment DoctorStore::probeEnvironment(const QString &shell)
{
    CommandRunner::Environment env = LoginShell::environment(shell, FileSystem::homeFolder(), false);
    // The SSH check asks the agent the user's terminals use.
    if (qEnvironmentVariableIsSet("SSH_AUTH_SOCK"))
        env.insert(QStringLiteral("SSH_AUTH_SOCK"), qEnvironmentVariable("SSH_AUTH_SOCK"));
    return env;
}

bool DoctorStore::socketAccepts(const QString &path)
{
    if (!FileSystem::exists(path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const QByteArray bytes = QFile::encodeName(path);
    bool accepted = false;
    // The limit of the target system's address, kept here although this one holds a little more.
    if (bytes.size() < 104) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(bytes.begin(), bytes.end(), address.sun_path);
        accepted = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ::close(fd);
    return accepted;
}

std::optional<bool> DoctorStore::gatekeeperEnabled()
{
    return SystemInfo::gatekeeperEnabled();
}

QList<DoctorSshKey> DoctorStore::sshKeys(const QString &home)
{
    QStringList names =
        QDir(home + QStringLiteral("/.ssh")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return !n.endsWith(QLatin1String(".pub")); }),
                names.end());
    std::sort(names.begin(), names.end());
    QList<DoctorSshKey> keys;
    for (const QString &name : std::as_const(names)) {
        // Only a small regular file is read: a pipe or a device named "x.pub" must not hold the run.
        const SettingsFile::ReadResult read = SettingsFile::readBounded(
            home + QStringLiteral("/.ssh/") + name, kDrKeyFileLimit, SettingsFile::Links::follow);
        if (read.state != SettingsFile::State::read)
            continue;
        const QByteArray &bytes = read.bytes;
        if (const std::optional<QString> type = DoctorParse::sshKeyType(QString::fromUtf8(bytes)))
            keys.append({name.chopped(4), *type});
    }
    return keys;
}

QStringList DoctorStore::shellFrameworks(const DoctorProbe::Result &probe, const QString &home)
{
    const auto at = [&home](const char *relative) { return fileExists(home + QLatin1String(relative)); };
    QStringList found;
    if (probe.ohMyZsh || at("/.oh-my-zsh"))
        found << QStringLiteral("oh-my-zsh");
    if (at("/.zprezto"))
        found << QStringLiteral("Prezto");
    if (at("/.p10k.zsh"))
        found << QStringLiteral("Powerlevel10k");
    if (at("/.config/starship.toml"))
        found << QStringLiteral("Starship");
    if (at("/.local/share/zinit") || at("/.zinit"))
        found << QStringLiteral("zinit");
    return found;
}

bool DoctorStore::macSystem()
{
    return FileSystem::isExecutableFile(ToolPaths::path(QStringLiteral("xcode-select")));
}

bool DoctorStore::toolFound(const QString &nameOrPath)
{
    if (nameOrPath.startsWith(QLatin1Char('/')))
        return FileSystem::exists(nameOrPath);
    return !findExecutable(nameOrPath).isEmpty();
}

QString DoctorStore::machineLine(const QString &osReleasePath)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(osReleasePath, 64 * 1024, SettingsFile::Links::follow);
    const std::optional<QString> name =
        read.state == SettingsFile::State::read ? DoctorParse::osReleaseName(QString::fromUtf8(read.bytes)) : std::nullopt;
    if (!name)
        return {};
    struct utsname uts
    {
    };
    const QString machine = ::uname(&uts) == 0 ? QString::fromLocal8Bit(uts.machine) : QString();
    return machine.isEmpty() ? *name : *name + QStringLiteral(" \u00B7 ") + machine;
}

std::optional<QString> DoctorStore::brewPath()
{
    for (const QString &tool : {QStringLiteral("brew"), QStringLiteral("brew-local"), QStringLiteral("brew-linux")}) {
        const QString path = ToolPaths::path(tool);
        if (FileSystem::isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

void DoctorStore::startProbes(DoctorStore &store, int generation)
{
    static constexpr DrItem items[] = {drLoginShellProbe, drXcodeProbe,     drShellChecks,
                                       drLaunchdLimits,   drHomebrew,       drGitAndGpg,
                                       drSshCheck,        drContainerCheck, drSystemFacts};
    auto state = std::make_shared<DrRunState>();
    state->store = &store;
    state->guard = &store;
    state->generation = generation;
    state->home = store.home();
    state->arm64 = store.arm64();
    state->mac = macSystem();
    state->shell = LoginShell::program();
    state->timing = store.timing();
    state->remaining = static_cast<int>(std::size(items));
    auto group = std::make_shared<Process::StopGroup>();
    DrThreads &threads = drThreads();
    {
        static std::once_flag atQuit;
        std::call_once(atQuit, [] { qAddPostRoutine([] { DoctorStore::endProbes(5.0); }); });
        std::lock_guard lock(threads.mutex);
        threads.running += static_cast<int>(std::size(items));
        threads.groups.push_back(group);
    }
    // A thread per item: a shared pool as small as the core count would let items that wait for
    // the shell occupy every thread while the shell probe itself waits for one.
    for (DrItem item : items) {
        std::thread([state, item, group]() mutable {
            {
                const Process::StopGroup::Member member(*group);
                item(*state);
                if (state->remaining.fetch_sub(1) == 1) {
                    DoctorStore *store = state->store;
                    const int generation = state->generation;
                    Dispatch::mainAsync(state->guard, [store, generation] { store->finish(generation); });
                }
            }
            // Let go of everything before counting out: the end of the program may follow at once.
            state.reset();
            group.reset();
            DrThreads &threads = drThreads();
            std::lock_guard lock(threads.mutex);
            if (--threads.running == 0) {
                threads.groups.clear();
                threads.ended.notify_all();
            }
        }).detach();
    }
}

bool DoctorStore::endProbes(double seconds)
{
    DrThreads &threads = drThreads();
    std::unique_lock lock(threads.mutex);
    for (const auto &group : threads.groups)
        group->stop();
    return threads.ended.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&threads] { return threads.running == 0; });
}
