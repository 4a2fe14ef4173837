// The menu's hidden-files toggle on the file managers' own settings: GSettings keys through the
// real gsettings (keyfile backend, the fixture's own schemas), Thunar's channel file while xfconfd
// is not there, PCManFM-Qt's settings file.
#include "contextmenu/FileManagerHiddenFiles.h"

#include "TempHome.h"
#include "platform/AppPaths.h"
#include "platform/ForeignFile.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <sys/stat.h>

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

// Every key and value QSettings reads from these bytes.
QVariantMap qsettingsRead(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    QVariantMap map;
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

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

// PCManFM-Qt's settings file read as the program reads it, through QSettings: the key's last line
// in its group wins, and a value is true unless it is empty, "0" or "false".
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
        {"a later word", "[FolderView]\nShowHidden=false\nShowHidden=1\n", true},
        {"a later 0", "[FolderView]\nShowHidden=true\nShowHidden=0\n", false},
        {"quoted", "[FolderView]\nShowHidden=\"false\"\n", false},
        {"escaped group name", "[Folder%56iew]\nShowHidden=true\n", true},
        {"a group written twice", "[FolderView]\nShowHidden=false\n[FolderView]\nShowHidden=true\n", true},
        {"only another group", "[Window]\nShowHidden=true\n[FolderView]\nMode=icon\n", std::nullopt},
        {"a comment", "[FolderView]\n#ShowHidden=true\n", std::nullopt},
        {"a longer key", "[FolderView]\nShowHiddenFiles=true\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FileManagerHiddenFiles::iniBool(c.text, QStringLiteral("FolderView"),
                                                  QStringLiteral("ShowHidden")),
                  c.shown)
            << c.what;
        const QVariantMap read = qsettingsRead(c.text);
        const auto it = read.constFind(QStringLiteral("FolderView/ShowHidden"));
        EXPECT_EQ(it == read.cend() ? std::nullopt : std::optional<bool>(it->toBool()), c.shown) << c.what;
    }
}

// A namespaced element is another element to xfconfd: it stays as it is, and so does the property
// before it, which the search for the element's start once took for it.
TEST_F(FileManagerHiddenFilesTest, ANamespacedElementInThunarsChannelIsNotTakenForTheProperty)
{
    const QByteArray before =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<channel name=\"thunar\" version=\"1.0\" xmlns:t=\"urn:t\">\n"
        "  <property name=\"last-view\" type=\"string\" value=\"ThunarDetailsView\"/>\n"
        "  <t:property name=\"last-show-hidden\" type=\"bool\" value=\"false\"/>\n"
        "  <property name=\"last-side-pane\" type=\"string\" value=\"ThunarShortcutsPane\"/>\n</channel>\n";
    const QString thunar = writeFile(FileManagerHiddenFiles::thunarChannelFile(), before);
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::thunar}), std::nullopt);
    EXPECT_TRUE(FileManagerHiddenFiles::write({Format::thunar}, true).isEmpty());
    const QByteArray after = read(thunar);
    EXPECT_EQ(after,
              QByteArray(before).replace("</channel>", "  <property name=\"last-show-hidden\" type=\"bool\" "
                                                       "value=\"true\"/>\n</channel>"));
    EXPECT_EQ(run(QStringLiteral("xmllint"),
                  {QStringLiteral("--xpath"),
                   QStringLiteral("string(/channel/property[@name='last-show-hidden']/@value)"), thunar}),
              "true");
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::thunar}), std::optional<bool>(true));

    // A property written twice keeps no copy of the old value.
    writeFile(thunar, "<channel name=\"thunar\">\n  <property name=\"last-show-hidden\" type=\"bool\" value=\"true\"/>\n"
                      "  <property name=\"a\" type=\"int\" value=\"1\"/>\n"
                      "  <property name=\"last-show-hidden\" type=\"bool\" value=\"true\"/>\n</channel>\n");
    EXPECT_TRUE(FileManagerHiddenFiles::write({Format::thunar}, false).isEmpty());
    EXPECT_EQ(read(thunar), "<channel name=\"thunar\">\n  <property name=\"last-show-hidden\" type=\"bool\" "
                            "value=\"false\"/>\n  <property name=\"a\" type=\"int\" value=\"1\"/>\n  \n</channel>\n");
}

