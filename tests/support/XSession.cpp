#include "XSession.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/x11/X11WindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Openbox with no key bindings, one desktop, new windows focused; no mouse bindings either unless
// a test asks for the title bar's drag.
QByteArray openboxConfig(bool titleBarDrag)
{
    const QByteArray mouse = titleBarDrag ? QByteArrayLiteral(R"(<mouse>
    <dragThreshold>3</dragThreshold>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>)")
                                          : QByteArrayLiteral("<mouse></mouse>");
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  )") + mouse + QByteArrayLiteral(R"(
  <applications></applications>
</openbox_config>
)");
}

// IceWM's own preferences with every key binding emptied (it would take the suite's ⌥Tab and
// ⌃⌥ arrows otherwise), one workspace and its taskbar at the bottom, which reserves space as a
// desktop panel does. The names of the bindings come from the installed defaults.
QByteArray icewmPreferences()
{
    QByteArray out = "ClickToFocus=1\nFocusOnAppRaise=1\nRequestFocusOnAppRaise=0\nFocusOnMap=1\n"
                     "WorkspaceNames=\" 1 \"\nShowTaskBar=1\nTaskBarAtTop=0\nTaskBarShowClock=0\n"
                     "TaskBarShowWorkspaces=0\nTaskBarShowMailboxStatus=0\nTaskBarShowCPUStatus=0\n"
                     "TaskBarShowNetStatus=0\nTaskBarShowMEMStatus=0\nTaskBarShowApm=0\nShowPopupsAbovePointer=0\n"
                     "EdgeSwitch=0\nQuickSwitch=0\nShowSettingsMenu=0\nSupportSemitransparency=0\n";
    QFile defaults(QStringLiteral("/usr/share/icewm/preferences"));
    if (defaults.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : defaults.readAll().split('\n')) {
            const QByteArray trimmed = line.startsWith('#') ? line.mid(1).trimmed() : line.trimmed();
            const qsizetype eq = trimmed.indexOf('=');
            if (trimmed.startsWith("Key") && eq > 0 && !trimmed.startsWith("KeyboardLayouts"))
                out += trimmed.left(eq) + "=\"\"\n";
        }
    }
    return out;
}

struct Session
{
    bool tried = false;
    XSession::State state = XSession::State::Failed;
    QString failure;
    QString display;
    QByteArray folder; // scratch folder of the session (rc file, logs)
    pid_t server = -1;
    pid_t windowManager = -1;
    XSession::WindowManager kind = XSession::WindowManager::openbox;
    bool titleBarDrag = false;
    // Openbox's rc.xml: the rig's own (empty), a test's, or the installed default.
    QByteArray openboxConfig;
    bool openboxSystemDefault = false;
    // IceWM or fluxbox with the keys they ship, their files in this home; empty: the rig's.
    QByteArray stockKeysHome;
};

Session &session()
{
    static Session s;
    return s;
}

// Starts a program with its output to a log file; it dies with this process.
pid_t spawn(const QByteArray &program, const QList<QByteArray> &arguments, const QByteArray &log, int keepFd = -1,
            const QList<QByteArray> &extraEnvironment = {})
{
    std::vector<QByteArray> storage{program};
    for (const QByteArray &a : arguments)
        storage.push_back(a);
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Built before the fork: the child only calls what is safe after it. The server and the window
    // managers are the rig, not the product: they read their themes and system configuration from
    // the host's data folders, as on a desktop, where the tests' own see nothing of the host's.
    const auto host = [](const char *name, const QByteArray &fallback) -> QByteArray {
        const QByteArray value = TestSupport::hostVariable(name);
        return QByteArray(name) + '=' + (value.isEmpty() ? fallback : value);
    };
    QList<QByteArray> environment = extraEnvironment;
    environment << host("XDG_DATA_DIRS", "/usr/local/share:/usr/share") << host("XDG_CONFIG_DIRS", "/etc/xdg");
    std::vector<QByteArray> environmentStorage(environment.begin(), environment.end());
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const QByteArray &mine) {
            return entry.startsWith(mine.left(mine.indexOf('=') + 1));
        });
        if (!replaced)
            environmentStorage.push_back(entry);
    }
    std::vector<char *> envp;
    for (QByteArray &e : environmentStorage)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devnull >= 0)
        ::dup2(devnull, 0);
    if (keepFd >= 0)
        ::fcntl(keepFd, F_SETFD, 0);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

