// Prints that end the process, whole process against the commands a user would run for the same
// answer, in turn (ours, the peer, ours, …), each pair's ratio of wall and of CPU time, medians:
//  - "--startup-print" against `ls` of the autostart folders and `systemctl --user
//    list-unit-files` (target <= 1.5);
//  - "--contextmenu-register-print" against `cp -a` of the same files it writes followed by `sync`
//    of the copies (the register flushes each file it writes and its folder; target <= 2),
//    with every file manager's format asked for: once with every file to be written (ours and
//    cp's files removed before each run, outside the time), once run again over its own files
//    (where it writes only what would change; cp -a rewrites its copies);
//  - "--doctor-print" against its own commands run one after another by a shell (target <= 1.2).
// Each runs on a home of its own under /tmp (TESSARAN_BENCH_ROOT names another folder), so the
// register's syncs meet that folder's volume; the load is printed with every line. After the
// register's pairs, one run of each kind under strace counts its syncs and failed look-ups.
//
//   bench_prints [--pairs N] [--app PROGRAM] [startup] [register] [doctor]
//   (11 pairs, the built program, all three)
#include "BenchStats.h"
#include "BenchChildren.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray g_program = TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran";

struct Run
{
    double wall = 0, cpu = 0;
    int status = -1;
    QByteArray out;
};

// One whole process with `env` as its environment; its standard output kept, errors dropped.
Run runProcess(const QStringList &arguments, const std::vector<QByteArray> &env)
{
    Run run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<QByteArray> args;
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envCopy = env;
    std::vector<char *> envp;
    for (QByteArray &e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, n);
    ::close(fds[0]);
    rusage usage{};
    int status = 0;
    if (rc == 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// Ours and the peer in turn, each side's `before` run ahead of each of its runs (not timed); false
// when a run failed.
bool pairs(const char *title, const QStringList &ours, const QStringList &peer,
           const std::vector<QByteArray> &env, int count, double target,
           const std::function<void()> &beforeOurs = {}, const std::function<void()> &beforePeer = {})
{
    const auto run = [&](const QStringList &arguments, const std::function<void()> &before) {
        if (before)
            before();
        return runProcess(arguments, env);
    };
    run(ours, beforeOurs); // each side's files in the page cache
    run(peer, beforePeer);
    std::vector<double> ourWall, ourCpu, peerWall, peerCpu, wallRatio, cpuRatio;
    const double loadBefore = loadAverage();
    for (int i = 0; i < count; ++i) {
        const Run a = run(ours, beforeOurs);
        const Run b = run(peer, beforePeer);
        if (a.status != 0 || b.status != 0) {
            std::fprintf(stderr, "bench_prints: %s: ours exit %d, peer exit %d\n", title, a.status, b.status);
            return false;
        }
        ourWall.push_back(a.wall);
        ourCpu.push_back(a.cpu);
        peerWall.push_back(b.wall);
        peerCpu.push_back(b.cpu);
        wallRatio.push_back(a.wall / b.wall);
        cpuRatio.push_back(b.cpu > 0 ? a.cpu / b.cpu : 0);
    }
    const double wall = median(wallRatio);
    std::printf("%s (%d pairs, load %.1f to %.1f):\n  ours %.1f ms wall, %.1f ms CPU; peer %.1f ms wall, %.1f ms CPU\n"
                "  ratio wall %.2f (target <= %.1f) %s, CPU %.2f\n",
                title, count, loadBefore, loadAverage(), median(ourWall) * 1e3, median(ourCpu) * 1e3, median(peerWall) * 1e3,
                median(peerCpu) * 1e3, wall, target, wall <= target ? "OK" : "FAIL", median(cpuRatio));
    std::fflush(stdout);
    return true;
}

// What one run asks of the file system, as strace sees it: volume syncs (sync, syncfs), file
// syncs (fsync, fdatasync) and look-ups of paths that do not exist. Empty without strace.
struct Trace
{
    bool counted = false;
    int volumeSyncs = 0, fileSyncs = 0, failedLookups = 0;
};

Trace traceRun(const QStringList &arguments, const std::vector<QByteArray> &env)
{
    Trace trace;
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/trace");
    QStringList traced{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                       QStringLiteral("-e"),
                       QStringLiteral("trace=sync,syncfs,fsync,fdatasync,%file"), QStringLiteral("-o"), log};
    traced << arguments;
    if (runProcess(traced, env).status != 0)
        return trace;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return trace;
    trace.counted = true;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // "<pid> syscall(args) = result"
        const int space = line.indexOf(' ');
        // (strace pads the pid to a width: one space or more)
        const QByteArray call = line.mid(space + 1, line.indexOf('(') - space - 1).trimmed();
        if (call == "sync" || call == "syncfs")
            ++trace.volumeSyncs;
        else if (call == "fsync" || call == "fdatasync")
            ++trace.fileSyncs;
        else if (line.contains("= -1 ENOENT"))
            ++trace.failedLookups;
    }
    return trace;
}

void printTrace(const char *title, const Trace &trace)
{
    if (!trace.counted) {
        std::printf("  %s: not counted (strace is needed)\n", title);
        return;
    }
    std::printf("  %s: %d volume syncs, %d file syncs, %d look-ups of absent paths\n", title, trace.volumeSyncs,
                trace.fileSyncs, trace.failedLookups);
}

} // namespace

