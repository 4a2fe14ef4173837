// The menu's hidden-files toggle on the file managers' own settings: GSettings keys through the
// real gsettings (keyfile backend, the fixture's own schemas), Thunar's channel file while xfconfd
// is not there, PCManFM-Qt's settings file.
#include "contextmenu/FileManagerHiddenFiles.h"

#include "TempHome.h"
#include "platform/AppPaths.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using Format = FileManagerFormat;

QString run(const QString &program, const QStringList &args, int *status = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return {};
    if (status)
        *status = process.exitCode();
    return QString::fromUtf8(process.readAll().left(64 * 1024)).trimmed();
}

class FileManagerHiddenFilesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The schemas of the file managers, as their packages install them (the keys we use).
        const QString schemas = scratch() + QStringLiteral("/schemas");
        const auto schema = [&](const char *id, const char *key) {
            writeFile(schemas + QLatin1Char('/') + QLatin1String(id) + QStringLiteral(".gschema.xml"),
                      QByteArray("<schemalist><schema id=\"") + id + "\" path=\"/" +
                          QByteArray(id).replace('.', '/') + "/\"><key name=\"" + key +
                          "\" type=\"b\"><default>false</default></key></schema></schemalist>\n");
        };
        schema("org.gtk.Settings.FileChooser", "show-hidden");
        schema("org.mate.caja.preferences", "show-hidden-files");
        schema("org.nemo.preferences", "show-hidden-files");
        int status = -1;
        const QString out = run(TestSupport::hostProgram(QStringLiteral("glib-compile-schemas")), {schemas}, &status);
        ASSERT_EQ(status, 0) << out.toStdString();
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
        qputenv("GSETTINGS_BACKEND", "keyfile");
        gsettings = TestSupport::hostProgram(QStringLiteral("gsettings"));
        ASSERT_FALSE(gsettings.isEmpty());
        ToolPaths::set(QStringLiteral("gsettings"), gsettings);
        // No xfconfd to reach: Thunar's channel file is the setting.
        ToolPaths::set(QStringLiteral("xfconf-query"), root() + QStringLiteral("/usr/bin/xfconf-query"));
    }

    void TearDown() override
    {
        qunsetenv("GSETTINGS_SCHEMA_DIR");
        qunsetenv("GSETTINGS_BACKEND");
        TempHomeTest::TearDown();
    }

    QString get(const char *schema, const char *key) const
    {
        return run(gsettings, {QStringLiteral("get"), QLatin1String(schema), QLatin1String(key)});
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<yok>");
    }

    QString gsettings;
};

} // namespace

TEST_F(FileManagerHiddenFilesTest, EachFileManagersOwnSettingIsSwitchedAndReadBack)
{
    const QString thunar = FileManagerHiddenFiles::thunarChannelFile();
    writeFile(thunar, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<channel name=\"thunar\" version=\"1.0\">\n"
                      "  <property name=\"last-view\" type=\"string\" value=\"ThunarDetailsView\"/>\n"
                      "  <property name=\"last-show-hidden\" type=\"bool\" value=\"false\"/>\n</channel>\n");
    const QString pcmanfm = AppPaths::configHome() + QStringLiteral("/pcmanfm-qt/default/settings.conf");
    writeFile(pcmanfm, "[System]\nTerminal=qterminal\n\n[FolderView]\nMode=icon\n\n[Window]\nAlwaysShowTabs=false\n");
    const QList<Format> all = FileManagerActions::allFormats;
    EXPECT_EQ(FileManagerHiddenFiles::read(all), std::optional<bool>(false));

    EXPECT_TRUE(FileManagerHiddenFiles::write(all, true).isEmpty());
    EXPECT_EQ(get("org.gtk.Settings.FileChooser", "show-hidden"), "true");
    EXPECT_EQ(get("org.mate.caja.preferences", "show-hidden-files"), "true");
    EXPECT_EQ(get("org.nemo.preferences", "show-hidden-files"), "true");
    // Thunar's other properties stay; xmllint reads what xfconfd will.
    EXPECT_EQ(run(QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"),
                   QStringLiteral("string(/channel/property[@name='last-show-hidden']/@value)"), thunar}),
              "true");
    EXPECT_TRUE(read(thunar).contains("name=\"last-view\" type=\"string\" value=\"ThunarDetailsView\""));
    EXPECT_EQ(read(pcmanfm),
              "[System]\nTerminal=qterminal\n\n[FolderView]\nMode=icon\nShowHidden=true\n\n[Window]\n"
              "AlwaysShowTabs=false\n");
    for (Format format : {Format::fileManagerActions, Format::nemo, Format::thunar, Format::nautilus})
        EXPECT_EQ(FileManagerHiddenFiles::read({format}), std::optional<bool>(true))
            << FileManagerActions::formatId(format).toStdString();

    // Switched by the file manager itself: that is what is read.
    run(gsettings, {QStringLiteral("set"), QStringLiteral("org.nemo.preferences"),
                    QStringLiteral("show-hidden-files"), QStringLiteral("false")});
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::nemo}), std::optional<bool>(false));

    EXPECT_TRUE(FileManagerHiddenFiles::write(all, false).isEmpty());
    EXPECT_EQ(get("org.gtk.Settings.FileChooser", "show-hidden"), "false");
    EXPECT_TRUE(read(pcmanfm).contains("\nShowHidden=false\n"));
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::thunar}), std::optional<bool>(false));
}

