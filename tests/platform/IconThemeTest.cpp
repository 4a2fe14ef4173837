#include "PipeReaderWatch.h"
#include "TempHome.h"
#include "platform/IconTheme.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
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

// A picture file of one colour, `side` square, in the format its name ends with.
void placePicture(const QString &path, int side, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

// An SVG drawing: a square of one colour, claiming `side` pixels.
void placeDrawing(const QString &path, int side, const char *colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 16 16\">"
                              "<rect width=\"16\" height=\"16\" fill=\"%2\"/></svg>\n")
                   .arg(side)
                   .arg(QLatin1String(colour))
                   .toUtf8());
}

// The colour in the middle of a picture.
QColor middle(const QImage &picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

} // namespace

// The one reader of other programs' pictures: PNG, XPM and SVG (drawn at the size asked for, so an
// icon that exists only as SVG loads); nothing that is no regular file, nothing over its limits.
TEST_F(TempHomeTest, ThePictureReaderTakesRegularFilesWithinItsLimitsAndDrawsSvg)
{
    const QString dir = scratch() + QStringLiteral("/resimler");
    placePicture(dir + QStringLiteral("/kirmizi.png"), 64, Qt::red);
    placePicture(dir + QStringLiteral("/mavi.xpm"), 16, Qt::blue);
    placeDrawing(dir + QStringLiteral("/yesil.svg"), 16, "#00ff00");
    placeDrawing(dir + QStringLiteral("/iri.svg"), 100000, "#00ff00"); // only claims it
    QDir().mkpath(dir + QStringLiteral("/klasor.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/sifir.png")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/kirmizi.png"), dir + QStringLiteral("/bag.png")));
    QFile huge(dir + QStringLiteral("/buyuk.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(IconTheme::pictureFileLimit + 1));
    huge.close();
    // A picture whose header claims 65536 pixels a side: never decoded to that size.
    {
        QFile claim(dir + QStringLiteral("/iddiali.pbm"));
        ASSERT_TRUE(claim.open(QIODevice::WriteOnly) && claim.write("P4\n65536 65536\n" + QByteArray(64, '\0')) > 0);
    }

    struct Case
    {
        const char *file;
        int pixels;
        QSize size; // invalid: null
        QColor colour;
    };
    const Case cases[] = {
        {"kirmizi.png", 64, QSize(64, 64), Qt::red},
        {"kirmizi.png", 32, QSize(32, 32), Qt::red}, // scaled down as it is read
        {"kirmizi.png", 128, QSize(64, 64), Qt::red}, // a picture is not blown up here
        {"bag.png", 64, QSize(64, 64), Qt::red},     // a link to a picture is the picture
        {"mavi.xpm", 16, QSize(16, 16), Qt::blue},
        {"yesil.svg", 48, QSize(48, 48), QColor(0, 255, 0)}, // drawn at the size asked for
        {"iri.svg", 24, QSize(24, 24), QColor(0, 255, 0)},
        {"klasor.png", 16, {}, {}},
        {"sifir.png", 16, {}, {}},
        {"buyuk.png", 16, {}, {}},
        {"iddiali.pbm", 16, {}, {}},
        {"yok.png", 16, {}, {}},
    };
    for (const Case &c : cases) {
        const QImage picture = IconTheme::readPicture(dir + QLatin1Char('/') + QLatin1String(c.file), c.pixels);
        EXPECT_EQ(picture.isNull() ? QSize() : picture.size(), c.size) << c.file << " @" << c.pixels;
        if (c.size.isValid() && !picture.isNull()) {
            EXPECT_EQ(middle(picture), c.colour) << c.file;
        }
    }

    // A FIFO nobody writes to is never waited on: no reader ever holds it open, neither as the
    // file nor as a picture a drawing names.
    const QString pipe = dir + QStringLiteral("/boru.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    for (const QString &href : QStringList{pipe, QStringLiteral("boru.png"), QStringLiteral("file://") + pipe}) {
        QFile drawing(dir + QStringLiteral("/resimli.svg"));
        ASSERT_TRUE(drawing.open(QIODevice::WriteOnly | QIODevice::Truncate));
        drawing.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                     "width=\"16\" height=\"16\"><image width=\"16\" height=\"16\" xlink:href=\"%1\"/></svg>\n")
                          .arg(href)
                          .toUtf8());
        drawing.close();
        PipeReaderWatch watch(pipe);
        EXPECT_TRUE(IconTheme::readPicture(drawing.fileName(), 32).isNull()) << href.toStdString();
        EXPECT_FALSE(watch.readerFound()) << href.toStdString();
    }
    PipeReaderWatch watch(pipe);
    EXPECT_TRUE(IconTheme::readPicture(pipe, 32).isNull());
    EXPECT_FALSE(watch.readerFound());
    // A drawing whose pictures it holds itself is drawn.
    QImage dot(2, 2, QImage::Format_ARGB32);
    dot.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(dot.save(&buffer, "PNG"));
    }
    QFile inline_(dir + QStringLiteral("/icinde.svg"));
    ASSERT_TRUE(inline_.open(QIODevice::WriteOnly));
    inline_.write("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
                  "height=\"16\"><image width=\"16\" height=\"16\" xlink:href=\"data:image/png;base64," +
                  png.toBase64() + "\"/></svg>\n");
    inline_.close();
    EXPECT_EQ(middle(IconTheme::readPicture(inline_.fileName(), 16)), QColor(Qt::blue));
}

