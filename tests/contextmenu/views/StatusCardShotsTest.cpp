// The context-menu page in the main window with its status card in each state, light and dark,
// at the default and the minimum window size; saved under the temporary folder's
// "tessaran-shots" for a person to look at.
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/TestWait.h"
#include "../../support/WindowShots.h"
#include "../../ui/UiFixture.h"
#include "app/ModuleIds.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/ContextMenuContent.h"
#include "contextmenu/views/ExtensionStatusCard.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "shell/MainWindow.h"
#include "shell/PageSwitch.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class StatusCardShots : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", TestSupport::sealedPath({scratch() + QStringLiteral("/bin")}));
        const QString app = scratch() + QStringLiteral("/Tessaran.app");
        writeFile(app + QStringLiteral("/Contents/Info.plist"),
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                  "<string>com.zelvantoria.quorrendel</string></dict></plist>");
        writeScript(
            app + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder"),
            "exit 0\n");
        Bundle::setMain(Bundle::atPath(app));
    }
    void TearDown() override
    {
        PageSwitch::resetPages();
        Bundle::setMain(m_savedMain);
        qputenv("PATH", m_savedPath);
        UiTest::TearDown();
    }
    void install(const char *program) { writeScript(scratch() + "/bin/" + program, "exit 0\n"); }

    // The store's file work done and its answers delivered, unless the card is to stay unasked.
    void settle(ContextMenuStore &store, bool deliver)
    {
        for (int pass = 0; pass < 3; ++pass) {
            QApplication::processEvents();
            if (!deliver)
                continue;
            store.waitForActions();
            scheduler.runPending();
        }
    }

    // One state: each size, light and dark.
    void shoot(const QString &name, ContextMenuStore &store, const QString &title, bool deliver = true)
    {
        PageSwitch::registerPage(ModuleIds::contextMenu, [&store](const ModuleDescriptor &, PageContext &context) {
            return new ContextMenuContent(store, context.dialogs);
        });
        AppState &s = makeState();
        s.setModuleEnabled(QStringLiteral("contextmenu"), true);
        s.setSelected(QStringLiteral("contextmenu"));
        LookShots::eachLook([&](Appearance::Mode mode) {
            const QString dark = LookShots::suffix(mode);
            for (const QSize size : {PageAudit::minimumWindow, QSize(1100, 720)}) {
                // As in the program: the page is opened from another one, and the card is on
                // screen before the store's first answer comes.
                s.setSelected(QStringLiteral("overview"));
                MainWindow window(&s);
                WindowShots::showSettled(window, size, [&] { settle(store, false); });
                s.setSelected(QStringLiteral("contextmenu"));
                settle(store, false);
                settle(store, deliver);
                // And made smaller by the user from a larger size, each size taken before the next
                // (under load the window manager's answer comes late).
                window.resize(size + QSize(240, 160));
                ASSERT_TRUE(TestWait::until([&] { return window.size() == size + QSize(240, 160); }));
                settle(store, deliver);
                window.resize(size);
                ASSERT_TRUE(TestWait::until([&] { return window.size() == size; }));
                settle(store, deliver);
                auto *card = window.findChild<ExtensionStatusCard *>();
                ASSERT_TRUE(card);
                EXPECT_EQ(card->titleText(), title) << name.toStdString();
                const QImage img = window.grab().toImage();
                ASSERT_EQ(img.size(), size);
                if (size == PageAudit::minimumWindow)
                    PageAudit::expectFits(*card, QStringLiteral("status card ") + name + dark);
                // Each wrapped text has the height of every line it takes at its width.
                for (const QLabel *text : card->findChildren<QLabel *>()) {
                    if (!text->isVisible() || !text->wordWrap())
                        continue;
                    const int needed = QFontMetrics(text->font())
                                           .boundingRect(QRect(0, 0, text->contentsRect().width(), 10000),
                                                         Qt::TextWordWrap, text->text())
                                           .height();
                    EXPECT_LE(needed, text->contentsRect().height() + 1)
                        << name.toStdString() << " " << size.width() << dark.toStdString() << " "
                        << text->objectName().toStdString();
                }
                img.save(WindowShots::path(
                    QStringLiteral("contextmenu-status-%1-%2%3.png").arg(name).arg(size.width()).arg(dark)));
                window.close();
            }
        });
        PageSwitch::resetPages();
    }

    Workspace workspace;
    ScriptedDialogs dialogs;
    std::optional<Bundle> m_savedMain = Bundle::main();
    QByteArray m_savedPath;
};

TEST_F(StatusCardShots, EachStateLightAndDark)
{
    TESSARAN_PAGE_PLATFORM();
    install("dolphin");
    install("nemo");
    install("thunar");
    {
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        shoot(QStringLiteral("unknown"), store, QStringLiteral("Dosya yöneticisi eylemleri denetleniyor…"), false);
    }
    {
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        shoot(QStringLiteral("notregistered"), store, QStringLiteral("Dosya yöneticisi eylemleri kayıtlı değil"));
    }
    {
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        ASSERT_TRUE(store.registerNow());
        shoot(QStringLiteral("registered"), store, QStringLiteral("Dosya yöneticisi eylemleri kayıtlı"));
    }
    {
        // Dolphin and Thunar hold the actions of an older document; Nemo none.
        {
            ContextMenuStore first(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
            first.unregisterNow();
            QFile::remove(scratch() + "/bin/nemo");
            ASSERT_TRUE(first.registerNow());
            install("nemo");
        }
        // The document moved on without the actions, as another copy of the program leaves it.
        const QString file = home() + "/.local/share/tessaran/ContextMenu.json";
        ContextMenuConfig now = ContextMenuConfig::load(file);
        now.items[1].enabled = !now.items[1].enabled;
        writeFile(file, now.encoded());
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        shoot(QStringLiteral("stale"), store, QStringLiteral("Dosya yöneticisi eylemleri güncel değil"));
        EXPECT_EQ(store.extensionState(), FinderExtensionState::stale);
    }
    {
        // One of ours deleted in Thunar's own editor: its row names it.
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        ASSERT_TRUE(store.registerNow());
        const QString uca = home() + "/.config/Thunar/uca.xml";
        QFile file(uca);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        const qsizetype id = text.indexOf(QStringLiteral("<unique-id>tessaran-"));
        ASSERT_GE(id, 0);
        const qsizetype begin = text.lastIndexOf(QStringLiteral("<action>"), id);
        text.remove(begin, text.indexOf(QStringLiteral("</action>"), id) + 10 - begin);
        writeFile(uca, text.toUtf8());
        shoot(QStringLiteral("takenout"), store, QStringLiteral("Dosya yöneticisi eylemleri güncel değil"));
    }
    {
        ContextMenuStore store(home(), workspace, dialogs, Pasteboard::general(), Defaults::standard());
        store.unregisterNow();
        for (const char *program : {"dolphin", "nemo", "thunar"})
            QFile::remove(scratch() + "/bin/" + program);
        shoot(QStringLiteral("none"), store, QStringLiteral("Dosya yöneticisi bulunamadı"));
    }
}

} // namespace
