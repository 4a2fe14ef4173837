#pragma once

// Another program appending to a file while ours rewrites it: a child process that opens the file
// to append, writes one numbered line and closes it again, over and over (as `echo … >> file`
// does), until it is told to stop. Then every line it wrote can be looked for.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

class ConcurrentAppender
{
public:
    // `prefix` and `suffix` frame each line's number ("<!-- n -->" keeps an XML file XML).
    ConcurrentAppender(const QString &path, QByteArray prefix = "appended ", QByteArray suffix = "",
                       long pauseMicroseconds = 1000)
    {
        const QByteArray file = QFile::encodeName(path);
        int stop[2];
        int count[2];
        if (::pipe(stop) != 0 || ::pipe(count) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe after a fork in a threaded process.
            ::close(stop[1]);
            ::close(count[0]);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            unsigned long n = 0;
            char line[256];
            for (;;) {
                char byte;
                if (::read(stop[0], &byte, 1) >= 0)
                    break;
                ++n;
                const size_t length = format(line, sizeof line, prefix, n, suffix);
                const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
                if (fd >= 0) {
                    if (::write(fd, line, length) != ssize_t(length))
                        --n;
                    ::close(fd);
                } else {
                    --n;
                }
                const timespec pause{0, pauseMicroseconds * 1000};
                ::nanosleep(&pause, nullptr);
            }
            if (::write(count[1], &n, sizeof n) != ssize_t(sizeof n))
                ::_exit(1);
            ::_exit(0);
        }
        ::close(stop[0]);
        ::close(count[1]);
        m_stop = stop[1];
        m_count = count[0];
        m_prefix = prefix;
        m_suffix = suffix;
    }
    ~ConcurrentAppender() { finish(); }
    ConcurrentAppender(const ConcurrentAppender &) = delete;
    ConcurrentAppender &operator=(const ConcurrentAppender &) = delete;

    bool started() const { return m_pid > 0; }

    // Stops it; the number of lines it wrote.
    unsigned long finish()
    {
        if (m_pid <= 0)
            return m_written;
        if (::write(m_stop, "x", 1) != 1)
            ::kill(m_pid, SIGKILL);
        unsigned long n = 0;
        if (::read(m_count, &n, sizeof n) == ssize_t(sizeof n))
            m_written = n;
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_stop);
        ::close(m_count);
        m_pid = -1;
        return m_written;
    }

    // The numbers of its lines that `text` does not hold exactly once, in order.
    QList<unsigned long> missingFrom(const QByteArray &text) const
    {
        QHash<QByteArray, int> lines;
        for (const QByteArray &line : text.split('\n'))
            ++lines[line + '\n'];
        QList<unsigned long> missing;
        char line[256];
        for (unsigned long n = 1; n <= m_written; ++n) {
            const QByteArray wanted(line, qsizetype(format(line, sizeof line, m_prefix, n, m_suffix)));
            if (lines.value(wanted) != 1)
                missing.append(n);
        }
        return missing;
    }

private:
    static size_t format(char *out, size_t size, const QByteArray &prefix, unsigned long n, const QByteArray &suffix)
    {
        size_t at = 0;
        for (char c : prefix)
            if (at < size - 1)
                out[at++] = c;
        char digits[24];
        int d = 0;
        do {
            digits[d++] = char('0' + n % 10);
            n /= 10;
        } while (n);
        while (d > 0 && at < size - 1)
            out[at++] = digits[--d];
        for (char c : suffix)
            if (at < size - 1)
                out[at++] = c;
        out[at++] = '\n';
        return at;
    }

    pid_t m_pid = -1;
    int m_stop = -1;
    int m_count = -1;
    unsigned long m_written = 0;
    QByteArray m_prefix;
    QByteArray m_suffix;
};