void tearDown()
{
    Session &s = session();
    stop(s.windowManager);
    stop(s.server);
    if (!s.folder.isEmpty())
        QDir(QString::fromLocal8Bit(s.folder)).removeRecursively();
}

QString tail(const QByteArray &path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    file.seek(std::max<qint64>(0, size - 2000));
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

// Whether a window manager has announced itself as the EWMH asks: the root's check window names
// itself too.
bool windowManagerAnnounced(xcb_connection_t *c, xcb_window_t root)
{
    auto atomOf = [c](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    static xcb_atom_t check = XCB_ATOM_NONE;
    if (check == XCB_ATOM_NONE)
        check = atomOf("_NET_SUPPORTING_WM_CHECK");
    auto windowOf = [&](xcb_window_t w) -> xcb_window_t {
        xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t value = XCB_WINDOW_NONE;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            value = *static_cast<xcb_window_t *>(xcb_get_property_value(r));
        std::free(r);
        return value;
    };
    const xcb_window_t child = windowOf(root);
    return child != XCB_WINDOW_NONE && windowOf(child) == child;
}

bool clientListHolds(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    static xcb_atom_t list = XCB_ATOM_NONE;
    if (list == XCB_ATOM_NONE) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "_NET_CLIENT_LIST"), nullptr);
        list = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
    }
    xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    bool found = false;
    if (r && r->format == 32) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
        const int count = xcb_get_property_value_length(r) / 4;
        found = std::find(ids, ids + count, window) != ids + count;
    }
    std::free(r);
    return found;
}