TEST_F(FileManagerHiddenFilesTest, FilesThatAreNotThereStartFromNothingOrTheSystemsDefaults)
{
    writeFile(root() + QStringLiteral("/usr/share/pcmanfm-qt/default/settings.conf"),
              "[System]\nTerminal=qterminal\n\n[FolderView]\nShowHidden=false\nMode=icon\n");
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::thunar}), std::nullopt);
    EXPECT_TRUE(FileManagerHiddenFiles::write({Format::thunar, Format::fileManagerActions}, true).isEmpty());
    int status = -1;
    run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), FileManagerHiddenFiles::thunarChannelFile()}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::thunar}), std::optional<bool>(true));
    // PCManFM-Qt reads the user's file in place of the system's: the system's settings come along.
    EXPECT_EQ(read(AppPaths::configHome() + QStringLiteral("/pcmanfm-qt/default/settings.conf")),
              "[System]\nTerminal=qterminal\n\n[FolderView]\nShowHidden=true\nMode=icon\n");
}

TEST_F(FileManagerHiddenFilesTest, ABrokenChannelFileIsLeftAloneAndSaidSo)
{
    const QByteArray broken = "<channel name=\"thunar\"><property name=\"x\"";
    const QString thunar = writeFile(FileManagerHiddenFiles::thunarChannelFile(), broken);
    const QStringList errors = FileManagerHiddenFiles::write({Format::thunar}, true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Thunar gizli dosya ayarı değiştirilemedi")));
    EXPECT_EQ(read(thunar), broken);
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::thunar}), std::nullopt);
}

TEST_F(FileManagerHiddenFilesTest, DolphinKeepsNoneOfItsOwn)
{
    EXPECT_EQ(FileManagerHiddenFiles::keepingNone(FileManagerActions::allFormats), QStringList{QStringLiteral("Dolphin")});
    EXPECT_TRUE(FileManagerHiddenFiles::keepingNone({Format::thunar, Format::nemo}).isEmpty());
    EXPECT_TRUE(FileManagerHiddenFiles::write({Format::dolphin}, true).isEmpty());
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::dolphin}), std::nullopt);
}

// On dconf, as desktops have it, the key is read from the user's database and the schemas
// themselves: gsettings (a process that took longer than the whole registration) is not run.
TEST_F(FileManagerHiddenFilesTest, TheUsersDconfValueIsReadWithoutRunningTheTool)
{
    qunsetenv("GSETTINGS_BACKEND");
    qunsetenv("GSETTINGS_SCHEMA_DIR");
    const QString modules = scratch() + QStringLiteral("/gio-modules");
    writeFile(modules + QStringLiteral("/libdconfsettings.so"), {});
    qputenv("GIO_MODULE_DIR", QFile::encodeName(modules));
    const QString schemas = root() + QStringLiteral("/usr/share/glib-2.0/schemas");
    QDir().mkpath(schemas);
    for (const QString &name :
         QDir(scratch() + QStringLiteral("/schemas")).entryList({QStringLiteral("*.xml")}))
        QFile::copy(scratch() + QStringLiteral("/schemas/") + name, schemas + QLatin1Char('/') + name);
    int status = -1;
    run(TestSupport::hostProgram(QStringLiteral("glib-compile-schemas")), {schemas}, &status);
    ASSERT_EQ(status, 0);
    writeFile(scratch() + QStringLiteral("/dconf-source/00"),
              "[org/gtk/Settings/FileChooser]\nshow-hidden=true\n");
    QDir().mkpath(AppPaths::configHome() + QStringLiteral("/dconf"));
    const QString dconf = TestSupport::hostProgram(QStringLiteral("dconf"));
    ASSERT_FALSE(dconf.isEmpty()) << "dconf (dconf-cli) is not installed";
    run(dconf,
        {QStringLiteral("compile"), AppPaths::configHome() + QStringLiteral("/dconf/user"),
         scratch() + QStringLiteral("/dconf-source")},
        &status);
    ASSERT_EQ(status, 0);
    // A tool that says otherwise, and tells that it ran.
    const QString ran = scratch() + QStringLiteral("/gsettings-ran");
    const QString tool = writeFile(scratch() + QStringLiteral("/bin/gsettings"),
                                   "#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\necho false\n", 0755);
    ToolPaths::set(QStringLiteral("gsettings"), tool);

    EXPECT_EQ(FileManagerHiddenFiles::read({Format::nautilus}), std::optional<bool>(true));
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::nemo}), std::optional<bool>(false)); // its default
    EXPECT_FALSE(QFileInfo::exists(ran));
    qunsetenv("GIO_MODULE_DIR");
}

// PCManFM-Qt's settings file read as the program reads it: the key's last line in its group wins.
TEST(FileManagerHiddenFilesIni, TheLastLineOfTheKeyInItsGroup)
{
    struct Case
    {
        const char *what;
        QByteArray text;
        std::optional<bool> shown;
    };
    const QList<Case> cases = {
        {"in its group", "[System]\nShowHidden=false\n[FolderView]\nMode=icon\nShowHidden=true\n", true},
        {"any case, spaces and CRLF", "[FolderView]\r\n  ShowHidden = False \r\n", false},
        {"a later line wins", "[FolderView]\nShowHidden=true\nShowHidden=false\n", false},
        {"a later word it does not know", "[FolderView]\nShowHidden=true\nShowHidden=1\n", std::nullopt},
        {"only another group", "[Window]\nShowHidden=true\n[FolderView]\nMode=icon\n", std::nullopt},
        {"a comment", "[FolderView]\n#ShowHidden=true\n", std::nullopt},
        {"a longer key", "[FolderView]\nShowHiddenFiles=true\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileManagerHiddenFiles::iniBool(c.text, QStringLiteral("FolderView"),
                                                  QStringLiteral("ShowHidden")),
                  c.shown)
            << c.what;
}
