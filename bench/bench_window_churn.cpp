// Other programs' windows appearing and going while the application runs, under openbox with the
// configuration it ships (which keeps some of the application's default keys for itself, so the
// application waits for them to come free), beside three peers watching the same churn on the same
// display at the same time: a bare Qt client (bench_floor_qt_client), the floor program
// (bench_floor_listening_client: a Qt client with a window and a thread of its own that keeps the
// window list current, one round trip and one update per burst, nothing else read or done) and
// lxqt-panel with its task bar alone (a Qt task bar that draws a button per window). For each
// process: main-thread wake-ups (voluntary context switches) and CPU time (all threads) per window
// change (a window came or went), and all its threads' wake-ups.
// Two kinds of churn: paced, 50 windows appearing one after another and each going again a moment
// later (every other one from a program of its own that ends with its window, the rest from five
// programs that stay); and bursts, 50 windows opened at once by the five programs, then closed at
// once. Each with the application's main window open, then closed; each at the machine's own load
// and with busy loops on every core started by the bench. The processes run side by side, so the
// ratios hold under any load. Runs on the tests' private X session (Xvfb with openbox) with a
// private session bus. Goals: main-thread wake-ups <= 1.5x the bare client's; CPU <= 1.5x the
// floor program's and <= lxqt-panel's.
//
//   bench_window_churn [--seconds N] [--rounds N] [--busy N] [--app PROGRAM] [--case WORDS]
//   (paced rounds of 10 s, 1 round per case, a busy loop per core, the built program, every case;
//   --case "paced open high" runs only the cases whose name has all those words)
#include "BenchStats.h"
#include "BenchWindows.h"
#include "PermissionStoreBus.h"
#include "ProcessUsage.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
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

// The processes watched, in this order: the application, the bare client, the floor, the panel.
enum Peer { ours, bare, floorProgram, panel, peerCount };
constexpr const char *peerNames[peerCount] = {"ours", "bare Qt client", "floor program", "lxqt-panel"};

struct Figures
{
    double cpu = 0;     // seconds per window change, all threads
    double main = 0;    // main-thread wake-ups per window change
    double wakeups = 0; // all threads, per window change
    QByteArray threads, threadsCpu;
};

struct Round
{
    Figures of[peerCount];
    double load = 0;
    int changes = 0;
};

