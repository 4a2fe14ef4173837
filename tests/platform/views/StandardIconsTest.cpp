// The pictures Qt's style gives the program's message boxes and file chooser (the warning sign, the
// back and new-folder buttons, the places …) are read through the icon theme's one reader: a FIFO,
// a file larger than any icon or a device under their names in the user's icon theme never holds a
// dialog, and a sound theme's own pictures still show.
#include "HostileIconTheme.h"
#include "TempHome.h"
#include "platform/Dialogs.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"
#include "ui/KitStyle.h"
#include "ui/QuietSearchField.h"
#include "ui/SearchField.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The application's style, set as the program sets it, for one test.
class StandardIconsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_saved = QApplication::style()->name();
        QApplication::setStyle(new KitStyle);
    }
    void TearDown() override
    {
        QApplication::setStyle(m_saved);
        TempHomeTest::TearDown();
    }

    // While `run` shows one of the program's dialogs, `look` sees it shown and painted; then it is
    // closed as Escape would.
    template <class Dialog>
    static void whileShown(const std::function<void()> &run, const std::function<void(Dialog &)> &look)
    {
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            found = true;
            dialog->grab();
            look(*dialog);
            dialog->reject();
        });
        run();
        EXPECT_TRUE(found);
    }

    // The picture of a message box the program shows for an alert of `style`, as it shows it.
    static QImage alertPicture(Dialogs::AlertStyle style)
    {
        QtDialogs dialogs(Workspace::shared());
        Dialogs::Alert alert;
        alert.style = style;
        alert.messageText = QStringLiteral("Dosya taşınamadı");
        QImage shown;
        whileShown<QMessageBox>([&] { dialogs.runAlert(alert); },
                                [&](QMessageBox &box) {
                                    if (const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
                                        shown = label->pixmap().toImage();
                                });
        return shown;
    }

    // The file chooser the program opens on `folder`, handed to `look` while it shows.
    static void inFileChooser(const QString &folder, const std::function<void(QFileDialog &)> &look)
    {
        QtDialogs dialogs(Workspace::shared());
        Dialogs::OpenPanel panel;
        panel.directory = folder;
        whileShown<QFileDialog>([&] { EXPECT_EQ(dialogs.runOpenPanel(panel), std::nullopt); }, look);
    }

    static QColor middle(const QImage &picture)
    {
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }

    static QToolButton *button(QFileDialog &dialog, const char *name)
    {
        auto *found = dialog.findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    static constexpr const char *toolButtons[] = {"backButton",    "forwardButton",  "toParentButton",
                                                  "newFolderButton", "listModeButton", "detailModeButton"};

private:
    QString m_saved;
};

constexpr Dialogs::AlertStyle alertStyles[] = {Dialogs::AlertStyle::informational, Dialogs::AlertStyle::warning,
                                               Dialogs::AlertStyle::critical};

class HostileStandardIconsTest : public StandardIconsTest, public ::testing::WithParamInterface<HostileIconTheme::Kind>
{
};

} // namespace

// Every name Qt's style asks for these pictures is, in the user's icon theme, a FIFO, a file over
// the reader's limit or a link to a device. Each message box shows a picture and the chooser's
// buttons and places theirs, nobody ever opened a FIFO; the view buttons, which no other installed
// theme has, show Qt's own pictures.
TEST_P(HostileStandardIconsTest, TheDialogsNeverWaitOnAStandardIconThatIsNoPicture)
{
    ASSERT_TRUE(QIcon::themeName().isEmpty()) << "the reference pictures need Qt's own";
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage qtList = plain->standardIcon(QStyle::SP_FileDialogListView).pixmap(16).toImage();
    const QImage qtDetails = plain->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16).toImage();

    HostileIconTheme theme(home());
    theme.placeStandard(GetParam());

    for (const Dialogs::AlertStyle style : alertStyles) {
        SCOPED_TRACE(int(style));
        const QImage shown = alertPicture(style);
        EXPECT_FALSE(shown.isNull());
        EXPECT_TRUE(middle(shown).isValid() && middle(shown).alpha() > 0);
    }

    inFileChooser(scratch(), [&](QFileDialog &dialog) {
        for (const char *name : toolButtons)
            if (QToolButton *tool = button(dialog, name)) {
                EXPECT_FALSE(tool->icon().pixmap(16).isNull()) << name;
            }
        if (QToolButton *tool = button(dialog, "listModeButton")) {
            EXPECT_EQ(tool->icon().pixmap(16).toImage(), qtList);
        }
        if (QToolButton *tool = button(dialog, "detailModeButton")) {
            EXPECT_EQ(tool->icon().pixmap(16).toImage(), qtDetails);
        }
        auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
        ASSERT_TRUE(places);
        ASSERT_GT(places->model()->rowCount(), 0);
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QModelIndex index = places->model()->index(row, 0);
            EXPECT_FALSE(index.data(Qt::DecorationRole).value<QIcon>().pixmap(16).isNull())
                << qPrintable(index.data().toString());
        }
    });
    EXPECT_EQ(theme.readersFound(), 0);
}

