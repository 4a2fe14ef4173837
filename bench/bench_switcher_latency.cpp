// The window switcher on a real X11 session: Xvfb + openbox (its own key bindings off), 60
// client windows, the application started on that display, driven by XTEST only.
//  - ⌥Tab press → the panel's window is mapped (median, target ≤ 120 ms);
//  - ⌥ release → _NET_ACTIVE_WINDOW names another window (median, target ≤ 50 ms);
//  - CPU time of the idle application with every hot key registered over 60 s (target < 0.1 s);
//  - with 110 windows, the first ⌥Tab of a freshly started application → the panel shows the
//    windows' pictures (median over the starts): the windows are painted in one colour, and the
//    panel's pixels are read until as many of that colour show as will show. The panel's motion
//    is made near instant (--alttab-slow), so the figure is the pictures', not the animation's.
//    With a second program (another build of it, say), the starts of the last figure alternate
//    between the two, and each one's median is printed with the ratio of the first to the second.
// Usage: bench_switcher_latency [rounds=15] [idle seconds=60] [first openings=5] [program [other]]
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "BenchChildren.h"
#include "BenchStats.h"
#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

pid_t spawn(const std::vector<QByteArray> &args, const std::vector<QByteArray> &env = {})
{
    return benchSpawnQuiet(args, benchEnvironmentWith(env));
}

QByteArray startXvfb(pid_t *pid)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    *pid = spawn({"Xvfb", "-displayfd", QByteArray::number(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten",
                  "tcp", "-noreset"});
    ::close(fds[1]);
    QByteArray number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    return number.isEmpty() ? QByteArray() : ":" + number;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

quint32 cardinalProperty(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int index = 0,
                         int *count = nullptr)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
    quint32 value = 0;
    if (r && r->format == 32) {
        const int n = xcb_get_property_value_length(r) / 4;
        if (count)
            *count = n;
        if (index < n)
            value = static_cast<const quint32 *>(xcb_get_property_value(r))[index];
    }
    std::free(r);
    return value;
}

// The key that carries the keysym, from the server's own mapping.
xcb_keycode_t keyFor(xcb_connection_t *c, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *r =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr);
    xcb_keycode_t found = 0;
    if (r) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int k = 0; k < count && !found; ++k)
            for (int l = 0; l < r->keysyms_per_keycode; ++l)
                if (syms[k * r->keysyms_per_keycode + l] == keysym) {
                    found = xcb_keycode_t(setup->min_keycode + k);
                    break;
                }
    }
    std::free(r);
    return found;
}

double cpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The colour every client window is painted in, and how many of the panel's pixels show it.
constexpr quint32 kWindowColour = 0xc8a028; // an ochre no part of the panel is drawn in