// Fluxbox with its toolbar, one workspace and no key bindings; its home is the session's folder,
// where it keeps its files.
pid_t startFluxbox(const Session &s, const QByteArray &program, const QByteArray &log)
{
    QDir(QString::fromLocal8Bit(s.folder)).mkpath(QStringLiteral("fluxbox-home"));
    const QByteArray home = s.folder + "/fluxbox-home";
    QFile keys(QString::fromLocal8Bit(s.folder + "/fluxbox-keys"));
    QFile init(QString::fromLocal8Bit(s.folder + "/fluxbox-init"));
    if (!keys.open(QIODevice::WriteOnly | QIODevice::Truncate) || !init.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    init.write("session.screen0.workspaces: 1\n"
               "session.screen0.toolbar.visible: true\n"
               "session.screen0.toolbar.placement: BottomCenter\n"
               "session.screen0.focusNewWindows: true\n"
               "session.keyFile: " + keys.fileName().toLocal8Bit() + "\n");
    init.close();
    return spawn(program, {"-rc", init.fileName().toLocal8Bit()}, log, -1, {"HOME=" + home});
}

bool writeFile(const QByteArray &path, const QByteArray &contents)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// Openbox keeps the desktops a previous window manager left on the root; each start begins as a
// login does, without them.
void forgetDesktops(const QString &display)
{
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const char *name : {"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP", "_NET_DESKTOP_NAMES"}) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
        if (r && r->atom != XCB_ATOM_NONE)
            xcb_delete_property(c, root, r->atom);
        std::free(r);
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

bool waitManaging(Session &s, QDeadlineTimer deadline, const QByteArray &wmLog);

QByteArray windowManagerLog(const Session &s)
{
    return s.folder + "/" + XSession::windowManagerName(s.kind).toLatin1() + ".log";
}

// Starts the session's window manager with its configuration and waits until it manages windows.
bool startWindowManager(Session &s, QDeadlineTimer deadline)
{
    forgetDesktops(s.display);
    const bool ice = s.kind == XSession::WindowManager::icewm;
    const QString name = XSession::windowManagerName(s.kind);
    const QString wm = QStandardPaths::findExecutable(name);
    if (wm.isEmpty()) {
        s.failure = QStringLiteral("%1 is not installed (scripts/setup-deps.sh installs it)").arg(name);
        return false;
    }
    const QByteArray wmLog = windowManagerLog(s);
    if (!s.stockKeysHome.isEmpty() && s.kind != XSession::WindowManager::openbox) {
        // As a user's login starts it: its own search for its files from the home (fluxbox copies
        // its shipped ones there), nothing of the rig's.
        const QByteArray home = s.stockKeysHome;
        s.windowManager = spawn(wm.toLocal8Bit(), {}, wmLog, -1,
                                {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"});
    } else if (s.kind == XSession::WindowManager::fluxbox) {
        s.windowManager = startFluxbox(s, wm.toLocal8Bit(), wmLog);
    } else if (ice) {
        const QByteArray folder = s.folder + "/icewm";
        QDir().mkpath(QString::fromLocal8Bit(folder));
        if (!writeFile(folder + "/preferences", icewmPreferences()) || !writeFile(folder + "/keys", "")
            || !writeFile(folder + "/toolbar", "") || !writeFile(folder + "/menu", "")) {
            s.failure = QStringLiteral("cannot write the window manager's configuration");
            return false;
        }
        s.windowManager = spawn(wm.toLocal8Bit(), {"--replace"}, wmLog, -1, {"ICEWM_PRIVCFG=" + folder});
    } else {
        if (s.openboxSystemDefault) {
            // No configuration of the user's either: an empty configuration home.
            const QByteArray empty = s.folder + "/empty-config";
            QDir().mkpath(QString::fromLocal8Bit(empty));
            s.windowManager = spawn(wm.toLocal8Bit(), {"--sm-disable"}, wmLog, -1, {"XDG_CONFIG_HOME=" + empty});
        } else {
            const QByteArray rc = s.folder + "/rc.xml";
            if (!writeFile(rc, s.openboxConfig.isEmpty() ? openboxConfig(s.titleBarDrag) : s.openboxConfig)) {
                s.failure = QStringLiteral("cannot write the window manager's configuration");
                return false;
            }
            s.windowManager = spawn(wm.toLocal8Bit(), {"--config-file", rc, "--sm-disable"}, wmLog);
        }
    }

    return waitManaging(s, deadline, wmLog);
}

// Waits until the session's window manager has announced itself and manages windows.
bool waitManaging(Session &s, QDeadlineTimer deadline, const QByteArray &wmLog)
{
    const QString name = XSession::windowManagerName(s.kind);
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(s.display.toLocal8Bit().constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        s.failure = QStringLiteral("cannot connect to %1: %2").arg(s.display, tail(s.folder + "/xvfb.log"));
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool announced = false;
    while (!deadline.hasExpired()) {
        if (windowManagerAnnounced(c, root)) {
            announced = true;
            break;
        }
        if (::waitpid(s.windowManager, nullptr, WNOHANG) == s.windowManager) {
            s.windowManager = -1;
            break;
        }
        ::usleep(20000);
    }
    // Openbox announces itself before it manages windows, and maps asked for in between are lost:
    // a probe window, asked again now and then, says when it really manages them.
    bool managing = false;
    if (announced) {
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c, probe);
        xcb_flush(c);
        QElapsedTimer sinceMap;
        sinceMap.start();
        while (!deadline.hasExpired() && !managing) {
            managing = clientListHolds(c, root, probe);
            if (!managing && sinceMap.elapsed() > 500) {
                xcb_unmap_window(c, probe);
                xcb_map_window(c, probe);
                xcb_flush(c);
                sinceMap.restart();
            }
            if (!managing)
                ::usleep(20000);
        }
        xcb_destroy_window(c, probe);
        while (managing && !deadline.hasExpired() && clientListHolds(c, root, probe))
            ::usleep(20000);
    }
    xcb_disconnect(c);
    if (!announced || !managing) {
        s.failure = QStringLiteral("%1 did not %2 on %3: %4")
                        .arg(name, announced ? QStringLiteral("manage windows") : QStringLiteral("announce itself"),
                             s.display, tail(wmLog));
        return false;
    }
    return true;
}

XSession::State startSession(Session &s, XSession::WindowManager kind)
{
    s.kind = kind;
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        s.failure = QStringLiteral("no X server here (Xvfb is not installed; scripts/setup-deps.sh installs it)");
        return XSession::State::NoDisplayServer;
    }
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/tessaran-x-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        s.failure = QStringLiteral("cannot make a scratch folder");
        return XSession::State::Failed;
    }
    s.folder = folder;
    std::atexit(tearDown);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        s.failure = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return XSession::State::Failed;
    }
    const QByteArray serverLog = folder + "/xvfb.log";
    s.server = spawn(server.toLocal8Bit(),
                     // No key repeat: a tap sent with XTEST on a loaded machine can stay down past the
                     // repeat delay, and the server would turn it into several presses.
                     {"-displayfd", QByteArray::number(pipeFds[1]), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                      "-noreset", "-r"},
                     serverLog, pipeFds[1]);
    ::close(pipeFds[1]);
    QByteArray number;
    QDeadlineTimer deadline(30000);
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd pfd{pipeFds[0], POLLIN, 0};
        if (::poll(&pfd, 1, 200) > 0) {
            char buffer[32];
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, n);
        }
        if (::waitpid(s.server, nullptr, WNOHANG) == s.server) {
            s.server = -1;
            break;
        }
    }
    ::close(pipeFds[0]);
    if (number.trimmed().isEmpty()) {
        s.failure = QStringLiteral("Xvfb did not start: %1").arg(tail(serverLog));
        return XSession::State::NoDisplayServer;
    }
    s.display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", s.display.toLocal8Bit());
    // A test that runs its own executable again as this server's client: its seal keeps this one.
    qputenv("TESSARAN_TEST_DISPLAY", s.display.toLocal8Bit());
    std::fprintf(stderr, "XSession: display %s\n", qPrintable(s.display));

    if (!startWindowManager(s, QDeadlineTimer(30000)))
        return XSession::State::Failed;
    return XSession::State::Running;
}

