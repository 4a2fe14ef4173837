#include "platform/DesktopEntry.h"

#include "TempHome.h"
#include "platform/InstalledApps.h"
#include "platform/LookupMemo.h"
#include "platform/MimeApps.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

class DesktopEntryTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        dirs.dataHome = scratch() + QStringLiteral("/home-data");
        dirs.dataDirs = {scratch() + QStringLiteral("/sys-data"), scratch() + QStringLiteral("/vendor-data")};
        dirs.configHome = scratch() + QStringLiteral("/home-config");
        dirs.configDirs = {scratch() + QStringLiteral("/sys-config")};
        tool = writeScript(scratch() + QStringLiteral("/bin/tool"), "exit 0\n");
    }

    // An application entry whose program is the test's own script.
    void app(const QString &folder, const QString &relative, const QByteArray &extra = {})
    {
        writeFile(folder + QStringLiteral("/applications/") + relative,
                  "[Desktop Entry]\nType=Application\nName=" + relative.toUtf8() + "\nExec=" + tool.toUtf8() +
                      " %F\n" + extra);
    }

    QStringList ids(const QList<DesktopEntry> &entries)
    {
        QStringList out;
        for (const DesktopEntry &e : entries)
            out.append(e.id);
        return out;
    }

    XdgDirs dirs;
    QString tool;
};