// The churn `run` makes (it returns how many windows came or went) with every process watched over
// the same seconds, read often enough that a thread ending meanwhile counts.
Round measure(const std::vector<qint64> &pids, const std::function<int(const std::function<void()> &)> &run)
{
    std::vector<Usage> usage;
    for (qint64 pid : pids)
        usage.emplace_back(pid);
    const auto readAll = [&] {
        for (Usage &u : usage)
            u.read();
    };
    readAll();
    const int changes = run(readAll);
    pause(1000); // what the last window's going still causes
    readAll();
    Round round;
    round.changes = std::max(1, changes);
    const double n = round.changes;
    for (size_t i = 0; i < usage.size(); ++i) {
        Figures &f = round.of[i];
        f.cpu = usage[i].cpu() / n;
        f.main = double(usage[i].mainWakeups()) / n;
        f.wakeups = double(usage[i].wakeups()) / n;
        f.threads = usage[i].byThread();
        f.threadsCpu = usage[i].cpuByThread();
    }
    round.load = loadAverage();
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

// lxqt-panel with its task bar alone, in a home of its own: its configuration file.
bool writePanelConfig(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write("panels=panel1\n\n[panel1]\nplugins=taskbar\nposition=Bottom\ndesktop=0\n\n"
                      "[taskbar]\ntype=taskbar\nbuttonWidth=220\ngroupingEnabled=false\n") > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 10, rounds = 1;
    int busy = int(sysconf(_SC_NPROCESSORS_ONLN));
    QString program = QStringLiteral(TESSARAN_APPLICATION);
    QStringList caseWords;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--app")
            program = QString::fromLocal8Bit(argv[i + 1]);
        else if (QByteArray(argv[i]) == "--seconds")
            seconds = std::max(5, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--busy")
            busy = std::max(0, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--case")
            caseWords = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    // A case is named by its kind, the main window's state and the load: "burst closed high".
    const auto chosen = [&](std::optional<bool> burst, std::optional<bool> open, std::optional<bool> high) {
        const QStringList words = {burst ? (*burst ? QStringLiteral("burst") : QStringLiteral("paced")) : QString(),
                                   open ? (*open ? QStringLiteral("open") : QStringLiteral("closed")) : QString(),
                                   high ? (*high ? QStringLiteral("high") : QStringLiteral("low")) : QString()};
        const QStringList all = {QStringLiteral("burst"), QStringLiteral("paced"), QStringLiteral("open"),
                                 QStringLiteral("closed"), QStringLiteral("high"), QStringLiteral("low")};
        return std::all_of(caseWords.cbegin(), caseWords.cend(), [&](const QString &word) {
            const qsizetype at = all.indexOf(word);
            return at < 0 || words[at / 2].isEmpty() || words[at / 2] == word;
        });
    };
    const QString panelProgram = QStandardPaths::findExecutable(QStringLiteral("lxqt-panel"));
    if (panelProgram.isEmpty()) {
        std::fprintf(stderr, "bench_window_churn: lxqt-panel is not installed (scripts/setup-bench-deps.sh)\n");
        return 1;
    }
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_window_churn: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }
    // Openbox as installed, reading its configuration where the system keeps it.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_DIRS"))
        qputenv("XDG_CONFIG_DIRS", "/etc/xdg");
    if (!XSession::useOpenboxDefaultConfig()) {
        std::fprintf(stderr, "bench_window_churn: openbox with its own configuration did not start: %s\n",
                     qPrintable(XSession::failure()));
        return 1;
    }
    // A session bus, as a desktop session has one: its address is in this process's environment.
    QTemporaryDir busScratch;
    PermissionStoreBus sessionBus(busScratch.path());
    if (!sessionBus.startBus()) {
        std::fprintf(stderr, "bench_window_churn: no session bus (dbus-daemon)\n");
        return 1;
    }

    // Each program with a home of its own, on the session's display.
    QTemporaryDir homes;
    const auto environment = [&](const QString &name) {
        const QString home = homes.filePath(name);
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    };
    const QString panelConfig = homes.filePath(QStringLiteral("panel.conf"));
    if (!writePanelConfig(panelConfig)) {
        std::fprintf(stderr, "bench_window_churn: lxqt-panel's configuration could not be written\n");
        return 1;
    }
    QProcess processes[peerCount];
    const QString programs[peerCount] = {program, QStringLiteral(TESSARAN_BENCH_DIR "/bench_floor_qt_client"),
                                         QStringLiteral(TESSARAN_BENCH_DIR "/bench_floor_listening_client"),
                                         panelProgram};
    const QStringList arguments[peerCount] = {{QStringLiteral("--print-shortcuts")}, {}, {},
                                              {QStringLiteral("--config"), panelConfig}};
    for (int i = 0; i < peerCount; ++i) {
        processes[i].setProcessEnvironment(environment(QString::number(i)));
        processes[i].setStandardOutputFile(QProcess::nullDevice());
        if (i != ours)
            processes[i].setStandardErrorFile(QProcess::nullDevice());
        processes[i].start(programs[i], arguments[i]);
    }
    for (QProcess &process : processes) {
        if (!process.waitForStarted(10000)) {
            std::fprintf(stderr, "bench_window_churn: %s did not start\n", qPrintable(process.program()));
            return 1;
        }
    }
    QProcess &tessaran = processes[ours];
    // Its listing of the shortcuts: which keys the window manager keeps.
    QByteArray log;
    XSession::waitUntil([&] {
        log += tessaran.readAllStandardError();
        return log.contains("taskmgr.show");
    }, 60000);
    QByteArrayList refused;
    for (const QByteArray &line : log.split('\n'))
        if (line.startsWith("BAŞARISIZ"))
            refused << line;
    std::printf("keys the window manager keeps: %s\n", refused.isEmpty() ? "none" : refused.join("; ").constData());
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
    std::vector<qint64> pids;
    for (const QProcess &process : processes)
        pids.push_back(process.processId());

    bool allOk = true;
    for (const bool mainOpen : {true, false}) {
        if (!chosen({}, mainOpen, {}))
            continue;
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
            if (!chosen({}, mainOpen, loops > 0))
                continue;
            std::optional<Busy> load;
            if (loops > 0) {
                load.emplace(loops);
                pause(3000);
            }
            for (const bool burst : {false, true}) {
                if (!chosen(burst, mainOpen, loops > 0))
                    continue;
                std::vector<double> cpu[peerCount], mainWakeups[peerCount], loads;
                Round last;
                for (int r = 0; r < rounds; ++r) {
                    for (const QProcess &process : processes) {
                        if (process.state() != QProcess::Running) {
                            std::fprintf(stderr, "bench_window_churn: %s ended\n", qPrintable(process.program()));
                            return 1;
                        }
                    }
                    last = measure(pids, [&](const std::function<void()> &sample) {
                        return burst ? bursts(stay, sample) : paced(stay, seconds, sample);
                    });
                    for (int i = 0; i < peerCount; ++i) {
                        cpu[i].push_back(last.of[i].cpu);
                        mainWakeups[i].push_back(last.of[i].main);
                    }
                    loads.push_back(last.load);
                }
                const double wakeRatio = ratio(median(mainWakeups[ours]), median(mainWakeups[bare]));
                const double floorRatio = ratio(median(cpu[ours]), median(cpu[floorProgram]));
                const double panelRatio = ratio(median(cpu[ours]), median(cpu[panel]));
                const bool ok = wakeRatio <= 1.5 && floorRatio <= 1.5 && panelRatio <= 1.0;
                allOk = allOk && ok;
                std::printf("%s churn, main window %s, %s load (1-min average %.2f), %d changes:\n",
                            burst ? "burst" : "paced", mainOpen ? "open" : "closed", loops ? "high" : "low",
                            median(loads), last.changes);
                for (int i = 0; i < peerCount; ++i)
                    std::printf("  %-15s main thread %.2f wake-ups, cpu %.3f ms, all threads %.2f wake-ups per change\n"
                                "  %-15s   wake-ups by thread: %s\n  %-15s   cpu ms by thread: %s\n",
                                peerNames[i], median(mainWakeups[i]), median(cpu[i]) * 1000, last.of[i].wakeups, "",
                                last.of[i].threads.constData(), "", last.of[i].threadsCpu.constData());
                std::printf("  main-thread wake-ups / bare Qt client's: %.2f (goal <= 1.50) %s\n"
                            "  cpu / floor program's: %.2f (goal <= 1.50) %s\n"
                            "  cpu / lxqt-panel's: %.2f (goal <= 1.00) %s\n",
                            wakeRatio, wakeRatio <= 1.5 ? "OK" : "FAIL", floorRatio, floorRatio <= 1.5 ? "OK" : "FAIL",
                            panelRatio, panelRatio <= 1.0 ? "OK" : "FAIL");
                std::fflush(stdout);
            }
        }
    }
    std::printf("%s; cores: %ld\n", allOk ? "all OK" : "some FAIL", sysconf(_SC_NPROCESSORS_ONLN));
    stay.clear();
    for (QProcess &process : processes)
        process.terminate();
    for (QProcess &process : processes)
        process.waitForFinished(10000);
    return 0;
}