// Names are looked up as the desktop looks them up: the user's folders before the system's, the
// nearest size, an icon hicolor has only as SVG, "pixmaps" last; a FIFO or a folder under an icon's
// name is passed over for the next file, never opened.
TEST_F(TempHomeTest, IconNamesAreFoundInTheThemesAndOnlyAsRegularFiles)
{
    const QString user = home() + QStringLiteral("/.local/share/icons/hicolor");
    const QString system = root() + QStringLiteral("/usr/share/icons/hicolor");
    // The system's hicolor has the index; the user's, as usual, none and follows it.
    QDir().mkpath(system);
    {
        QFile index(system + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,32x32/apps,48x48/apps,scalable/apps\n\n"
                    "[16x16/apps]\nSize=16\nType=Threshold\n\n[32x32/apps]\nSize=32\nType=Threshold\n\n"
                    "[48x48/apps]\nSize=48\nType=Threshold\n\n"
                    "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    }
    placePicture(system + QStringLiteral("/16x16/apps/tessaran-sistem.png"), 16, Qt::red);
    placePicture(system + QStringLiteral("/48x48/apps/tessaran-sistem.png"), 48, Qt::red);
    placePicture(user + QStringLiteral("/48x48/apps/tessaran-kullanici.png"), 48, Qt::blue);
    placePicture(system + QStringLiteral("/48x48/apps/tessaran-kullanici.png"), 48, Qt::red);
    placeDrawing(system + QStringLiteral("/scalable/apps/tessaran-yalniz-svg.svg"), 16, "#00ff00");
    // A FIFO at the nearest size, a regular picture at the next one.
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/48x48/apps")));
    const QString pipe = user + QStringLiteral("/48x48/apps/tessaran-boru.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    placePicture(system + QStringLiteral("/32x32/apps/tessaran-boru.png"), 32, Qt::blue);
    QDir().mkpath(user + QStringLiteral("/32x32/apps/tessaran-klasor.png"));
    const QString pixmaps = root() + QStringLiteral("/usr/share/pixmaps");
    placePicture(pixmaps + QStringLiteral("/tessaran-eski_48x48.xpm"), 48, Qt::red);
    placePicture(pixmaps + QStringLiteral("/tessaran-yalniz.png"), 48, Qt::red);

    struct Case
    {
        const char *name;
        int pixels;
        QString expected;
    };
    const Case cases[] = {
        {"tessaran-sistem", 48, system + "/48x48/apps/tessaran-sistem.png"},
        {"tessaran-sistem", 16, system + "/16x16/apps/tessaran-sistem.png"},
        {"tessaran-sistem", 24, system + "/16x16/apps/tessaran-sistem.png"}, // nearer than 48
        {"tessaran-kullanici", 48, user + "/48x48/apps/tessaran-kullanici.png"},
        {"tessaran-yalniz-svg", 48, system + "/scalable/apps/tessaran-yalniz-svg.svg"},
        {"tessaran-boru", 48, system + "/32x32/apps/tessaran-boru.png"},
        {"tessaran-klasor", 32, QString()},
        {"tessaran-eski_48x48.xpm", 48, pixmaps + "/tessaran-eski_48x48.xpm"},
        {"tessaran-yalniz", 48, pixmaps + "/tessaran-yalniz.png"},
        {"tessaran-yok", 48, QString()},
        {"../hicolor/48x48/apps/tessaran-sistem", 48, QString()},
    };
    PipeReaderWatch watch(pipe);
    for (const Case &c : cases)
        EXPECT_EQ(IconTheme::lookup(QString::fromLatin1(c.name), c.pixels), c.expected) << c.name << " @" << c.pixels;
    // The icon that exists only as SVG loads, drawn at the size asked for.
    const QImage drawn = IconTheme::image(QStringLiteral("tessaran-yalniz-svg"), 64);
    EXPECT_EQ(drawn.size(), QSize(64, 64));
    EXPECT_EQ(middle(drawn), QColor(0, 255, 0));
    EXPECT_EQ(middle(IconTheme::image(QStringLiteral("tessaran-boru"), 48)), QColor(Qt::blue));
    // An absolute path is taken as it is, and only when it is a regular file.
    EXPECT_EQ(IconTheme::lookup(system + QStringLiteral("/16x16/apps/tessaran-sistem.png"), 48),
              system + QStringLiteral("/16x16/apps/tessaran-sistem.png"));
    EXPECT_EQ(IconTheme::lookup(pipe, 48), QString());
    EXPECT_TRUE(IconTheme::image(pipe, 48).isNull());
    EXPECT_FALSE(watch.readerFound());
}

// Qt's own theme loader opens what it meets as it is: it is let look for names only where it would
// meet no file under any of them (of any kind, in a theme or loose in "pixmaps") and no theme index
// that is no regular file. Telling never opens a FIFO.
TEST_F(TempHomeTest, QtsLoaderIsLetLookOnlyWhereItMeetsNoFile)
{
    const QString system = root() + QStringLiteral("/usr/share/icons/hicolor");
    QDir().mkpath(system + QStringLiteral("/48x48/apps"));
    {
        QFile index(system + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Threshold\n");
    }
    placePicture(system + QStringLiteral("/48x48/apps/tessaran-resim.png"), 48, Qt::red);
    const QString pipe = system + QStringLiteral("/48x48/apps/tessaran-boru.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(system + QStringLiteral("/48x48/apps/tessaran-aygit.svg")).constData()), 0);
    placePicture(root() + QStringLiteral("/usr/share/pixmaps/tessaran-gevsek.png"), 48, Qt::red);

    const struct
    {
        QStringList names;
        bool meets;
    } cases[] = {
        {{QStringLiteral("tessaran-yok")}, false},
        {{QStringLiteral("tessaran-yok"), QStringLiteral("tessaran-resim")}, true},
        {{QStringLiteral("tessaran-boru")}, true},
        {{QStringLiteral("tessaran-aygit")}, true},
        {{QStringLiteral("tessaran-gevsek")}, true},
    };
    PipeReaderWatch watch(pipe);
    for (const auto &c : cases)
        EXPECT_EQ(IconTheme::qtLoaderMeetsAFile(c.names), c.meets) << qPrintable(c.names.join(QLatin1Char(',')));
    EXPECT_FALSE(watch.readerFound());

    // The process's theme has a FIFO for its index: Qt would read it before any name.
    const QString broken = home() + QStringLiteral("/.local/share/icons/Bozuk");
    QDir().mkpath(broken);
    const QString index = broken + QStringLiteral("/index.theme");
    ASSERT_EQ(::mkfifo(QFile::encodeName(index).constData(), 0644), 0);
    const QString saved = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("Bozuk"));
    PipeReaderWatch indexWatch(index);
    EXPECT_TRUE(IconTheme::qtLoaderMeetsAFile({QStringLiteral("tessaran-yok")}));
    EXPECT_FALSE(indexWatch.readerFound());
    QIcon::setThemeName(saved);
}
