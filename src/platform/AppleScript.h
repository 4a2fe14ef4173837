#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// AppleScript sent to other applications. No scripting engine or scriptable application exists
// here: every script is recorded, and an installed runner (tests, the simulated world) answers
// it. Without one a script fails with an error, which is the honest answer on this machine.
namespace AppleScript {

// What a run hands back: the script's answer, or the error it raised (which may carry no
// message).
struct Result
{
    std::optional<QString> error;          // the error's message
    std::optional<QString> answer;         // the result as text, when the script returned one
    bool errorWithoutMessage = false;      // an error was raised without a message text

    bool ok() const { return !error.has_value() && !errorWithoutMessage; }
};

using Runner = std::function<Result(const QString &source)>;

// Runs a script; blocking, callable from any thread.
Result run(const QString &source);

void setRunner(Runner runner); // an empty runner restores the default
bool hasRunner();              // whether anything answers scripts (the simulated world, tests)
QStringList ranScripts();      // sources run so far, oldest first
void reset();

} // namespace AppleScript
