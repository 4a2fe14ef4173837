// Other programs' windows appearing and going while the application runs, against a bare Qt
// client (bench_floor_qt_client) on the same display in the same churn: both processes' main-thread
// wake-ups (voluntary context switches) and CPU time (all threads) per window change (a window
// came or went), and all their threads' wake-ups.
// Two kinds of churn: paced, 50 windows appearing one after another and each going again a moment
// later (every other one from a program of its own that ends with its window, the rest from five
// programs that stay); and bursts, 50 windows opened at once by the five programs, then closed at
// once. Each with the application's main window open, then closed; each at the machine's own load
// and with busy loops on every core started by the bench. Both processes watch the same churn at
// once, interleaved, so the ratio holds under any load. Runs on the tests' private X session (Xvfb
// with openbox). Target: each figure <= 1.5x the bare client's. With --app
// bench_floor_listening_client in the application's place it measures the least that keeping the
// window list current in the background costs (a connection and a thread of its own, one wait per
// burst, one round trip, one update to the main thread).
//
//   bench_window_churn [--seconds N] [--rounds N] [--busy N] [--app PROGRAM]
//   (paced rounds of 10 s, 1 round per case, a busy loop per core, the built program)
#include "BenchStats.h"
#include "BenchWindows.h"
#include "ProcessUsage.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The tests' support library asks for the process's home; the benchmark has no test home.
namespace TestSupport {
QString processHome()
{
    return QDir::tempPath();
}
} // namespace TestSupport

namespace {

using Clients = std::vector<std::unique_ptr<XSession::Client>>;

struct Round
{
    double ourCpu = 0, peerCpu = 0;                 // seconds per window change
    double ourMain = 0, peerMain = 0;               // main-thread wake-ups per window change
    double ourWakeups = 0, peerWakeups = 0;         // all threads, per window change
    double load = 0;
    int changes = 0;
    QByteArray ourThreads, peerThreads, ourThreadsCpu, peerThreadsCpu;
};

// The churn `run` makes (it returns how many windows came or went) with both processes watched over
// the same seconds, read often enough that a thread ending meanwhile counts.
Round measure(qint64 ours, qint64 peer, const std::function<int(const std::function<void()> &)> &run)
{
    Usage ourUsage(ours), peerUsage(peer);
    ourUsage.read();
    peerUsage.read();
    const int changes = run([&] {
        ourUsage.read();
        peerUsage.read();
    });
    pause(1000); // what the last window's going still causes
    ourUsage.read();
    peerUsage.read();
    Round round;
    round.changes = std::max(1, changes);
    const double n = round.changes;
    round.ourCpu = ourUsage.cpu() / n;
    round.peerCpu = peerUsage.cpu() / n;
    round.ourMain = double(ourUsage.mainWakeups()) / n;
    round.peerMain = double(peerUsage.mainWakeups()) / n;
    round.ourWakeups = double(ourUsage.wakeups()) / n;
    round.peerWakeups = double(peerUsage.wakeups()) / n;
    round.load = loadAverage();
    round.ourThreads = ourUsage.byThread();
    round.peerThreads = peerUsage.byThread();
    round.ourThreadsCpu = ourUsage.cpuByThread();
    round.peerThreadsCpu = peerUsage.cpuByThread();
    return round;
}

// Paced: 50 windows, one per step, each going three steps after it came.
int paced(Clients &stay, int seconds, const std::function<void()> &sample)
{
    const int count = 50;
    const int stepMs = seconds * 1000 / count;
    const int lifeSteps = 3;
    struct Shown
    {
        XSession::Client *client = nullptr;
        std::unique_ptr<XSession::Client> own; // a program that ends with its window
        quint32 window = 0;
        int goesAt = 0;
    };
    std::deque<Shown> shown;
    int changes = 0;
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < count + lifeSteps; ++step) {
        while (!shown.empty() && shown.front().goesAt <= step) {
            Shown &s = shown.front();
            changes += s.window ? 1 : 0;
            if (s.own)
                s.own->send(QStringLiteral("quit"));
            else
                s.client->send(QStringLiteral("close %1").arg(s.window, 0, 16));
            shown.pop_front();
        }
        if (step < count) {
            Shown s;
            s.goesAt = step + lifeSteps;
            const QString title = QStringLiteral("Gelip giden %1").arg(step);
            if (step % 2) {
                XSession::Client::Options options;
                options.windowClass = QStringLiteral("Gecici%1").arg(step);
                options.titles = {title};
                s.own = std::make_unique<XSession::Client>(options);
                if (s.own->waitReady(10000))
                    s.window = s.own->windows().value(0);
            } else {
                s.client = stay[size_t(step / 2) % stay.size()].get();
                s.window = s.client->send(QStringLiteral("open ") + title, 10000);
            }
            changes += s.window ? 1 : 0;
            shown.push_back(std::move(s));
        }
        while (clock.elapsed() < qint64(step + 1) * stepMs) {
            pause(100);
            sample();
        }
    }
    return changes;
}