TEST(DesktopEntryExec, SplitsByTheQuotingRules)
{
    struct Case
    {
        QString exec;
        std::optional<QStringList> argv;
    } cases[] = {
        {QStringLiteral("prog --flag %f"), QStringList{"prog", "--flag", "%f"}},
        {QStringLiteral("\"/opt/My App/run\" -x"), QStringList{"/opt/My App/run", "-x"}},
        {QStringLiteral("prog \"a \\\"b\\\" \\$HOME \\`x\\` \\\\\""), QStringList{"prog", "a \"b\" $HOME `x` \\"}},
        {QStringLiteral("prog  \t two"), QStringList{"prog", "two"}},
        {QStringLiteral("pre\"quoted part\"post"), QStringList{"prequoted partpost"}},
        {QStringLiteral("prog \"\""), QStringList{"prog", ""}},
        {QStringLiteral("prog \"unclosed"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntry::splitExec(c.exec), c.argv) << c.exec.toStdString();
}

TEST(DesktopEntryExec, FieldCodesBecomeWholeArguments)
{
    DesktopEntry e;
    e.name = QStringLiteral("Düzenleyici");
    e.icon = QStringLiteral("editor");
    e.path = QStringLiteral("/usr/share/applications/ed.desktop");
    const QString hostile = QStringLiteral("/tmp/a b \"c\" $(touch x) `id`;|&.txt");
    const QString dash = QStringLiteral("/tmp/-rf");
    struct Case
    {
        QString exec;
        QStringList files;
        QList<QStringList> lines;
    } cases[] = {
        {QStringLiteral("ed %F"), {hostile, dash}, {{"ed", hostile, dash}}},
        {QStringLiteral("ed %U"), {hostile}, {{"ed", hostile}}},
        {QStringLiteral("ed %f"), {hostile, dash}, {{"ed", hostile}, {"ed", dash}}},
        {QStringLiteral("ed --file=%u"), {hostile}, {{"ed", "--file=" + hostile}}},
        {QStringLiteral("ed %f"), {}, {{"ed"}}},
        {QStringLiteral("ed %F"), {}, {{"ed"}}},
        {QStringLiteral("ed %i %c %k 100%%"), {}, {{"ed", "--icon", "editor", "Düzenleyici", e.path, "100%"}}},
        {QStringLiteral("ed %d %D %n %N %v %m %F"), {dash}, {{"ed", dash}}},
        // A code inside quotes stays as written: it never becomes part of a string a shell reads.
        {QStringLiteral("sh -c \"cat %f\""), {hostile}, {{"sh", "-c", "cat %f"}}},
        {QStringLiteral("ed"), {hostile}, {{"ed"}}},
    };
    for (const Case &c : cases) {
        e.exec = c.exec;
        EXPECT_EQ(e.commandLines(c.files), c.lines) << c.exec.toStdString();
    }
    e.icon.clear();
    e.exec = QStringLiteral("ed %i %f");
    EXPECT_EQ(e.commandLines({}), QList<QStringList>{{"ed"}});
}

TEST(DesktopEntryParse, ReadsTheDesktopEntryGroupWithEscapesAndLocales)
{
    const std::optional<DesktopEntry> e = DesktopEntry::parse(
        "# comment\n[Other]\nName=Wrong\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[tr]=Metin "
        "Düzenleyici\nComment=Line\\sone\\ntwo\nExec=\"/opt/x y/ed\" %U\nMimeType=text/plain;text/x-a\\;b;\n"
        "Categories=Utility;TextEditor;\nTerminal=true\nNoDisplay=false\n[Desktop Action new]\nExec=bad\n",
        QStringLiteral("/a/ed.desktop"), QStringLiteral("ed.desktop"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, QStringLiteral("Metin Düzenleyici"));
    EXPECT_EQ(e->comment, QStringLiteral("Line one\ntwo"));
    EXPECT_EQ(e->exec, QStringLiteral("\"/opt/x y/ed\" %U"));
    EXPECT_EQ(e->mimeTypes, (QStringList{"text/plain", "text/x-a;b"}));
    EXPECT_EQ(e->categories, (QStringList{"Utility", "TextEditor"}));
    EXPECT_TRUE(e->terminal);
    EXPECT_FALSE(e->noDisplay);
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nExec=a\n"));

    // Of the translations only Turkish is read ("tr_TR" before "tr"); others fall back to the plain key.
    const std::optional<DesktopEntry> t = DesktopEntry::parse(
        "[Desktop Entry]\r\nName[de]=Editor\r\nName=Editor\r\nName[tr]=Düzenleyici\r\nName[tr_TR]=Metin "
        "Düzenleyici\r\n"
        "Comment[de] = Bearbeiten\r\nComment=Edit\r\nGenericName[tr]=Düzenleyici\r\nIcon[de]=x\r\nIcon=ed\r\n"
        "Exec=ed\r\n[Desktop Action x[de]]\r\nName=Wrong\r\n",
        QStringLiteral("/a/ed.desktop"), QStringLiteral("ed.desktop"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, QStringLiteral("Metin Düzenleyici"));
    EXPECT_EQ(t->comment, QStringLiteral("Edit"));
    EXPECT_EQ(t->genericName, QStringLiteral("Düzenleyici"));
    EXPECT_EQ(t->icon, QStringLiteral("ed"));
    EXPECT_EQ(t->exec, QStringLiteral("ed"));
}

TEST_F(DesktopEntryTest, OnlyUsableEntriesAreOffered)
{
    app(dirs.dataHome, QStringLiteral("good.desktop"));
    app(dirs.dataHome, QStringLiteral("hidden.desktop"), "Hidden=true\n");
    app(dirs.dataHome, QStringLiteral("tryexec.desktop"), "TryExec=/nonexistent/prog\n");
    writeFile(dirs.dataHome + QStringLiteral("/applications/link.desktop"),
              "[Desktop Entry]\nType=Link\nName=x\nURL=https://example.org\nExec=" + tool.toUtf8() + "\n");
    writeFile(dirs.dataHome + QStringLiteral("/applications/noexec.desktop"),
              "[Desktop Entry]\nType=Application\nName=x\nExec=" + scratch().toUtf8() + "/plain-file %f\n");
    writeFile(scratch() + QStringLiteral("/plain-file"), "not a program", 0644);
    writeFile(dirs.dataHome + QStringLiteral("/applications/missing.desktop"),
              "[Desktop Entry]\nType=Application\nName=x\nExec=no-such-program-here %f\n");
    writeFile(dirs.dataHome + QStringLiteral("/applications/badquote.desktop"),
              "[Desktop Entry]\nType=Application\nName=x\nExec=\"" + tool.toUtf8() + " %f\n");
    QStringList usable;
    for (const DesktopEntry &e : DesktopEntry::all(dirs))
        if (e.isUsable())
            usable.append(e.id);
    EXPECT_EQ(usable, QStringList{"good.desktop"});
}

// What a desktop's menu lists: the one rule the programs page, the applications folder and the
// application chooser share. Programs are looked up where the caller says (PATH by default).
TEST_F(DesktopEntryTest, TheMenuListsUsableEntriesMeantForThisDesktop)
{
    const QByteArray base = "[Desktop Entry]\nType=Application\nName=x\nExec=" + tool.toUtf8() + "\n";
    const struct
    {
        const char *name;
        QByteArray extra;
        bool shown;
    } cases[] = {
        {"plain", "", true},
        {"NoDisplay", "NoDisplay=true\n", false},
        {"Hidden", "Hidden=true\n", false},
        {"this desktop only", "OnlyShowIn=lxqt;\n", true},
        {"another desktop only", "OnlyShowIn=KDE;\n", false},
        {"not on this desktop", "NotShowIn=lxqt;\n", false},
        {"TryExec missing", "TryExec=no-such-program-here\n", false},
    };
    for (const auto &c : cases) {
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(base + c.extra);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->shownInMenu({QStringLiteral("lxqt")}), c.shown) << c.name;
    }
    const std::optional<DesktopEntry> missing =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=x\nExec=no-such-program-here %f\n");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->shownInMenu({}));
    // A caller that finds programs elsewhere (another system's root) is asked for the Exec's and
    // the TryExec's program.
    QStringList asked;
    EXPECT_TRUE(missing->shownInMenu({}, [&](const QString &program) -> QString {
        asked.append(program);
        return QStringLiteral("/root/usr/bin/") + program;
    }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("no-such-program-here")});
}

// A session started without Flatpak's login script has its export folders nowhere in
// XDG_DATA_DIRS: they join after the listed ones when they exist, once.
TEST_F(DesktopEntryTest, FlatpakExportFoldersJoinTheDataFoldersTheSessionLeftOut)
{
    const QString userExports = home() + QStringLiteral("/.local/share/flatpak/exports/share");
    const QString systemExports = root() + QStringLiteral("/var/lib/flatpak/exports/share");
    const QString a = scratch() + QStringLiteral("/a"), b = scratch() + QStringLiteral("/b");
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    const auto dataDirs = [](const QByteArray &variable) {
        if (variable.isNull())
            qunsetenv("XDG_DATA_DIRS");
        else
            qputenv("XDG_DATA_DIRS", variable);
        return XdgDirs::fromEnvironment().dataDirs;
    };
    const QByteArray ab = QFile::encodeName(a + u':' + b);

    EXPECT_EQ(dataDirs(ab), (QStringList{a, b})); // no Flatpak here
    QDir().mkpath(systemExports);
    EXPECT_EQ(dataDirs(ab), (QStringList{a, b, systemExports}));
    QDir().mkpath(userExports);
    EXPECT_EQ(dataDirs(ab), (QStringList{a, b, userExports, systemExports}));
    // Listed already (the login script writes them first, a trailing "/" or not): kept where they are.
    EXPECT_EQ(dataDirs(QFile::encodeName(userExports + QStringLiteral("/:") + a)),
              (QStringList{userExports + u'/', a, systemExports}));
    EXPECT_EQ(dataDirs(QByteArray()),
              (QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share"), userExports, systemExports}));
    qputenv("XDG_DATA_DIRS", saved);

    // What the folders hold is then found as any other application.
    app(userExports, QStringLiteral("org.example.Words.desktop"));
    XdgDirs::setOverride(std::nullopt);
    const std::optional<DesktopEntry> found =
        DesktopEntry::find(QStringLiteral("org.example.Words.desktop"), XdgDirs::current());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, userExports + QStringLiteral("/applications/org.example.Words.desktop"));
}

TEST_F(DesktopEntryTest, IdsComeFromSubfoldersAndTheUserCopyWins)
{
    app(dirs.dataDirs.at(0), QStringLiteral("kde/editor.desktop"));
    app(dirs.dataDirs.at(0), QStringLiteral("viewer.desktop"));
    writeFile(dirs.dataHome + QStringLiteral("/applications/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Mine\nHidden=true\nExec=" + tool.toUtf8() + "\n");
    const std::optional<DesktopEntry> nested = DesktopEntry::find(QStringLiteral("kde-editor.desktop"), dirs);
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->path.endsWith(QLatin1String("/kde/editor.desktop")));
    // The user's hidden copy hides the system's entry of the same ID.
    const std::optional<DesktopEntry> viewer = DesktopEntry::find(QStringLiteral("viewer.desktop"), dirs);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->name, QStringLiteral("Mine"));
    EXPECT_FALSE(viewer->isUsable());
    EXPECT_FALSE(DesktopEntry::find(QStringLiteral("../x.desktop"), dirs));
    EXPECT_EQ(DesktopEntry::idForPath(dirs.dataDirs.at(0) + QStringLiteral("/applications/kde/editor.desktop"), dirs),
              QStringLiteral("kde-editor.desktop"));
}

TEST_F(DesktopEntryTest, AssociationsFollowTheFoldersOrder)
{
    // System folder: three entries declare text/plain; the cache orders two of them.
    for (const char *id : {"alpha.desktop", "beta.desktop", "gamma.desktop"})
        app(dirs.dataDirs.at(0), QString::fromLatin1(id), "MimeType=text/plain;\n");
    writeFile(dirs.dataDirs.at(0) + QStringLiteral("/applications/mimeinfo.cache"),
              "[MIME Cache]\ntext/plain=gamma.desktop;alpha.desktop;\n");
    // A user entry that only a user's association ties to the type.
    app(dirs.dataHome, QStringLiteral("mine.desktop"));
    app(dirs.dataHome, QStringLiteral("csv.desktop"), "MimeType=text/csv;\n");
    writeFile(dirs.configHome + QStringLiteral("/mimeapps.list"),
              "[Added Associations]\ntext/plain=mine.desktop;\n[Removed Associations]\ntext/plain=alpha.desktop;\n");
    EXPECT_EQ(ids(MimeApps::applications(QStringLiteral("text/plain"), dirs)),
              (QStringList{"mine.desktop", "gamma.desktop", "beta.desktop"}));
    // A subtype also gets its parent's applications, after its own.
    EXPECT_EQ(ids(MimeApps::applications(QStringLiteral("text/csv"), dirs)),
              (QStringList{"csv.desktop", "mine.desktop", "gamma.desktop", "beta.desktop"}));

    // Without a default, the most preferred association.
    EXPECT_EQ(MimeApps::defaultApplication(QStringLiteral("text/plain"), dirs)->id, QStringLiteral("mine.desktop"));
    // A system default loses to the user's; an uninstalled first choice gives way to the next.
    writeFile(dirs.dataDirs.at(0) + QStringLiteral("/applications/mimeapps.list"),
              "[Default Applications]\ntext/plain=beta.desktop;\n");
    EXPECT_EQ(MimeApps::defaultApplication(QStringLiteral("text/plain"), dirs)->id, QStringLiteral("beta.desktop"));
    writeFile(dirs.configHome + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/plain=gone.desktop;gamma.desktop;\n");
    EXPECT_EQ(MimeApps::defaultApplication(QStringLiteral("text/plain"), dirs)->id, QStringLiteral("gamma.desktop"));
    dirs.desktops = {QStringLiteral("lxde")};
    writeFile(dirs.configHome + QStringLiteral("/lxde-mimeapps.list"),
              "[Default Applications]\ntext/plain=alpha.desktop;\n");
    EXPECT_EQ(MimeApps::defaultApplication(QStringLiteral("text/plain"), dirs)->id, QStringLiteral("alpha.desktop"));
    EXPECT_FALSE(MimeApps::defaultApplication(QStringLiteral("application/x-nothing-opens-this"), dirs));
}

// Each version of a file is parsed once: unchanged it is served as parsed, and an edit in place
// (of the same size, within the same tick of the file system's clock), a replacement and a
// removal are each seen at the next read.
TEST_F(DesktopEntryTest, AnEntryIsParsedOncePerVersionOfItsFile)
{
    const QString path = dirs.dataHome + QStringLiteral("/applications/ed.desktop");
    const auto text = [&](const char *comment) -> QByteArray {
        return "[Desktop Entry]\nType=Application\nName=Ed\nComment=" + QByteArray(comment) +
               "\nExec=" + tool.toUtf8() + "\n";
    };
    writeFile(path, text("one"));
    const quint64 before = DesktopEntry::filesParsed();
    for (int i = 0; i < 3; ++i) {
        const std::optional<DesktopEntry> e = DesktopEntry::load(path);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->comment, QStringLiteral("one"));
    }
    EXPECT_EQ(DesktopEntry::find(QStringLiteral("ed.desktop"), dirs)->comment, QStringLiteral("one"));
    EXPECT_EQ(DesktopEntry::all(dirs).size(), 1);
    EXPECT_EQ(DesktopEntry::filesParsed() - before, 1u);

    // The same file, the same size: only its bytes tell.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray edited = text("two");
        ASSERT_EQ(edited.size(), file.size());
        ASSERT_EQ(file.write(edited), edited.size());
    }
    EXPECT_EQ(DesktopEntry::load(path)->comment, QStringLiteral("two"));

    // Another file renamed over it, as package managers install.
    writeFile(path + QStringLiteral(".new"), text("six"));
    ASSERT_EQ(std::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                          QFile::encodeName(path).constData()),
              0);
    EXPECT_EQ(DesktopEntry::load(path)->comment, QStringLiteral("six"));
    EXPECT_EQ(DesktopEntry::filesParsed() - before, 3u);

    // The id is the caller's, whatever it was when the file was parsed.
    EXPECT_EQ(DesktopEntry::load(path, QStringLiteral("other.desktop"))->id, QStringLiteral("other.desktop"));

    // Removed: gone, and a file in its place later is a new one.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(DesktopEntry::load(path));
    EXPECT_TRUE(DesktopEntry::all(dirs).isEmpty());
    writeFile(path, "[Other]\nName=x\n");
    EXPECT_FALSE(DesktopEntry::load(path));
    writeFile(path + QStringLiteral(".new"), text("one"));
    ASSERT_EQ(std::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                          QFile::encodeName(path).constData()),
              0);
    EXPECT_EQ(DesktopEntry::load(path)->comment, QStringLiteral("one"));
}

