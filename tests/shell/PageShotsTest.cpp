// Every built page in the main window at the default and the minimum size, light and dark,
// saved under the temporary folder's "tessaran-shots" for a person to look at.
#include "../support/LookShots.h"
#include "../support/PageAudit.h"
#include "../support/ScopedLaunchArgs.h"
#include "../support/WindowShots.h"
#include "../ui/UiFixture.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "permissions/views/PermissionsContent.h"
#include "platform/Desktop.h"
#include "platform/EventTaps.h"
#include "shell/MainWindow.h"
#include "shell/ModuleTile.h"
#include "shell/OverviewPage.h"
#include "shell/Sidebar.h"
#include "ui/KitLabel.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class PageShots : public UiTest
{
protected:
    // A small privacy database, so the permissions page shows its browser.
    QString privacyDatabase()
    {
        const QString path = scratch() + QStringLiteral("/shots-tcc.db");
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT "
                     "NULL, auth_value INTEGER NOT NULL, indirect_object_identifier TEXT NOT NULL DEFAULT "
                     "'UNUSED', last_modified INTEGER);"
                     "INSERT INTO access VALUES ('kTCCServiceCamera', 'com.example.zoom', 0, 2, 'UNUSED', 1700000000);"
                     "INSERT INTO access VALUES ('kTCCServiceMicrophone', 'com.example.zoom', 0, 2, 'UNUSED', 1700000000);"
                     "INSERT INTO access VALUES ('kTCCServiceAccessibility', '/usr/local/bin/node', 1, 2, 'UNUSED', NULL);"
                     "INSERT INTO access VALUES ('kTCCServiceAppleEvents', 'com.example.editor', 0, 2, 'com.apple.finder', 1700000200);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }
};

TEST_F(PageShots, BuiltPagesAtDefaultAndMinimumSize)
{
    TESSARAN_PAGE_PLATFORM();
    const ScopedLaunchArgs launch(
        {QStringLiteral("Tessaran"), QStringLiteral("--tcc-db"), privacyDatabase()});
    const auto inline_ = [](std::function<void()> fn) { fn(); };
    PermissionsStore permissions(Desktop::shared());
    permissions.setUtilityQueue(inline_);
    permissions.setUserInitiatedQueue(inline_);
    PermissionHealth health(Desktop::shared(), SessionEventStream::shared());
    health.setUtilityQueue(inline_);
    health.setExitHandler([](int) {});
    PageSwitch::registerPage(
        QStringLiteral("permissions"), [&](const ModuleDescriptor &, PageContext &context) {
            return new PermissionsContent(permissions, health, context.dialogs, context.pasteboard);
        });

    AppState &s = makeState();
    s.setModuleEnabled(QStringLiteral("alttab"), true);
    LookShots::eachLookAndSize([&](Appearance::Mode mode, QSize size) {
        // "mouse" is off by default: its frame shows the off notice; "taskbar" is on the way.
        for (const QString &page :
             {QStringLiteral("overview"), QStringLiteral("alttab"), QStringLiteral("contextmenu"),
              QStringLiteral("permissions"), QStringLiteral("files"), QStringLiteral("mouse"),
              QStringLiteral("taskbar")}) {
            s.setSelected(page);
            MainWindow window(&s);
            WindowShots::showSettled(window, size, [this] {
                for (int i = 0; i < 4; ++i) {
                    scheduler.runPending();
                    QApplication::processEvents();
                }
            });
            if (size == PageAudit::minimumWindow) {
                PageAudit::expectFits(
                    window, page + (mode == Appearance::Mode::dark ? QStringLiteral(" dark") : QString()));
                // The sidebar keeps every title whole, the longest too.
                for (const KitLabel *title :
                     window.findChild<Sidebar *>()->findChildren<KitLabel *>(QStringLiteral("rowTitle")))
                    EXPECT_EQ(title->shownText().toStdString(), title->text().toStdString())
                        << page.toStdString();
            }
            if (page == QLatin1String("overview")) {
                // The module tiles below the fold, each whole.
                auto *overview = window.findChild<OverviewPage *>();
                ASSERT_TRUE(overview);
                overview->verticalScrollBar()->setValue(overview->verticalScrollBar()->maximum() / 2);
                QApplication::processEvents();
                for (const ModuleTile *tile : overview->findChildren<ModuleTile *>()) {
                    for (const KitLabel *label : tile->findChildren<KitLabel *>()) {
                        if (!label->isVisible())
                            continue;
                        const QRect onTile(label->mapTo(tile, QPoint()), label->size());
                        EXPECT_TRUE(tile->rect().contains(onTile))
                            << size.width() << " " << tile->objectName().toStdString() << " "
                            << label->text().toStdString();
                        // Every line its text takes at its width, none given way to "…".
                        const int needed =
                            QFontMetrics(label->font())
                                .boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                                              Qt::TextWordWrap, label->text())
                                .height();
                        EXPECT_LE(needed, label->contentsRect().height() + 1)
                            << size.width() << " " << tile->objectName().toStdString() << " "
                            << label->text().toStdString();
                    }
                }
                window.grab().save(WindowShots::path(QStringLiteral("page-overview-tiles-%1%2.png")
                                                         .arg(size.width())
                                                         .arg(LookShots::suffix(mode))));
                overview->verticalScrollBar()->setValue(0);
                QApplication::processEvents();
            }
            const QImage img = window.grab().toImage();
            ASSERT_EQ(img.size(), size);
            img.save(WindowShots::path(
                QStringLiteral("page-%1-%2%3.png").arg(page).arg(size.width()).arg(LookShots::suffix(mode))));
            window.close();
        }
    });
}

} // namespace
