#include "FilesFacilities.h"
#include "TempHome.h"
#include "files/engine/FilesEngine.h"
#include "platform/AliasFile.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

class FileOpsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&scheduler);
        token = facilities.notifications.addObserver(
            FileOps::didChangeNotification, nullptr,
            [this](const QVariant &o) { changes.append(FileOps::changedURLs(o)); });
        dir = scratch() + "/work";
        QDir().mkpath(dir);
    }
    void TearDown() override
    {
        facilities.notifications.removeObserver(token);
        // What the operations queued finishes while the scheduler is still there.
        ops().waitUntilIdle();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }
    // Lets queued Trash work finish and its main-queue half run.
    void settle()
    {
        ops().waitUntilIdle();
        scheduler.runPending();
    }
    FileOps &ops() { return files.fileOps(); }
    UndoManager &undo() { return files.undo().manager(); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(dir + "/" + name); }
    QByteArray bytes(const QString &name) const { return QFile::encodeName(dir + "/" + name); }
    bool has(const QString &name) const { return QFileInfo::exists(dir + "/" + name); }

    Dispatch::ManualScheduler scheduler;
    ScriptedDialogs dialogs;
    ThumbnailGenerator thumbnails;
    FilesFacilities facilities;
    FilesEngine files{dialogs, thumbnails, facilities.defaults, facilities.pasteboard,
                      facilities.notifications};
    NotificationCenter::Token token = 0;
    QList<QList<QUrl>> changes;
    QString dir;
};

TEST_F(FileOpsTest, RenameUndoRedo)
{
    writeFile(dir + "/a.txt", "a");
    EXPECT_EQ(ops().rename(url("a.txt"), "a.txt"), url("a.txt"));
    EXPECT_FALSE(undo().canUndo());

    EXPECT_EQ(ops().rename(url("a.txt"), "b.txt"), url("b.txt"));
    EXPECT_EQ(changes.last(), QList<QUrl>{url("b.txt")});
    scheduler.runPending();
    EXPECT_EQ(undo().undoActionName(), "Yeniden Adlandırma");
    undo().undo();
    EXPECT_TRUE(has("a.txt"));
    EXPECT_FALSE(has("b.txt"));
    EXPECT_EQ(changes.last(), QList<QUrl>{url("a.txt")});
    undo().redo();
    EXPECT_TRUE(has("b.txt"));
    EXPECT_EQ(undo().undoActionName(), "Taşıma");

    // Refusals: a taken name, and names the rules reject, under one title each.
    writeFile(dir + "/c.txt", "c");
    ops().errorCapture = QStringList();
    EXPECT_EQ(ops().rename(url("b.txt"), "c.txt"), std::nullopt);
    EXPECT_EQ(ops().rename(url("b.txt"), "x/y"), std::nullopt);
    EXPECT_EQ(ops().rename(url("b.txt"), QStringLiteral("d") + QChar(0) + QStringLiteral(".txt")), std::nullopt);
    EXPECT_EQ(*ops().errorCapture, (QStringList{"Aynı adla bir öğe zaten var.", "Ad “/” karakterini içeremez.",
                                                "Ad NUL karakteri içeremez."}));
    EXPECT_TRUE(has("b.txt"));
    EXPECT_FALSE(has("d"));
    EXPECT_EQ(QFile(dir + "/c.txt").size(), 1);
    EXPECT_TRUE(dialogs.alerts().isEmpty());

    // A colon is an ordinary character of a name on this system, as in its other file managers.
    ops().errorCapture = QStringList();
    EXPECT_EQ(ops().rename(url("b.txt"), "10:30 toplantı.txt"), url("10:30 toplantı.txt"));
    EXPECT_TRUE(has("10:30 toplantı.txt"));
    EXPECT_TRUE(ops().errorCapture->isEmpty());
}

TEST_F(FileOpsTest, CaseOnlyRenameNeverReplacesAnotherItem)
{
    writeFile(dir + "/a.txt", "small");
    writeFile(dir + "/A.txt", "CAPITAL");
    const auto error = FileOps::moveItem(dir + "/a.txt", dir + "/A.txt");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, EEXIST);
    EXPECT_EQ(error->path, dir + "/A.txt");
    EXPECT_EQ(QFile(dir + "/a.txt").size(), 5);
    EXPECT_EQ(QFile(dir + "/A.txt").size(), 7);

    // Alone, the case change goes through and undoes.
    QFile::remove(dir + "/A.txt");
    EXPECT_EQ(ops().rename(url("a.txt"), "A.txt"), url("A.txt"));
    EXPECT_TRUE(has("A.txt"));
    undo().undo();
    EXPECT_TRUE(has("a.txt"));
    EXPECT_FALSE(has("A.txt"));
}

