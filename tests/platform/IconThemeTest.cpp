#include "platform/IconTheme.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

void placeEmptyFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A theme of three sizes and folders that are no size; the lookup goes to the smallest size at or
// above the request, then larger, then smaller, and contexts in name order.
TEST(IconThemeTest, FindFileTakesTheNearestSizeAtOrAboveThenTheLargestBelow)
{
    QTemporaryDir theme;
    ASSERT_TRUE(theme.isValid());
    const auto place = [&](const QString &relative) { placeEmptyFile(theme.filePath(relative)); };
    place(QStringLiteral("16x16/places/klasor.png"));
    place(QStringLiteral("32x32/apps/klasor.png"));
    place(QStringLiteral("32x32/places/klasor.png"));
    place(QStringLiteral("48x48/places/yalniz48.png"));
    place(QStringLiteral("16x32/places/tuhaf.png")); // not a size
    for (const char *notASize : {"x16", "16x", "1x1x1", "16x16@2", "1ax1a", "\u0661\u0666x\u0661\u0666"})
        place(QString::fromUtf8(notASize) + QStringLiteral("/places/adsiz.png"));
    place(QStringLiteral("064x064/places/sifirli.png")); // a size all the same: 64
    place(QStringLiteral("scalable/places/olcekli.png"));
    place(QStringLiteral("16x16/places/kucuk.png"));

    const QString root = theme.path();
    struct Case
    {
        const char *file;
        int pixels;
        const char *expected; // relative, or empty
    };
    const Case cases[] = {
        {"klasor.png", 16, "16x16/places/klasor.png"},
        {"klasor.png", 24, "32x32/apps/klasor.png"}, // "apps" before "places"
        {"klasor.png", 64, "32x32/apps/klasor.png"}, // none larger: the largest below
        {"yalniz48.png", 16, "48x48/places/yalniz48.png"},
        {"kucuk.png", 48, "16x16/places/kucuk.png"},
        {"tuhaf.png", 16, ""},
        {"adsiz.png", 16, ""},
        {"sifirli.png", 64, "064x064/places/sifirli.png"},
        {"olcekli.png", 16, ""},
        {"yok.png", 16, ""},
    };
    for (int round = 0; round < 2; ++round) { // the second from the theme's layout as first read
        for (const Case &c : cases) {
            const QString expected =
                *c.expected ? theme.filePath(QString::fromLatin1(c.expected)) : QString();
            EXPECT_EQ(IconTheme::findFile(root, QString::fromLatin1(c.file), c.pixels), expected)
                << c.file << " @" << c.pixels << " round " << round;
        }
    }

    // A picture added to a folder the theme has is found; the layout is the folders', not the files'.
    place(QStringLiteral("48x48/places/sonradan.png"));
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("sonradan.png"), 32),
              theme.filePath(QStringLiteral("48x48/places/sonradan.png")));
    EXPECT_EQ(IconTheme::findFile(QString(), QStringLiteral("klasor.png"), 16), QString());
    EXPECT_EQ(IconTheme::findFile(theme.filePath(QStringLiteral("yok")), QStringLiteral("klasor.png"), 16),
              QString());
}

// Folders added to a theme while the program runs (an application installed meanwhile puts its
// icon in a user's hicolor folder, made then) are found at the next lookup, also once the theme's
// folders have been still long enough to be kept as listed.
TEST(IconThemeTest, FoldersAddedToAThemeAreFoundAtTheNextLookup)
{
    QTemporaryDir theme;
    ASSERT_TRUE(theme.isValid());
    const auto place = [&](const QString &relative) { placeEmptyFile(theme.filePath(relative)); };
    // Every folder as last changed an hour ago.
    const auto age = [&] {
        const timespec hourAgo{::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        QDirIterator it(theme.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList folders{theme.path()};
        while (it.hasNext())
            folders.append(it.next());
        for (const QString &folder : folders)
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    };
    const QString root = theme.filePath(QStringLiteral("hicolor"));
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("a.png"), 16), QString()); // no theme yet

    place(QStringLiteral("hicolor/16x16/places/a.png"));
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("a.png"), 16),
              theme.filePath(QStringLiteral("hicolor/16x16/places/a.png")));
    age();
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("b.png"), 32), QString());

    place(QStringLiteral("hicolor/32x32/places/b.png")); // a new size
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("b.png"), 32),
              theme.filePath(QStringLiteral("hicolor/32x32/places/b.png")));
    age();
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("c.png"), 32), QString());

    place(QStringLiteral("hicolor/32x32/apps/c.png")); // a new context in a size it had
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("c.png"), 32),
              theme.filePath(QStringLiteral("hicolor/32x32/apps/c.png")));
    EXPECT_EQ(IconTheme::findFile(root, QStringLiteral("b.png"), 32),
              theme.filePath(QStringLiteral("hicolor/32x32/places/b.png")));
}

} // namespace
