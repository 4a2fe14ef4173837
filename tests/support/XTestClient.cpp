// A small X11 client for the tests: titled top-level windows of one class, with or without
// _NET_WM_PID, and properties as hostile as a test asks for.
//
//   tessaran_x11_client [options] --window <title> [--window <title>]…
//     --class <Class>        WM_CLASS (instance = the class in lower case)
//     --no-pid               no _NET_WM_PID (the owner then comes from the server)
//     --pid <n>              this _NET_WM_PID instead of our own
//     --geometry WxH+X+Y     size and place of the windows that follow (asked as the user's)
//     --type <t>             normal | dialog | utility | dock | splash
//     --skip-taskbar         _NET_WM_STATE_SKIP_TASKBAR
//     --long-title <bytes>   the windows that follow get a title this long
//     --bad-utf8             the windows that follow get a _NET_WM_NAME that is not UTF-8
//     --legacy-title         the windows that follow get WM_NAME only
//     --icon <w> <h>         a _NET_WM_ICON of this size
//     --icon-claim <w> <h>   a _NET_WM_ICON that claims this size but holds 4 pixels
//     --no-delete            no WM_DELETE_WINDOW in WM_PROTOCOLS for the windows that follow
//     --asks                 WM_DELETE_WINDOW keeps the window, as an editor that asks about unsaved
//                            work: prints "asked <hex id>" and counts it in _TESSARAN_CLOSE_ASKED
//     --exit-on-last         end when the last window is gone
//     --color RRGGBB         the windows that follow are painted in this colour
//     --strut-top <n>        the windows that follow keep n pixels at the top of the screen
//     --strut-legacy         … told by _NET_WM_STRUT alone, as older docks do
//     --tray-icon            an XEmbed icon (_XEMBED_INFO, no _NET_WM_PID) docked in the screen's
//                            system tray once one runs: prints "docked <hex id>" when the tray took it
//
// Prints "window <hex id>" once a window is mapped, "closed <hex id>" when one is gone. Commands
// on standard input: "open <title>", "close <hex id>", "title <hex id> <title>", "quit".
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t *c = nullptr;
xcb_screen_t *screen = nullptr;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

struct Settings
{
    std::string windowClass = "TessaranTest";
    bool setPid = true;
    long pid = 0;
    int width = 320, height = 200, x = 0, y = 0;
    bool placed = false;
    std::string type = "normal";
    bool skipTaskbar = false;
    long longTitle = 0;
    bool badUtf8 = false;
    bool legacyTitle = false;
    int iconW = 0, iconH = 0;
    bool iconClaim = false;
    bool withDelete = true;
    bool asks = false;
    bool exitOnLast = false;
    long color = -1;
    int strutTop = 0;
    bool strutLegacy = false;
};

Settings settings;
struct Window
{
    bool mapped = false;
    uint32_t asked = 0;
};
std::map<xcb_window_t, Window> windows;

void setTitle(xcb_window_t w, const std::string &title)
{
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    std::string text = title;
    if (settings.longTitle > 0) {
        text.clear();
        while (long(text.size()) < settings.longTitle)
            text += "uzun başlık ";
        text.resize(size_t(settings.longTitle));
    }
    if (settings.badUtf8)
        text = title + "\xff\xfe\xc3(\xed\xa0\x80 bitti";
    if (!settings.legacyTitle)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), utf8, 8, uint32_t(text.size()), text.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(text.size()), text.data());
}

