#include "TempHome.h"
#include "winkeys/WinLayoutXkb.h"
#include "winkeys/WinLayoutID.h"

#include <QDir>
#include <QFile>

// The built program with a layout folder: the keyboard page, shown even while its module is off,
// installs all layouts into that folder as it comes on screen, and nothing into the home.
TEST_F(TempHomeTest, WinKeysFolderAutoinstallFlagsOfTheBuiltProgram)
{
    const QString dir = scratch() + QStringLiteral("/klavye paketleri");
    ASSERT_TRUE(QDir().mkpath(dir));

    const auto app = startApplication(
        {QStringLiteral("--select"), QStringLiteral("keys"), QStringLiteral("--winkeys-folder"), dir,
         QStringLiteral("--winkeys-autoinstall"), QStringLiteral("--preview-content")});
    // Each file is renamed in whole, the rules last. Generous: the program starts slowly while a
    // parallel test run loads the machine.
    const bool installed = waitUntil([&] { return WinLayoutXkb::current(dir); }, 90000);
    const bool ended = endApplication(*app);
    const QString errors = QString::fromUtf8(app->readAllStandardError());
    ASSERT_TRUE(installed) << qPrintable(errors);
    EXPECT_TRUE(ended) << qPrintable(errors);
    EXPECT_EQ(app->exitCode(), 0) << qPrintable(errors);

    EXPECT_EQ(QDir(dir + QStringLiteral("/symbols")).entryList(QDir::Files | QDir::Hidden), QStringList{"tessaran"});
    EXPECT_EQ(QDir(dir + QStringLiteral("/rules")).entryList(QDir::Files | QDir::Hidden), QStringList{"evdev.xml"});
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.config/xkb")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/Library/Keyboard Layouts")));
}