// PCManFM-Qt reads its file through QSettings: the value QSettings reads is the one switched,
// every other byte stays, and QSettings reads back the same keys with only that one changed.
TEST_F(FileManagerHiddenFilesTest, PCManFMQtsFileIsEditedWhereQSettingsReadsIt)
{
    struct Case
    {
        const char *what;
        QByteArray before;
        QByteArray after;
    };
    const QList<Case> cases = {
        {"the group twice: the later one is read",
         "[FolderView]\nShowHidden=false\n\n[Window]\nX=1\n\n[FolderView]\nShowHidden=false\n",
         "[FolderView]\nShowHidden=false\n\n[Window]\nX=1\n\n[FolderView]\nShowHidden=true\n"},
        {"[FolderView][Sub] is [FolderView]",
         "[FolderView]\nShowHidden=false\n[FolderView][Sub]\nShowHidden=false\nMode=icon\n",
         "[FolderView]\nShowHidden=false\n[FolderView][Sub]\nShowHidden=true\nMode=icon\n"},
        {"a line continued by a backslash",
         "[FolderView]\nMode=icon\\\nShowHidden=false\nShowHidden=false\n",
         "[FolderView]\nMode=icon\\\nShowHidden=false\nShowHidden=true\n"},
        {"a quoted value over two lines",
         "[FolderView]\nNote=\"a\nShowHidden=false\"\nShowHidden=false\n",
         "[FolderView]\nNote=\"a\nShowHidden=false\"\nShowHidden=true\n"},
        {"bytes that are not UTF-8 elsewhere, a comment after the value, CRLF",
         "[System]\r\nName=caf\xe9 \xff\xfe\r\n[FolderView]\r\nShowHidden = false ;eski\r\n",
         "[System]\r\nName=caf\xe9 \xff\xfe\r\n[FolderView]\r\nShowHidden = true ;eski\r\n"},
        {"none yet: after the group's last line, past its comment",
         "[FolderView]\nMode=icon ; simge\n\n[Window]\nX=\xff\n",
         "[FolderView]\nMode=icon ; simge\nShowHidden=true\n\n[Window]\nX=\xff\n"},
        {"no group yet", "[Window]\nX=1", "[Window]\nX=1\n\n[FolderView]\nShowHidden=true\n"},
    };
    const QString file = AppPaths::configHome() + QStringLiteral("/pcmanfm-qt/default/settings.conf");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.before);
        const auto shown = [](const QByteArray &text) {
            return FileManagerHiddenFiles::iniBool(text, QStringLiteral("FolderView"), QStringLiteral("ShowHidden"));
        };
        EXPECT_NE(shown(c.before), std::optional<bool>(true));
        const QStringList errors = FileManagerHiddenFiles::write({Format::fileManagerActions}, true);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const QByteArray after = read(file);
        EXPECT_EQ(after, c.after);
        QVariantMap expected = qsettingsRead(c.before);
        expected.insert(QStringLiteral("FolderView/ShowHidden"), QStringLiteral("true"));
        EXPECT_EQ(qsettingsRead(after), expected);
        EXPECT_EQ(shown(after), std::optional<bool>(true));
    }

    // What QSettings would not read as meant is not written, and said so: a last line that ends
    // in a backslash would carry the new line along.
    const QByteArray trailing = "[FolderView]\nMode=icon\\";
    writeFile(file, trailing);
    const QStringList errors = FileManagerHiddenFiles::write({Format::fileManagerActions}, true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("PCManFM-Qt gizli dosya ayarı değiştirilemedi: "
                                                         "değişiklik okunacağı gibi yazılamadı")))
        << errors.first().toStdString();
    EXPECT_EQ(read(file), trailing);
}

// A gsettings (or session bus) that never answers: every key it was asked for is a failure said,
// a key whose schema is not installed is not asked for, and the tool is not waited for again in
// the same switch.
TEST_F(FileManagerHiddenFilesTest, AGsettingsThatDoesNotAnswerIsAFailure)
{
    const QString runs = scratch() + QStringLiteral("/gsettings-runs");
    const QString tool = writeFile(scratch() + QStringLiteral("/bin/gsettings"),
                                   "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(runs) + "'\nexec sleep 600\n", 0755);
    ToolPaths::set(QStringLiteral("gsettings"), tool);
    QElapsedTimer timer;
    timer.start();
    // Nautilus: GTK 4's key (no schema here) and GTK 3's; Nemo's after them.
    const QStringList errors = FileManagerHiddenFiles::write({Format::nautilus, Format::nemo}, true);
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.at(0).startsWith(QStringLiteral("Nautilus gizli dosya ayarı değiştirilemedi: gsettings yanıt "
                                                       "vermedi (org.gtk.Settings.FileChooser show-hidden)")))
        << errors.at(0).toStdString();
    EXPECT_TRUE(errors.at(1).startsWith(QStringLiteral("Nemo gizli dosya ayarı değiştirilemedi: gsettings yanıt "
                                                       "vermedi")))
        << errors.at(1).toStdString();
    EXPECT_EQ(read(runs), "set org.gtk.Settings.FileChooser show-hidden true\n"
                          "get org.gtk.Settings.FileChooser show-hidden\n");
    // Nothing is read from it either, and a schema that is not installed is not asked about.
    QFile::remove(runs);
    EXPECT_EQ(FileManagerHiddenFiles::read({Format::nautilus}), std::nullopt);
    EXPECT_EQ(read(runs), "get org.gtk.Settings.FileChooser show-hidden\n");
}