int main(int argc, char **argv)
{
    int count = 11;
    QStringList which;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--pairs" && i + 1 < argc)
            count = std::max(1, std::atoi(argv[++i]));
        else if (a == "--app" && i + 1 < argc)
            g_program = argv[++i];
        else
            which << QString::fromLocal8Bit(a);
    }
    if (which.isEmpty())
        which = {QStringLiteral("startup"), QStringLiteral("register"), QStringLiteral("doctor")};
    const QByteArray root = qEnvironmentVariableIsEmpty("TESSARAN_BENCH_ROOT") ? QByteArray("/tmp")
                                                                               : qgetenv("TESSARAN_BENCH_ROOT");
    QTemporaryDir dir(QString::fromLocal8Bit(root) + QStringLiteral("/bench-prints-XXXXXX"));
    const QString home = dir.path() + QStringLiteral("/home");
    // Every file manager is there, as far as the program looks for them.
    const QString bin = dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    for (const char *fm : {"dolphin", "nemo", "thunar", "nautilus", "caja", "pcmanfm-qt"}) {
        QFile script(bin + QLatin1Char('/') + QLatin1String(fm));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nexit 0\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QDir().mkpath(home + QStringLiteral("/.config/autostart"));
    const std::vector<QByteArray> env = benchEnvironmentWith(
        {"HOME=" + QFile::encodeName(home), "XDG_CONFIG_HOME=" + QFile::encodeName(home) + "/.config",
         "XDG_DATA_HOME=" + QFile::encodeName(home) + "/.local/share",
         "XDG_CACHE_HOME=" + QFile::encodeName(home) + "/.cache", "QT_QPA_PLATFORM=offscreen",
         "PATH=" + QFile::encodeName(bin) + ":" + qgetenv("PATH")});
    const QString program = QString::fromLocal8Bit(g_program);
    bool ok = true;

    if (which.contains(QStringLiteral("startup"))) {
        const QString folders = home + QStringLiteral("/.config/autostart /etc/xdg/autostart");
        ok &= pairs("--startup-print against ls of the autostart folders and systemctl --user list-unit-files",
                    {program, QStringLiteral("--startup-print")},
                    {QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("ls -la %1 >/dev/null 2>&1; systemctl --user list-unit-files --no-pager 2>/dev/null; true")
                         .arg(folders)},
                    env, count, 1.5);
    }
    if (which.contains(QStringLiteral("register"))) {
        // The files it writes, copied by cp -a into a folder of the same volume and then flushed
        // by sync (each copy and the folder), as the register flushes what it writes.
        const Run first = runProcess({program, QStringLiteral("--contextmenu-register-print")}, env);
        QStringList written;
        for (const QByteArray &line : first.out.split('\n'))
            if (const QList<QByteArray> fields = line.split('\t'); fields.size() == 3)
                written << QString::fromUtf8(fields[1]);
        const QString target = dir.path() + QStringLiteral("/copies");
        QDir().mkpath(target);
        QStringList copy{QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("t=$1; shift; cp -a \"$@\" \"$t\" && sync -- \"$t\"/* \"$t\""),
                         QStringLiteral("sh"), target};
        copy << written;
        std::printf("the register writes %lld files\n", qlonglong(written.size()));
        // Each side's files gone before each of its runs: every one is written anew, by both. (cp
        // reads ours, so a run of ours, outside the time, puts them back before each cp.)
        const QStringList ours{program, QStringLiteral("--contextmenu-register-print")};
        const auto removeOurs = [&] {
            for (const QString &path : std::as_const(written))
                QFile::remove(path);
        };
        const auto emptyCopies = [&] {
            runProcess(ours, env);
            QDir(target).removeRecursively();
            QDir().mkpath(target);
        };
        ok &= !written.isEmpty() && pairs("--contextmenu-register-print, every file new, against cp -a of "
                                          "the same files into an empty folder, then sync of the copies",
                                          ours, copy, env, count, 2.0, removeOurs, emptyCopies);
        ok &= !written.isEmpty() &&
              pairs("--contextmenu-register-print run again over its own files against cp -a over its copies, then sync",
                    ours, copy, env, count, 2.0);
        removeOurs();
        printTrace("every file new, one run", traceRun(ours, env));
        printTrace("run again over its own files", traceRun(ours, env));
        std::fflush(stdout);
    }
    if (which.contains(QStringLiteral("doctor"))) {
        // What its checks run on this machine (as strace -f -e execve shows them), by hand one
        // after another: the SSH agent, the login shell twice (its start, then the languages'
        // versions), the shell's version, the containers' engine and git with its settings.
        const QString commands = QStringLiteral(
            "ssh-add -l; bash -l -i -c exit; "
            "bash -l -i -c 'id -u; java -version 2>&1 | head -1; node --version | head -1; python3 --version | head -1'; "
            "bash --version; docker --version; git --version; git config --global --get user.name; "
            "git config --global --get user.email; git config --get credential.helper; "
            "git config --get commit.gpgsign; git config --get gpg.format; true");
        ok &= pairs("--doctor-print against its commands run by hand",
                    {program, QStringLiteral("--doctor-print")},
                    {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("(%1) >/dev/null 2>&1").arg(commands)},
                    env, count, 1.2);
    }
    return ok ? 0 : 1;
}
