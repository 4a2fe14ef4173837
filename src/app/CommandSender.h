#pragma once

#include "platform/CodeIdentity.h"
#include "platform/CommandChannel.h"
#include "shared/CommandAuth.h"

#include <QString>
#include <optional>

// Who sent a command URL: the application's own Finder extension, running from inside the
// application's bundle with the executable the build sealed there, or someone else.
class CommandSender
{
public:
    struct Verdict
    {
        CommandAuth::Sender sender;
        QString note; // for the command log

        bool operator==(const Verdict &) const = default;
    };

    // The running application's bundle; outside one, the program's folder.
    static QString ownBundlePath();

    explicit CommandSender(const QString &applicationBundlePath);

    Verdict verify(const CommandChannel::Peer &peer) const;

    const QString &expectedIdentifier() const { return m_expectedIdentifier; }
    const QString &expectedExtensionPath() const { return m_expectedExtensionPath; }
    const std::optional<QString> &ownLeafSHA1() const { return m_ownLeafSHA1; }

    static std::optional<QString> leafCertificateSHA1(const CodeIdentity &code)
    {
        return code.leafCertificateSHA1();
    }

private:
    QString m_expectedIdentifier;
    QString m_expectedExtensionPath;
    std::optional<QString> m_ownLeafSHA1;
};