bool windowManagerEnded(Session &s)
{
    if (s.windowManager > 0 && ::waitpid(s.windowManager, nullptr, WNOHANG) == s.windowManager)
        s.windowManager = -1;
    return s.windowManager <= 0;
}

} // namespace

namespace XSession {

State start(WindowManager kind)
{
    Session &s = session();
    if (!s.tried) {
        s.tried = true;
        s.state = startSession(s, kind);
    } else if (s.state == State::Running && (s.kind != kind || windowManagerEnded(s))) {
        // Another kind asked for, or a case stopped the one there: the next case gets one again.
        stop(s.windowManager);
        s.kind = kind;
        s.titleBarDrag = false;
        s.openboxConfig.clear();
        s.openboxSystemDefault = false;
        s.stockKeysHome.clear();
        if (!startWindowManager(s, QDeadlineTimer(30000)))
            s.state = State::Failed;
    }
    return s.state;
}

WindowManager windowManager()
{
    return session().kind;
}

QString windowManagerName(WindowManager kind)
{
    switch (kind) {
    case WindowManager::icewm:
        return QStringLiteral("icewm");
    case WindowManager::fluxbox:
        return QStringLiteral("fluxbox");
    case WindowManager::openbox:
        break;
    }
    return QStringLiteral("openbox");
}

std::string windowManagerParamName(const ::testing::TestParamInfo<WindowManager> &info)
{
    return windowManagerName(info.param).toStdString();
}

QString failure()
{
    return session().failure;
}

QString display()
{
    return session().display;
}

qint64 windowManagerPid()
{
    return session().windowManager;
}

bool stopWindowManager(bool kill)
{
    Session &s = session();
    if (s.state != State::Running || s.windowManager <= 0)
        return false;
    if (!kill) {
        stop(s.windowManager);
        return true;
    }
    ::kill(s.windowManager, SIGKILL);
    ::waitpid(s.windowManager, nullptr, 0);
    s.windowManager = -1;
    return true;
}

bool startWindowManagerAgain()
{
    Session &s = session();
    if (s.state != State::Running)
        return false;
    if (s.windowManager > 0)
        return true;
    return startWindowManager(s, QDeadlineTimer(30000));
}

bool restartOpenbox()
{
    Session &s = session();
    if (s.state != State::Running || s.kind != WindowManager::openbox || s.windowManager <= 0)
        return false;
    // Its check window goes as it lets go of the windows and executes itself again; the new one
    // may be given the same id, so only the window's destruction tells that it happened.
    xcb_connection_t *c = xcb_connect(s.display.toLocal8Bit().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t check = XCB_WINDOW_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        check = *static_cast<xcb_window_t *>(xcb_get_property_value(r));
    std::free(r);
    std::free(atom);
    int status = -1;
    run(QStringLiteral("openbox"), {QStringLiteral("--restart")}, &status);
    bool gone = false;
    const QDeadlineTimer deadline(30000);
    while (status == 0 && check != XCB_WINDOW_NONE && !gone && !deadline.hasExpired()) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window == check)
                gone = true;
            std::free(event);
        }
        if (!gone) {
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&pfd, 1, 50);
        }
    }
    xcb_disconnect(c);
    if (!gone) {
        s.failure = QStringLiteral("openbox --restart did not restart it: %1").arg(tail(windowManagerLog(s)));
        return false;
    }
    return waitManaging(s, QDeadlineTimer(30000), windowManagerLog(s));
}

