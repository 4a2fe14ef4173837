#pragma once

#include <QString>
#include <functional>
#include <optional>

// Runs an administrator script of the form `do shell script "…" with administrator privileges`:
// the only form the program writes. Here the shell command is unescaped and run as
// `pkexec /bin/sh -c` (ToolPaths "pkexec"); anything else is refused unrun. Blocking; call it
// off the main thread.
namespace PrivilegedRunner {

// pkexec's own ends: the user dismissed the password dialog; not authorised, no agent to ask,
// or pkexec could not run the command.
constexpr int kDismissed = 126;
constexpr int kNotAuthorized = 127;

struct Result
{
    std::optional<QString> error; // none: ran and succeeded
    int status = -1;              // the exit status when the command ended; -1 when it never ran

    bool ok() const { return !error.has_value(); }
    // The script itself ran (past the prompt) and ended with a failure.
    bool ran() const { return error && status >= 0 && status != kDismissed && status != kNotAuthorized; }
};

// The first non-empty line of a tool's message, at most 160 characters.
QString reasonLine(const QString &text);
// The page's message for a run that never got past pkexec: the plain refusal when the user
// dismissed the dialog, else with pkexec's own reason beside it.
QString failureText(const Result &result);

using Runner = std::function<Result(const QString &appleScript)>;

Result run(const QString &appleScript);

// The shell command inside an administrator script, unescaped; nullopt for any other text.
std::optional<QString> shellCommand(const QString &appleScript);

void setRunner(Runner runner); // an empty runner restores pkexec
void reset();

} // namespace PrivilegedRunner