// Bursts: 50 windows opened at once by the programs that stay, then closed at once; three times.
int bursts(Clients &stay, const std::function<void()> &sample)
{
    const int perClient = 10;
    int changes = 0;
    for (int burst = 0; burst < 3; ++burst) {
        for (size_t c = 0; c < stay.size(); ++c) {
            QByteArray lines;
            for (int i = 0; i < perClient; ++i)
                lines += QStringLiteral("open Yığın %1-%2-%3\n").arg(burst).arg(c).arg(i).toUtf8();
            stay[c]->process().write(lines);
        }
        const auto ofStaying = [&] {
            QList<quint32> ids;
            for (const auto &client : stay)
                ids += windowsOf(client->pid());
            return ids;
        };
        const qsizetype base = qsizetype(stay.size()); // each program's own first window
        QList<quint32> ids;
        XSession::waitUntil([&] { return (ids = ofStaying()).size() >= base + qsizetype(stay.size()) * perClient; }, 30000);
        sample();
        pause(500);
        sample();
        QHash<qint64, QByteArray> closes;
        for (const auto &client : stay) {
            const QList<quint32> own = windowsOf(client->pid());
            for (quint32 id : own.mid(1))
                closes[client->pid()] += QStringLiteral("close %1\n").arg(id, 0, 16).toUtf8();
        }
        changes += 2 * int(ids.size() - base);
        for (const auto &client : stay)
            client->process().write(closes.value(client->pid()));
        XSession::waitUntil([&] { return ofStaying().size() <= base; }, 30000);
        sample();
        pause(500);
        sample();
    }
    return changes;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : (a > 0 ? 99.0 : 1.0);
}

