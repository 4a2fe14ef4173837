#pragma once

#include "app/CommandSender.h"
#include "platform/CommandChannel.h"
#include "shared/ContextCommand.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The gate for the command URLs the Finder extension sends. It decides on each: who sent it,
// does it carry this launch's token, is the context menu switched on. Every verdict is logged; accepted
// commands go to the context-menu store. The URLs arrive through the command channel (the
// stand-in for the URL events of the system).
class ExtensionCommandGate : public QObject
{
    Q_OBJECT

public:
    // What the acceptance steps consult, replaceable in tests.
    struct Services
    {
        std::function<void()> startSession; // draws and writes this launch's token
        std::function<bool(const std::optional<QString> &token)> tokenAccepts;
        std::function<CommandSender::Verdict(const CommandChannel::Peer &peer)> verifySender;
        std::function<bool(const QString &moduleID)> isEnabled;
        std::function<void(const QString &line)> log;
        std::function<void(const ContextCommand &)> execute;
        std::function<void(const QString &message)> report; // tells the user why nothing happened
        // The channel could not be opened (another copy holds it): said on the page, not only in
        // the log; an empty text once it listens.
        std::function<void(const QString &problem)> channelProblem;
        // Brings the application forward, after a command whose sender asked for it.
        std::function<void()> activate;
    };

    // The shell composes the services: the session token, the sender check, the application's
    // module switches, the command log and the context-menu store.
    explicit ExtensionCommandGate(Services services, QObject *parent = nullptr);
    ~ExtensionCommandGate() override;

    // Creates this launch's session token, then starts listening for commands. The handler is
    // installed again once the event loop runs (launching has then finished), so a command that
    // arrives during launch is handled afterwards.
    void applicationWillFinishLaunching(const QString &socketPath = CommandChannel::defaultSocketPath());
    void applicationDidFinishLaunching();

    // One command URL from a peer; runs the acceptance steps to their end. An accepted command
    // whose sender asked for it (`activates`) brings the application forward before it is carried out.
    // Why nothing will be done (the sender is told), or nullopt when the command was taken.
    std::optional<QString> handleURL(const QString &urlText, const CommandChannel::Peer &peer,
                                     bool activates = false);

    // The URL's host as it is written (case kept), "?" when it has none; control characters
    // become U+FFFD and a host longer than maxLoggedHost is cut there, with "…".
    static QString hostAsWritten(const QString &urlText);
    static constexpr qsizetype maxLoggedHost = 64;

    const CommandChannel *channel() const { return m_channel.get(); }

private:
    void installHandler();
    void reportWithheld(const ContextCommand &withheld, const QString &path, const CommandSender::Verdict &verdict,
                        const QString &urlText);

    Services m_services;
    QString m_socketPath;
    std::unique_ptr<CommandChannel> m_channel;
};
