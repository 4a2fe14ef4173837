#include "FilesWindowsFixture.h"
#include "files/windows/FilesPageContent.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

TEST_F(FilesWindowsTest, PageFollowsWindowsPinsAndPreferences)
{
    FilesPageContent page;
    EXPECT_EQ(page.windowsTile()->value(), QStringLiteral("0"));
    EXPECT_EQ(page.pinsTile()->value(), QStringLiteral("0 klasör"));

    // Absent defaults are shown and nothing is written.
    EXPECT_FALSE(page.hiddenSwitch()->isChecked());
    EXPECT_TRUE(page.extensionsSwitch()->isChecked());
    EXPECT_EQ(page.startPicker()->currentText(), QStringLiteral("Ev"));
    EXPECT_TRUE(page.viewPicker()->button(0)->isChecked());
    Defaults &defaults = Defaults::standard();
    for (const QString &key : {FilesPrefs::showHiddenKey, FilesPrefs::showExtensionsKey,
                               FilesPrefs::viewModeKey, FilesPrefs::startFolderKey})
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();

    FilesWindowController *w = openAt(home());
    EXPECT_EQ(page.windowsTile()->value(), QStringLiteral("1"));
    w->window()->performClose();
    flush();
    EXPECT_EQ(page.windowsTile()->value(), QStringLiteral("0"));
    QuickAccessStore::shared().pin({QUrl::fromLocalFile(home())});
    EXPECT_EQ(page.pinsTile()->value(), QStringLiteral("1 klasör"));

    // One notice per switch change; none for the view or the start folder.
    int notices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        FilesPrefs::didChangeNotification, nullptr, [&notices](const QVariant &) { ++notices; });
    page.hiddenSwitch()->click();
    page.hiddenSwitch()->click();
    page.extensionsSwitch()->click();
    EXPECT_EQ(notices, 3);
    EXPECT_FALSE(FilesPrefs::showExtensions());
    page.viewPicker()->button(1)->click();
    page.startPicker()->setCurrentIndex(2);
    Q_EMIT page.startPicker()->activated(2);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(defaults.stringValue(FilesPrefs::viewModeKey), QStringLiteral("icons"));
    EXPECT_EQ(defaults.stringValue(FilesPrefs::startFolderKey), QStringLiteral("documents"));
    NotificationCenter::defaultCenter().removeObserver(token);

    // A path set elsewhere leaves the picker empty and is not rewritten.
    defaults.setValue(FilesPrefs::startFolderKey, home());
    EXPECT_EQ(page.startPicker()->currentIndex(), -1);
    EXPECT_EQ(defaults.stringValue(FilesPrefs::startFolderKey), home());
}