xcb_window_t openWindow(const std::string &title)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t pixel = settings.color >= 0 ? uint32_t(settings.color)
                                               : (uint32_t(std::hash<std::string>{}(title)) & 0x00ffffffu);
    const uint32_t values[] = {pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(settings.x), int16_t(settings.y),
                      uint16_t(settings.width), uint16_t(settings.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    setTitle(w, title);
    std::string lower = settings.windowClass;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    const std::string wmClass = lower + '\0' + settings.windowClass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()), wmClass.data());
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(host)), host);
    if (settings.setPid) {
        const uint32_t pid = uint32_t(settings.pid ? settings.pid : long(::getpid()));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    if (settings.withDelete) {
        const xcb_atom_t protocols[] = {atom("WM_DELETE_WINDOW")};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, protocols);
    }
    std::string typeName = "_NET_WM_WINDOW_TYPE_" + settings.type;
    std::transform(typeName.begin(), typeName.end(), typeName.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    const xcb_atom_t type = atom(typeName.c_str());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    if (settings.skipTaskbar) {
        const xcb_atom_t state = atom("_NET_WM_STATE_SKIP_TASKBAR");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &state);
    }
    if (settings.placed) {
        // WM_NORMAL_HINTS: flags, x, y, width, height (the rest zero): user-specified place and size.
        uint32_t hints[18] = {};
        hints[0] = 1u | 2u; // USPosition | USSize
        hints[1] = uint32_t(settings.x);
        hints[2] = uint32_t(settings.y);
        hints[3] = uint32_t(settings.width);
        hints[4] = uint32_t(settings.height);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    }
    if (settings.iconW > 0 && settings.iconH > 0) {
        std::vector<uint32_t> icon{uint32_t(settings.iconW), uint32_t(settings.iconH)};
        const size_t pixels = settings.iconClaim ? 4 : size_t(settings.iconW) * size_t(settings.iconH);
        icon.resize(2 + pixels, 0xff3366ccu);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(icon.size()), icon.data());
    }
    if (settings.strutTop > 0) {
        uint32_t strut[12] = {};
        strut[2] = uint32_t(settings.strutTop);
        strut[9] = uint32_t(screen->width_in_pixels - 1); // top_end_x
        if (!settings.strutLegacy)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    }
    xcb_map_window(c, w);
    xcb_flush(c);
    windows[w] = Window{};
    return w;
}

void closeWindow(xcb_window_t w)
{
    if (!windows.count(w))
        return;
    xcb_destroy_window(c, w);
    xcb_flush(c);
    windows.erase(w);
    std::printf("closed 0x%x\n", w);
    std::fflush(stdout);
    if (settings.exitOnLast && windows.empty())
        std::exit(0);
}

// What an editor with unsaved work does: the window stays and the user is asked.
void askedToClose(xcb_window_t w)
{
    auto found = windows.find(w);
    if (found == windows.end())
        return;
    const uint32_t count = ++found->second.asked;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_TESSARAN_CLOSE_ASKED"), XCB_ATOM_CARDINAL, 32, 1, &count);
    xcb_flush(c);
    std::printf("asked 0x%x\n", w);
    std::fflush(stdout);
}

// The system tray protocol: the icon asks the owner of _NET_SYSTEM_TRAY_S<n> to dock it, waiting
// for a tray to come when none runs yet.
xcb_window_t trayIcon = XCB_WINDOW_NONE;
bool trayAsked = false;

void makeTrayIcon()
{
    trayIcon = xcb_generate_id(c);
    const uint32_t values[] = {0x3366ccu, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, trayIcon, screen->root, 0, 0, 22, 22, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const uint32_t info[] = {0, 1}; // version 0, XEMBED_MAPPED
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, trayIcon, atom("_XEMBED_INFO"), atom("_XEMBED_INFO"), 32, 2, info);
    xcb_flush(c);
}

