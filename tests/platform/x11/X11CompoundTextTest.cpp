// COMPOUND_TEXT through libX11, on a display server of the test's own, which then goes away.
#include "platform/x11/X11CompoundText.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(X11CompoundTextTest, DecodesCutReadsAndOutlivesItsServer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty());
    {
        X11CompoundText text(':' + number.trimmed());
        struct Case
        {
            const char *what;
            QByteArray bytes;
            bool cut;
            QString expected;
        };
        const QList<Case> cases{
            {"Latin-1 and Latin-3 right halves",
             QByteArray("\xc7"
                        "al\x1b-C\xb9\x1b-B\xba"
                        "ma"),
             false, QStringLiteral("Çalışma")},
            {"cut inside an escape", QByteArray("a\x1b-C\xb9\x1b-"), true, QStringLiteral("aı")},
            {"cut inside a direction sequence",
             QByteArray("a\x9b"
                        "1"),
             true, QStringLiteral("a")},
            {"cut inside a two-byte character", QByteArray("A\x1b$)B\xa4\xa2\xa4"), true,
             QStringLiteral("Aあ")},
            {"a whole last escape stays", QByteArray("a\x1b-C"), true, QStringLiteral("a")},
            {"a list: its first text", QByteArray("bir\0iki", 7), false, QStringLiteral("bir")},
            {"nothing", QByteArray(), false, QString()},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const std::optional<QString> decoded = text.decode(c.bytes, c.cut);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->toStdString(), c.expected.toStdString());
        }
        server.kill();
        server.waitForFinished();
        // Closing its display now finds the server gone: Xlib would end the process here.
    }
    SUCCEED() << "still running";
}

} // namespace
