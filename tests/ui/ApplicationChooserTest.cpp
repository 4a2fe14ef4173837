// The chooser of installed applications: what it lists, how the filter narrows it, and that a
// choice through the application's dialogs comes back as the entry's file.
#include "ui/ApplicationChooser.h"

#include "LookShots.h"
#include "PageAudit.h"
#include "TempHome.h"
#include "platform/Dialogs.h"
#include "platform/IconTheme.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"
#include "ui/Appearance.h"
#include "ui/SearchField.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ApplicationChooserTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        dirs = XdgDirs::current();
        editor = entry(dirs.dataHome, QStringLiteral("org.example.Editor.desktop"),
                       "Name=Metin Düzenleyici\nGenericName=Text Editor\nExec=/bin/true %F\n");
        browser = entry(dirs.dataDirs.first(), QStringLiteral("org.example.Browser.desktop"),
                        "Name=İnce Tarayıcı\nExec=/bin/true %u\nIcon=/nowhere/browser.png\n");
        archive =
            entry(dirs.dataDirs.first(), QStringLiteral("arsiv.desktop"), "Name=Arşiv\nExec=/bin/true\n");
        entry(dirs.dataHome, QStringLiteral("helper.desktop"),
              "Name=Yardımcı\nExec=/bin/true\nNoDisplay=true\n");
        entry(dirs.dataHome, QStringLiteral("gone.desktop"), "Name=Gitmiş\nExec=not-installed-anywhere %f\n");
        // The user's copy hides the system's file of the same ID.
        entry(dirs.dataDirs.first(), QStringLiteral("org.example.Editor.desktop"),
              "Name=Eski Düzenleyici\nExec=/bin/true\n");
    }

    QString entry(const QString &dataFolder, const QString &id, const QByteArray &body)
    {
        return writeFile(dataFolder + QStringLiteral("/applications/") + id,
                         "[Desktop Entry]\nType=Application\n" + body);
    }

    static QStringList titles(const ApplicationChooser &chooser)
    {
        QStringList out;
        const auto *list = chooser.findChild<QListWidget *>(QStringLiteral("applicationChooserList"));
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }

    XdgDirs dirs;
    QString editor, browser, archive;
};

// A file to open: the chooser offers what this session's menus would, by the desktop's own rules,
// and only applications that take a file.
TEST_F(ApplicationChooserTest, ForAFileOffersWhatThisDesktopWouldOpenItWith)
{
    entry(dirs.dataDirs.first(), QStringLiteral("mate-screensaver-gl.desktop"),
          "Name=Ekran Koruyucu\nExec=/bin/true %f\nOnlyShowIn=MATE;\nCategories=Screensaver;\n");
    entry(dirs.dataDirs.first(), QStringLiteral("kde-only.desktop"),
          "Name=Görüntüleyici\nExec=/bin/true %U\nNotShowIn=Openbox;\n");
    entry(dirs.dataDirs.first(), QStringLiteral("ob-tool.desktop"),
          "Name=Bölme Aracı\nExec=/bin/true %F\nOnlyShowIn=GNOME;Openbox;\n");
    entry(dirs.dataDirs.first(), QStringLiteral("missing-try.desktop"),
          "Name=Deneme\nExec=/bin/true %f\nTryExec=not-installed-anywhere\n");
    entry(dirs.dataDirs.first(), QStringLiteral("hidden.desktop"), "Name=Silinmiş\nExec=/bin/true %f\nHidden=true\n");
    entry(dirs.dataDirs.first(), QStringLiteral("literal.desktop"), "Name=Yüzde\nExec=/bin/true %%f \"%f\"\n");
    dirs.desktops = {QStringLiteral("Openbox")};

    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Birlikte aç");
    panel.opensFiles = true;
    ApplicationChooser forFile(panel, dirs);
    // Arşiv takes no file; the rest are for another desktop, not installed or removed.
    EXPECT_EQ(titles(forFile), (QStringList{"Bölme Aracı", "İnce Tarayıcı", "Metin Düzenleyici"}));

    // Any application (no file): those that take none are offered too; the desktop rules stay.
    panel.opensFiles = false;
    ApplicationChooser any(panel, dirs);
    EXPECT_EQ(titles(any), (QStringList{"Arşiv", "Bölme Aracı", "İnce Tarayıcı", "Metin Düzenleyici", "Yüzde"}));
}