void askTray(int screenNumber)
{
    if (trayIcon == XCB_WINDOW_NONE || trayAsked)
        return;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(name.c_str())), nullptr);
    const xcb_window_t tray = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
    if (tray == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = tray;
    message.type = atom("_NET_SYSTEM_TRAY_OPCODE");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 0; // SYSTEM_TRAY_REQUEST_DOCK
    message.data.data32[2] = trayIcon;
    xcb_send_event(c, 0, tray, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(c);
    trayAsked = true;
}

void command(const std::string &line)
{
    if (line.rfind("open ", 0) == 0) {
        openWindow(line.substr(5));
    } else if (line.rfind("close ", 0) == 0) {
        closeWindow(xcb_window_t(std::strtoul(line.c_str() + 6, nullptr, 16)));
    } else if (line.rfind("title ", 0) == 0) {
        char *end = nullptr;
        const xcb_window_t w = xcb_window_t(std::strtoul(line.c_str() + 6, &end, 16));
        if (end && *end == ' ')
            setTitle(w, end + 1);
        xcb_flush(c);
    } else if (line == "quit") {
        std::exit(0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tessaran_x11_client: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    screen = it.data;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--class") {
            settings.windowClass = next();
        } else if (a == "--no-pid") {
            settings.setPid = false;
        } else if (a == "--pid") {
            settings.pid = std::atol(next().c_str());
        } else if (a == "--geometry") {
            const std::string g = next();
            if (std::sscanf(g.c_str(), "%dx%d+%d+%d", &settings.width, &settings.height, &settings.x, &settings.y) == 4)
                settings.placed = true;
        } else if (a == "--type") {
            settings.type = next();
        } else if (a == "--skip-taskbar") {
            settings.skipTaskbar = true;
        } else if (a == "--long-title") {
            settings.longTitle = std::atol(next().c_str());
        } else if (a == "--bad-utf8") {
            settings.badUtf8 = true;
        } else if (a == "--legacy-title") {
            settings.legacyTitle = true;
        } else if (a == "--icon" || a == "--icon-claim") {
            settings.iconClaim = a == "--icon-claim";
            settings.iconW = std::atoi(next().c_str());
            settings.iconH = std::atoi(next().c_str());
        } else if (a == "--no-delete") {
            settings.withDelete = false;
        } else if (a == "--asks") {
            settings.asks = true;
        } else if (a == "--exit-on-last") {
            settings.exitOnLast = true;
        } else if (a == "--color") {
            settings.color = std::strtol(next().c_str(), nullptr, 16);
        } else if (a == "--strut-top") {
            settings.strutTop = std::atoi(next().c_str());
        } else if (a == "--strut-legacy") {
            settings.strutLegacy = true;
        } else if (a == "--tray-icon") {
            makeTrayIcon();
        } else if (a == "--window") {
            openWindow(next());
        } else {
            std::fprintf(stderr, "tessaran_x11_client: unknown option %s\n", a.c_str());
            return 2;
        }
    }

    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    std::string input;
    bool stdinOpen = true;
    while (true) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                auto found = windows.find(map->window);
                if (found != windows.end() && !found->second.mapped) {
                    found->second.mapped = true;
                    std::printf("window 0x%x\n", map->window);
                    std::fflush(stdout);
                }
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                const auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
                if (reparent->window == trayIcon && reparent->parent != screen->root) {
                    std::printf("docked 0x%x\n", trayIcon);
                    std::fflush(stdout);
                }
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto *destroyed = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
                if (windows.count(destroyed->window)) {
                    windows.erase(destroyed->window);
                    std::printf("closed 0x%x\n", destroyed->window);
                    std::fflush(stdout);
                }
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == protocols && message->data.data32[0] == deleteWindow) {
                    if (settings.asks)
                        askedToClose(message->window);
                    else
                        closeWindow(message->window);
                }
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 0;
        // Events that came in with a reply sit in xcb's queue, where poll() cannot see them:
        // they were handled above, before waiting.
        xcb_flush(c);
        askTray(screenNumber);
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
        // Until a tray takes the icon, look for one now and then.
        ::poll(fds, stdinOpen ? 2 : 1, trayIcon != XCB_WINDOW_NONE && !trayAsked ? 50 : -1);
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) {
                stdinOpen = false;
            } else {
                input.append(buffer, size_t(n));
                size_t end;
                while ((end = input.find('\n')) != std::string::npos) {
                    command(input.substr(0, end));
                    input.erase(0, end + 1);
                }
            }
        }
    }
}
