#pragma once

#include <QString>
#include <cstdint>

class FilesWindowController;
class FilesWindows;
struct KeyDownEvent;

// "--files-keytest DIR": a window on a scratch folder under /tmp, 24 steps of synthesised keys
// and a few direct calls, one result line each, "KLAVYE SINAMASI: n/24 geçti", exit 0, 1 or 2.
namespace FilesKeyTest {

// The window opens through `windows`, and the steps wait for its engine's jobs.
void runIfRequested(FilesWindows &windows);
void run(FilesWindows &windows, const QString &scratch);

// Whether a press with these raw flags goes to the window's key equivalents first: flags that are
// exactly Option (Alt), or that hold Command (Super) or Control. Option with the numeric-pad or
// function flag (an arrow key) is not exactly Option and goes straight to the focused widget.
bool offersKeyEquivalent(quint64 flags);
// One key press: offered to the window's key equivalents when `offersKeyEquivalent`, else (or
// when not taken) delivered to the focused widget.
void press(FilesWindowController *controller, quint32 keyCode, const QString &characters, quint64 flags);
// "Optional(\"Cls\")" for the focused widget's class, "nil" without one.
QString responder(FilesWindowController *controller);

} // namespace FilesKeyTest
