#include "platform/RunCapturingOutput.h"

#include "platform/Log.h"
#include "platform/Process.h"

#include <QStringDecoder>
#include <cerrno>
#include <unistd.h>

namespace {

// After the tool has ended, a process it started may still hold the pipe open; read what is
// there for this long at most.
constexpr double kCaptureDrainLimit = 0.5;
constexpr double kCaptureKillGrace = 1.0;

// Reads what a non-blocking descriptor has now and throws it away.
// False at end of file or on a read error.
bool captureReadChunk(int fd, QByteArray *into)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            if (into)
                into->append(chunk, n);
            if (static_cast<size_t>(n) < sizeof chunk)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

} // namespace

QString runCapturingOutput(const QString &path, const QStringList &arguments, double timeout)
{
    Process::Launch launch;
    launch.program = path;
    launch.arguments = arguments;
    std::unique_ptr<Process> child = Process::spawn(launch);
    if (!child)
        return QString();

    QByteArray out;
    const bool timedOut = child->waitCollecting(
        timeout, child->cappedReader(out, nullptr, kRunCapturingOutputCap, true),
        [](int fd) { return captureReadChunk(fd, nullptr); }, kCaptureKillGrace, kCaptureDrainLimit);
    if (timedOut)
        return QString();
    if (child->outputOverflowed()) {
        // Never an empty answer as if the tool had said nothing: its first lines, no line cut.
        if (const qsizetype lastLine = out.lastIndexOf('\n'); lastLine >= 0)
            out.truncate(lastLine + 1);
        Log::error(QStringLiteral("tools"), path + QStringLiteral(": çıktısı %1 MiB sınırını aştı; araç durduruldu, "
                                                                  "ilk %2 bayt alındı")
                                                       .arg(kRunCapturingOutputCap / (1024 * 1024))
                                                       .arg(out.size()));
    }

    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(out);
}