// Every tenth row of the panel, asked in one round trip: reading the whole panel every few
// milliseconds would keep the server from the program's own work.
int pixelsOfWindowColour(xcb_connection_t *c, xcb_window_t panel)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, panel), nullptr);
    if (!g)
        return -1;
    const int width = g->width, height = g->height;
    std::free(g);
    std::vector<xcb_get_image_cookie_t> rows;
    for (int y = 0; y < height; y += 10)
        rows.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, panel, 0, qint16(y), quint16(width), 1, ~0u));
    const auto near = [](quint32 a, quint32 b, int shift) {
        return std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) <= 2;
    };
    int count = 0;
    for (const xcb_get_image_cookie_t &row : rows) {
        xcb_get_image_reply_t *image = xcb_get_image_reply(c, row, nullptr);
        if (!image)
            continue;
        if (xcb_get_image_data_length(image) >= width * 4) {
            const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
            for (int i = 0; i < width; ++i)
                count += near(pixels[i], kWindowColour, 16) && near(pixels[i], kWindowColour, 8) &&
                         near(pixels[i], kWindowColour, 0);
        }
        std::free(image);
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    const int firstOpenings = argc > 3 ? std::max(0, atoi(argv[3])) : 5;
    const QString binary = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral(TESSARAN_BUNDLE_BINARY);
    const QString other = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    if (!QFile::exists(binary) || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        std::fprintf(stderr, "bench_switcher_latency: Xvfb, openbox or %s missing\n", qPrintable(binary));
        return 1;
    }
    QTemporaryDir home;
    pid_t xvfb = 0;
    const QByteArray display = startXvfb(&xvfb);
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_switcher_latency: Xvfb did not start\n");
        return 1;
    }
    // openbox with no key bindings: the keys are ours.
    const QString rc = home.filePath(QStringLiteral("rc.xml"));
    QFile rcFile(rc);
    rcFile.open(QIODevice::WriteOnly);
    rcFile.write("<?xml version=\"1.0\"?><openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                 "<focus><focusNew>yes</focusNew></focus><keyboard></keyboard></openbox_config>");
    rcFile.close();
    const QByteArray displayEnv = "DISPLAY=" + display;
    const pid_t wm = spawn({"openbox", "--config-file", rc.toLocal8Bit()}, {displayEnv});

    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t netActive = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t netClients = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t netCheck = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netPid = atom(c, "_NET_WM_PID");
    QElapsedTimer wait;
    wait.start();
    while (!cardinalProperty(c, root, netCheck, XCB_ATOM_WINDOW) && wait.elapsed() < 20000)
        QThread::msleep(20);

    // Client windows of one process, in three classes, cascaded; the window manager lists them.
    const quint32 self = quint32(::getpid());
    int opened = 0;
    const auto openWindows = [&](int total) {
        for (; opened < total; ++opened) {
            const int i = opened;
            const xcb_window_t w = xcb_generate_id(c);
            const quint32 values[] = {kWindowColour};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 20 + 10 * (i % 30), 20 + 8 * (i % 30), 640, 400, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
            const QByteArray title = "Pencere " + QByteArray::number(i);
            const QByteArray klass =
                QByteArray("bench") + char('a' + i % 3) + '\0' + "Bench" + char('A' + i % 3) + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                                title.constData());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8, title.size(), title.constData());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, klass.size(),
                                klass.constData());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &self);
            xcb_map_window(c, w);
        }
        xcb_flush(c);
        int clients = 0;
        QElapsedTimer listed;
        listed.start();
        while (listed.elapsed() < 30000) {
            cardinalProperty(c, root, netClients, XCB_ATOM_WINDOW, 0, &clients);
            if (clients >= total)
                break;
            QThread::msleep(20);
        }
    };
    openWindows(60);

    {
        // The switcher is off until the user switches it on.
        Defaults prefs(AppIdentity::bundleID(), home.filePath(QStringLiteral("Library/Preferences")));
        prefs.setValue(QStringLiteral("enabledModules"), QVariantMap{{QStringLiteral("alttab"), true}});
    }
    const xcb_keycode_t alt = keyFor(c, 0xffe9);  // Alt_L
    const xcb_keycode_t tab = keyFor(c, 0xff09);  // Tab
    const quint32 mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, mask);
    // Started, ready when ⌥Tab is taken (our own probe grab is refused), and settled: the main
    // window and the window manager placing the windows. Quiet on the root for half a second (at
    // most 20 s of waiting) is settled. -1 when it never took ⌥Tab.
    double settledSeconds = 0;
    const auto startApplication = [&](const std::vector<QByteArray> &arguments, const QString &program) -> pid_t {
        std::vector<QByteArray> args{program.toLocal8Bit()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        const pid_t pid = spawn(args, {displayEnv, "HOME=" + home.path().toLocal8Bit(), "QT_QPA_PLATFORM=xcb",
                                       "XDG_CONFIG_HOME=" + home.filePath(QStringLiteral(".config")).toLocal8Bit()});
        QElapsedTimer started;
        started.start();
        bool ready = false;
        while (!ready && started.elapsed() < 60000) {
            xcb_generic_error_t *error = xcb_request_check(
                c, xcb_grab_key_checked(c, 1, root, XCB_MOD_MASK_1, tab, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            ready = error && error->error_code == XCB_ACCESS;
            std::free(error);
            if (!ready) {
                xcb_ungrab_key(c, tab, root, XCB_MOD_MASK_1);
                xcb_flush(c);
                QThread::msleep(50);
            }
        }
        if (!ready) {
            benchStop(pid);
            return -1;
        }
        QElapsedTimer settle;
        settle.start();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 500 && settle.elapsed() < 20000) {
            if (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                std::free(e);
                quiet.restart();
            } else {
                QThread::msleep(10);
            }
        }
        settledSeconds = double(settle.elapsed()) / 1000.0;
        return pid;
    };
    const auto stopAll = [&](pid_t tessaran) {
        benchStop(tessaran);
        xcb_disconnect(c);
        benchStop(wm);
        benchStop(xvfb);
    };
    pid_t tessaran = startApplication({}, binary);
    if (tessaran < 0) {
        std::fprintf(stderr, "bench_switcher_latency: the application never took ⌥Tab\n");
        stopAll(-1);
        return 1;
    }

    const auto fake = [c](quint8 type, xcb_keycode_t key) {
        xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    };
    // Waits for an event the predicate accepts; milliseconds since `since`, or -1.
    const auto awaitEvent = [c](const QElapsedTimer &since, const std::function<bool(xcb_generic_event_t *)> &accept) {
        while (since.elapsed() < 5000) {
            xcb_generic_event_t *e = xcb_poll_for_event(c);
            if (!e) {
                QThread::usleep(200);
                continue;
            }
            const bool ok = accept(e);
            std::free(e);
            if (ok)
                return double(since.nsecsElapsed()) / 1e6;
        }
        return -1.0;
    };

    std::vector<double> toPanel;
    std::vector<double> toActive;
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        const quint32 before = cardinalProperty(c, root, netActive, XCB_ATOM_WINDOW);
        QElapsedTimer t;
        t.start();
        fake(XCB_KEY_PRESS, alt);
        fake(XCB_KEY_PRESS, tab);
        fake(XCB_KEY_RELEASE, tab);
        const double mapped = awaitEvent(t, [](xcb_generic_event_t *e) { return (e->response_type & 0x7f) == XCB_MAP_NOTIFY; });
        QElapsedTimer r;
        r.start();
        fake(XCB_KEY_RELEASE, alt);
        const double active = awaitEvent(r, [&](xcb_generic_event_t *e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
            if (p->atom != netActive)
                return false;
            const quint32 now = cardinalProperty(c, root, netActive, XCB_ATOM_WINDOW);
            return now != 0 && now != before;
        });
        if (mapped < 0 || active < 0)
            ++missed;
        if (mapped >= 0)
            toPanel.push_back(mapped);
        if (active >= 0)
            toActive.push_back(active);
        QThread::msleep(300);
        while (xcb_generic_event_t *e = xcb_poll_for_event(c))
            std::free(e);
    }

    const double cpuBefore = cpuSeconds(tessaran);
    QThread::sleep(idleSeconds);
    const double cpuAfter = cpuSeconds(tessaran);

    const std::string load = loadAverages();
    std::printf("bench_switcher_latency: %d rounds, 60 windows, Xvfb %s + openbox; load average %s on %ld cores; "
                "start settled after %.1f s\n",
                rounds, display.constData(), load.c_str(), sysconf(_SC_NPROCESSORS_ONLN), settledSeconds);
    std::printf("  ⌥Tab → panel mapped:        median %.1f ms (target ≤ 120 ms) over %zu\n", median(toPanel), toPanel.size());
    std::printf("  ⌥ release → active window:  median %.1f ms (target ≤ 50 ms) over %zu\n", median(toActive), toActive.size());
    std::printf("  idle CPU over %d s:          %.3f s (target < 0.1 s over 60 s)\n", idleSeconds, cpuAfter - cpuBefore);
    if (missed)
        std::printf("  rounds without a panel or a switch: %d\n", missed);
    std::fflush(stdout);

    // The first ⌥Tab of a fresh start over 110 windows: until the panel shows their pictures.
    benchStop(tessaran);
    tessaran = -1;
    openWindows(110);
    const QStringList programs = other.isEmpty() ? QStringList{binary} : QStringList{binary, other};
    std::vector<std::vector<double>> firstMapped(programs.size()), firstPictures(programs.size());
    int withoutPictures = 0;
    for (int run = 0; run < firstOpenings * programs.size(); ++run) {
        const int which = run % int(programs.size());
        tessaran = startApplication({"--alttab-slow", "0.01"}, programs[which]);
        if (tessaran < 0)
            break;
        QElapsedTimer t;
        t.start();
        fake(XCB_KEY_PRESS, alt);
        fake(XCB_KEY_PRESS, tab);
        fake(XCB_KEY_RELEASE, tab);
        // The program's windows that bypass the window manager: the panel among them (a tool tip
        // would be one too); those mapped later are read as well.
        QList<xcb_window_t> floating;
        const auto mapsFloating = [&](xcb_generic_event_t *e) {
            if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY)
                return false;
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(e);
            if (map->override_redirect)
                floating.append(map->window);
            return bool(map->override_redirect);
        };
        const double mapped = awaitEvent(t, mapsFloating);
        // Read for 3 s: the count at the end is what shows. The pictures are shown from the
        // moment the count stays within 5 % of it (a panel not painted yet shows what lies below).
        std::vector<std::pair<double, int>> counts;
        while (mapped >= 0 && t.elapsed() < 3000) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                mapsFloating(e);
                std::free(e);
            }
            int count = 0;
            for (xcb_window_t window : std::as_const(floating))
                count += std::max(0, pixelsOfWindowColour(c, window));
            counts.emplace_back(double(t.nsecsElapsed()) / 1e6, count);
            QThread::msleep(10);
        }
        fake(XCB_KEY_RELEASE, alt);
        const int final = counts.empty() ? 0 : counts.back().second;
        double shown = -1;
        for (auto it = counts.rbegin(); final > 0 && it != counts.rend(); ++it) {
            if (std::abs(it->second - final) > final * 0.05)
                break;
            shown = it->first;
        }
        if (mapped >= 0)
            firstMapped[which].push_back(mapped);
        if (shown >= 0)
            firstPictures[which].push_back(shown);
        else
            ++withoutPictures;
        std::printf("  first ⌥Tab, start %d%s: panel mapped %.1f ms, pictures shown %.1f ms (%d pixels of the "
                    "windows' colour in every tenth row)\n",
                    run / int(programs.size()) + 1, programs.size() > 1 ? (which ? " (other)" : " (program)") : "",
                    mapped, shown, final);
        std::fflush(stdout);
        QThread::msleep(300);
        benchStop(tessaran);
        tessaran = -1;
        while (xcb_generic_event_t *e = xcb_poll_for_event(c))
            std::free(e);
    }
    for (qsizetype p = 0; firstOpenings > 0 && p < programs.size(); ++p)
        std::printf("  first ⌥Tab with 110 windows%s → panel mapped: median %.1f ms, → pictures shown: median %.1f ms "
                    "over %zu starts\n",
                    programs.size() > 1 ? (p ? " (other)" : " (program)") : "", median(firstMapped[size_t(p)]),
                    median(firstPictures[size_t(p)]), firstPictures[size_t(p)].size());
    if (firstOpenings > 0 && programs.size() > 1)
        std::printf("  pictures shown, program / other: %.2f (target ≤ 1.00)\n",
                    median(firstPictures[0]) / median(firstPictures[1]));
    if (firstOpenings > 0)
        std::printf("  load average %s\n", loadAverages().c_str());
    if (withoutPictures)
        std::printf("  starts whose panel showed no pictures: %d\n", withoutPictures);

    stopAll(tessaran);
    return 0;
}
