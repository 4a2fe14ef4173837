#include "shared/CommandAuth.h"

#include <QByteArray>
#include <cerrno>
#include <cmath>
#include <sys/random.h>

namespace CommandAuth {

Decision decide(const ContextCommand &command, const Sender &sender, bool tokenValid)
{
    if (command.kind() == ContextCommand::Kind::Settings)
        return Decision::accept();
    switch (sender.kind) {
    case Sender::Kind::OwnExtension:
        return tokenValid ? Decision::accept()
                          : Decision::reject(QStringLiteral("oturum belirteci yok ya da yanlış"));
    case Sender::Kind::Unknown:
        return Decision::reject(QStringLiteral("gönderen doğrulanamadı"));
    case Sender::Kind::Other:
        break;
    }
    return Decision::reject(QStringLiteral("gönderen uzantı değil: ") + sender.bundleID);
}

QString newToken()
{
    unsigned char bytes[32];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // getrandom only fails on kernels older than 3.17; nothing here predates that.
            qFatal("getrandom failed");
        }
        filled += static_cast<size_t>(n);
    }
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex();
    return QString::fromLatin1(hex);
}

std::optional<QString> token(const QString &urlText)
{
    const auto parts = CommandUrlParts::split(urlText);
    if (!parts || parts->query.isEmpty())
        return std::nullopt;
    const QStringList pieces = parts->query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0 || QStringView(piece).left(eq) != tokenQueryKey)
            continue;
        return ContextCommand::decodeQueryValue(QStringView(piece).mid(eq + 1));
    }
    return std::nullopt;
}

std::optional<QString> token(const QUrl &url)
{
    return token(QString::fromUtf8(url.toEncoded()));
}

bool constantTimeEquals(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b || a->isEmpty() || b->isEmpty())
        return false;
    const QByteArray x = a->toUtf8();
    const QByteArray y = b->toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

bool tokenMatches(const std::optional<QString> &presented, const std::optional<QString> &current,
                  const std::optional<QString> &previous, double elapsed)
{
    if (constantTimeEquals(presented, current))
        return true;
    if (std::isnan(elapsed) || elapsed > previousTokenGrace)
        return false;
    return constantTimeEquals(presented, previous);
}

} // namespace CommandAuth
