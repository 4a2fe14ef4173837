#include "contextmenu/RunCapturingOutput.h"

#include "platform/Process.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

// After the tool has ended, a process it started may still hold the pipe open; read what is
// there for this long at most.
constexpr double kCaptureDrainLimit = 0.5;
constexpr double kCaptureKillGrace = 1.0;

// Reads what a non-blocking descriptor has now; `keep` false throws it away.
// False at end of file or on a read error.
bool captureReadChunk(int fd, QByteArray *into)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            if (into)
                into->append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Waits up to `waitMs` for either pipe and reads what arrived; a pipe at its end becomes -1.
void capturePump(std::array<int, 2> &fds, QByteArray &out, int waitMs)
{
    std::array<pollfd, 2> set{};
    std::array<int, 2> slot{-1, -1};
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
        if (fds[i] < 0)
            continue;
        set[count] = pollfd{fds[i], POLLIN, 0};
        slot[count] = i;
        ++count;
    }
    if (count == 0) {
        if (waitMs > 0)
            ::usleep(static_cast<useconds_t>(waitMs) * 1000);
        return;
    }
    if (::poll(set.data(), count, waitMs) <= 0)
        return;
    for (nfds_t k = 0; k < count; ++k) {
        if (set[k].revents == 0)
            continue;
        const int i = slot[k];
        if (!captureReadChunk(fds[i], i == 0 ? &out : nullptr))
            fds[i] = -1;
    }
}

} // namespace

QString runCapturingOutput(const QString &path, const QStringList &arguments, double timeout)
{
    Process::Spec spec;
    spec.program = path;
    spec.arguments = arguments;
    std::unique_ptr<Process> child = Process::spawn(spec);
    if (!child)
        return QString();

    QElapsedTimer clock;
    clock.start();
    auto elapsed = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
    auto msUntil = [&](double deadline) {
        return std::clamp(static_cast<int>((deadline - elapsed()) * 1000.0), 0, 50);
    };

    QByteArray out;
    std::array<int, 2> fds{child->stdoutFd(), child->stderrFd()};
    // Drain while waiting, so a tool that writes more than a pipe holds never stalls.
    while (!child->poll() && elapsed() < timeout)
        capturePump(fds, out, msUntil(timeout));

    if (!child->hasExited()) {
        child->signalGroup(SIGTERM);
        const double killAt = elapsed() + kCaptureKillGrace;
        while (!child->poll() && elapsed() < killAt)
            capturePump(fds, out, msUntil(killAt));
        if (!child->hasExited()) {
            child->signalGroup(SIGKILL);
            child->wait();
        }
        return QString();
    }

    const double drainUntil = elapsed() + kCaptureDrainLimit;
    while ((fds[0] >= 0 || fds[1] >= 0) && elapsed() < drainUntil)
        capturePump(fds, out, msUntil(drainUntil));
    child->closeOutputs();

    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(out);
}