bool setFluxbox(bool on)
{
    if (session().state != State::Running)
        return false;
    return start(on ? WindowManager::fluxbox : WindowManager::openbox) == State::Running;
}

bool useStockKeys(WindowManager kind, const QString &home)
{
    Session &s = session();
    if (s.state != State::Running || kind == WindowManager::openbox)
        return false;
    stop(s.windowManager);
    s.kind = kind;
    s.titleBarDrag = false;
    s.stockKeysHome = home.toLocal8Bit();
    return startWindowManager(s, QDeadlineTimer(30000));
}

bool setTitleBarDrag(bool on)
{
    Session &s = session();
    if (s.state != State::Running)
        return false;
    if (s.titleBarDrag == on && s.windowManager > 0)
        return true;
    // IceWM and fluxbox always move a window by its title bar.
    if (s.kind != WindowManager::openbox)
        return s.windowManager > 0;
    s.titleBarDrag = on;
    stop(s.windowManager);
    return startWindowManager(s, QDeadlineTimer(30000));
}

bool setOpenboxConfig(const QByteArray &rcXml, bool systemDefault)
{
    Session &s = session();
    if (s.state != State::Running || s.kind != WindowManager::openbox)
        return false;
    s.openboxConfig = rcXml;
    s.openboxSystemDefault = systemDefault;
    stop(s.windowManager);
    return startWindowManager(s, QDeadlineTimer(30000));
}

bool setOpenboxConfig(const QByteArray &rcXml)
{
    return setOpenboxConfig(rcXml, false);
}

bool useOpenboxDefaultConfig()
{
    return setOpenboxConfig({}, true);
}

bool useOpenboxShippedConfig()
{
    QFile shipped(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    const QString folder = qEnvironmentVariable("XDG_CONFIG_DIRS").section(u':', 0, 0);
    if (folder.isEmpty() || !shipped.open(QIODevice::ReadOnly)) {
        session().failure = QStringLiteral("openbox's own rc.xml is not installed");
        return false;
    }
    const QByteArray bytes = shipped.readAll();
    QDir().mkpath(folder + QStringLiteral("/openbox"));
    QFile copy(folder + QStringLiteral("/openbox/rc.xml"));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size()) {
        session().failure = QStringLiteral("cannot copy openbox's rc.xml");
        return false;
    }
    copy.close();
    return useOpenboxDefaultConfig();
}

bool useRigConfig()
{
    return setOpenboxConfig({}, false);
}

QString openboxConfigPath()
{
    return QString::fromLocal8Bit(session().folder + "/rc.xml");
}

std::map<std::string, std::string> xinputProps(const QByteArray &listPropsOutput)
{
    std::map<std::string, std::string> map;
    static const QRegularExpression line(QStringLiteral("^\\s+(.+) \\(\\d+\\):\\s+(.*)$"));
    for (const QString &text : QString::fromUtf8(listPropsOutput).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            map[match.captured(1).toStdString()] = match.captured(2).trimmed().toStdString();
    }
    return map;
}

QByteArray run(const QString &program, const QStringList &arguments, int *status, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    QByteArray out;
    bool finished = false;
    if (process.waitForStarted(timeoutMs)) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && out.size() <= 16 * 1024 * 1024) {
            finished = process.waitForFinished(50);
            out += process.readAllStandardOutput();
            if (finished || process.state() == QProcess::NotRunning) {
                finished = true;
                break;
            }
        }
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        out += process.readAllStandardOutput();
    }
    if (status)
        *status = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return out;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return TestWait::until(done, timeoutMs);
}

