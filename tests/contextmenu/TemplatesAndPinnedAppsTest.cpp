#include "FakeWorkspace.h"
#include "QtPrint.h"
#include "TempHome.h"
#include "TestWait.h"
#include "contextmenu/ContextMenuStore.h"
#include "platform/Defaults.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Pasteboard.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <sys/stat.h>

namespace {

class TemplatesAndPinnedAppsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + QStringLiteral("/.local/share")));
        store = std::make_unique<ContextMenuStore>(home(), workspace, dialogs, Pasteboard::general(),
                                                   Defaults::standard());
        templates = home() + QStringLiteral("/.local/share/tessaran/Templates");
    }
    void TearDown() override
    {
        store.reset();
        qputenv("XDG_DATA_HOME", m_savedDataHome);
        TempHomeTest::TearDown();
    }
    QStringList names() const
    {
        QStringList out;
        for (const UserTemplate &t : store->templates())
            out.append(t.fileName);
        return out;
    }
    ContextMenuConfig onDisk() const
    {
        return ContextMenuConfig::load(
            home() + QStringLiteral("/.local/share/tessaran/ContextMenu.json"));
    }

    FakeWorkspace workspace;
    ScriptedDialogs dialogs;
    std::unique_ptr<ContextMenuStore> store;
    QString templates;
    QByteArray m_savedDataHome;
};

TEST_F(TemplatesAndPinnedAppsTest, ImportKeepsGoingPastAFileThatCannotBeCopied)
{
    const QString one = writeFile(scratch() + QStringLiteral("/Rapor.docx"), "1");
    const QString three = writeFile(scratch() + QStringLiteral("/Teklif.xlsx"), "3");
    writeFile(templates + QStringLiteral("/Rapor.docx"), "schon da");
    dialogs.queuePanelAnswer(QStringList{one, scratch() + QStringLiteral("/fehlt.txt"), three});
    store->addTemplates();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Rapor (2).docx"), QStringLiteral("Rapor.docx"),
                                    QStringLiteral("Teklif.xlsx")}));
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Şablon eklenemedi: ")));
    ASSERT_EQ(dialogs.panels().size(), 1);
    EXPECT_EQ(dialogs.panels().first().title, QStringLiteral("Şablon ekle"));
    EXPECT_EQ(dialogs.panels().first().prompt, QStringLiteral("Ekle"));
    EXPECT_TRUE(dialogs.panels().first().allowsMultipleSelection);
    EXPECT_FALSE(dialogs.panels().first().canChooseDirectories);

    // Cancelled: nothing.
    store->addTemplates();
    EXPECT_EQ(names().size(), 3);
}