// A text field's own menu (Undo, Cut, Copy, Paste …), opened with the mouse, names its icons from
// the theme: under those names are the same files; the menu shows its pictures, nobody opened a FIFO.
TEST_P(HostileStandardIconsTest, ATextFieldsMenuNeverWaitsOnAnIconThatIsNoPicture)
{
    HostileIconTheme theme(home());
    theme.placeStandard(GetParam());
    SearchField search(QStringLiteral("Ara"));
    search.resize(320, 40);
    search.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
    search.field()->setText(QStringLiteral("belge"));
    search.field()->selectAll();
    QTest::mouseClick(search.windowHandle(), Qt::RightButton, {},
                      search.field()->mapTo(&search, search.field()->rect().center()));
    QMenu *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000));
    menu->grab();
    int pictures = 0;
    for (QAction *action : menu->actions())
        if (!action->icon().isNull()) {
            ++pictures;
            EXPECT_FALSE(action->icon().pixmap(16).isNull()) << qPrintable(action->text());
        }
    EXPECT_GT(pictures, 0);
    menu->close();
    EXPECT_EQ(theme.readersFound(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileStandardIconsTest,
                         ::testing::Values(HostileIconTheme::Kind::pipe, HostileIconTheme::Kind::oversized,
                                           HostileIconTheme::Kind::device),
                         [](const ::testing::TestParamInfo<HostileIconTheme::Kind> &info) {
                             switch (info.param) {
                             case HostileIconTheme::Kind::pipe:
                                 return std::string("Fifo");
                             case HostileIconTheme::Kind::oversized:
                                 return std::string("OverTheLimit");
                             case HostileIconTheme::Kind::device:
                                 return std::string("Device");
                             }
                             return std::string();
                         });

// The user's icon theme draws the pictures: the message boxes and the chooser's buttons show the
// theme's own, as Qt's style showed them, the view button's too though no other theme has it.
TEST_F(StandardIconsTest, ASoundThemeStillGivesItsOwnPictures)
{
    HostileIconTheme theme(home());
    const struct
    {
        Dialogs::AlertStyle style;
        const char *name;
        QColor colour;
    } boxes[] = {{Dialogs::AlertStyle::informational, "dialog-information", QColor(0, 0, 200)},
                 {Dialogs::AlertStyle::warning, "dialog-warning", QColor(200, 160, 0)},
                 {Dialogs::AlertStyle::critical, "dialog-error", QColor(200, 0, 0)}};
    for (const auto &box : boxes)
        theme.drawn(QString::fromLatin1(box.name), box.colour);
    theme.drawn(QStringLiteral("go-up"), QColor(0, 150, 0));
    theme.drawn(QStringLiteral("view-list-details"), QColor(150, 0, 150));

    for (const auto &box : boxes)
        EXPECT_EQ(middle(alertPicture(box.style)), box.colour) << box.name;
    inFileChooser(scratch(), [](QFileDialog &dialog) {
        if (QToolButton *tool = button(dialog, "toParentButton")) {
            EXPECT_EQ(middle(tool->icon().pixmap(16).toImage()), QColor(0, 150, 0));
        }
        if (QToolButton *tool = button(dialog, "detailModeButton")) {
            EXPECT_EQ(middle(tool->icon().pixmap(16).toImage()), QColor(150, 0, 150));
        }
    });
    EXPECT_EQ(theme.readersFound(), 0);
}

// Where no theme has a picture, Qt's own compiled-in one shows, as Qt's style gives it: at each
// size, open and closed.
TEST_F(StandardIconsTest, WithoutAThemePictureQtsOwnShows)
{
    ASSERT_TRUE(QIcon::themeName().isEmpty()) << "the reference pictures need Qt's own";
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    int compared = 0;
    for (int i = 0; i < int(QStyle::NStandardPixmap); ++i) {
        const auto picture = QStyle::StandardPixmap(i);
        const QIcon ours = KitStyle::builtInIcon(picture);
        if (ours.isNull())
            continue;
        ++compared;
        const QIcon qts = plain->standardIcon(picture);
        for (const int size : {16, 24, 32, 48})
            for (const QIcon::State state : {QIcon::Off, QIcon::On})
                EXPECT_EQ(ours.pixmap(size, QIcon::Normal, state).toImage(), qts.pixmap(size, QIcon::Normal, state).toImage())
                    << "picture " << i << " at " << size << (state == QIcon::On ? " open" : "");
    }
    EXPECT_GT(compared, 40);
}