bool acrossACompositor(const std::function<void(const char *state)> &judge)
{
    const auto running = [] { return X11WindowManager::compositorRunning().value_or(false); };
    judge("without-compositor");
    const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (xcompmgr.isEmpty())
        return false;
    QProcess compositor;
    compositor.start(xcompmgr, {});
    EXPECT_TRUE(compositor.waitForStarted());
    const bool came = waitUntil(running);
    EXPECT_TRUE(came) << "xcompmgr took no selection";
    if (came)
        judge("compositor-started");
    compositor.terminate();
    compositor.waitForFinished();
    const bool went = waitUntil([&] { return !running(); });
    EXPECT_TRUE(went) << "the selection stayed owned after xcompmgr ended";
    if (came && went)
        judge("compositor-stopped");
    return true;
}

QList<WmctrlWindow> wmctrlWindows()
{
    QList<WmctrlWindow> list;
    const QByteArray out = run(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G"), QStringLiteral("-p")});
    for (const QByteArray &raw : out.split('\n')) {
        // 0x00a00003  0 1234   10   20   300  200  host title with spaces
        const QString line = QString::fromUtf8(raw);
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 8)
            continue;
        WmctrlWindow w;
        bool ok = false;
        w.id = parts[0].toUInt(&ok, 0);
        if (!ok)
            continue;
        w.desktop = parts[1].toInt();
        w.pid = parts[2].toLongLong();
        w.x = parts[3].toInt();
        w.y = parts[4].toInt();
        w.width = parts[5].toInt();
        w.height = parts[6].toInt();
        // The title is everything after the host field, spaces kept.
        int field = 0;
        int i = 0;
        while (i < line.size() && field < 8) {
            while (i < line.size() && line[i] == QLatin1Char(' '))
                ++i;
            if (field == 7)
                break;
            while (i < line.size() && line[i] != QLatin1Char(' '))
                ++i;
            ++field;
        }
        while (i < line.size() && line[i] != QLatin1Char(' '))
            ++i;
        w.title = i < line.size() ? line.mid(i + 1) : QString();
        list.append(w);
    }
    return list;
}

quint32 activeWindow()
{
    int status = 0;
    const QByteArray out = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &status);
    return status == 0 ? out.trimmed().toUInt() : 0;
}

namespace {

// The numbers after "Name:" lines of xwininfo, or after "=" of one xprop line.
int xwininfoValue(const QByteArray &out, const char *label)
{
    for (const QByteArray &line : out.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(label))
            return trimmed.mid(qsizetype(std::strlen(label))).trimmed().toInt();
    }
    return 0;
}

QList<QByteArray> xpropValues(const QByteArray &out)
{
    const qsizetype eq = out.indexOf('=');
    if (eq < 0)
        return {};
    QList<QByteArray> values;
    for (const QByteArray &part : out.mid(eq + 1).split(','))
        values.append(part.trimmed());
    return values;
}

} // namespace

QRect judgedFrame(quint32 window)
{
    const QString id = QStringLiteral("0x%1").arg(window, 0, 16);
    int status = -1;
    const QByteArray info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &status);
    if (status != 0)
        return {};
    const QList<QByteArray> extents =
        xpropValues(run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    const int left = extents.value(0).toInt(), right = extents.value(1).toInt();
    const int top = extents.value(2).toInt(), bottom = extents.value(3).toInt();
    const int x = xwininfoValue(info, "Absolute upper-left X:");
    const int y = xwininfoValue(info, "Absolute upper-left Y:");
    const int width = xwininfoValue(info, "Width:");
    const int height = xwininfoValue(info, "Height:");
    return QRect(x - left, y - top, width + left + right, height + top + bottom);
}

QStringList windowState(quint32 window)
{
    QStringList names;
    const QByteArray out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QStringLiteral("0x%1").arg(window, 0, 16),
                                                          QStringLiteral("_NET_WM_STATE")});
    for (const QByteArray &value : xpropValues(out)) {
        if (!value.isEmpty())
            names.append(QString::fromLatin1(value));
    }
    return names;
}

int closeRequestsHeard(quint32 window)
{
    const QByteArray out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QStringLiteral("0x%1").arg(window, 0, 16),
                                                          QStringLiteral("_TESSARAN_CLOSE_ASKED")});
    return xpropValues(out).value(0).toInt();
}

