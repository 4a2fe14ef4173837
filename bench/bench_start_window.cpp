// Start to first window: from the exec of the program to its first top-level window mapped by the
// window manager, against a bare Qt window (bench_floor_qt_window) on the same display, the two
// started in turn, 11 pairs. Each pair starts both in a fresh home of their own (the first run:
// nothing written yet), then again in that same home (the usual start). A window counts as shown
// when the window manager has listed it (_NET_CLIENT_LIST, by _NET_WM_PID) and mapped a frame
// (MapNotify on the root). After it shows, each program is left a moment for what it does after
// its first window, then ended with TERM and reaped before the next start. Runs on the tests'
// private X session (Xvfb with openbox) with a private session bus, as a desktop session has one:
// without it, a program's first use of the bus has dbus-launch start a bus for the display, which
// holds the X server grabbed meanwhile. --no-bus measures that case. --terminals N opens N windows
// first, each from a program of its own of one application (as terminals are), whose desktop entry
// names an icon no theme has, and leaves them open throughout: a desktop in use. Target: median
// ratios <= 1.5. The bare window shows one line of text, as any window does.
//
//   bench_start_window [--pairs N] [--settle MS] [--app PROGRAM] [--no-bus] [--terminals N]
//                      (11 pairs, 1500 ms, the built program, a bus, no other windows)
#include "BenchStats.h"
#include "BenchChildren.h"
#include "PermissionStoreBus.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// The tests' support library asks for the process's home; the benchmark has no test home.
namespace TestSupport {
QString processHome()
{
    return QDir::tempPath();
}
} // namespace TestSupport

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Watches the root window: the window manager's client list and the frames it maps.
class Watch
{
public:
    bool open()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (!m_c || xcb_connection_has_error(m_c))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_clients = atom(m_c, "_NET_CLIENT_LIST");
        m_pid = atom(m_c, "_NET_WM_PID");
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        return true;
    }
    ~Watch()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c))
            std::free(e);
    }

    // Milliseconds from `start` to the first window of `pid` listed and mapped; nothing when the
    // process ended or the time ran out.
    std::optional<double> waitForWindow(pid_t pid, Clock::time_point start, int timeoutMs)
    {
        bool listed = false, mapped = false;
        Clock::time_point listedAt, mappedAt;
        const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 50);
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                const Clock::time_point now = Clock::now();
                const quint8 type = e->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY) {
                    const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(e);
                    if (map->event == m_root && !map->override_redirect && !mapped) {
                        mapped = true;
                        mappedAt = now;
                    }
                } else if (type == XCB_PROPERTY_NOTIFY) {
                    const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(e);
                    if (property->window == m_root && property->atom == m_clients && !listed &&
                        listsWindowOf(pid)) {
                        listed = true;
                        listedAt = now;
                    }
                }
                std::free(e);
                if (listed && mapped)
                    return std::chrono::duration<double, std::milli>(std::max(listedAt, mappedAt) - start)
                        .count();
            }
            if (xcb_connection_has_error(m_c))
                return std::nullopt;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    bool listsWindowOf(pid_t pid)
    {
        std::vector<xcb_window_t> windows;
        if (xcb_get_property_reply_t *r = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, m_root, m_clients, XCB_ATOM_WINDOW, 0, 4096), nullptr)) {
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
            windows.assign(ids, ids + xcb_get_property_value_length(r) / 4);
            std::free(r);
        }
        for (xcb_window_t w : windows) {
            xcb_get_property_reply_t *r = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, w, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = r && r->format == 32 && xcb_get_property_value_length(r) == 4 &&
                              *static_cast<const quint32 *>(xcb_get_property_value(r)) == quint32(pid);
            std::free(r);
            if (ours)
                return true;
        }
        return false;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clients = 0, m_pid = 0;
};