TEST_F(TemplatesAndPinnedAppsTest, Rename)
{
    writeFile(templates + QStringLiteral("/Rapor.docx"), "r");
    writeFile(templates + QStringLiteral("/Fatura.docx"), "f");
    store->reloadTemplates();

    store->renameTemplate(QStringLiteral("Rapor.docx"), QStringLiteral("  Teklif \n"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Fatura.docx"), QStringLiteral("Teklif.docx")}));

    for (const QString &bad : {QStringLiteral("a/b"), QStringLiteral("a:b"), QStringLiteral(".gizli"),
                               QStringLiteral("   "), QStringLiteral("Teklif")}) {
        store->renameTemplate(QStringLiteral("Teklif.docx"), bad);
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Fatura.docx"), QStringLiteral("Teklif.docx")}));
    EXPECT_FALSE(store->lastError());

    store->renameTemplate(QStringLiteral("Teklif.docx"), QStringLiteral("Fatura"));
    EXPECT_EQ(store->lastError(), QStringLiteral("“Fatura.docx” adında bir şablon zaten var."));
    QFile kept(templates + QStringLiteral("/Fatura.docx"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("f"));

    // Same name written with a combining mark: no change, no message.
    writeFile(templates + QStringLiteral("/Şube.txt"), "s");
    store->reloadTemplates();
    store->renameTemplate(QStringLiteral("Şube.txt"), QStringLiteral("S\u0327ube"));
    EXPECT_TRUE(QFile::exists(templates + QStringLiteral("/Şube.txt")));
}

TEST_F(TemplatesAndPinnedAppsTest, DeleteMovesToTheTrash)
{
    writeFile(templates + QStringLiteral("/Eski.txt"), "weg damit");
    store->reloadTemplates();
    ASSERT_EQ(names().size(), 1);
    store->deleteTemplate(QStringLiteral("Eski.txt"));
    EXPECT_TRUE(TestWait::until([&] { return names().isEmpty(); }));
    const QString trash = home() + QStringLiteral("/.local/share/Trash");
    QFile trashed(trash + QStringLiteral("/files/Eski.txt"));
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), QByteArray("weg damit"));
    QFile info(trash + QStringLiteral("/info/Eski.txt.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray expectedStart = QByteArray("[Trash Info]\nPath=") +
                                     QUrl::toPercentEncoding(templates + QStringLiteral("/Eski.txt"), "/");
    EXPECT_TRUE(info.readAll().startsWith(expectedStart));

    // Gone already: reported, the list reloaded.
    store->deleteTemplate(QStringLiteral("Eski.txt"));
    ASSERT_TRUE(TestWait::until([&] { return store->lastError().has_value(); }));
    EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Silinemedi: ")));
}

TEST_F(TemplatesAndPinnedAppsTest, TrashNeverReplacesAnEarlierItem)
{
    const QString a = writeFile(scratch() + QStringLiteral("/x/notiz.txt"), "erste");
    const FileSystem::Trashed first = FileSystem::moveToTrash(a);
    ASSERT_FALSE(first.error);
    writeFile(a, "zweite");
    const FileSystem::Trashed second = FileSystem::moveToTrash(a);
    ASSERT_FALSE(second.error);
    EXPECT_NE(first.path, second.path);
    EXPECT_TRUE(second.path.endsWith(QStringLiteral("/files/notiz (2).txt")));
    QFile f(first.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("erste"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(FileSystem::homeTrashFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The folder opens in the desktop's application for folders; without one the user is told.
TEST_F(TemplatesAndPinnedAppsTest, RevealCreatesTheFolderAndOpensItInTheFolderApplication)
{
    const QString folders = writeFile(XdgDirs::current().dataHome + QStringLiteral("/applications/folders.desktop"),
                                      "[Desktop Entry]\nType=Application\nName=Dosyalar\nExec=/bin/true %U\n"
                                      "MimeType=inode/directory;\n");
    store->revealTemplatesFolder();
    EXPECT_TRUE(QDir(templates).exists());
    EXPECT_EQ(workspace.opened, (QList<FakeWorkspace::Opened>{{{templates}, folders}}));

    Dispatch::ManualScheduler scheduler;
    Dispatch::setMain(&scheduler);
    QStringList told;
    // A failure no caller awaits is told by the process's workspace, which the store's is in the
    // program.
    Workspace::setShared(&workspace);
    workspace.setFailureReporter([&told](const QString &text) { told.append(text); });
    QFile::remove(folders);
    store->revealTemplatesFolder();
    scheduler.runPending();
    Workspace::setShared(nullptr);
    EXPECT_EQ(told, QStringList{QStringLiteral("Klasörleri açacak bir dosya yöneticisi yok.")});
    EXPECT_EQ(workspace.opened.size(), 1);
}

TEST_F(TemplatesAndPinnedAppsTest, PinnedApplications)
{
    // The installed applications are offered; a pinned one keeps its entry's name.
    const QString apps = XdgDirs::current().dataHome + QStringLiteral("/applications/");
    const QString previewPath = writeFile(apps + QStringLiteral("preview.desktop"),
                                          "[Desktop Entry]\nType=Application\nName=Preview\nName[tr]=Önizleme\n"
                                          "Exec=/bin/true %F\n");
    const QString toolPath = writeFile(apps + QStringLiteral("my.app tool.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=My.app Tool\nExec=/bin/true\n");
    dialogs.queueApplicationAnswer(QStringList{previewPath, toolPath});
    store->addPinnedApps();
    const PinnedApp preview{previewPath, QStringLiteral("Önizleme")};
    const PinnedApp tool{toolPath, QStringLiteral("My.app Tool")};
    EXPECT_EQ(store->config().pinnedApps, (QList<PinnedApp>{preview, tool}));
    EXPECT_EQ(onDisk().pinnedApps, store->config().pinnedApps);
    EXPECT_TRUE(dialogs.panels().isEmpty());
    ASSERT_EQ(dialogs.applicationPanels().size(), 1);
    const Dialogs::ApplicationPanel &panel = dialogs.applicationPanels().first();
    EXPECT_EQ(panel.title, QStringLiteral("Birlikte Aç menüsüne program ekle"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Ekle"));
    EXPECT_TRUE(panel.allowsMultipleSelection);

    // Pinned again in a second use of the panel: kept once.
    dialogs.queueApplicationAnswer(QStringList{previewPath});
    store->addPinnedApps();
    EXPECT_EQ(store->config().pinnedApps.size(), 2);

    // Removal matches path and name.
    store->removePinnedApp(PinnedApp{preview.path, QStringLiteral("Preview")});
    EXPECT_EQ(store->config().pinnedApps.size(), 2);
    ContextMenuConfig twice = store->config();
    twice.pinnedApps.append(preview);
    store->setConfig(twice);
    store->removePinnedApp(preview);
    EXPECT_EQ(store->config().pinnedApps, QList<PinnedApp>{tool});
    EXPECT_EQ(onDisk().pinnedApps, QList<PinnedApp>{tool});
}

} // namespace
