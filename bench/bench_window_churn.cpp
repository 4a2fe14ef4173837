// Other programs' windows appearing and going while the application runs with its main window
// closed, against a bare Qt client (bench_floor_qt_client) on the same display in the same churn:
// both processes' CPU time and wake-ups (voluntary context switches of all their threads) over
// the same seconds, and their main threads' wake-ups per window change (a window came or went).
// Per round, 50 windows appear one after another and each goes again a moment later: every other
// one from a program of its own that ends with its window, the rest from five programs that stay.
// Both watch the same churn at once, so the ratio holds under any load. Runs on the tests'
// private X session (Xvfb with openbox). Target: each figure <= 2x the bare client's.
//
//   bench_window_churn [--seconds N] [--rounds N] [--app PROGRAM]   (20 s, 3 rounds, the built program)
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
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

// The tests' support library asks for the process's home; the benchmark has no test home.
namespace TestSupport {
QString processHome()
{
    return QDir::tempPath();
}
} // namespace TestSupport

namespace {

struct Round
{
    double ourCpu = 0, peerCpu = 0, ourWakeups = 0, peerWakeups = 0, load = 0;
    double ourMainPerChange = 0, peerMainPerChange = 0; // main-thread wake-ups per window that came or went
    int windows = 0, changes = 0;
    QByteArray ourThreads, peerThreads;
};

// One round of churn with both processes watched over the same seconds.
std::optional<Round> churn(qint64 ours, qint64 peer, int seconds)
{
    const int count = 50;
    const int stepMs = seconds * 1000 / count;
    const int lifeSteps = 3; // each window goes three steps after it came
    std::vector<std::unique_ptr<XSession::Client>> stay;
    for (int i = 0; i < 5; ++i) {
        XSession::Client::Options options;
        options.windowClass = QStringLiteral("Kalan%1").arg(i);
        options.titles = {};
        options.extra = {QStringLiteral("--geometry"), QStringLiteral("300x200+%1+%2").arg(40 + i * 60).arg(40 + i * 40)};
        stay.push_back(std::make_unique<XSession::Client>(options));
    }
    pause(1000);

    Usage ourUsage(ours), peerUsage(peer);
    ourUsage.read();
    peerUsage.read();
    struct Shown
    {
        XSession::Client *client = nullptr;
        std::unique_ptr<XSession::Client> own; // a program that ends with its window
        quint32 window = 0;
        int goesAt = 0;
    };
    std::deque<Shown> shown;
    int windows = 0, changes = 0;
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
            windows += s.window ? 1 : 0;
            changes += s.window ? 1 : 0;
            shown.push_back(std::move(s));
        }
        // The pace, and the two processes read often enough that a thread ending meanwhile counts.
        while (clock.elapsed() < qint64(step + 1) * stepMs) {
            pause(100);
            ourUsage.read();
            peerUsage.read();
        }
    }
    pause(1000); // what the last window's going still causes
    ourUsage.read();
    peerUsage.read();
    const double elapsed = double(clock.elapsed()) / 1000.0;
    Round round;
    round.ourCpu = ourUsage.cpu();
    round.peerCpu = peerUsage.cpu();
    round.ourWakeups = double(ourUsage.wakeups()) / elapsed;
    round.peerWakeups = double(peerUsage.wakeups()) / elapsed;
    round.load = loadAverage();
    round.windows = windows;
    round.changes = changes;
    if (changes > 0) {
        round.ourMainPerChange = double(ourUsage.mainWakeups()) / changes;
        round.peerMainPerChange = double(peerUsage.mainWakeups()) / changes;
    }
    round.ourThreads = ourUsage.byThread();
    round.peerThreads = peerUsage.byThread();
    return round;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : (a > 0 ? 99.0 : 1.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 20, rounds = 3;
    QString program = QStringLiteral(TESSARAN_APPLICATION);
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--app")
            program = QString::fromLocal8Bit(argv[i + 1]);
        else if (QByteArray(argv[i]) == "--seconds")
            seconds = std::max(5, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_window_churn: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }

    // The application with a home of its own, on the session's display; its main window is closed.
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
    for (quint32 id : main)
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(id, 0, 16)});
    if (!XSession::waitUntil([&] { return windowsOf(tessaran.processId()).isEmpty(); }, 20000)) {
        std::fprintf(stderr, "bench_window_churn: the main window did not close\n");
        return 1;
    }
    pause(5000); // start-up's own work settles
    if (tessaran.state() != QProcess::Running || peer.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_window_churn: a program ended\n");
        return 1;
    }

    std::vector<double> ourCpu, peerCpu, ourWake, peerWake, cpuRatios, wakeRatios, ourMain, peerMain, mainRatios;
    for (int r = 0; r < rounds; ++r) {
        const std::optional<Round> round = churn(tessaran.processId(), peer.processId(), seconds);
        if (!round)
            return 1;
        std::printf("round %d, load %.2f, %d windows came and went in %d s: ours cpu %.3f s, %.1f wake-ups/s; "
                    "bare Qt client cpu %.3f s, %.1f wake-ups/s\n",
                    r + 1, round->load, round->windows, seconds, round->ourCpu, round->ourWakeups, round->peerCpu,
                    round->peerWakeups);
        std::printf("  main thread per window change (%d came or went): ours %.1f, bare Qt client %.1f wake-ups\n",
                    round->changes, round->ourMainPerChange, round->peerMainPerChange);
        std::printf("  wake-ups by thread: ours %s; bare Qt client %s\n", round->ourThreads.constData(),
                    round->peerThreads.constData());
        std::fflush(stdout);
        ourCpu.push_back(round->ourCpu);
        peerCpu.push_back(round->peerCpu);
        ourWake.push_back(round->ourWakeups);
        peerWake.push_back(round->peerWakeups);
        cpuRatios.push_back(ratio(round->ourCpu, round->peerCpu));
        wakeRatios.push_back(ratio(round->ourWakeups, round->peerWakeups));
        ourMain.push_back(round->ourMainPerChange);
        peerMain.push_back(round->peerMainPerChange);
        mainRatios.push_back(ratio(round->ourMainPerChange, round->peerMainPerChange));
    }
    const double cpu = median(cpuRatios), wake = median(wakeRatios), mainWake = median(mainRatios);
    std::printf("medians: ours cpu %.3f s, %.1f wake-ups/s; bare Qt client cpu %.3f s, %.1f wake-ups/s\n"
                "  cpu ratio %.2f (target <= 2.00) %s; wake-up ratio %.2f (target <= 2.00) %s\n",
                median(ourCpu), median(ourWake), median(peerCpu), median(peerWake), cpu, cpu <= 2.0 ? "OK" : "FAIL",
                wake, wake <= 2.0 ? "OK" : "FAIL");
    std::printf("  main thread per window change: ours %.1f, bare Qt client %.1f wake-ups, ratio %.2f (target <= 2.00) %s\n",
                median(ourMain), median(peerMain), mainWake, mainWake <= 2.0 ? "OK" : "FAIL");
    std::printf("load average (1 min): %.2f, cores: %ld\n", loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    tessaran.terminate();
    peer.terminate();
    tessaran.waitForFinished(10000);
    peer.waitForFinished(10000);
    return 0;
}