TEST_F(FileOpsTest, TrashThreeAndUndoLastFirstRecreatingParents)
{
    writeFile(dir + "/one/x.txt", "1");
    writeFile(dir + "/two/y.txt", "2");
    writeFile(dir + "/z.txt", "3");
    ops().trash({url("one/x.txt"), url("two/y.txt"), url("z.txt")});
    settle();
    EXPECT_FALSE(has("one/x.txt"));
    EXPECT_EQ(changes.last(), QList<QUrl>{});
    EXPECT_EQ(undo().undoActionName(), "Çöp Sepeti'ne Taşıma");

    // The Trash as the freedesktop layout has it.
    const QString trash = FileSystem::homeTrashFolder();
    QFile info(trash + "/info/x.txt.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    EXPECT_TRUE(text.contains(QByteArray(QByteArray("Path=") + QUrl::toPercentEncoding(dir + "/one/x.txt", "/"))));
    EXPECT_TRUE(text.contains("DeletionDate="));
    info.close();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(trash + "/files").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    QDir(dir + "/two").removeRecursively(); // a parent that is gone by the time of the undo
    undo().undo();
    EXPECT_TRUE(has("one/x.txt"));
    EXPECT_TRUE(has("two/y.txt"));
    EXPECT_TRUE(has("z.txt"));
    EXPECT_EQ(changes.last(), (QList<QUrl>{url("z.txt"), url("two/y.txt"), url("one/x.txt")}));
    EXPECT_FALSE(QFileInfo::exists(trash + "/info/x.txt.trashinfo")); // gone with the item
    EXPECT_FALSE(QFileInfo::exists(trash + "/files/x.txt"));
}

TEST_F(FileOpsTest, NewFolderUndoneIntoTheTrashAndRedone)
{
    QDir().mkpath(dir + "/Yeni Klasör");
    QDir().mkpath(dir + "/Yeni Klasör (2)");
    const auto made = ops().newItem(FileOps::NewKind::folder, QUrl::fromLocalFile(dir));
    ASSERT_EQ(made, url("Yeni Klasör (3)"));
    EXPECT_TRUE(changes.isEmpty()); // the window selects it itself
    scheduler.runPending();         // the next action is a step of its own
    const auto text = ops().newItem(FileOps::NewKind::text, QUrl::fromLocalFile(dir));
    EXPECT_EQ(text, url("Yeni Metin Belgesi.txt"));
    scheduler.runPending();
    undo().undo(); // the text document
    EXPECT_FALSE(has("Yeni Metin Belgesi.txt"));
    undo().undo(); // the folder
    EXPECT_FALSE(has("Yeni Klasör (3)"));
    EXPECT_EQ(changes.last(), QList<QUrl>{}); // its place in the Trash is not listed
    undo().redo();
    EXPECT_TRUE(has("Yeni Klasör (3)"));
    EXPECT_EQ(changes.last(), QList<QUrl>{url("Yeni Klasör (3)")});
}

TEST_F(FileOpsTest, BlockedStepReportsOneLineAndRedoCoversTheRest)
{
    writeFile(dir + "/sub/a", "a");
    writeFile(dir + "/sub/b", "b");
    files.undo().registerRecord(FileUndoRecord::move({{bytes("a"), bytes("sub/a")}, {bytes("b"), bytes("sub/b")}}));
    scheduler.runPending();
    writeFile(dir + "/a", "someone else"); // takes a's old name
    ops().errorCapture = QStringList();
    undo().undo();
    scheduler.runPending();
    EXPECT_TRUE(has("b"));
    EXPECT_TRUE(has("sub/a"));
    EXPECT_EQ(QFile(dir + "/a").size(), 12);
    ASSERT_EQ(ops().errorCapture->size(), 1);
    EXPECT_EQ(ops().errorCapture->first(), "Aynı adla bir öğe zaten var.");
    EXPECT_EQ(undo().redoActionName(), "Taşıma");
    undo().redo();
    EXPECT_TRUE(has("sub/b"));
    EXPECT_TRUE(has("sub/a"));
    EXPECT_EQ(QFile(dir + "/a").size(), 12);
}

TEST_F(FileOpsTest, AnUndoWhoseEveryStepFailsRegistersNothing)
{
    ops().errorCapture = QStringList();
    files.undo().registerRecord(FileUndoRecord::move({{bytes("gone1"), bytes("missing1")}}));
    scheduler.runPending();
    undo().undo();
    EXPECT_FALSE(undo().canRedo());
    scheduler.runPending();
    EXPECT_EQ(ops().errorCapture->size(), 1);
}

TEST_F(FileOpsTest, NoTrashAsksAndCancelKeepsTheItem)
{
    writeFile(dir + "/keep.txt", "k");
    writeFile(dir + "/go.txt", "g");
    writeFile(dir + "/del.txt", "d");
    ops().setTrashFunction([](const QString &path) {
        if (path.endsWith("keep.txt") || path.endsWith("del.txt")) {
            FileSystem::Trashed none;
            none.error = FileSystem::Error{EACCES, "no trash"};
            none.noTrash = true;
            return none;
        }
        return FileSystem::moveToTrash(path);
    });
    dialogs.queueAlertAnswer(0); // Vazgeç
    ops().trash({url("keep.txt"), url("go.txt")});
    settle();
    ASSERT_EQ(dialogs.alerts().size(), 1);
    const Dialogs::Alert alert = dialogs.alerts().first();
    EXPECT_EQ(alert.messageText, "“keep.txt” kalıcı olarak silinsin mi?");
    EXPECT_EQ(alert.informativeText, "Bu konumda Çöp Sepeti yok; silinen öğeler geri alınamaz.");
    EXPECT_EQ(alert.buttons, (QStringList{"Vazgeç", "Kalıcı Olarak Sil"}));
    EXPECT_TRUE(has("keep.txt"));
    EXPECT_FALSE(has("go.txt"));
    EXPECT_EQ(undo().undoActionName(), "Çöp Sepeti'ne Taşıma");

    dialogs.queueAlertAnswer(1); // Kalıcı Olarak Sil
    ops().trash({url("keep.txt"), url("del.txt")});
    settle();
    settle();
    EXPECT_EQ(dialogs.alerts().last().messageText, "2 öğe kalıcı olarak silinsin mi?");
    EXPECT_FALSE(has("keep.txt"));
    EXPECT_FALSE(has("del.txt"));

    const int posts = changes.size();
    ops().trash({});
    settle();
    EXPECT_EQ(changes.size(), posts);
}

// An alias is a symbolic link every other program follows, naming its neighbour by its name alone
// (the two move together); `find` and `readlink` judge it.
TEST_F(FileOpsTest, AliasesAreSymbolicLinksWithTheirNames)
{
    writeFile(dir + "/Rapor.pdf", "pdf");
    QDir().mkpath(dir + "/Projeler");
    QDir().mkpath(dir + "/Uygulama.app");
    ops().makeAliases({url("Rapor.pdf"), url("Projeler"), url("Uygulama.app")});
    EXPECT_EQ(changes.last().size(), 3);
    const auto links = [&] {
        QProcess find;
        find.start(QStringLiteral("find"), {dir, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-type"),
                                            QStringLiteral("l"), QStringLiteral("-printf"), QStringLiteral("%f -> %l\\n")});
        find.waitForFinished();
        QStringList lines = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    EXPECT_EQ(links(), (QStringList{"Projeler - Kısayol -> Projeler", "Rapor - Kısayol -> Rapor.pdf",
                                    "Uygulama.app - Kısayol -> Uygulama.app"}));
    const auto readlink = [](const QStringList &arguments) {
        QProcess tool;
        tool.start(QStringLiteral("readlink"), arguments);
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(readlink({QStringLiteral("-e"), dir + "/Projeler - Kısayol"}), QFileInfo(dir + "/Projeler").canonicalFilePath());

    ops().makeAliases({url("Rapor.pdf")});
    EXPECT_TRUE(QFileInfo(dir + "/Rapor - Kısayol (2)").isSymLink());
    scheduler.runPending();
    EXPECT_EQ(undo().undoActionName(), "Oluşturma");
    undo().undo();
    EXPECT_FALSE(QFileInfo(dir + "/Rapor - Kısayol (2)").isSymLink());
    EXPECT_TRUE(has("Rapor.pdf")); // the link went, not what it leads to

    // A link outside the target's folder names it by its whole path.
    const QString elsewhere = scratch() + "/başka";
    QDir().mkpath(elsewhere);
    ASSERT_FALSE(FileSystem::makeAlias(elsewhere + "/Rapor", dir + "/Rapor.pdf"));
    EXPECT_EQ(readlink({elsewhere + "/Rapor"}), dir + "/Rapor.pdf");
    // A target that is not there makes no link, and a name taken is not replaced.
    EXPECT_EQ(FileSystem::makeAlias(elsewhere + "/Yok", dir + "/yok.pdf")->code, ENOENT);
    EXPECT_EQ(FileSystem::makeAlias(elsewhere + "/Rapor", dir + "/Projeler")->code, EEXIST);
    EXPECT_EQ(readlink({elsewhere + "/Rapor"}), dir + "/Rapor.pdf");
}

TEST_F(FileOpsTest, ErrorCaptureTakesMessagesAndAlertsOtherwise)
{
    ops().showError("bir", "Başlık");
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(dialogs.alerts().first().messageText, "Başlık");
    EXPECT_EQ(dialogs.alerts().first().informativeText, "bir");
    EXPECT_EQ(dialogs.alerts().first().buttons, QStringList{"Tamam"});
    ops().errorCapture = QStringList();
    ops().showError("iki");
    EXPECT_EQ(*ops().errorCapture, QStringList{"iki"});
    EXPECT_EQ(dialogs.alerts().size(), 1);
}

TEST_F(FileOpsTest, ThirtyOneActionsKeepThirty)
{
    writeFile(dir + "/f0", "x");
    for (int i = 0; i < 31; ++i) {
        ops().rename(url(QStringLiteral("f%1").arg(i)), QStringLiteral("f%1").arg(i + 1));
        scheduler.runPending();
    }
    int undone = 0;
    while (undo().canUndo()) {
        undo().undo();
        ++undone;
    }
    EXPECT_EQ(undone, 30);
    EXPECT_TRUE(has("f1")); // the first rename stays done
}