QRect workArea()
{
    const QList<QByteArray> numbers =
        xpropValues(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    if (numbers.size() < 4)
        return {};
    return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

QList<quint32> stackingFrontToBack()
{
    // The managed clients, ordered by where the server stacks their frames (xwininfo lists the
    // root's children top first). The window managers' stacking lists are not all current: IceWM
    // publishes the order from before a raise.
    QSet<quint32> clients;
    const QByteArray list = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    const qsizetype hash = list.indexOf('#');
    if (hash < 0)
        return {};
    for (const QByteArray &part : list.mid(hash + 1).split(',')) {
        bool ok = false;
        const quint32 id = part.trimmed().toUInt(&ok, 0);
        if (ok)
            clients.insert(id);
    }
    // Depth first, a frame's client comes with its frame.
    QList<quint32> ids;
    for (const QByteArray &line : run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("0x"))
            continue;
        bool ok = false;
        const quint32 id = trimmed.left(trimmed.indexOf(' ')).toUInt(&ok, 0);
        if (ok && clients.contains(id) && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString clientProgram()
{
    return QStringLiteral(TESSARAN_X11_CLIENT);
}

QString typistProgram()
{
    return QStringLiteral(TESSARAN_X11_TYPIST);
}

Client::Client(const Options &options)
    : m_process(std::make_unique<QProcess>())
{
    QStringList arguments{QStringLiteral("--class"), options.windowClass};
    if (!options.setPid)
        arguments << QStringLiteral("--no-pid");
    arguments << options.extra;
    for (const QString &title : options.titles)
        arguments << QStringLiteral("--window") << title;
    m_expected = int(options.titles.size() + options.extra.count(QStringLiteral("--window")));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(clientProgram(), arguments);
}

Client::~Client()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void Client::readLines()
{
    m_buffer += m_process->readAllStandardOutput();
    int end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const quint32 id = parts[1].toUInt(&ok, 0);
        if (!ok)
            continue;
        if (parts[0] == "window")
            m_windows.append(id);
        else if (parts[0] == "closed")
            m_closed.append(id);
        else if (parts[0] == "asked")
            m_asked.append(id);
        else if (parts[0] == "docked")
            m_docked.append(id);
    }
}

bool Client::waitDocked(int timeoutMs)
{
    return waitUntil(
        [this] {
            m_process->waitForReadyRead(10);
            readLines();
            return !m_docked.isEmpty() || m_process->state() == QProcess::NotRunning;
        },
        timeoutMs) &&
           !m_docked.isEmpty();
}

bool Client::waitReady(int timeoutMs)
{
    const bool ready = waitUntil(
        [this] {
            m_process->waitForReadyRead(10);
            readLines();
            return m_windows.size() >= m_expected || m_process->state() == QProcess::NotRunning;
        },
        timeoutMs)
        && m_windows.size() >= m_expected;
    if (!ready) {
        std::fprintf(stderr, "XSession::Client: %lld of %d windows mapped; client %s (exit code %d)\n",
                     qlonglong(m_windows.size()), m_expected,
                     m_process->state() == QProcess::NotRunning ? "ended" : "running", m_process->exitCode());
    }
    return ready;
}

qint64 Client::pid() const
{
    return m_process->processId();
}

bool Client::running() const
{
    return m_process->state() == QProcess::Running;
}

quint32 Client::send(const QString &command, int timeoutMs)
{
    const qsizetype before = m_windows.size();
    m_process->write(command.toUtf8() + '\n');
    m_process->waitForBytesWritten(timeoutMs);
    if (!command.startsWith(QLatin1String("open ")))
        return 0;
    waitUntil(
        [&] {
            m_process->waitForReadyRead(10);
            readLines();
            return m_windows.size() > before;
        },
        timeoutMs);
    return m_windows.size() > before ? m_windows.last() : 0;
}

bool Client::waitClosed(quint32 window, int timeoutMs)
{
    return waitUntil(
        [&] {
            m_process->waitForReadyRead(10);
            readLines();
            return m_closed.contains(window) || m_process->state() == QProcess::NotRunning;
        },
        timeoutMs);
}

bool Client::waitAsked(quint32 window, int timeoutMs)
{
    return waitUntil(
        [&] {
            m_process->waitForReadyRead(10);
            readLines();
            return m_asked.contains(window) || m_process->state() == QProcess::NotRunning;
        },
        timeoutMs)
        && m_asked.contains(window);
}

bool Client::waitFinished(int timeoutMs)
{
    return waitUntil([&] { return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(10); },
                     timeoutMs);
}

} // namespace XSession
