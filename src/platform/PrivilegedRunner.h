#pragma once

#include <QString>
#include <functional>
#include <optional>

// Runs an administrator script of the form `do shell script "…" with administrator privileges`:
// the only form the program writes. Here the shell command is unescaped and run as
// `pkexec /bin/sh -c` (ToolPaths "pkexec"); anything else is refused unrun. Blocking; call it
// off the main thread.
namespace PrivilegedRunner {

struct Result
{
    std::optional<QString> error; // none: ran and succeeded

    bool ok() const { return !error.has_value(); }
};

using Runner = std::function<Result(const QString &appleScript)>;

Result run(const QString &appleScript);

// The shell command inside an administrator script, unescaped; nullopt for any other text.
std::optional<QString> shellCommand(const QString &appleScript);

void setRunner(Runner runner); // an empty runner restores pkexec
void reset();

} // namespace PrivilegedRunner
