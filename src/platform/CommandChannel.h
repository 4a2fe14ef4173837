#pragma once

#include "platform/CodeIdentity.h"
#include "platform/FileSystem.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;

// How command URLs reach the running application, in place of Apple events: a Unix socket in a
// folder only the user can enter. A client sends one URL, ending in a line feed, per connection
// and waits for "ok"; the connection stays open while the application looks at the sender, so
// the sender cannot be gone (and its pid reused) before it has been identified. No token ever
// travels on a command line.
class CommandChannel : public QObject
{
    Q_OBJECT

public:
    // Who is on the other end, as the kernel saw it when the client connected.
    struct Peer
    {
        pid_t pid = 0;
        uid_t uid = static_cast<uid_t>(-1);
        int pidfd = -1; // valid only while the handler runs; -1 where the kernel offers none
        // The peer's executable when the connection was accepted; the sender check compares it
        // with the one running when the line is complete, so exec in between is seen.
        std::optional<CodeIdentity::Image> imageAtConnect;
    };

    struct Request
    {
        QString url;
        Peer peer;
    };

    using Handler = std::function<void(const Request &)>;

    static constexpr qsizetype maxRequestBytes = 1 << 20;
    static constexpr double requestTimeout = 5.0;
    static constexpr int maxConnections = 16;
    // A connection that has sent nothing by then is closed, and one process holds at most this
    // many unfinished connections: idle clients cannot keep the extension out.
    static constexpr double firstByteTimeout = 0.5;
    static constexpr int maxConnectionsPerPeer = 4;

    explicit CommandChannel(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~CommandChannel() override;

    // "commands.sock" in the suite's runtime folder (AppPaths::runtimeDir).
    static QString defaultSocketPath();
    // For a client: the first of AppPaths::runtimeCandidates() that holds a socket of this user,
    // else defaultSocketPath(). A client may run with another environment than the application.
    static QString findSocket();

    const QString &socketPath() const { return m_socketPath; }
    bool isListening() const { return m_listenFd >= 0; }

    // Creates the folder (0700; an existing one must be ours and is narrowed to 0700), takes
    // over a stale socket and listens. Fails with EADDRINUSE while another instance listens.
    std::optional<FileSystem::Error> start(Handler handler);
    void stop();

    // The client: sends one URL and waits for the application's acknowledgement. Blocking.
    static std::optional<FileSystem::Error>
    send(const QString &url, const QString &socketPath = defaultSocketPath(), int timeoutMs = 3000);

private:
    struct Connection;

    void acceptPending();
    void readFrom(quint64 id);
    void drop(quint64 id); // closes without an acknowledgement
    // Room for one more connection from `pid`: false when that process has its share; else, when
    // the table is full, the oldest connection that has sent nothing is closed (false if none).
    bool makeRoomFor(pid_t pid);

    QString m_socketPath;
    Handler m_handler;
    int m_folderFd = -1;
    int m_listenFd = -1;
    ino_t m_socketInode = 0;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    quint64 m_nextId = 1;
    std::map<quint64, std::unique_ptr<Connection>> m_connections;
};
