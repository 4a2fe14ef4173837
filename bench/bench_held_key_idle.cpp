// The application idle on a desktop whose window manager keeps one of its keys: openbox with the
// configuration it ships (/etc/xdg/openbox/rc.xml binds Alt+Tab and Ctrl+Alt+arrows for itself),
// the switcher and snapping switched on, the main window closed, nothing happening. Counts the
// wake-ups (voluntary context switches of all threads) minute by minute beside a bare Qt window
// (bench_floor_qt_window) on the same display over the same minutes, and how often the program
// woke at all (a retry wakes it once, the reading of its answers once more). The refused keys are
// asked for again less and less often, all in one round trip; target: after the first minute, the
// program woken less than once a minute. Each retry is counted on its own too: the main thread's
// wake-ups in the burst of seconds it woke in (target: at most 2, the timer and the one reading of
// all the grabs' answers).
// Runs on the tests' private X session (Xvfb).
//
//   bench_held_key_idle [--seconds N] [--app PROGRAM]   (600 s, the built program; at least 70)
#include "BenchStats.h"
#include "BenchWindows.h"
#include "ProcessUsage.h"
#include "XSession.h"

#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

// The tests' support library asks for the process's home; the benchmark has no test home.
namespace TestSupport {
QString processHome()
{
    return QDir::tempPath();
}
} // namespace TestSupport

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 600;
    QString program = QStringLiteral(TESSARAN_APPLICATION);
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--app")
            program = QString::fromLocal8Bit(argv[i + 1]);
        else if (QByteArray(argv[i]) == "--seconds")
            seconds = std::max(70, std::atoi(argv[i + 1]));
    }
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_held_key_idle: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }
    // Openbox as installed, reading its configuration where the system keeps it.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_DIRS"))
        qputenv("XDG_CONFIG_DIRS", "/etc/xdg");
    if (!XSession::useOpenboxDefaultConfig()) {
        std::fprintf(stderr, "bench_held_key_idle: openbox with its own configuration did not start: %s\n",
                     qPrintable(XSession::failure()));
        return 1;
    }

    QTemporaryDir home;
    {
        Defaults prefs(AppIdentity::bundleID(), home.filePath(QStringLiteral(".config/tessaran")));
        prefs.setValue(QStringLiteral("enabledModules"),
                       QVariantMap{{QStringLiteral("alttab"), true}, {QStringLiteral("snap"), true}});
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess tessaran, peer;
    for (QProcess *process : {&tessaran, &peer}) {
        process->setProcessEnvironment(env);
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    peer.setStandardErrorFile(QProcess::nullDevice());
    tessaran.start(program, {QStringLiteral("--print-shortcuts")});
    peer.start(QStringLiteral(TESSARAN_BENCH_DIR "/bench_floor_qt_window"), {});
    if (!tessaran.waitForStarted(10000) || !peer.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_held_key_idle: the programs did not start\n");
        return 1;
    }
    // Its listing of the shortcuts: which keys the window manager keeps.
    QByteArray log;
    XSession::waitUntil([&] {
        log += tessaran.readAllStandardError();
        return log.contains("alttab.all") && log.contains("taskmgr.show");
    }, 60000);
    QByteArrayList refused;
    for (const QByteArray &line : log.split('\n'))
        if (line.startsWith("BAŞARISIZ"))
            refused << line;
    if (refused.isEmpty()) {
        std::fprintf(stderr, "bench_held_key_idle: the window manager keeps none of the keys:\n%s\n", log.constData());
        return 1;
    }
    std::printf("keys the window manager keeps: %s\n", refused.join("; ").constData());

    QList<quint32> main;
    if (!XSession::waitUntil([&] { return !(main = windowsOf(tessaran.processId())).isEmpty(); }, 60000)) {
        std::fprintf(stderr, "bench_held_key_idle: the main window did not show\n");
        return 1;
    }
    for (quint32 id : main)
        XSession::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(id, 0, 16)});
    if (!XSession::waitUntil([&] { return windowsOf(tessaran.processId()).isEmpty(); }, 20000)) {
        std::fprintf(stderr, "bench_held_key_idle: the main window did not close\n");
        return 1;
    }

    // From the main window's closing on, nothing happens on the desktop.
    Usage ours(tessaran.processId()), bare(peer.processId());
    ours.read();
    bare.read();
    QElapsedTimer clock;
    clock.start();
    quint64 oursAtMinute = 0, bareAtMinute = 0, oursFirstMinute = 0, oursLastSecond = 0;
    // The retries: runs of seconds in which the main thread woke, nothing else happening.
    struct Burst
    {
        double at = 0;
        quint64 main = 0, all = 0;
    };
    std::vector<Burst> bursts;
    quint64 mainLastSecond = 0;
    bool inBurst = false;
    bool wokeLastSecond = false;
    int minute = 0, wokeSeconds = 0, wokeSecondsAtMinute = 0, wokeSecondsFirstMinute = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        pause(1000); // read often, so a thread that ends meanwhile counts
        (void)tessaran.readAllStandardError(); // its log, not needed, never left to fill the pipe
        ours.read();
        bare.read();
        // The times the program woke at all: one wake with its round trips to the server (each a
        // thread that slept and was woken) counts once here, also when its answers, read a moment
        // later, fall into the next second.
        const bool woke = ours.wakeups() != oursLastSecond;
        if (woke && !wokeLastSecond)
            ++wokeSeconds;
        wokeLastSecond = woke;
        const qint64 elapsed = clock.elapsed();
        const quint64 mainNow = ours.mainWakeups();
        if (mainNow != mainLastSecond) {
            if (!inBurst)
                bursts.push_back({double(elapsed) / 1000.0, 0, 0});
            bursts.back().main += mainNow - mainLastSecond;
            bursts.back().all += ours.wakeups() - oursLastSecond;
            inBurst = true;
        } else {
            inBurst = false;
        }
        mainLastSecond = mainNow;
        oursLastSecond = ours.wakeups();
        if (elapsed >= qint64(minute + 1) * 60000 || elapsed >= qint64(seconds) * 1000) {
            ++minute;
            std::printf("minute %d (to %.0f s), load %.2f: ours %llu wake-ups in %d separate wakes, bare Qt window %llu\n",
                        minute, double(elapsed) / 1000.0, loadAverage(),
                        static_cast<unsigned long long>(ours.wakeups() - oursAtMinute), wokeSeconds - wokeSecondsAtMinute,
                        static_cast<unsigned long long>(bare.wakeups() - bareAtMinute));
            std::fflush(stdout);
            wokeSecondsAtMinute = wokeSeconds;
            if (minute == 1) {
                oursFirstMinute = ours.wakeups();
                wokeSecondsFirstMinute = wokeSeconds;
            }
            oursAtMinute = ours.wakeups();
            bareAtMinute = bare.wakeups();
        }
        if (tessaran.state() != QProcess::Running || peer.state() != QProcess::Running) {
            std::fprintf(stderr, "bench_held_key_idle: a program ended\n");
            return 1;
        }
    }
    const double total = double(clock.elapsed()) / 1000.0;
    const double rest = (total - 60) / 60.0;
    const double perMinute = rest > 0 ? double(ours.wakeups() - oursFirstMinute) / rest : 0;
    const double wokePerMinute = rest > 0 ? double(wokeSeconds - wokeSecondsFirstMinute) / rest : 0;
    std::printf("%.0f s idle: ours %llu wake-ups (%llu in the first minute) in %d separate wakes, bare Qt window %llu\n",
                total, static_cast<unsigned long long>(ours.wakeups()), static_cast<unsigned long long>(oursFirstMinute),
                wokeSeconds, static_cast<unsigned long long>(bare.wakeups()));
    std::printf("  wake-ups by thread: ours %s; bare Qt window %s\n", ours.byThread().constData(), bare.byThread().constData());
    std::printf("  after the first minute: ours woke %.2f times a minute (target < 1) %s; %.2f thread wake-ups a "
                "minute with their round trips\n",
                wokePerMinute, wokePerMinute < 1.0 ? "OK" : "FAIL", perMinute);
    // A burst in the first minute may still be the closing of the main window.
    quint64 costliest = 0;
    int counted = 0;
    for (const Burst &burst : bursts) {
        const bool late = burst.at > 60;
        std::printf("  woke at %.0f s: main thread %llu wake-ups, all threads %llu%s\n", burst.at,
                    static_cast<unsigned long long>(burst.main), static_cast<unsigned long long>(burst.all),
                    late ? "" : " (first minute)");
        if (late) {
            costliest = std::max(costliest, burst.main);
            ++counted;
        }
    }
    const bool retriesOK = counted > 0 && costliest <= 2;
    std::printf("  a retry after the first minute: at most %llu main-thread wake-ups in %d retries (target <= 2) %s\n",
                static_cast<unsigned long long>(costliest), counted, retriesOK ? "OK" : counted ? "FAIL" : "NONE SEEN");
    std::printf("load average (1 min): %.2f, cores: %ld\n", loadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    tessaran.terminate();
    peer.terminate();
    tessaran.waitForFinished(10000);
    peer.waitForFinished(10000);
    XSession::useRigConfig();
    return wokePerMinute < 1.0 && retriesOK ? 0 : 2;
}
