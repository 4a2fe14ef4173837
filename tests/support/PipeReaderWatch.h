#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Watches a named pipe, for up to 3 s or until stopped, for anyone holding it open to read: a
// writer that may open without waiting succeeds only then, and frees the reader it finds. A call
// that must never wait on a pipe is run while it watches; readerFound() tells whether it did.
class PipeReaderWatch
{
public:
    explicit PipeReaderWatch(const QString &pipe)
        : m_thread([this, path = QFile::encodeName(pipe)] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!m_done && std::chrono::steady_clock::now() < until) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_found = true;
                      ::close(fd);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~PipeReaderWatch() { stop(); }
    PipeReaderWatch(const PipeReaderWatch &) = delete;
    PipeReaderWatch &operator=(const PipeReaderWatch &) = delete;

    // Stops watching; whether a reader was found meanwhile.
    bool readerFound()
    {
        stop();
        return m_found;
    }

private:
    void stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> m_done{false};
    std::atomic<bool> m_found{false};
    std::thread m_thread;
};
