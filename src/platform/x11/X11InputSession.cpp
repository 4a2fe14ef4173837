#include "platform/x11/X11InputSession.h"

#include "platform/EventTaps.h"
#include "platform/HIDEventSystem.h"
#include "platform/HIDManager.h"
#include "platform/HotKeyRegistrar.h"
#include "platform/KeyboardLayout.h"
#include "platform/Log.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11Input.h"
#include "platform/x11/X11KeyboardSources.h"
#include "platform/x11/X11PointerDevices.h"
#include "platform/x11/X11Session.h"

namespace {

struct X11InputParts
{
    X11Input *input = nullptr;
    X11HotKeys *hotKeys = nullptr;
    X11Session *session = nullptr;
    X11KeyboardSources *sources = nullptr;
    X11PointerDevices *pointers = nullptr;
};

X11InputParts g_x11InputParts;

void followKeymap()
{
    if (g_x11InputParts.input)
        InputSources::setCurrentLayout(g_x11InputParts.input->currentLayout());
}

} // namespace

namespace X11InputSession {

bool install(X11Desktop &desktop)
{
    if (g_x11InputParts.input)
        return true;
    X11Input *input = X11Input::open();
    if (!input) {
        Log::info(QStringLiteral("x11"), QStringLiteral("X11 klavyesi açılamadı; kısayollar ve tuş olayları simüle ediliyor"));
        return false;
    }
    // Kept for the life of the program: the grabs and the watchdog go with the connection.
    g_x11InputParts.input = input;
    g_x11InputParts.hotKeys = new X11HotKeys(*input);
    g_x11InputParts.hotKeys->followWindowManager(desktop);
    // The platform's own default stream, before the session's takes its place: rewriting taps and
    // posted events stay there.
    SessionEventStream &simulated = SessionEventStream::shared();
    g_x11InputParts.session = new X11Session(*input, simulated);
    HotKeyRegistrar::setSystem(g_x11InputParts.hotKeys);
    SessionEventStream::setShared(g_x11InputParts.session);
    followKeymap();
    QObject::connect(input, &X11Input::keymapChanged, input, &followKeymap);
    // The keymap's groups are the input sources.
    g_x11InputParts.sources = X11KeyboardSources::open();
    if (g_x11InputParts.sources)
        InputSources::setSystem(g_x11InputParts.sources);
    // The pointing devices: the mouse page lists them and sets their speed.
    g_x11InputParts.pointers = X11PointerDevices::open();
    if (g_x11InputParts.pointers) {
        HIDSystem::setShared(g_x11InputParts.pointers);
        HIDEventSystem::setShared(g_x11InputParts.pointers);
    }
    Log::info(QStringLiteral("x11"), QStringLiteral("X11 klavyesi: kısayollar sunucuda, tuş düzeni %1")
                  .arg(input->layoutShortName()));
    return true;
}

bool isInstalled()
{
    return g_x11InputParts.input != nullptr;
}

X11Input *input()
{
    return g_x11InputParts.input;
}

X11HotKeys *hotKeys()
{
    return g_x11InputParts.hotKeys;
}

X11Session *session()
{
    return g_x11InputParts.session;
}

X11KeyboardSources *keyboardSources()
{
    return g_x11InputParts.sources;
}

X11PointerDevices *pointerDevices()
{
    return g_x11InputParts.pointers;
}

} // namespace X11InputSession