// A run of lookups reads the association files once and answers as single lookups do, type by
// type (a removal for one type stays with it).
TEST_F(DesktopEntryTest, ARunOfLookupsAnswersAsSingleLookups)
{
    struct Apps : InstalledApps
    {
        XdgDirs dirs;
        XdgDirs xdgDirs() const override { return dirs; }
    } apps;
    apps.dirs = dirs;
    app(dirs.dataDirs.at(0), QStringLiteral("editor.desktop"), "MimeType=text/plain;text/csv;\n");
    app(dirs.dataHome, QStringLiteral("sheet.desktop"), "MimeType=text/csv;\n");
    writeFile(dirs.configHome + QStringLiteral("/mimeapps.list"),
              "[Removed Associations]\ntext/plain=editor.desktop;\n");
    const QStringList exts{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("txt")};
    QList<QStringList> single;
    for (const QString &ext : exts)
        single.append(ids(apps.applicationsOpening(ext)));
    EXPECT_EQ(single, (QList<QStringList>{{}, {"sheet.desktop", "editor.desktop"}, {}}));
    const InstalledApps::ListingOnce once(apps);
    for (qsizetype i = 0; i < exts.size(); ++i)
        EXPECT_EQ(ids(apps.applicationsOpening(exts.at(i))), single.at(i)) << exts.at(i).toStdString();
}

