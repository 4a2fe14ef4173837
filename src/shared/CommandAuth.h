#pragma once

#include "shared/ContextCommand.h"

#include <QString>
#include <optional>

// Whether a command URL may be carried out: who sent it, and whether it carries this launch's
// session token. Pure rules; the application supplies the sender and the token verdict.
namespace CommandAuth {

struct Sender
{
    enum class Kind
    {
        Other,
        OwnExtension,
        Unknown
    };

    Kind kind = Kind::Unknown;
    QString bundleID; // Other: what was found about the sender

    static Sender other(const QString &bundleID) { return {Kind::Other, bundleID}; }
    static Sender ownExtension() { return {Kind::OwnExtension, {}}; }
    static Sender unknown() { return {Kind::Unknown, {}}; }

    bool operator==(const Sender &) const = default;
};

struct Decision
{
    enum class Kind
    {
        Reject,
        Accept
    };

    Kind kind = Kind::Reject;
    QString reason; // Reject: why, for the command log

    static Decision reject(const QString &reason) { return {Kind::Reject, reason}; }
    static Decision accept() { return {Kind::Accept, {}}; }
    bool accepted() const { return kind == Kind::Accept; }

    bool operator==(const Decision &) const = default;
};

inline const QString tokenQueryKey = QStringLiteral("t");
inline const QString tokenFileName = QStringLiteral("session-token");
inline constexpr double previousTokenGrace = 15.0;

Decision decide(const ContextCommand &command, const Sender &sender, bool tokenValid);

// 32 bytes of the system's secure random source as 64 lowercase hex digits.
QString newToken();

// The first "t" query value, percent-decoded; nullopt when missing or undecodable.
std::optional<QString> token(const QString &urlText);
std::optional<QString> token(const QUrl &url);

// The current token at any time; the previous launch's token up to 15 s after launch.
bool tokenMatches(const std::optional<QString> &presented, const std::optional<QString> &current,
                  const std::optional<QString> &previous, double elapsed);

// Equal UTF-8 bytes, compared without an early exit; an absent or empty side never matches.
bool constantTimeEquals(const std::optional<QString> &a, const std::optional<QString> &b);

} // namespace CommandAuth
