#include "shared/CommandAuth.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(CommandAuthDecide, Table)
{
    using CommandAuth::Decision;
    using CommandAuth::Sender;
    const auto settings = ContextCommand::settings();
    const auto paste = ContextCommand::paste(QStringLiteral("/z"));
    const struct
    {
        ContextCommand command;
        Sender sender;
        bool tokenValid;
        Decision expected;
    } cases[] = {
        {settings, Sender::unknown(), false, Decision::accept()},
        {settings, Sender::other(QStringLiteral("x")), false, Decision::accept()},
        {paste, Sender::ownExtension(), true, Decision::accept()},
        {paste, Sender::ownExtension(), false,
         Decision::reject(QStringLiteral("oturum belirteci yok ya da yanlış"))},
        {paste, Sender::unknown(), true, Decision::reject(QStringLiteral("gönderen doğrulanamadı"))},
        {paste, Sender::other(QStringLiteral("com.example.x /x [pid pid 4]")), true,
         Decision::reject(QStringLiteral("gönderen uzantı değil: com.example.x /x [pid pid 4]"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.reason.toStdString());
        EXPECT_EQ(CommandAuth::decide(c.command, c.sender, c.tokenValid), c.expected);
    }
}

TEST(CommandAuthToken, NewTokensAre64FreshHexDigits)
{
    const QString a = CommandAuth::newToken();
    const QString b = CommandAuth::newToken();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(CommandAuthToken, ExtractionTakesTheFirstTPair)
{
    const struct
    {
        const char *url;
        std::optional<QString> expected;
    } cases[] = {
        {"quorrendel://paste?dir=/z&t=abc", QStringLiteral("abc")},
        {"quorrendel://settings?t=%ZZ&t=abc", std::nullopt},
        {"quorrendel://settings?t=", QString()},
        {"quorrendel://settings?T=abc", std::nullopt},
        {"quorrendel://settings?tt=abc&t=a%20b", QStringLiteral("a b")},
        {"quorrendel://settings", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CommandAuth::token(QString::fromUtf8(c.url)), c.expected);
    }
    EXPECT_EQ(CommandAuth::token(QString()), std::nullopt);
}

TEST(CommandAuthToken, ConstantTimeEquality)
{
    using CommandAuth::constantTimeEquals;
    EXPECT_FALSE(constantTimeEquals(QString(), QString()));
    EXPECT_FALSE(constantTimeEquals(std::nullopt, std::nullopt));
    EXPECT_FALSE(constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abcd")));
    EXPECT_FALSE(constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_FALSE(constantTimeEquals(QStringLiteral("abc"), std::nullopt));
    EXPECT_TRUE(constantTimeEquals(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(constantTimeEquals(QStringLiteral("ğü"), QStringLiteral("ğü")));
}

TEST(CommandAuthToken, PreviousTokenOnlyDuringTheGrace)
{
    const QString current = QStringLiteral("c1");
    const QString previous = QStringLiteral("p0");
    const auto matches = [&](const std::optional<QString> &presented, double elapsed) {
        return CommandAuth::tokenMatches(presented, current, previous, elapsed);
    };
    EXPECT_TRUE(matches(previous, 0));
    EXPECT_TRUE(matches(previous, 15.0));
    EXPECT_FALSE(matches(previous, 15.001));
    EXPECT_FALSE(matches(previous, std::nan("")));
    EXPECT_TRUE(matches(current, 0));
    EXPECT_TRUE(matches(current, 1e9));
    EXPECT_FALSE(matches(QString(), 0));
    EXPECT_FALSE(matches(std::nullopt, 0));
    EXPECT_FALSE(CommandAuth::tokenMatches(QString(), current, QString(), 0));
}
