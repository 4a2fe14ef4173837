#include "platform/FolderNames.h"

#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using FolderNamesTest = TempHomeTest;

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The names a folder's listings give by their ending are the ones Qt's own name filters give,
// in the same order: the case of the ending, hidden names, folders named like files, links, an
// ending in the middle, subfolders and an unreadable file.
TEST_F(FolderNamesTest, EndingsTakeWhatTheNameFiltersTook)
{
    const QString root = home() + QStringLiteral("/apps");
    for (const char *name :
         {"a.desktop", "B.DESKTOP", "c.Desktop", "d.desktop.bak", "e.desktopx", "desktop", ".f.desktop",
          "sub/g.desktop", "sub/deeper/h.desktop", "sub/.hidden/i.desktop", "x.conf", "y.xml"})
        touch(root + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("folder.desktop")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Tool.app")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.desktop"), root + QStringLiteral("/link.desktop")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/dangling.desktop")));
    touch(root + QStringLiteral("/closed.desktop"));
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/closed.desktop"), QFileDevice::WriteOwner));
    const bool unreadable =
        ::access(QFile::encodeName(root + QStringLiteral("/closed.desktop")).constData(), R_OK) != 0;

    struct Case
    {
        const char *ending;
        QDir::Filters filters;
        QDir::SortFlags sort;
    };
    const QList<Case> cases{
        {".desktop", QDir::Files, QDir::Name},
        {".desktop", QDir::Files | QDir::Readable, QDir::NoSort},
        {".desktop", QDir::Files | QDir::System, QDir::Name},
        {".desktop", QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name},
        {".app", QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name},
        {".conf", QDir::Files | QDir::System, QDir::Name},
    };
    for (const Case &c : cases) {
        const QLatin1StringView ending(c.ending);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(ending).arg(int(c.filters)).toStdString());
        const QDir folder(root);
        EXPECT_EQ(FolderNames::endingWith(folder, ending, c.filters, c.sort),
                  folder.entryList({QLatin1Char('*') + ending}, c.filters, c.sort));

        QStringList walked;
        FolderNames::forEachFile(root, ending, c.filters, [&](const QString &path) {
            walked.append(path);
            return true;
        });
        QStringList filtered;
        QDirIterator it(root, {QLatin1Char('*') + ending}, c.filters, QDirIterator::Subdirectories);
        while (it.hasNext())
            filtered.append(it.next());
        walked.sort();
        filtered.sort();
        EXPECT_EQ(walked, filtered);
    }

    QStringList readable;
    FolderNames::forEachFile(root, QLatin1StringView(".desktop"), QDir::Files | QDir::Readable,
                             [&](const QString &path) {
                                 readable.append(QDir(root).relativeFilePath(path));
                                 return true;
                             });
    readable.sort();
    QStringList expected{QStringLiteral("B.DESKTOP"),
                         QStringLiteral("a.desktop"),
                         QStringLiteral("c.Desktop"),
                         QStringLiteral("link.desktop"),
                         QStringLiteral("sub/deeper/h.desktop"),
                         QStringLiteral("sub/g.desktop")};
    if (!unreadable)
        expected.append(QStringLiteral("closed.desktop")); // as root every file is readable
    expected.sort();
    EXPECT_EQ(readable, expected);
}

// The walk stops where the visitor says.
TEST_F(FolderNamesTest, AWalkStopsWhenTold)
{
    const QString root = home() + QStringLiteral("/apps");
    for (int i = 0; i < 5; ++i)
        touch(root + QStringLiteral("/%1.desktop").arg(i));
    int visited = 0;
    FolderNames::forEachFile(root, QLatin1StringView(".desktop"), QDir::Files,
                             [&](const QString &) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
}

} // namespace
