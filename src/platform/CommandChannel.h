#pragma once

#include "platform/CodeIdentity.h"
#include "platform/FileSystem.h"

#include <QObject>
#include <QString>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>

class LoopDescriptor;

// How command URLs reach the running application, in place of Apple events: a Unix socket in a
// folder only the user can enter. A client sends one URL, ending in a line feed, per connection
// and waits for the answer: "ok" when the application took the command, "refused", a tab and
// the reason when it did not (an older client reads anything but "ok" as a failure). The
// connection stays open while the application looks at the sender, so the sender cannot be gone
// (and its pid reused) before it has been identified. No token ever travels on a command line.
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
        bool activates = false; // the sender asks for the application to come forward
        // Set by the handler that refuses the command, to why; the client is told so, not "ok".
        std::optional<QString> refusal;
    };

    using Handler = std::function<void(Request &)>;

    static constexpr qsizetype maxRequestBytes = 1 << 20;
    // The longest answer; a longer reason is cut.
    static constexpr qsizetype maxReplyBytes = 1024;
    // send()'s error code for a command the application refused; the message is its reason.
    static constexpr int refusedCode = ECANCELED;
    // A client writes its whole line as soon as it is connected (usually before it is accepted):
    // a connection whose line is not complete by then is closed unanswered.
    static constexpr double requestTimeout = 1.0;
    static constexpr int maxConnections = 16;
    // A connection that has sent nothing by then is closed, and one process holds at most this
    // many unfinished connections: idle or slow clients cannot keep the extension out. When the
    // table is full, a newcomer takes the place of the oldest connection of the process holding
    // the most.
    static constexpr double firstByteTimeout = 0.5;
    static constexpr int maxConnectionsPerPeer = 2;
    // Connections waiting to be accepted, and accepted at most in one turn of the event loop.
    static constexpr int backlog = 128;
    static constexpr int acceptsPerTurn = 64;

    explicit CommandChannel(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~CommandChannel() override;

    // "commands.sock" in the suite's runtime folder (AppPaths::runtimeDir).
    static QString defaultSocketPath();
    // For a client: the first of AppPaths::runtimeCandidates() that holds a socket of this user
    // that takes connections, else defaultSocketPath(). A client may run with another
    // environment than the application.
    static QString findSocket() { return listeningSocket().value_or(defaultSocketPath()); }
    // The same socket; nullopt while no application listens.
    static std::optional<QString> listeningSocket();
    // Whether a failed send() met no application at all (no socket, or one nobody listens on).
    static bool noListener(const FileSystem::Error &error);

    const QString &socketPath() const { return m_socketPath; }
    bool isListening() const { return m_listenFd >= 0; }
    // Connections accepted whose line is not complete yet.
    qsizetype openConnections() const { return qsizetype(m_connections.size()); }

    // Creates the folder (0700; an existing one must be ours and is narrowed to 0700), takes
    // over a stale socket and listens. Fails with EADDRINUSE while another instance listens.
    std::optional<FileSystem::Error> start(Handler handler);
    void stop();

    // The client: sends one URL and waits for the application's answer. Blocking. With
    // `activates` the line carries a tab and "activate" after the URL (a URL holds no tab). A
    // refused command gives refusedCode with the application's reason.
    static std::optional<FileSystem::Error> send(const QString &url, const QString &socketPath = defaultSocketPath(),
                                                 int timeoutMs = 3000, bool activates = false);

private:
    struct Connection;

    void acceptPending();
    void readFrom(quint64 id);
    void drop(quint64 id); // closes without an acknowledgement
    // Room for one more connection from `pid`: false when that process has its share; else, when
    // the table is full, the oldest connection of the process holding the most is closed, or,
    // where none holds more than `pid`, the oldest that has sent nothing (false if none).
    bool makeRoomFor(pid_t pid);

    QString m_socketPath;
    Handler m_handler;
    int m_folderFd = -1;
    int m_listenFd = -1;
    ino_t m_socketInode = 0;
    std::unique_ptr<LoopDescriptor> m_listenNotifier;
    quint64 m_nextId = 1;
    std::map<quint64, std::unique_ptr<Connection>> m_connections;
};