// PCManFM-Qt reads its settings when it starts: while it runs the switch is not seen until it is
// opened again, and that is said, not reported as done (another program's name does not count).
TEST_F(FileManagerHiddenFilesTest, ARunningPCManFMQtIsToldOfNothingAndSaidSo)
{
    const QString file = AppPaths::configHome() + QStringLiteral("/pcmanfm-qt/default/settings.conf");
    writeFile(file, "[FolderView]\nShowHidden=false\n");
    writeFile(root() + QStringLiteral("/proc/4242/comm"), "pcmanfm\n");
    writeFile(root() + QStringLiteral("/proc/self/comm"), "pcmanfm-qt\n");
    EXPECT_TRUE(FileManagerHiddenFiles::write({Format::fileManagerActions}, true).isEmpty());
    writeFile(root() + QStringLiteral("/proc/4243/comm"), "pcmanfm-qt\n");
    const QStringList said = FileManagerHiddenFiles::write({Format::fileManagerActions}, false);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("PCManFM-Qt açık"))) << said.first().toStdString();
    EXPECT_EQ(read(file), "[FolderView]\nShowHidden=false\n");
}

// Thunar's channel file and PCManFM-Qt's settings are the user's files: written through the shared
// writer, a line another program adds while ours is written stays, a link stays a link to the file
// it names, and a read-only file is left alone and said so.
TEST_F(FileManagerHiddenFilesTest, TheSettingsFilesKeepOtherProgramsChanges)
{
    const QString thunar = FileManagerHiddenFiles::thunarChannelFile();
    const QString pcmanfm = AppPaths::configHome() + QStringLiteral("/pcmanfm-qt/default/settings.conf");
    const struct
    {
        const char *name;
        Format format;
        QString file;
        QByteArray before;
        QByteArray theirs;
        QByteArray setting; // as it reads once switched on
    } cases[] = {
        {"Thunar", Format::thunar, thunar,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<channel name=\"thunar\" version=\"1.0\">\n"
         "  <property name=\"last-show-hidden\" type=\"bool\" value=\"false\"/>\n</channel>\n",
         "<!-- başka bir programın satırı -->\n", "name=\"last-show-hidden\" type=\"bool\" value=\"true\""},
        {"PCManFM-Qt", Format::fileManagerActions, pcmanfm, "[FolderView]\nMode=icon\nShowHidden=false\n",
         "[Başka]\nSatir=1\n", "ShowHidden=true\n"},
    };
    const auto unhook = qScopeGuard([] { ForeignFile::setReplaceHook({}); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept as a link into the user's dotfiles.
        const QString real = writeFile(scratch() + QStringLiteral("/dotfiles/") + QFileInfo(c.file).fileName(), c.before, 0600);
        QDir().mkpath(QFileInfo(c.file).absolutePath());
        ASSERT_TRUE(QFile::link(real, c.file));
        int calls = 0;
        ForeignFile::setReplaceHook([&](const QString &target) {
            if (target == real && calls++ == 0) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(c.theirs);
            }
        });
        const QStringList errors = FileManagerHiddenFiles::write({c.format}, true);
        for (const QString &error : errors)
            EXPECT_FALSE(error.startsWith(QLatin1String(c.name))) << error.toStdString();
        EXPECT_EQ(calls, 2);
        ForeignFile::setReplaceHook({});
        EXPECT_TRUE(QFileInfo(c.file).isSymLink());
        EXPECT_TRUE(read(real).contains(c.theirs)) << read(real).toStdString();
        EXPECT_TRUE(read(real).contains(c.setting)) << read(real).toStdString();
        EXPECT_EQ(QFileInfo(real).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

        ::chmod(QFile::encodeName(real).constData(), 0400);
        const QByteArray kept = read(real);
        const QStringList refused = FileManagerHiddenFiles::write({c.format}, false);
        ASSERT_FALSE(refused.filter(QLatin1String(c.name)).isEmpty()) << refused.join(u'\n').toStdString();
        EXPECT_TRUE(refused.filter(QLatin1String(c.name)).first().contains(ForeignFile::readOnly))
            << refused.join(u'\n').toStdString();
        EXPECT_EQ(read(real), kept);
    }
}
