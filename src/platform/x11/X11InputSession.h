#pragma once

class X11Desktop;
class X11Input;
class X11HotKeys;
class X11Session;
class X11KeyboardSources;
class X11PointerDevices;

// Puts the X11 session's keys and pointer in place of the simulated ones: the hot-key
// registrar, the session's event stream (its rewriting taps stay simulated), the keystroke
// poster, the current keyboard layout, which then follows the server's keymap, the input
// sources, which become the keymap's groups, and the HID devices and event system, which become
// the session's pointing devices. Called once at
// start when the real desktop was chosen, which tells the hot keys of its window manager's changes;
// false (and nothing changed) when no X display answers.
namespace X11InputSession {

bool install(X11Desktop &desktop);
bool isInstalled();

X11Input *input();
X11HotKeys *hotKeys();
X11Session *session();
X11KeyboardSources *keyboardSources(); // nullptr when the keymap's groups could not be read
X11PointerDevices *pointerDevices();   // nullptr without XInput 2.2

} // namespace X11InputSession