// A script or data file the desktop opens through its parent type: an editor of plain text, the
// default for it in mimeapps.list, opens Python, JavaScript, JSON, shell and CSS files, as the MIME
// database says; an office document does not fall back to its archive parent. (The "Yeni" types
// read "Kurulu değil" while `gio mime` named the editor.)
TEST_F(DesktopEntryTest, DefaultOpeningFollowsParentTypes)
{
    struct Apps : InstalledApps
    {
        XdgDirs dirs;
        XdgDirs xdgDirs() const override { return dirs; }
    } apps;
    apps.dirs = dirs;
    app(dirs.dataDirs.at(0), QStringLiteral("vim.desktop"), "MimeType=text/plain;\n");
    app(dirs.dataDirs.at(0), QStringLiteral("archiver.desktop"), "MimeType=application/zip;\n");
    writeFile(dirs.configHome + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/plain=vim.desktop;\napplication/zip=archiver.desktop;\n");
    for (const char *ext : {"py", "js", "json", "sh", "css", "txt"}) {
        const std::optional<DesktopEntry> found = apps.defaultOpening(QString::fromLatin1(ext));
        ASSERT_TRUE(found) << ext;
        EXPECT_EQ(found->id, QStringLiteral("vim.desktop")) << ext;
    }
    EXPECT_TRUE(apps.applicationsOpening(QStringLiteral("docx")).isEmpty());
    EXPECT_FALSE(apps.defaultOpening(QStringLiteral("not-a-known-ending")));
}

// A data folder that is missing is remembered as missing, and seen as soon as it is made.
TEST_F(DesktopEntryTest, AnApplicationsFolderMadeLaterIsSeen)
{
    EXPECT_TRUE(MimeApps::applications(QStringLiteral("text/csv"), dirs).isEmpty());
    EXPECT_TRUE(MimeApps::applications(QStringLiteral("text/csv"), dirs).isEmpty());
    app(dirs.dataHome, QStringLiteral("sheet.desktop"), "MimeType=text/csv;\n");
    EXPECT_EQ(ids(MimeApps::applications(QStringLiteral("text/csv"), dirs)), QStringList{"sheet.desktop"});
}

// Within one run of lookups a program or an applications folder found missing is not looked for
// again (a registration asked for the same ones by the thousand); the next run sees them.
TEST_F(DesktopEntryTest, AnAbsenceIsRememberedForOneRunOfLookups)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(scratch() + QStringLiteral("/later")));
    {
        const LookupMemo::Scope run;
        EXPECT_EQ(findExecutable(QStringLiteral("gec")), QString());
        writeScript(scratch() + QStringLiteral("/later/gec"), "exit 0\n");
        EXPECT_EQ(findExecutable(QStringLiteral("gec")), QString());
        EXPECT_FALSE(DesktopEntry::find(QStringLiteral("sheet.desktop"), dirs));
        app(dirs.dataHome, QStringLiteral("sheet.desktop"), "MimeType=text/csv;\n");
        EXPECT_FALSE(DesktopEntry::find(QStringLiteral("sheet.desktop"), dirs));
    }
    EXPECT_EQ(findExecutable(QStringLiteral("gec")), scratch() + QStringLiteral("/later/gec"));
    EXPECT_TRUE(DesktopEntry::find(QStringLiteral("sheet.desktop"), dirs));
    EXPECT_EQ(ids(MimeApps::applications(QStringLiteral("text/csv"), dirs)), QStringList{"sheet.desktop"});
    qputenv("PATH", path);
}

} // namespace