TEST_F(ApplicationChooserTest, ListsTheOfferedEntriesByNameAndFilters)
{
    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Birlikte aç");
    panel.message = QStringLiteral("“not.txt” hangi uygulamayla açılsın?");
    panel.prompt = QStringLiteral("Aç");
    ApplicationChooser chooser(panel, dirs);
    chooser.show();
    // Hidden from menus, not installed, or hidden by the user's copy: not offered.
    EXPECT_EQ(titles(chooser), (QStringList{"Arşiv", "İnce Tarayıcı", "Metin Düzenleyici"}));
    EXPECT_EQ(chooser.shownEntries(), (QStringList{archive, browser, editor}));
    EXPECT_EQ(chooser.findChild<QLabel *>(QStringLiteral("applicationChooserMessage"))->text(),
              panel.message);
    auto *choose = chooser.findChild<QPushButton *>(QStringLiteral("applicationChooserChoose"));
    EXPECT_EQ(choose->text(), QStringLiteral("Aç"));
    EXPECT_FALSE(choose->isEnabled()) << "nothing chosen yet";

    const struct
    {
        const char *filter;
        QStringList shown;
    } cases[] = {
        {"düzen", {editor}},    {"DUZEN", {editor}}, // case and marks folded
        {"text", {editor}},                          // the generic name
        {"ince", {browser}},                         // Turkish İ
        {"browser", {browser}},                      // the ID
        {"  arş ", {archive}},  {"", {archive, browser, editor}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        chooser.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(chooser.shownEntries(), c.shown);
    }

    chooser.setFilter(QStringLiteral("hiçbiri"));
    EXPECT_TRUE(chooser.shownEntries().isEmpty());
    EXPECT_TRUE(chooser.findChild<QLabel *>(QStringLiteral("applicationChooserEmpty"))->isVisible());
    EXPECT_FALSE(choose->isEnabled());
}

TEST_F(ApplicationChooserTest, TypingFiltersAndReturnChoosesWhileEscapeChoosesNothing)
{
    {
        ApplicationChooser chooser(Dialogs::ApplicationPanel{}, dirs);
        chooser.show();
        auto *list = chooser.findChild<QListWidget *>(QStringLiteral("applicationChooserList"));
        // The filter never takes the focus by itself; typing in the list reaches it.
        QTest::keyClicks(list, QStringLiteral("tara"));
        EXPECT_EQ(chooser.findChild<SearchField *>(QStringLiteral("applicationChooserFilter"))->text(),
                  QStringLiteral("tara"));
        EXPECT_EQ(chooser.shownEntries(), QStringList{browser});
        QTest::keyClick(list, Qt::Key_Backspace);
        QTest::keyClicks(list, QStringLiteral("xx"));
        EXPECT_TRUE(chooser.shownEntries().isEmpty());
        QTest::keyClick(&chooser, Qt::Key_Escape);
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
    }
    {
        ApplicationChooser chooser(Dialogs::ApplicationPanel{}, dirs);
        chooser.show();
        chooser.setFilter(QStringLiteral("arş"));
        // The one left is the one meant.
        EXPECT_EQ(chooser.chosen(), QStringList{archive});
        QTest::keyClick(chooser.findChild<QListWidget *>(QStringLiteral("applicationChooserList")),
                        Qt::Key_Return);
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
    }
}

// Through the application's dialogs, as the file manager and the context menu ask: the chosen
// entries come back as their files, several where the question allows it.
TEST_F(ApplicationChooserTest, TheApplicationsDialogsAnswerWithTheChosenEntries)
{
    QtDialogs qt(Workspace::shared(), [](const Dialogs::ApplicationPanel &panel) {
        return ApplicationChooser::run(panel, Workspace::shared());
    });
    Dialogs::setShared(&qt);
    auto drive = [](const std::function<void(ApplicationChooser &)> &act) {
        QTimer::singleShot(0, qApp, [act] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *chooser = qobject_cast<ApplicationChooser *>(w); chooser && chooser->isVisible())
                    act(*chooser);
        });
    };

    Dialogs::ApplicationPanel several;
    several.prompt = QStringLiteral("Ekle");
    several.allowsMultipleSelection = true;
    drive([](ApplicationChooser &chooser) {
        auto *list = chooser.findChild<QListWidget *>(QStringLiteral("applicationChooserList"));
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        QTest::mouseClick(chooser.findChild<QPushButton *>(QStringLiteral("applicationChooserChoose")),
                          Qt::LeftButton);
    });
    EXPECT_EQ(Dialogs::shared().runApplicationPanel(several), (QStringList{archive, editor}));

    drive([](ApplicationChooser &chooser) {
        chooser.setFilter(QStringLiteral("tarayıcı"));
        QTest::mouseClick(chooser.findChild<QPushButton *>(QStringLiteral("applicationChooserCancel")),
                          Qt::LeftButton);
    });
    EXPECT_EQ(Dialogs::shared().runApplicationPanel(Dialogs::ApplicationPanel{}), std::nullopt);
    Dialogs::setShared(nullptr);
}

