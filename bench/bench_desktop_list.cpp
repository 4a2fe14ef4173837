// The real desktop under Xvfb and openbox with client windows:
//  - the whole `--desktop-print` process against `wmctrl -lpG` on the same 50 windows, the two run
//    in turn, as a user runs them (wall and CPU time of each, the median of the pairs' ratios);
//  - one window list plus application list on 60 windows, against `wmctrl -l -G -p` run as a
//    process on the same windows (the tool a user would run): as the program meets it (read again
//    only after the window manager said something changed) and cold (everything read again);
//  - one thumbnail of a 1280 × 800 window, captured and scaled to a switcher card;
//  - the CPU time the idle program spends on that desktop in 60 s (`--idle <seconds>` to change):
//    the desktop alone in this process, and the whole application started on that session.
// `--app PROGRAM` prints with another build of the program (the same windows, the same minutes).
// Targets: print ≤ 1.5 × wmctrl, list ≤ 0.5 × wmctrl, thumbnail median < 15 ms, idle CPU < 0.1 s.
#include "BenchStats.h"
#include "XSession.h"

#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// The tests' support library asks for the process's home; the benchmark has no test home.
namespace TestSupport {
QString processHome()
{
    return QDir::tempPath();
}
} // namespace TestSupport

namespace {

double wallNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct ProcessRun
{
    double wall = 0; // seconds
    double cpu = 0;  // user plus system seconds of the process
    size_t bytes = 0;
    int status = -1;
};

// One whole process, its output read to the end (standard error left as it is).
ProcessRun runProcess(std::vector<std::string> arguments)
{
    ProcessRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const double start = wallNow();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        run.bytes += size_t(n);
    ::close(fds[0]);
    rusage usage{};
    int status = 0;
    if (rc == 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                  + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    run.wall = wallNow() - start;
    return run;
}

// One `wmctrl -l -G -p`; seconds of wall time.
double runWmctrl(size_t *bytes)
{
    const ProcessRun run = runProcess({"wmctrl", "-l", "-G", "-p"});
    *bytes = run.bytes;
    return run.wall;
}

// User plus system time of a process, from its stat line; negative when it cannot be read.
double processCpu(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void waitSeconds(QCoreApplication &app, int seconds)
{
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int idleSeconds = 60;
    std::string program = TESSARAN_APPLICATION;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--idle")
            idleSeconds = std::max(0, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--app")
            program = argv[i + 1];
    }
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_desktop_list: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }
    // The runs keep their listing of the desktop entries in a cache folder of the bench's own.
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());

    // 50 windows first: 17 applications with three windows each but the last with two (every
    // fourth without _NET_WM_PID); then 60: three more applications and one large window for the
    // thumbnail, painted in one colour.
    std::vector<std::unique_ptr<XSession::Client>> clients;
    const auto openApplications = [&clients](int from, int to) {
        for (int a = from; a < to; ++a) {
            XSession::Client::Options options;
            options.windowClass = QStringLiteral("Uygulama%1").arg(a);
            options.titles = {QStringLiteral("Belge %1-1").arg(a), QStringLiteral("Belge %1-2").arg(a)};
            if (a != 16)
                options.titles.append(QStringLiteral("Belge %1-3").arg(a));
            options.setPid = a % 4 != 0;
            clients.push_back(std::make_unique<XSession::Client>(options));
        }
    };
    const auto waitForClients = [&clients](int windows) {
        for (auto &client : clients) {
            if (!client->waitReady(60000))
                return false;
        }
        return XSession::waitUntil([windows] { return XSession::wmctrlWindows().size() == windows; }, 60000);
    };
    openApplications(0, 17);
    if (!waitForClients(50)) {
        std::fprintf(stderr, "bench_desktop_list: the 50 windows did not show\n");
        return 1;
    }
    XSession::waitUntil([] { return false; }, 500);
    {
        // The whole processes in turn, so that a change of the machine's load meets both.
        const int pairs = 11;
        std::vector<double> ourWall, ourCpu, peerWall, peerCpu, wallRatio, cpuRatio;
        size_t ourBytes = 0;
        for (int i = 0; i < pairs; ++i) {
            const ProcessRun ours = runProcess({program, "--desktop-print"});
            const ProcessRun peer = runProcess({"wmctrl", "-lpG"});
            if (ours.status != 0 || peer.status != 0) {
                std::fprintf(stderr, "bench_desktop_list: --desktop-print exit %d, wmctrl exit %d\n", ours.status,
                             peer.status);
                return 1;
            }
            ourBytes = ours.bytes;
            ourWall.push_back(ours.wall);
            ourCpu.push_back(ours.cpu);
            peerWall.push_back(peer.wall);
            peerCpu.push_back(peer.cpu);
            wallRatio.push_back(peer.wall > 0 ? ours.wall / peer.wall : 0);
            cpuRatio.push_back(peer.cpu > 0 ? ours.cpu / peer.cpu : 0);
        }
        std::printf("--desktop-print, 50 windows, whole process (%d pairs in turn, %zu bytes printed):\n", pairs,
                    ourBytes);
        std::printf("  --desktop-print:               median %8.3f ms wall, %8.3f ms CPU\n",
                    median(ourWall) * 1e3, median(ourCpu) * 1e3);
        std::printf("  wmctrl -lpG:                   median %8.3f ms wall, %8.3f ms CPU\n",
                    median(peerWall) * 1e3, median(peerCpu) * 1e3);
        std::printf("  ratio (median of the pairs):   wall %.3f, CPU %.3f (target <= 1.0 both)\n", median(wallRatio),
                    median(cpuRatio));

        // Desktop entry files one run opens, as strace sees them: with the listing the runs above
        // kept, and with none (a first run).
        const auto entriesOpened = [&program](bool cold) -> int {
            if (cold)
                QFile::remove(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/tessaran/x11-desktop-entries"));
            QTemporaryDir trace;
            const std::string log = QString(trace.path() + QStringLiteral("/trace")).toStdString();
            if (runProcess({"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", log, program, "--desktop-print"})
                    .status != 0)
                return -1;
            QFile file(QString::fromStdString(log));
            if (!file.open(QIODevice::ReadOnly))
                return -1;
            int opened = 0;
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.contains(".desktop\"") && !line.contains("= -1"))
                    ++opened;
            return opened;
        };
        const int warm = entriesOpened(false);
        const int cold = entriesOpened(true);
        if (warm >= 0 && cold >= 0)
            std::printf("  desktop entries opened:        %d a run, %d with no kept listing\n", warm, cold);
        else
            std::printf("  desktop entries opened:        not counted (strace is needed)\n");
    }

    openApplications(17, 20);
    XSession::Client::Options large;
    large.windowClass = QStringLiteral("Buyuk");
    large.titles = {QStringLiteral("Büyük pencere")};
    large.extra = {QStringLiteral("--geometry"), QStringLiteral("1280x800+300+200"), QStringLiteral("--color"),
                   QStringLiteral("3a6ea5")};
    clients.push_back(std::make_unique<XSession::Client>(large));
    if (!waitForClients(60)) {
        std::fprintf(stderr, "bench_desktop_list: a client did not show its windows\n");
        return 1;
    }
    const quint32 largeWindow = clients.back()->windows().value(0);

    QString why;
    std::unique_ptr<X11Desktop> desktop = X11Desktop::open(&why);
    if (!desktop) {
        std::fprintf(stderr, "bench_desktop_list: %s\n", qPrintable(why));
        return 1;
    }
    if (!XSession::waitUntil([&] { return desktop->windows().size() == 60; }, 60000)) {
        std::fprintf(stderr, "bench_desktop_list: %lld windows listed, not 60\n", qlonglong(desktop->windows().size()));
        return 1;
    }
    // Let the window manager settle before measuring.
    XSession::waitUntil([] { return false; }, 500);
    QCoreApplication::processEvents();

    const int runs = 60;
    size_t bytes = 0;
    std::vector<double> wmctrl, warm, cold;
    int listed = 0, apps = 0;
    for (int i = 0; i < runs; ++i) {
        wmctrl.push_back(runWmctrl(&bytes));

        double start = wallNow();
        QVariant list = desktop->windowList(Desktop::listOptionExcludeDesktopElements, 0);
        QList<RunningApplication> running = desktop->runningApplications();
        warm.push_back(wallNow() - start);

        desktop->invalidate();
        start = wallNow();
        list = desktop->windowList(Desktop::listOptionExcludeDesktopElements, 0);
        running = desktop->runningApplications();
        cold.push_back(wallNow() - start);
        listed = int(list.toList().size());
        apps = int(running.size());
    }
    const double w = median(wmctrl), ours = median(warm), oursCold = median(cold);
    std::printf("windows listed: %d, applications: %d (this program included), wmctrl output: %zu bytes\n", listed,
                apps, bytes);
    std::printf("wmctrl -l -G -p (process):       median %8.3f ms\n", w * 1e3);
    std::printf("windowList + applications:       median %8.3f ms   ratio %.3f (target <= 0.5)\n", ours * 1e3,
                w > 0 ? ours / w : 0);
    std::printf("  the same, everything read again: median %6.3f ms   ratio %.3f (target <= 0.5)\n", oursCold * 1e3,
                w > 0 ? oursCold / w : 0);

    // Thumbnails: the capture as the switcher asks for it, 416 × 260 for a 1280 × 800 window.
    std::vector<double> thumbs;
    QImage last;
    for (int i = 0; i < 30; ++i) {
        bool done = false;
        const double start = wallNow();
        desktop->captureWindowImage(largeWindow, CaptureConfiguration{.width = 416, .height = 260},
                                    [&](QImage image) {
                                        last = image;
                                        done = true;
                                    });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        thumbs.push_back(wallNow() - start);
    }
    std::printf("thumbnail of a 1280x800 window:  median %8.3f ms   %s (target < 15 ms)\n", median(thumbs) * 1e3,
                last.isNull() ? "NO IMAGE" : qPrintable(QStringLiteral("%1x%2").arg(last.width()).arg(last.height())));

    if (idleSeconds > 0) {
        const double cpu0 = cpuNow();
        waitSeconds(app, idleSeconds);
        std::printf("the desktop idle for %d s:        CPU %.4f s (target < 0.1 s)\n", idleSeconds, cpuNow() - cpu0);

        // The application itself on that session, with a home of its own, after its start.
        QTemporaryDir home;
        QProcess tessaran;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tessaran.setProcessEnvironment(env);
        tessaran.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tessaran.start(QStringLiteral(TESSARAN_APPLICATION), {});
        if (tessaran.waitForStarted(10000)) {
            waitSeconds(app, 10);
            const double before = processCpu(tessaran.processId());
            waitSeconds(app, idleSeconds);
            const double after = processCpu(tessaran.processId());
            std::printf("the application idle for %d s:    CPU %.4f s (target < 0.1 s)\n", idleSeconds,
                        before >= 0 && after >= 0 ? after - before : -1.0);
            tessaran.terminate();
            if (!tessaran.waitForFinished(10000))
                tessaran.kill();
        }
    }
    std::printf("load average (1 min): %.2f, cores: %ld\n", loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
