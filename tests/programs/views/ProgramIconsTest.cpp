// The programs page's icons: read through the one bounded reader, so a FIFO in the user's own icon
// theme folder never holds the page, and an icon that exists only as SVG is drawn.
#include "../../support/ScopedLaunchArgs.h"
#include "../ProgramsFixture.h"
#include "PipeReaderWatch.h"
#include "TempHome.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/IconTheme.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "programs/ProgramsStore.h"
#include "programs/views/ProgramIcons.h"
#include "programs/views/ProgramsAppsTab.h"
#include "programs/views/ProgramsContent.h"

#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ProgramsFixture;

// A user who keeps a copy of the icon theme in ~/.local/share/icons, where another program left a
// FIFO under an application's icon name, opens the programs page: it shows, the row has the
// generic icon, and nobody ever opened the FIFO. A row whose icon hicolor has only as SVG shows it.
TEST_F(TempHomeTest, TheProgramsPageNeverWaitsOnAPipeInTheUsersIconTheme)
{
    const QString theme = home() + QStringLiteral("/.local/share/icons/Adwaita");
    QDir().mkpath(theme + QStringLiteral("/64x64/apps"));
    QDir().mkpath(theme + QStringLiteral("/48x48/apps"));
    QStringList pipes;
    for (const QString &size : {QStringLiteral("48x48"), QStringLiteral("64x64")}) {
        pipes.append(theme + QLatin1Char('/') + size + QStringLiteral("/apps/tessaran-boru-program.png"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipes.last()).constData(), 0644), 0);
    }
    // The process finds its installed theme once; here that is the user's copy.
    if (IconTheme::root() != theme)
        GTEST_SKIP() << "this process found its icon theme before the test made one (ctest runs each test alone)";
    writeFile(home() + QStringLiteral("/.local/share/icons/hicolor/scalable/apps/tessaran-cizim-program.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
              "<rect width=\"16\" height=\"16\" fill=\"#00ff00\"/></svg>\n");

    const QString R = scratch() + QStringLiteral("/R");
    selfTestRoot(R);
    writeFile(R + QStringLiteral("/usr/bin/boruprog"), "#!/bin/sh\n", 0755);
    const QString boru = writeFile(R + QStringLiteral("/home/.local/share/applications/tessaran-boru.desktop"),
                                   "[Desktop Entry]\nType=Application\nName=Boru\nExec=/usr/bin/boruprog\n"
                                   "Icon=tessaran-boru-program\n");
    const QString cizim = writeFile(R + QStringLiteral("/home/.local/share/applications/tessaran-cizim.desktop"),
                                    "[Desktop Entry]\nType=Application\nName=Çizim\nExec=/usr/bin/boruprog\n"
                                    "Icon=tessaran-cizim-program\n");
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--programs-root"), R});
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    SimDesktop desktop;
    Workspace workspace;
    ScriptedDialogs dialogs;
    QList<std::function<void()>> work;
    ProgramsStore store(ProgramsRoots::testRoots(R), noApplications());
    store.setWorkExecutor([&work](std::function<void()> fn) { work.append(std::move(fn)); });

    std::vector<std::unique_ptr<PipeReaderWatch>> watches;
    for (const QString &pipe : std::as_const(pipes))
        watches.push_back(std::make_unique<PipeReaderWatch>(pipe));
    ProgramsContent page(store, workspace, dialogs, desktop, Pasteboard::general());
    page.resize(900, 700);
    page.show();
    for (int i = 0; i < 6; ++i) {
        while (!work.isEmpty())
            work.takeFirst()();
        clock.runPending();
        QApplication::processEvents();
    }
    page.grab();
    QStringList names;
    QTreeWidget *table = page.appsTab()->table();
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        names << table->topLevelItem(i)->text(0);
    EXPECT_TRUE(names.contains(QStringLiteral("Boru"))) << names.join(u'|').toStdString();
    for (const auto &watch : watches)
        EXPECT_FALSE(watch->readerFound());

    ProgramIcons icons(store, desktop);
    EXPECT_FALSE(icons.icon(boru).isNull());
    const QImage drawn = icons.icon(cizim);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(0, 255, 0));
    Dispatch::setMain(nullptr);
}