// One start: exec to the first window, then the settle time, then TERM. Milliseconds, or nothing.
std::optional<double> startOnce(Watch &watch, const QByteArray &program, const QString &home, int settleMs)
{
    QDir(home).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    watch.drain();
    const Clock::time_point start = Clock::now();
    const pid_t pid = benchSpawnQuiet({program}, benchEnvironmentIn(home));
    if (pid <= 0)
        return std::nullopt;
    const std::optional<double> ms = watch.waitForWindow(pid, start, 30000);
    if (ms)
        XSession::waitUntil([] { return false; }, settleMs); // what it does after its first window
    benchStop(pid);
    // The window manager's unmanaging ends before the next start.
    XSession::waitUntil([] { return false; }, 100);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int pairs = 11, settleMs = 1500, terminals = 0;
    QByteArray ours = TESSARAN_APPLICATION;
    bool bus = true;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--no-bus")
            bus = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--app")
            ours = argv[i + 1];
        else if (QByteArray(argv[i]) == "--pairs")
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--settle")
            settleMs = std::max(0, std::atoi(argv[i + 1]));
        else if (QByteArray(argv[i]) == "--terminals")
            terminals = std::max(0, std::atoi(argv[i + 1]));
    }
    const QByteArray bare = TESSARAN_BENCH_DIR "/bench_floor_qt_window";
    if (XSession::start() != XSession::State::Running) {
        std::fprintf(stderr, "bench_start_window: no X11 session: %s\n", qPrintable(XSession::failure()));
        return 1;
    }
    // Its address is in this process's environment, which both programs are started with.
    QTemporaryDir busScratch;
    PermissionStoreBus sessionBus(busScratch.path());
    if (bus && !sessionBus.startBus()) {
        std::fprintf(stderr, "bench_start_window: no session bus (dbus-daemon)\n");
        return 1;
    }
    if (!bus)
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The other windows' application: its entry in a data folder both programs are started with.
    QTemporaryDir applications;
    std::vector<std::unique_ptr<XSession::Client>> open;
    if (terminals > 0) {
        const QString folder = applications.path() + QStringLiteral("/share/applications");
        QDir().mkpath(folder);
        QFile entry(folder + QStringLiteral("/org.example.Kalem.desktop"));
        if (!entry.open(QIODevice::WriteOnly) ||
            entry.write("[Desktop Entry]\nType=Application\nName=Kalem\nExec=kalem\nIcon=kalem-simgesi\n"
                        "StartupWMClass=Kalem\n") <= 0) {
            std::fprintf(stderr, "bench_start_window: the application's entry could not be written\n");
            return 1;
        }
        entry.close();
        const QByteArray system = qEnvironmentVariableIsEmpty("XDG_DATA_DIRS")
                                      ? QByteArray("/usr/local/share:/usr/share")
                                      : qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS",
                QFile::encodeName(applications.path() + QStringLiteral("/share")) + ':' + system);
        for (int i = 0; i < terminals; ++i) {
            XSession::Client::Options options;
            options.windowClass = QStringLiteral("Kalem");
            options.titles = {QStringLiteral("Uçbirim %1").arg(i + 1)};
            open.push_back(std::make_unique<XSession::Client>(options));
            if (!open.back()->waitReady()) {
                std::fprintf(stderr, "bench_start_window: window %d of the application did not show\n",
                             i + 1);
                return 1;
            }
        }
        std::printf("with %d windows open, each from a program of its own of one application\n", terminals);
    }
    Watch watch;
    if (!watch.open()) {
        std::fprintf(stderr, "bench_start_window: no connection to the display\n");
        return 1;
    }

    std::vector<double> ourFirst, bareFirst, ourUsual, bareUsual, firstRatios, usualRatios;
    for (int p = 0; p < pairs; ++p) {
        QTemporaryDir ourHome, bareHome;
        // Who goes first changes from pair to pair, so neither always meets a cold cache.
        const bool oursFirst = p % 2 == 0;
        std::optional<double> of, bf, ou, bu;
        for (int run = 0; run < 2; ++run) {
            std::optional<double> &o = run == 0 ? of : ou;
            std::optional<double> &b = run == 0 ? bf : bu;
            if (oursFirst) {
                o = startOnce(watch, ours, ourHome.path(), settleMs);
                b = startOnce(watch, bare, bareHome.path(), settleMs);
            } else {
                b = startOnce(watch, bare, bareHome.path(), settleMs);
                o = startOnce(watch, ours, ourHome.path(), settleMs);
            }
        }
        if (!of || !bf || !ou || !bu) {
            std::fprintf(stderr, "bench_start_window: pair %d: a window did not show\n", p + 1);
            return 1;
        }
        std::printf("pair %2d, load %.2f: first run ours %.1f ms, bare Qt %.1f ms; usual start ours %.1f ms, "
                    "bare Qt %.1f ms\n",
                    p + 1, loadAverage(), *of, *bf, *ou, *bu);
        std::fflush(stdout);
        ourFirst.push_back(*of);
        bareFirst.push_back(*bf);
        ourUsual.push_back(*ou);
        bareUsual.push_back(*bu);
        firstRatios.push_back(*of / *bf);
        usualRatios.push_back(*ou / *bu);
    }
    const double first = median(firstRatios), usual = median(usualRatios);
    std::printf("medians: first run ours %.1f ms, bare Qt %.1f ms, ratio %.2f (target <= 1.50) %s\n"
                "         usual start ours %.1f ms, bare Qt %.1f ms, ratio %.2f (target <= 1.50) %s\n",
                median(ourFirst), median(bareFirst), first, first <= 1.5 ? "OK" : "FAIL", median(ourUsual),
                median(bareUsual), usual, usual <= 1.5 ? "OK" : "FAIL");
    std::printf("load average (1 min): %.2f, cores: %ld; %s\n", loadAverage(), sysconf(_SC_NPROCESSORS_ONLN),
                bus ? "a private session bus" : "no session bus (each program's first use starts one)");
    return 0;
}
