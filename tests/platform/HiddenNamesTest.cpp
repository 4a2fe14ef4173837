#include "platform/HiddenNames.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using HiddenNamesTest = TempHomeTest;

// One answer for a path: its name, or its folder's ".hidden" file, also in a folder whose name is
// no UTF-8 and for a name given without its folder.
TEST_F(HiddenNamesTest, APathIsHiddenByItsNameOrItsFoldersList)
{
    const QByteArray plain = QFile::encodeName(scratch()) + "/düz";
    const QByteArray odd = QFile::encodeName(scratch()) + "/eski-\xff";
    for (const QByteArray &dir : {plain, odd}) {
        ASSERT_EQ(::mkdir(dir.constData(), 0755), 0);
        // Opened by its bytes: Qt's own name of the folder would not find it.
        const int fd = ::open(QByteArray(dir + "/.hidden").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray names = "gizli not.txt\r\ntaslak\xfe\n\nolmayan\n";
        ASSERT_EQ(::write(fd, names.constData(), size_t(names.size())), names.size());
        ::close(fd);

        struct Case
        {
            QByteArray name;
            bool hidden;
        };
        const Case cases[] = {
            {"gizli not.txt", true}, {"taslak\xfe", true}, {".nokta", true}, {".hidden", true},
            {"açık.txt", false},     {"olmayan2", false},  {"", false},
        };
        for (const Case &c : cases)
            EXPECT_EQ(HiddenNames::isHidden(QByteArray(dir + '/' + c.name)), c.hidden) << QByteArray(dir + '/' + c.name).toStdString();
    }
    // A bare name is in the working folder.
    const QString before = QDir::currentPath();
    ASSERT_EQ(::chdir(plain.constData()), 0);
    EXPECT_TRUE(HiddenNames::isHidden("gizli not.txt"));
    EXPECT_FALSE(HiddenNames::isHidden("açık.txt"));
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_FALSE(HiddenNames::isHidden("/"));
    std::filesystem::remove_all(std::filesystem::path(odd.toStdString()));
}

// A ".hidden" that is no regular file neither hangs the read nor hides anything.
TEST_F(HiddenNamesTest, AListThatIsNoFileHidesNothing)
{
    const QString fifo = scratch() + QStringLiteral("/boru");
    ASSERT_TRUE(QDir().mkpath(fifo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + QStringLiteral("/.hidden")).constData(), 0644), 0);
    EXPECT_TRUE(HiddenNames::listed(fifo).isEmpty());
    EXPECT_FALSE(HiddenNames::isHidden(QFile::encodeName(fifo) + "/a.txt"));
}

} // namespace