// Every row's icon takes the list's icon size, whatever sizes its picture comes in: a small one
// would be drawn small and its name would start left of the others'.
TEST_F(ApplicationChooserTest, EveryIconTakesTheListsSize)
{
    const auto picture = [this](const QString &name, int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = scratch() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path));
        return path;
    };
    entry(dirs.dataHome, QStringLiteral("small.desktop"),
          "Name=Küçük\nExec=/bin/true\nIcon=" + picture(QStringLiteral("small.png"), 16).toUtf8() + "\n");
    entry(dirs.dataHome, QStringLiteral("large.desktop"),
          "Name=Büyük\nExec=/bin/true\nIcon=" + picture(QStringLiteral("large.png"), 48).toUtf8() + "\n");
    ApplicationChooser chooser(Dialogs::ApplicationPanel{}, dirs);
    chooser.show();
    const auto *list = chooser.findChild<QListWidget *>(QStringLiteral("applicationChooserList"));
    int looked = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != QStringLiteral("Küçük") && list->item(i)->text() != QStringLiteral("Büyük"))
            continue;
        ++looked;
        SCOPED_TRACE(list->item(i)->text().toStdString());
        EXPECT_EQ(list->item(i)->icon().actualSize(list->iconSize()), list->iconSize());
    }
    EXPECT_EQ(looked, 2);
}

// The chooser as users see it, light and dark, with a filter typed: it fits, and the picture saved
// for a person to look at shows more than one flat colour.
TEST_F(ApplicationChooserTest, Screenshots)
{
    entry(dirs.dataHome, QStringLiteral("org.example.Notes.desktop"),
          "Name=Notlar\nExec=/bin/true %F\nIcon=accessories-text-editor\n");
    entry(dirs.dataHome, QStringLiteral("org.example.Files.desktop"),
          "Name=Dosyalar\nExec=/bin/true %U\nIcon=system-file-manager\n");
    // As the application does at start: the installed theme names the icons.
    IconTheme::installForProcess();
    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Birlikte aç");
    panel.message = QStringLiteral("“rapor.txt” hangi uygulamayla açılsın?");
    panel.prompt = QStringLiteral("Aç");
    LookShots::eachLook([&](Appearance::Mode mode) {
        for (const QString &filter : {QString(), QStringLiteral("not")}) {
            ApplicationChooser chooser(panel, dirs);
            chooser.show();
            chooser.setFilter(filter);
            QTest::qWait(20);
            const QString name =
                QStringLiteral("chooser%1%2")
                    .arg(filter.isEmpty() ? QString() : QStringLiteral("-filtered"), LookShots::suffix(mode));
            PageAudit::shoot(chooser, name);
        }
    });
}

} // namespace
