// The X server's memory with the program running beside a desktop of terminals: 40 xterm windows
// (each a process of its own) on the tests' private X session (Xvfb with openbox), the server's
// whole process read from /proc (RSS and PSS, smaps_rollup) without the program, with it (main
// window open, the switcher on but not shown, its start settled) and again once it has quit. The
// rounds interleave: without, with, after, and so on. Target: with / without <= 1.15 (RSS: the
// server's PSS also moves as other X servers on the machine share its libraries or stop).
//
//   bench_xserver_memory [--rounds N] [--terminals N] [--settle MS] [--app PROGRAM]
//                        (5 rounds, 40 terminals, 2500 ms, the built program)
#include "BenchChildren.h"
#include "BenchStats.h"
#include "XSession.h"
#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

// The tests' support library asks for the process's home; the benchmark has no test home.
namespace TestSupport {
QString processHome()
{
    return QDir::tempPath();
}
} // namespace TestSupport

namespace {

struct Memory
{
    double pssMiB = 0;
    double rssMiB = 0;
};

// The X server of the session: the Xvfb the rig started as a child of this process.
pid_t serverPid()
{
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray command = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (command == "Xvfb" && fields.value(1).toLongLong() == ::getpid())
            return pid_t(name.toLongLong());
    }
    return -1;
}

std::optional<Memory> memoryOf(pid_t pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    Memory m;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "Pss:")
            m.pssMiB = parts[1].toDouble() / 1024.0;
        else if (parts[0] == "Rss:")
            m.rssMiB = parts[1].toDouble() / 1024.0;
    }
    return m;
}

int windowsOf(qint64 pid)
{
    const QList<XSession::WmctrlWindow> windows = XSession::wmctrlWindows();
    return int(std::count_if(windows.begin(), windows.end(), [pid](const auto &w) { return w.pid == pid; }));
}

void pause(int ms)
{
    XSession::waitUntil([] { return false; }, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5, terminals = 40, settleMs = 2500;
    QByteArray ours = TESSARAN_APPLICATION;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--terminals")
            terminals = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--settle")
            settleMs = std::max(0, std::atoi(argv[i + 1]));
        else if (a == "--app")
            ours = argv[i + 1];
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty()) {
        std::fprintf(stderr, "bench_xserver_memory: xterm (its Debian package) is not installed\n");
        return 1;
    }
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_xserver_memory: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }
    const pid_t server = serverPid();
    if (server <= 0 || !memoryOf(server)) {
        std::fprintf(stderr, "bench_xserver_memory: the X server's memory cannot be read\n");
        return 1;
    }

    // The terminals, cascaded over the screen as a busy desktop has them.
    QTemporaryDir terminalHome;
    std::vector<pid_t> xterms;
    for (int i = 0; i < terminals; ++i) {
        const QByteArray geometry = "80x24+" + QByteArray::number(20 + 24 * (i % 30)) + "+" +
                                    QByteArray::number(20 + 16 * (i % 30));
        xterms.push_back(benchSpawnQuiet({"xterm", "-geometry", geometry, "-title", "Ucbirim " + QByteArray::number(i + 1)},
                                         benchEnvironmentIn(terminalHome.path())));
    }
    const auto terminalsShown = [&] {
        const QList<XSession::WmctrlWindow> windows = XSession::wmctrlWindows();
        return std::count_if(windows.begin(), windows.end(),
                             [](const auto &w) { return w.title.startsWith(QStringLiteral("Ucbirim ")); }) >= terminals;
    };
    if (!XSession::waitUntil(terminalsShown, 60000)) {
        std::fprintf(stderr, "bench_xserver_memory: the terminals did not all show\n");
        for (pid_t pid : xterms)
            benchStop(pid);
        return 1;
    }
    pause(settleMs);

    QTemporaryDir home;
    {
        // The switcher on, as a user who uses it has it: its pictures are what asked for the most.
        Defaults prefs(AppIdentity::bundleID(), home.filePath(QStringLiteral(".config/tessaran")));
        prefs.setValue(QStringLiteral("enabledModules"), QVariantMap{{QStringLiteral("alttab"), true}});
    }
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::vector<double> without, with, after, ratios;
    for (int r = 0; r < rounds; ++r) {
        const std::optional<Memory> before = memoryOf(server);
        const pid_t pid = benchSpawnQuiet({ours}, benchEnvironmentIn(home.path()));
        if (pid <= 0 || !XSession::waitUntil([pid] { return windowsOf(pid) > 0; }, 60000)) {
            std::fprintf(stderr, "bench_xserver_memory: round %d: the program's window did not show\n", r + 1);
            benchStop(pid);
            break;
        }
        pause(settleMs);
        const std::optional<Memory> running = memoryOf(server);
        benchStop(pid);
        pause(settleMs);
        const std::optional<Memory> quit = memoryOf(server);
        if (!before || !running || !quit)
            break;
        std::printf("round %d, load %.2f: X server RSS without %.1f MiB, with the program %.1f MiB (%.2f×), "
                    "after it quit %.1f MiB; PSS %.1f / %.1f / %.1f MiB\n",
                    r + 1, loadAverage(), before->rssMiB, running->rssMiB, running->rssMiB / before->rssMiB,
                    quit->rssMiB, before->pssMiB, running->pssMiB, quit->pssMiB);
        std::fflush(stdout);
        without.push_back(before->rssMiB);
        with.push_back(running->rssMiB);
        after.push_back(quit->rssMiB);
        ratios.push_back(running->rssMiB / before->rssMiB);
    }
    for (pid_t pid : xterms)
        benchStop(pid);
    if (ratios.empty())
        return 1;
    const double ratio = median(ratios);
    std::printf("medians over %zu rounds, %d xterm windows: X server RSS without %.1f MiB, with the program %.1f "
                "MiB, after it quit %.1f MiB; ratio %.2f (target <= 1.15) %s\n",
                ratios.size(), terminals, median(without), median(with), median(after), ratio,
                ratio <= 1.15 ? "OK" : "FAIL");
    std::printf("load average %s on %ld cores\n", loadAverages().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    return 0;
}
