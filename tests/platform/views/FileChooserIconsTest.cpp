// The file chooser's icons: read through the icon theme's one reader, so a FIFO, a huge file or a
// device in the user's icon theme never holds the chooser.
#include "HostileIconTheme.h"
#include "TempHome.h"
#include "platform/Dialogs.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The chooser opens on a folder whose files' type icons, in the user's icon theme, are a FIFO, a
// file larger than any icon and a link to a device, and whose plain document icon is a FIFO: it
// lists the files and draws each with its type's generic icon; nobody ever opened a FIFO.
TEST_F(TempHomeTest, TheFileChooserNeverWaitsOnAnIconThatIsNoPicture)
{
    HostileIconTheme theme(home());
    const QString folder = scratch() + QStringLiteral("/belgeler");
    const QStringList files = theme.hostileFiles(folder, Qt::green);

    QtDialogs dialogs(Workspace::shared());
    Dialogs::OpenPanel panel;
    panel.directory = folder;
    bool listed = false;
    QHash<QString, QColor> drawn; // the middle of each file's icon, by name
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
        if (!model)
            return;
        listed = QTest::qWaitFor([&] { return model->rowCount(model->index(folder)) == files.size(); }, 5000);
        dialog->grab();
        for (const QString &file : files) {
            const QModelIndex index = model->index(folder + QLatin1Char('/') + file);
            const QImage picture =
                model->data(index, Qt::DecorationRole).value<QIcon>().pixmap(32, 32).toImage();
            drawn.insert(file, picture.isNull()
                                   ? QColor()
                                   : picture.pixelColor(picture.width() / 2, picture.height() / 2));
        }
        dialog->reject();
    });
    EXPECT_EQ(dialogs.runOpenPanel(panel), std::nullopt);
    EXPECT_TRUE(listed);
    EXPECT_EQ(theme.readersFound(), 0);
    for (const QString &file : files)
        EXPECT_EQ(drawn.value(file), QColor(Qt::green)) << qPrintable(file);
}