// Busy loops on `count` cores until stopped: the high load.
struct Busy
{
    explicit Busy(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long n = 0;
                while (true)
                    n = n + 1;
            }
            if (pid > 0)
                pids.push_back(pid);
        }
    }
    ~Busy()
    {
        for (pid_t pid : pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::vector<pid_t> pids;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 10, rounds = 1;
    int busy = int(sysconf(_SC_NPROCESSORS_ONLN));
    QString program = QStringLiteral(TESSARAN_APPLICATION);
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--app")
            program = QString::fromLocal8Bit(argv[i + 1]);
        else if (QByteArray(argv[i]) == "--seconds")
            seconds = std::max(5, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--busy")
            busy = std::max(0, std::atoi(argv[i + 1]));
    }
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_window_churn: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }

    // The application with a home of its own, on the session's display.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess tessaran, peer;
    for (QProcess *process : {&tessaran, &peer}) {
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    tessaran.start(program, {});
    peer.start(QStringLiteral(TESSARAN_BENCH_DIR "/bench_floor_qt_client"), {});
    if (!tessaran.waitForStarted(10000) || !peer.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_window_churn: the programs did not start\n");
        return 1;
    }
    QList<quint32> main;
    if (!XSession::waitUntil([&] { return !(main = windowsOf(tessaran.processId())).isEmpty(); }, 60000)) {
        std::fprintf(stderr, "bench_window_churn: the main window did not show\n");
        return 1;
    }
    Clients stay;
    for (int i = 0; i < 5; ++i) {
        XSession::Client::Options options;
        options.windowClass = QStringLiteral("Kalan%1").arg(i);
        options.titles = {QStringLiteral("Kalan %1").arg(i)};
        options.extra = {QStringLiteral("--geometry"), QStringLiteral("300x200+%1+%2").arg(40 + i * 60).arg(40 + i * 40)};
        stay.push_back(std::make_unique<XSession::Client>(options));
        stay.back()->waitReady(10000);
    }
    pause(5000); // start-up's own work settles

    bool allOk = true;
    for (const bool mainOpen : {true, false}) {
        if (!mainOpen) {
            for (quint32 id : main)
                XSession::run(QStringLiteral("wmctrl"),
                              {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(id, 0, 16)});
            if (!XSession::waitUntil([&] { return windowsOf(tessaran.processId()).isEmpty(); }, 20000)) {
                std::fprintf(stderr, "bench_window_churn: the main window did not close\n");
                return 1;
            }
            pause(2000);
        }
        for (const int loops : {0, busy}) {
            std::optional<Busy> load;
            if (loops > 0) {
                load.emplace(loops);
                pause(3000);
            }
            for (const bool burst : {false, true}) {
                std::vector<double> ourCpu, peerCpu, ourMain, peerMain, loads;
                Round last;
                for (int r = 0; r < rounds; ++r) {
                    if (tessaran.state() != QProcess::Running || peer.state() != QProcess::Running) {
                        std::fprintf(stderr, "bench_window_churn: a program ended\n");
                        return 1;
                    }
                    last = measure(tessaran.processId(), peer.processId(), [&](const std::function<void()> &sample) {
                        return burst ? bursts(stay, sample) : paced(stay, seconds, sample);
                    });
                    ourCpu.push_back(last.ourCpu);
                    peerCpu.push_back(last.peerCpu);
                    ourMain.push_back(last.ourMain);
                    peerMain.push_back(last.peerMain);
                    loads.push_back(last.load);
                }
                const double mainRatio = ratio(median(ourMain), median(peerMain));
                const double cpuRatio = ratio(median(ourCpu), median(peerCpu));
                const bool ok = mainRatio <= 1.5 && cpuRatio <= 1.5;
                allOk = allOk && ok;
                std::printf("%s churn, main window %s, %s load (1-min average %.2f), %d changes:\n"
                            "  main thread per change: ours %.2f, bare Qt client %.2f wake-ups, ratio %.2f\n"
                            "  cpu per change: ours %.2f ms, bare Qt client %.2f ms, ratio %.2f  (target <= 1.50) %s\n"
                            "  all threads per change: ours %.2f, bare Qt client %.2f wake-ups\n"
                            "  wake-ups by thread: ours %s; bare Qt client %s\n"
                            "  cpu ms by thread: ours %s; bare Qt client %s\n",
                            burst ? "burst" : "paced", mainOpen ? "open" : "closed", loops ? "high" : "low",
                            median(loads), last.changes, median(ourMain), median(peerMain), mainRatio,
                            median(ourCpu) * 1000, median(peerCpu) * 1000, cpuRatio, ok ? "OK" : "FAIL",
                            last.ourWakeups, last.peerWakeups, last.ourThreads.constData(),
                            last.peerThreads.constData(), last.ourThreadsCpu.constData(),
                            last.peerThreadsCpu.constData());
                std::fflush(stdout);
            }
        }
    }
    std::printf("%s; cores: %ld\n", allOk ? "all OK" : "some FAIL", sysconf(_SC_NPROCESSORS_ONLN));
    stay.clear();
    tessaran.terminate();
    peer.terminate();
    tessaran.waitForFinished(10000);
    peer.waitForFinished(10000);
    return 0;
}
