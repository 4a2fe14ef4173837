#include "../../shell/LoggedModules.h"
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/WindowShots.h"
#include "FilesWindowsFixture.h"
#include "app/AppState.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "files/engine/Places.h"
#include "files/windows/FilesPageContent.h"
#include "files/windows/FilesWindows.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/SimHotKeyRegistrar.h"
#include "ui/Appearance.h"
#include "ui/KitLabel.h"
#include "shell/MainWindow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QSet>

TEST_F(FilesWindowsTest, PageFollowsWindowsPinsAndPreferences)
{
    SimHotKeyRegistrar registrar;
    HotKeys hotKeys(registrar);
    ShortcutStore shortcuts(Defaults::standard(), hotKeys);
    FilesPageContent page(windows, files.quickAccess(), settings, shortcuts);
    EXPECT_EQ(page.windowsTile()->value(), QStringLiteral("0"));
    EXPECT_EQ(page.pinsTile()->value(), QStringLiteral("0 klasör"));

    // Absent defaults are shown and nothing is written.
    EXPECT_FALSE(page.hiddenSwitch()->isChecked());
    EXPECT_TRUE(page.extensionsSwitch()->isChecked());
    EXPECT_EQ(page.startPicker()->currentText(), QStringLiteral("Ev"));
    EXPECT_TRUE(page.viewPicker()->button(0)->isChecked());
    for (const QString &key : {FilesPrefs::showHiddenKey, FilesPrefs::showExtensionsKey,
                               FilesPrefs::viewModeKey, FilesPrefs::startFolderKey})
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();

    FilesWindowController *w = openAt(home());
    EXPECT_EQ(page.windowsTile()->value(), QStringLiteral("1"));
    w->window()->performClose();
    flush();
    EXPECT_EQ(page.windowsTile()->value(), QStringLiteral("0"));
    files.quickAccess().pin({QUrl::fromLocalFile(home())});
    EXPECT_EQ(page.pinsTile()->value(), QStringLiteral("1 klasör"));

    // One notice per switch change; none for the view or the start folder.
    int notices = 0;
    const auto token = notifications.addObserver(FilesPrefs::didChangeNotification, nullptr,
                                                 [&notices](const QVariant &) { ++notices; });
    page.hiddenSwitch()->click();
    page.hiddenSwitch()->click();
    page.extensionsSwitch()->click();
    EXPECT_EQ(notices, 3);
    EXPECT_FALSE(settings.showExtensions());
    page.viewPicker()->button(1)->click();
    page.startPicker()->setCurrentIndex(2);
    Q_EMIT page.startPicker()->activated(2);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(defaults.stringValue(FilesPrefs::viewModeKey), QStringLiteral("icons"));
    EXPECT_EQ(defaults.stringValue(FilesPrefs::startFolderKey), QStringLiteral("documents"));
    notifications.removeObserver(token);

    // A path set elsewhere leaves the picker empty and is not rewritten.
    defaults.setValue(FilesPrefs::startFolderKey, home());
    EXPECT_EQ(page.startPicker()->currentIndex(), -1);
    EXPECT_EQ(defaults.stringValue(FilesPrefs::startFolderKey), home());
}

// The page's switches and pickers read every stored form of a preference exactly as the file
// windows do: a switch never shows "off" while the windows behave as if it were on.
TEST_F(FilesWindowsTest, PageReadsEveryStoredFormAsTheWindowsDo)
{
    SimHotKeyRegistrar registrar;
    HotKeys hotKeys(registrar);
    ShortcutStore shortcuts(Defaults::standard(), hotKeys);
    FilesPageContent page(windows, files.quickAccess(), settings, shortcuts);
    const QList<QVariant> stored = {QVariant(true),        QVariant(false),       QVariant(1),
                                    QVariant(0),           QVariant(2.5),         QVariant(QStringLiteral("YES")),
                                    QVariant(QStringLiteral("no")), QVariant(QStringLiteral("true")),
                                    QVariant(QStringLiteral("7")),  QVariant(QStringLiteral("icons")),
                                    QVariant(QStringList{QStringLiteral("x")})};
    for (const QVariant &value : stored) {
        SCOPED_TRACE(value.toString().toStdString() + " (" + value.typeName() + ")");
        for (const QString &key : {FilesPrefs::showHiddenKey, FilesPrefs::showExtensionsKey,
                                   FilesPrefs::viewModeKey})
            defaults.setValue(key, value);
        notifications.post(FilesPrefs::didChangeNotification);
        EXPECT_EQ(page.hiddenSwitch()->isChecked(), settings.showHidden());
        EXPECT_EQ(page.extensionsSwitch()->isChecked(), settings.showExtensions());
        EXPECT_EQ(page.viewPicker()->button(1)->isChecked(), settings.viewMode() == FilesViewMode::icons);
        EXPECT_EQ(page.viewPicker()->button(0)->isChecked(), settings.viewMode() == FilesViewMode::details);
        // A click turns the switch to the other side of what the windows show.
        const bool hidden = settings.showHidden();
        page.hiddenSwitch()->click();
        EXPECT_EQ(settings.showHidden(), !hidden);
        EXPECT_EQ(page.hiddenSwitch()->isChecked(), !hidden);
    }
}

TEST_F(FilesWindowsTest, PageFitsTheSmallestWindow)
{
    TESSARAN_PAGE_PLATFORM();
    SimHotKeyRegistrar registrar;
    HotKeys hotKeys(registrar);
    ShortcutStore shortcuts(Defaults::standard(), hotKeys);
    AppState state(shortcuts);
    QStringList log;
    state.setModules(loggedModules(log));
    state.setModuleEnabled(QStringLiteral("files"), true);
    state.setSelected(QStringLiteral("files"));
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        const QString dark = LookShots::suffix(mode);
        MainWindow window(&state);
        showMainWindowSettled(window, size);
        auto *page = window.findChild<FilesPageContent *>();
        ASSERT_TRUE(page);
        // The open button is accent-filled, so its white folder shows in both appearances.
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("files.pageOpen"))->property("kitStyle"),
                  QStringLiteral("prominent"));
        if (size == PageAudit::minimumWindow)
            PageAudit::expectFits(window, QStringLiteral("files") + dark);
        // The key list's descriptions line up in each column, whatever their caps' widths.
        auto *keyList = page->findChild<QWidget *>(QStringLiteral("files.keyList"));
        ASSERT_TRUE(keyList);
        QMap<int, QSet<int>> starts; // column's left edge → descriptions' left edges
        for (const KitLabel *text : keyList->findChildren<KitLabel *>()) {
            const QWidget *entry = text->parentWidget();
            starts[entry->x()].insert(text->mapTo(keyList, QPoint()).x());
        }
        EXPECT_EQ(starts.size(), 2);
        for (auto it = starts.begin(); it != starts.end(); ++it)
            EXPECT_EQ(it.value().size(), 1)
                << "column at " << it.key() << ": " << it.value().size() << " starts";
        window.grab().save(
            WindowShots::path(QStringLiteral("files-page-%1%2.png").arg(size.width()).arg(dark)));
        window.close();
    });
}
