#include "TempHome.h"
#include "winkeys/WinLayoutBundle.h"
#include "winkeys/WinLayoutID.h"

#include <QDir>
#include <QFile>

// The built program with a bundle folder: the keyboard page, shown even while its module is off,
// installs all layouts into that folder as it comes on screen, and nothing into the real home.
TEST_F(TempHomeTest, WinKeysFolderAutoinstallFlagsOfTheBuiltProgram)
{
    const QString dir = scratch() + QStringLiteral("/klavye paketleri");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QList<WinLayoutID> all(WinLayouts::allCases.begin(), WinLayouts::allCases.end());

    const auto app = startApplication(
        {QStringLiteral("--select"), QStringLiteral("keys"), QStringLiteral("--winkeys-folder"), dir,
         QStringLiteral("--winkeys-autoinstall"), QStringLiteral("--preview-content")});
    // The bundle is swapped in whole, so once its layouts read back it is complete. Generous:
    // the program starts slowly while a parallel test run loads the machine.
    const bool installed = waitUntil([&] { return WinLayoutBundle::installedLayouts(dir) == all; }, 90000);
    const bool ended = endApplication(*app);
    const QString errors = QString::fromUtf8(app->readAllStandardError());
    ASSERT_TRUE(installed) << qPrintable(errors);
    EXPECT_TRUE(ended) << qPrintable(errors);
    EXPECT_EQ(app->exitCode(), 0) << qPrintable(errors);

    EXPECT_EQ(WinLayoutBundle::installedBundleID(dir), WinLayoutBundle::bundleID());
    EXPECT_FALSE(QFile::exists(dir + QLatin1Char('/') + WinLayoutBundle::temporaryName));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/Library/Keyboard Layouts")));
}
