// Every built page in the main window at the default and the minimum size, light and dark,
// saved under the temporary folder's "tessaran-shots" for a person to look at.
#include "../support/LookShots.h"
#include "../support/PageAudit.h"
#include "../support/ScopedLaunchArgs.h"
#include "../support/WindowShots.h"
#include "PageFixture.h"
#include "shell/MainWindow.h"
#include "shell/ModuleTile.h"
#include "shell/OverviewPage.h"
#include "shell/Sidebar.h"
#include "ui/KitLabel.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using PageShots = PageFixture;

TEST_F(PageShots, BuiltPagesAtDefaultAndMinimumSize)
{
    TESSARAN_PAGE_PLATFORM();
    const ScopedLaunchArgs launch(
        {QStringLiteral("Tessaran"), QStringLiteral("--tcc-db"), privacyDatabase()});
    registerPermissionsPage();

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
            WindowShots::showSettled(window, size, [this] { settle(); });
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
