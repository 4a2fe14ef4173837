#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Everything a caller needs from one run of an external program. Failures to start, time-outs and
// non-zero exits are reported here, never thrown.
struct CommandResult
{
    int status = -1;
    QString out;
    QString err;
    bool timedOut = false;
    bool failedToStart = false;
    bool outputTooLarge = false; // more than Process::outputCap: only the end is kept, the child ended
    double duration = 0;

    bool ok() const { return status == 0 && !timedOut && !failedToStart && !outputTooLarge; }
    QString firstLine() const;

    bool operator==(const CommandResult &) const = default;
};

// Runs a program without a shell, in a fixed clean environment, and waits for it with a time-out.
// Blocks the calling thread; call it from a background queue.
namespace CommandRunner {

using Environment = QMap<QString, QString>;

// A session of its own keeps an interactive shell from stopping on SIGTTIN when we were started
// from a terminal; a time-out still ends the child's whole group.
enum class Session
{
    shared,
    own
};

// How long a child gets between the termination request and the forced kill, and how long the
// pipes are read after the child has ended (a grandchild may keep them open).
inline constexpr double kKillGrace = 1.0;
inline constexpr double kDrainLimit = 0.5;

CommandResult run(const QString &path, const QStringList &arguments,
                  const std::optional<Environment> &environment = std::nullopt,
                  const std::optional<QString> &workingFolder = std::nullopt, double timeout = 30.0,
                  Session session = Session::shared);

// The default environment, built afresh on each call.
Environment environment();

} // namespace CommandRunner
