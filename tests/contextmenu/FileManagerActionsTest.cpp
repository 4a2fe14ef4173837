// The context menu written as the file managers' own actions: the files, the validators' verdict,
// and what stays of the user's own files.
#include "contextmenu/FileManagerActions.h"

#include "TempHome.h"
#include "contextmenu/ContextMenuConfigStore.h"
#include "contextmenu/ContextMenuPageModel.h"
#include "platform/AppPaths.h"
#include "platform/ForeignFile.h"
#include "platform/ToolPaths.h"
#include "shared/UserTemplates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Format = FileManagerFormat;

struct ToolRun
{
    int status = -1;
    QString output;
};

ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll().left(64 * 1024))};
}

// The format keys the desktop-entry validator does not know and says so: every other complaint
// is a fault of ours.
const QList<QRegularExpression> &formatExtensions()
{
    static const QList<QRegularExpression> allowed = {
        // File-manager actions
        QRegularExpression(QStringLiteral(
            R"re(value "(Action|Menu)" for key "Type" in group "Desktop Entry" is not a registered type value)re")),
        QRegularExpression(QStringLiteral(
            R"re(key "(Profiles|TargetContext|TargetLocation|ItemsList)" in group "Desktop Entry", but keys extending the format should start with "X-")re")),
        // Dolphin's service menus
        QRegularExpression(
            QStringLiteral(R"re(contains value "all/all(files)?" which is an invalid MIME type)re")),
        QRegularExpression(QStringLiteral(
            R"re(key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service")re")),
        // Nemo's actions are key files of their own group
        QRegularExpression(QStringLiteral(R"re(first group is not "Desktop Entry")re")),
        QRegularExpression(QStringLiteral(
            R"re(group "Nemo Action", but groups extending the format should start with "X-")re")),
        QRegularExpression(QStringLiteral(R"re(filename does not have a \.desktop extension)re")),
    };
    return allowed;
}

QStringList execLines(const QByteArray &text)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec=")))
            lines.append(line.mid(5));
    return lines;
}

class FileManagerActionsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        writeFile(UserTemplates::directory(home()) + QStringLiteral("/Rapor 100%.docx"), "şablon");
        // Two applications that open files: the default of plain text (named with what the
        // formats must escape) and an image viewer that opens plain text too. Types of no file
        // and malformed ones (a space, a line's end) stay out of every file.
        const QString apps = AppPaths::dataHome() + QStringLiteral("/applications/");
        writeFile(
            apps + QStringLiteral("metin.desktop"),
            "[Desktop Entry]\nType=Application\nName=Metin \"Yazar\" & <Kalem>\nExec=" +
                writeScript(programs() + QStringLiteral("/metin"), "exit 0\n").toUtf8() +
                " %F\nMimeType=text/plain;text/markdown;x-scheme-handler/metin;inode/directory;bozuk tür;"
                "text/satir-sonu\\n;\n");
        writeFile(apps + QStringLiteral("gorsel.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Görsel\nIcon=gorsel\nExec=" +
                      writeScript(programs() + QStringLiteral("/gorsel"), "exit 0\n").toUtf8() +
                      " %f\nMimeType=image/png;text/plain;\n");
        // An entry whose program is gone opens nothing.
        writeFile(apps + QStringLiteral("gitti.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Gitti\nExec=/yok/gitti %f\nMimeType=text/plain;\n");
        writeFile(AppPaths::configHome() + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\ntext/plain=metin.desktop\n");
    }

    // Our own path with every character the quoting rules care about.
    static QString extension()
    {
        return QStringLiteral("/opt/Tessaran 'deneme' \"x\" $HOME `y` \\z/TessaranFinder");
    }

    static ContextMenuConfig config()
    {
        ContextMenuConfig c;
        c.newEntries = {
            {QStringLiteral("folder"), QStringLiteral("Klasör"), QStringLiteral("folder"),
             QStringLiteral("folder"), false},
            {QStringLiteral("txt"), QStringLiteral("Metin Belgesi"), QStringLiteral("doc.text"),
             QStringLiteral("txt"), false},
        };
        c.pinnedApps = {{QStringLiteral("/usr/share/applications/gedit.desktop"),
                         QStringLiteral("Metin \"Düzenleyici\" & <Kalem>")}};
        c.vscodePath = QStringLiteral("/usr/share/applications/code.desktop");
        c.cutPaths = {QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")};
        c.terminalName = QStringLiteral("Ghostty");
        return c;
    }

    static QString folderOf(Format format)
    {
        return FileManagerActions::folder(format);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<yok>");
    }

    static QString thunarFile() { return AppPaths::configHome() + QStringLiteral("/Thunar/uca.xml"); }

    static QByteArray userThunar()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- benim eylemlerim -->\n"
               "<actions>\n"
               "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Burada uçbirim 😀</name>\n"
               "\t<unique-id>1700000000-1</unique-id>\n\t<command>exo-open --working-directory %f</command>\n"
               "\t<description></description>\n\t<patterns>*</patterns>\n\t<directories/>\n</action>\n"
               "</actions>\n";
    }

    // A file of another program in every folder we write to.
    QHash<QString, QByteArray> placeForeignFiles()
    {
        QHash<QString, QByteArray> files;
        const auto add = [&](const QString &path, const QByteArray &bytes, int mode = 0644) {
            writeFile(path, bytes, mode);
            files.insert(path, bytes);
        };
        add(folderOf(Format::fileManagerActions) + QStringLiteral("/benim.desktop"),
            "[Desktop Entry]\nType=Action\nName=Benim\nProfiles=p;\n\n[X-Action-Profile p]\nExec=true %F\n");
        // Our name, but not our file: never overwritten or removed.
        add(folderOf(Format::fileManagerActions) + QStringLiteral("/tessaran-0-cut.desktop"),
            "[Desktop Entry]\nName=Başkası\n");
        add(folderOf(Format::dolphin) + QStringLiteral("/benim.desktop"), "[Desktop Entry]\nType=Service\n",
            0755);
        add(folderOf(Format::nemo) + QStringLiteral("/benim.nemo_action"),
            "[Nemo Action]\nName=Benim\nExec=true\n");
        add(folderOf(Format::nautilus) + QStringLiteral("/Benim betiğim"), "#!/bin/sh\necho benim\n", 0755);
        add(folderOf(Format::nautilus) + QStringLiteral("/Yeni/Benim alt betiğim"), "#!/bin/sh\necho alt\n",
            0755);
        writeFile(thunarFile(), userThunar());
        return files;
    }
};

} // namespace

TEST_F(FileManagerActionsTest, EveryFilePassesItsFormatsValidator)
{
    const WriteResult result =
        FileManagerActions::write(config(), extension(), FileManagerActions::allFormats);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(QLatin1Char('\n')).toStdString();
    QSet<Format> seen;
    for (const WrittenActions &written : result.written) {
        SCOPED_TRACE(written.path.toStdString());
        seen.insert(written.format);
        EXPECT_GT(written.actions, 0);
        const QByteArray bytes = read(written.path);
        if (written.format == Format::thunar) {
            const ToolRun xml = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), written.path});
            EXPECT_EQ(xml.status, 0) << xml.output.toStdString();
            continue;
        }
        if (written.format == Format::nautilus) {
            const ToolRun sh = runTool(QStringLiteral("sh"), {QStringLiteral("-n"), written.path});
            EXPECT_EQ(sh.status, 0) << sh.output.toStdString();
            EXPECT_TRUE(QFileInfo(written.path).isExecutable());
            continue;
        }
        const ToolRun validator = runTool(QStringLiteral("desktop-file-validate"), {written.path});
        for (const QString &line : validator.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const bool known =
                std::any_of(formatExtensions().begin(), formatExtensions().end(),
                            [&](const QRegularExpression &re) { return re.match(line).hasMatch(); });
            EXPECT_TRUE(known) << line.toStdString();
        }
        if (written.format == Format::dolphin) {
            EXPECT_TRUE(QFileInfo(written.path).isExecutable());
        }
        // The validator reads Exec lines only in an application's entry: each one, put in one,
        // must pass whole (quoting, escapes, field codes).
        for (QString exec : execLines(bytes)) {
            // Nemo's own code for the folder: the validator knows the standard one.
            if (written.format == Format::nemo && exec.endsWith(QLatin1String(" %P")))
                exec = exec.chopped(2) + QStringLiteral("%F");
            const QString probe = scratch() + QStringLiteral("/probe.desktop");
            writeFile(probe, "[Desktop Entry]\nType=Application\nName=Deneme\nExec=" + exec.toUtf8() + "\n");
            const ToolRun app = runTool(QStringLiteral("desktop-file-validate"), {probe});
            EXPECT_EQ(app.status, 0) << exec.toStdString() << "\n" << app.output.toStdString();
        }
    }
    EXPECT_EQ(seen.size(), 5);
    // The menus in one order in every run (the print lists them so): the files' before the folder's.
    QStringList menus;
    for (const WrittenActions &written : result.written)
        if (written.path.contains(QLatin1String("-menu-")))
            menus << QFileInfo(written.path).fileName();
    EXPECT_EQ(menus, (QStringList{"tessaran-0-menu-open.desktop", "tessaran-1-menu-new.desktop"}));

    // The Turkish titles and the folder's own menu as each format has them.
    const QByteArray menu =
        read(folderOf(Format::fileManagerActions) + QStringLiteral("/tessaran-1-menu-new.desktop"));
    EXPECT_TRUE(menu.contains("Name=Yeni\n")) << menu.constData();
    EXPECT_TRUE(menu.contains("ItemsList=tessaran-1-new-1;tessaran-1-new-2;SEPARATOR;tessaran-1-new-3;\n"))
        << menu.constData();
    EXPECT_TRUE(read(folderOf(Format::dolphin) + QStringLiteral("/tessaran-new.desktop"))
                    .contains("X-KDE-Submenu=Yeni\n"));
    EXPECT_TRUE(read(folderOf(Format::nemo) + QStringLiteral("/tessaran-0-terminal.nemo_action"))
                    .contains("Name=Ghostty'de Aç\n"));
    EXPECT_TRUE(QFile::exists(folderOf(Format::nautilus) + QStringLiteral("/Yeni/Rapor 100%")));
    // The title for several paths where the format tells one item from several; elsewhere one
    // "Yolu Kopyala" for any number (the extension picks the item by its command).
    EXPECT_TRUE(read(folderOf(Format::fileManagerActions) + QStringLiteral("/tessaran-0-copypaths.desktop"))
                    .contains("Name=Yolları Kopyala\n"));
    EXPECT_TRUE(read(folderOf(Format::nemo) + QStringLiteral("/tessaran-0-copypaths.nemo_action"))
                    .contains("Selection=m\n"));
    EXPECT_TRUE(read(folderOf(Format::nemo) + QStringLiteral("/tessaran-0-copypath.nemo_action"))
                    .contains("Selection=s\n"));
    EXPECT_FALSE(QFile::exists(folderOf(Format::nautilus) + QStringLiteral("/Yolları Kopyala")));
    EXPECT_FALSE(read(thunarFile()).contains("Yolları"));
    EXPECT_TRUE(QFile::exists(folderOf(Format::nautilus) + QStringLiteral("/Birlikte Aç/Diğer…")));
    EXPECT_TRUE(
        read(thunarFile()).contains("<name>Metin &quot;Düzenleyici&quot; &amp; &lt;Kalem&gt;</name>"));
}

// "Birlikte Aç" holds each application that opens files, for its types: the file manager shows
// those of the selection's type, the default first (where the format keeps an order).
TEST_F(FileManagerActionsTest, OpenWithOffersTheApplicationsOfTheSelectedType)
{
    const WriteResult result =
        FileManagerActions::write(config(), extension(), FileManagerActions::allFormats);
    ASSERT_TRUE(result.errors.isEmpty()) << result.errors.join(QLatin1Char('\n')).toStdString();
    const QString apps = AppPaths::dataHome() + QStringLiteral("/applications/");
    const QString fma = folderOf(Format::fileManagerActions);

    const struct
    {
        const char *key;
        QByteArray name;
        QByteArray types;
        QString app;
    } expected[] = {
        // The only one for its type is that type's default too.
        {"app-001", "Görsel (varsayılan)", "image/png;", apps + "gorsel.desktop"},
        {"app-002", "Metin \"Yazar\" & <Kalem> (varsayılan)", "text/plain;text/markdown;", apps + "metin.desktop"},
        {"app-003", "Görsel", "text/plain;", apps + "gorsel.desktop"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.key);
        const QByteArray action = read(fma + QStringLiteral("/tessaran-0-") + e.key + QStringLiteral(".desktop"));
        EXPECT_TRUE(action.contains(QByteArray("\nName=" + e.name + "\n"))) << action.constData();
        EXPECT_TRUE(action.contains(QByteArray("\nMimeTypes=" + e.types + "\n"))) << action.constData();
        EXPECT_TRUE(action.contains(QByteArray("openwith:" + e.app.toUtf8()))) << action.constData();
        const QByteArray nemo = read(folderOf(Format::nemo) + QStringLiteral("/tessaran-0-") + e.key +
                                     QStringLiteral(".nemo_action"));
        EXPECT_TRUE(nemo.contains(QByteArray("\nMimetypes=" + e.types + "\n"))) << nemo.constData();
        EXPECT_FALSE(nemo.contains("Extensions=")) << nemo.constData(); // Nemo would match either
        const QByteArray dolphin = read(folderOf(Format::dolphin) + QStringLiteral("/tessaran-open-with-") +
                                        e.key + QStringLiteral(".desktop"));
        EXPECT_TRUE(dolphin.contains(QByteArray("\nMimeType=" + e.types + "\n"))) << dolphin.constData();
        EXPECT_TRUE(dolphin.contains("\nX-KDE-Submenu=Birlikte Aç\n")) << dolphin.constData();
    }
    EXPECT_FALSE(QFile::exists(fma + QStringLiteral("/tessaran-0-app-004.desktop")));
    // The defaults first, then by name, then the pinned ones and "Diğer…", each block after a
    // separator as in the extension's own submenu.
    EXPECT_TRUE(read(fma + QStringLiteral("/tessaran-0-menu-open.desktop"))
                    .contains("\nItemsList=tessaran-0-app-001;tessaran-0-app-002;SEPARATOR;tessaran-0-app-003;"
                              "SEPARATOR;tessaran-0-open-1;SEPARATOR;tessaran-0-open-other;\n"));
    for (Format format : FileManagerActions::allFormats) {
        QDirIterator it(folderOf(format), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = read(path);
            EXPECT_FALSE(bytes.contains("x-scheme-handler") || bytes.contains("bozuk") ||
                         bytes.contains("Gitti") || bytes.contains("satir-sonu"))
                << path.toStdString();
        }
    }

    // Thunar tells files by name: the types' names, as xmllint reads them back.
    const auto patterns = [&](const char *id) {
        return runTool(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"),
                        QStringLiteral("string(//action[unique-id='tessaran-0-%1']/patterns)").arg(QLatin1String(id)),
                        thunarFile()})
            .output.trimmed()
            .split(QLatin1Char(';'));
    };
    EXPECT_TRUE(patterns("app-001").contains(QStringLiteral("*.png")));
    EXPECT_FALSE(patterns("app-001").contains(QStringLiteral("*.txt")));
    EXPECT_TRUE(patterns("app-002").contains(QStringLiteral("*.txt")));
    EXPECT_TRUE(patterns("app-002").contains(QStringLiteral("*.md")));
    EXPECT_TRUE(patterns("app-003").contains(QStringLiteral("*.txt")));
    EXPECT_FALSE(patterns("app-003").contains(QStringLiteral("*.png")));
    // A script shows for every file: Nautilus gets the pinned applications and "Diğer…" alone.
    EXPECT_FALSE(QFile::exists(folderOf(Format::nautilus) + QStringLiteral("/Birlikte Aç/Görsel")));
    EXPECT_TRUE(QFile::exists(folderOf(Format::nautilus) + QStringLiteral("/Birlikte Aç/Diğer…")));
}

// "Birlikte Aç" offers at most twelve applications for a type, as the extension's submenu does:
// the type's default, then the others by name. A type with fewer keeps all of its own.
// (Before: every application that opens plain text, sixteen here.)
TEST_F(FileManagerActionsTest, OpenWithOffersAtMostTwelveApplicationsForAType)
{
    const QString apps = AppPaths::dataHome() + QStringLiteral("/applications/");
    const QString program = writeScript(programs() + QStringLiteral("/uygulama"), "exit 0\n");
    for (int i = 1; i <= 14; ++i)
        writeFile(apps + QStringLiteral("uygulama-%1.desktop").arg(i, 2, 10, QLatin1Char('0')),
                  "[Desktop Entry]\nType=Application\nName=Uygulama " +
                      QByteArray::number(i).rightJustified(2, '0') + "\nExec=" + program.toUtf8() +
                      " %F\nMimeType=text/plain;\n");
    const WriteResult result = FileManagerActions::write(config(), extension(), {Format::fileManagerActions});
    ASSERT_TRUE(result.errors.isEmpty()) << result.errors.join(QLatin1Char('\n')).toStdString();
    QMap<QString, QStringList> namesByType;
    QDirIterator it(folderOf(Format::fileManagerActions), {QStringLiteral("tessaran-0-app-*.desktop")}, QDir::Files);
    while (it.hasNext()) {
        QString name;
        QStringList types;
        for (const QString &line : QString::fromUtf8(read(it.next())).split(u'\n')) {
            if (line.startsWith(QLatin1String("Name=")))
                name = line.mid(5);
            else if (line.startsWith(QLatin1String("MimeTypes=")))
                types = line.mid(10).split(u';', Qt::SkipEmptyParts);
        }
        for (const QString &type : std::as_const(types))
            namesByType[type].append(name);
    }
    QStringList plain = namesByType.value(QStringLiteral("text/plain"));
    plain.sort();
    QStringList expected{QStringLiteral("Görsel"), QStringLiteral("Metin \"Yazar\" & <Kalem> (varsayılan)")};
    for (int i = 1; i <= 10; ++i)
        expected << QStringLiteral("Uygulama %1").arg(i, 2, 10, QLatin1Char('0'));
    expected.sort();
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(namesByType.value(QStringLiteral("image/png")), QStringList{QStringLiteral("Görsel (varsayılan)")});
}

TEST_F(FileManagerActionsTest, TheUsersOwnFilesSurviveWriteRewriteAndRemoval)
{
    const QHash<QString, QByteArray> foreign = placeForeignFiles();
    const auto foreignIntact = [&] {
        for (auto it = foreign.cbegin(); it != foreign.cend(); ++it)
            EXPECT_EQ(read(it.key()), it.value()) << it.key().toStdString();
    };

    WriteResult first = FileManagerActions::write(config(), extension(), FileManagerActions::allFormats);
    // The one name taken by another file is reported and left to it.
    ASSERT_EQ(first.errors.size(), 1) << first.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.errors.first().contains(QStringLiteral("tessaran-0-cut.desktop")));
    foreignIntact();
    const QByteArray thunar = read(thunarFile());
    EXPECT_TRUE(thunar.startsWith(userThunar().left(userThunar().indexOf("</actions>"))))
        << thunar.constData();
    EXPECT_TRUE(thunar.contains("<unique-id>tessaran-0-cut</unique-id>"));

    ContextMenuConfig changed = config();
    changed.terminalName = QStringLiteral("Konsole");
    changed.cutPaths.clear();
    const WriteResult second =
        FileManagerActions::write(changed, extension(), FileManagerActions::allFormats);
    EXPECT_EQ(second.errors.size(), 1);
    foreignIntact();
    EXPECT_FALSE(QFile::exists(folderOf(Format::nemo) + QStringLiteral("/tessaran-0-paste.nemo_action")));
    EXPECT_FALSE(read(thunarFile()).contains("Ghostty"));
    EXPECT_EQ(read(thunarFile()).count("<unique-id>tessaran-0-terminal</unique-id>"), 1);
    EXPECT_TRUE(read(thunarFile()).contains("<unique-id>1700000000-1</unique-id>"));

    const QStringList removed = FileManagerActions::remove(FileManagerActions::allFormats);
    EXPECT_FALSE(removed.isEmpty());
    foreignIntact();
    EXPECT_EQ(read(thunarFile()), userThunar()); // back to the user's bytes exactly
    for (Format format : {Format::fileManagerActions, Format::dolphin, Format::nemo, Format::nautilus}) {
        QDirIterator it(folderOf(format), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_TRUE(foreign.contains(path)) << "left behind: " << path.toStdString();
        }
    }
    // Our submenu folder goes once empty; the user's keeps its script.
    EXPECT_FALSE(QFileInfo::exists(folderOf(Format::nautilus) + QStringLiteral("/Birlikte Aç")));
    EXPECT_TRUE(QFileInfo::exists(folderOf(Format::nautilus) + QStringLiteral("/Yeni/Benim alt betiğim")));
}

TEST_F(FileManagerActionsTest, ALinkedThunarFileIsWrittenThroughItsLink)
{
    // Dotfile managers keep uca.xml elsewhere and link it in.
    const QString kept = writeFile(scratch() + QStringLiteral("/dotfiles/uca.xml"), userThunar());
    QDir().mkpath(folderOf(Format::thunar));
    ASSERT_TRUE(QFile::link(kept, thunarFile()));
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::thunar}).errors.isEmpty());
    EXPECT_TRUE(QFileInfo(thunarFile()).isSymLink());
    EXPECT_TRUE(read(kept).contains("<unique-id>tessaran-0-cut</unique-id>"));
    EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::registered);
    FileManagerActions::remove({Format::thunar});
    EXPECT_TRUE(QFileInfo(thunarFile()).isSymLink());
    EXPECT_EQ(read(kept), userThunar());
}

TEST_F(FileManagerActionsTest, AMalformedThunarFileIsLeftAloneWithAnError)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"unclosed", "<?xml version=\"1.0\"?>\n<actions>\n<action><name>x</name>\n"},
        {"another root", "<?xml version=\"1.0\"?>\n<eylemler/>\n"},
        {"not UTF-8", "<actions><action><name>\xff</name></action></actions>\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(thunarFile(), c.bytes);
        const WriteResult result = FileManagerActions::write(config(), extension(), {Format::thunar});
        EXPECT_TRUE(result.written.isEmpty());
        ASSERT_EQ(result.errors.size(), 1);
        EXPECT_TRUE(result.errors.first().contains(QStringLiteral("bozuk")))
            << result.errors.first().toStdString();
        EXPECT_EQ(read(thunarFile()), c.bytes);
        EXPECT_TRUE(FileManagerActions::remove({Format::thunar}).isEmpty());
        EXPECT_EQ(read(thunarFile()), c.bytes);
    }
    // "<actions/>" is a document without actions, not a broken one.
    writeFile(thunarFile(), "<actions/>\n");
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::thunar}).errors.isEmpty());
    EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), thunarFile()}).status, 0);
    FileManagerActions::remove({Format::thunar});
    EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), thunarFile()}).status, 0);
    EXPECT_FALSE(read(thunarFile()).contains("tessaran-"));
}

// A template's name is the user's (or any program's) to choose: one that XML cannot carry is left
// out of Thunar's file with a line that says so, and what is written reads back as written, with
// our reader and with xmllint; a carriage return, which XML can carry, stays one.
TEST_F(FileManagerActionsTest, ATemplateNameThatXmlCannotCarryIsLeftOutOfThunar)
{
    writeFile(thunarFile(), userThunar());
    const QString templates = UserTemplates::directory(home());
    writeFile(templates + QString::fromUtf8("/Kötü\x01"
                                            "ad.txt"),
              "a");
    writeFile(templates + QString::fromUtf8("/Sil\x7f"
                                            "me\x1b[31m.txt"),
              "b");
    writeFile(templates + QString::fromUtf8("/Satır\rsonu.txt"), "c");
    const QStringList refused{
        QString::fromUtf8("Thunar'a eklenmedi: “Kötü\uFFFDad” adında XML'in taşıyamadığı bir karakter var."),
        QString::fromUtf8("Thunar'a eklenmedi: “Sil\x7f"
                          "me\uFFFD[31m” adında XML'in taşıyamadığı bir karakter var.")};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const WriteResult result = FileManagerActions::write(config(), extension(), {Format::thunar});
        EXPECT_EQ(result.errors, refused);
        ASSERT_EQ(result.written.size(), 1);
        const ToolRun xml = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), thunarFile()});
        EXPECT_EQ(xml.status, 0) << xml.output.toStdString();
        EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::registered);
    }
    const QByteArray written = read(thunarFile());
    EXPECT_TRUE(written.contains("<name>Satır&#13;sonu</name>")) << written.constData();
    EXPECT_FALSE(written.contains("Kötü"));
    // The other formats carry every name.
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::nemo}).errors.isEmpty());

    QStringList errors;
    FileManagerActions::remove({Format::thunar}, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(read(thunarFile()), userThunar());
}

// A pattern of the user's MIME database is any bytes: one with a control character is left out of
// Thunar's patterns (the type's other patterns stay), and the file stays XML.
TEST_F(FileManagerActionsTest, AMimeGlobThatXmlCannotCarryIsLeftOutOfThunarsPatterns)
{
    writeFile(AppPaths::dataHome() + QStringLiteral("/mime/application/x-ctl.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mime-type "
              "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" type=\"application/x-ctl\">\n"
              "  <glob pattern=\"*.ctl\x01z\"/>\n  <glob pattern=\"*.ctl\"/>\n</mime-type>\n");
    writeFile(AppPaths::dataHome() + QStringLiteral("/applications/kontrol.desktop"),
              "[Desktop Entry]\nType=Application\nName=Kontrol\nExec=" +
                  writeScript(programs() + QStringLiteral("/kontrol"), "exit 0\n").toUtf8() +
                  " %f\nMimeType=application/x-ctl;\n");
    const WriteResult result = FileManagerActions::write(config(), extension(), {Format::thunar});
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(u'\n').toStdString();
    const ToolRun xml = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), thunarFile()});
    EXPECT_EQ(xml.status, 0) << xml.output.toStdString();
    EXPECT_EQ(runTool(QStringLiteral("xmllint"),
                      {QStringLiteral("--xpath"),
                       QStringLiteral("string(//action[starts-with(name,'Kontrol')]/patterns)"), thunarFile()})
                  .output.trimmed(),
              QStringLiteral("*.ctl"));
    EXPECT_FALSE(read(thunarFile()).contains('\x01'));
    EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::registered);
}

// A uca.xml that already holds a character XML forbids (an older registration of ours wrote one,
// Thunar's editor writes them): our actions in it are still found, rewritten and removed, and the
// user's bytes are kept as they are.
TEST_F(FileManagerActionsTest, ActionsInAThunarFileWithAForbiddenCharacterCanStillBeRemoved)
{
    QByteArray user = userThunar();
    user.replace("Burada uçbirim", "Burada\x01uçbirim");
    const QByteArray ours = "<action>\n\t<icon>document-new</icon>\n\t<name>Kötü\x01"
                            "ad</name>\n"
                            "\t<submenu>Yeni</submenu>\n\t<unique-id>tessaran-1-new-3</unique-id>\n"
                            "\t<command>'/eski/TessaranFinder' %f</command>\n</action>\n";
    QByteArray both = user;
    both.insert(both.indexOf("</actions>"), ours);
    writeFile(thunarFile(), both);
    EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::stale);

    QStringList errors;
    EXPECT_EQ(FileManagerActions::remove({Format::thunar}, &errors), QStringList{thunarFile()});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(read(thunarFile()), user);

    writeFile(thunarFile(), both);
    const WriteResult result = FileManagerActions::write(config(), extension(), {Format::thunar});
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(u'\n').toStdString();
    EXPECT_FALSE(read(thunarFile()).contains("/eski/"));
    EXPECT_TRUE(read(thunarFile()).contains("Burada\x01uçbirim"));
}

// Removal says what it could not remove: a uca.xml it cannot read that names one of our actions.
// One that names none of ours is no failure of the removal.
TEST_F(FileManagerActionsTest, RemovalSaysWhatStays)
{
    const QByteArray broken =
        "<?xml version=\"1.0\"?>\n<actions>\n<action><unique-id>tessaran-0-cut</unique-id>\n";
    writeFile(thunarFile(), broken);
    QStringList errors;
    EXPECT_TRUE(FileManagerActions::remove(FileManagerActions::allFormats, &errors).isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral("Thunar'ın özel eylemleri bozuk, dokunulmadı: ") + thunarFile());
    EXPECT_EQ(read(thunarFile()), broken);

    errors.clear();
    writeFile(thunarFile(), "<?xml version=\"1.0\"?>\n<actions>\n<action><unique-id>1-1</unique-id>\n");
    FileManagerActions::remove(FileManagerActions::allFormats, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(FileManagerActionsTest, StateFollowsTheConfigurationTheFilesWereWrittenFrom)
{
    ContextMenuConfig changed = config();
    changed.hiddenShown = true;
    for (Format format : FileManagerActions::allFormats) {
        SCOPED_TRACE(FileManagerActions::formatId(format).toStdString());
        EXPECT_EQ(FileManagerActions::state(format, config(), extension()), ActionsState::notRegistered);
        FileManagerActions::write(config(), extension(), {format});
        EXPECT_EQ(FileManagerActions::state(format, config(), extension()), ActionsState::registered);
        EXPECT_EQ(FileManagerActions::state(format, changed, extension()), ActionsState::stale);
        EXPECT_EQ(FileManagerActions::state(format, config(), QStringLiteral("/başka/TessaranFinder")),
                  ActionsState::stale);
        FileManagerActions::write(changed, extension(), {format});
        EXPECT_EQ(FileManagerActions::state(format, changed, extension()), ActionsState::registered);
        FileManagerActions::remove({format});
        EXPECT_EQ(FileManagerActions::state(format, changed, extension()), ActionsState::notRegistered);
    }
    // A menu switched off leaves no action behind.
    FileManagerActions::write(config(), extension(), FileManagerActions::allFormats);
    ContextMenuConfig off = config();
    off.enabled = false;
    const WriteResult none = FileManagerActions::write(off, extension(), FileManagerActions::allFormats);
    EXPECT_TRUE(none.written.isEmpty());
    for (Format format : FileManagerActions::allFormats)
        EXPECT_EQ(FileManagerActions::state(format, off, extension()), ActionsState::notRegistered);
}

// A registration run again writes only what would change: a file left as it would be written is
// not replaced (a rewrite makes every running file manager read its actions again), one edited or
// with another mode is written anew; each is reported as written either way.
TEST_F(FileManagerActionsTest, OnlyFilesThatWouldChangeAreWrittenAgain)
{
    const WriteResult first =
        FileManagerActions::write(config(), extension(), FileManagerActions::allFormats);
    ASSERT_TRUE(first.errors.isEmpty()) << first.errors.join(QLatin1Char('\n')).toStdString();
    QStringList paths;
    for (const WrittenActions &w : first.written)
        paths.append(w.path);
    ASSERT_GE(paths.size(), 5);
    // Every file dated back, so a rewrite shows as a new time whatever the clock's grain.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    const auto time = [](const QString &path) {
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mtim.tv_sec;
    };
    for (const QString &path : paths)
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, AT_SYMLINK_NOFOLLOW), 0);
    const QString edited = folderOf(Format::nemo) + QStringLiteral("/tessaran-0-cut.nemo_action");
    const QString remoded = folderOf(Format::nautilus) + QStringLiteral("/Kes");
    ASSERT_TRUE(paths.contains(edited) && paths.contains(remoded)) << paths.join(' ').toStdString();
    const QByteArray editedBytes = read(edited);
    {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("# elle eklendi\n");
    }
    ASSERT_TRUE(::utimensat(AT_FDCWD, QFile::encodeName(edited).constData(), past, 0) == 0);
    ASSERT_EQ(::chmod(QFile::encodeName(remoded).constData(), 0644), 0);

    const WriteResult again =
        FileManagerActions::write(config(), extension(), FileManagerActions::allFormats);
    EXPECT_TRUE(again.errors.isEmpty());
    QStringList againPaths;
    for (const WrittenActions &w : again.written)
        againPaths.append(w.path);
    EXPECT_EQ(againPaths, paths);
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const bool changed = path == edited || path == remoded;
        EXPECT_EQ(time(path) != past[0].tv_sec, changed);
    }
    EXPECT_EQ(read(edited), editedBytes);
    EXPECT_EQ(QFileInfo(remoded).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
    for (Format format : FileManagerActions::allFormats)
        EXPECT_EQ(FileManagerActions::state(format, config(), extension()), ActionsState::registered);
}

// Each file manager keeps the user's switch for an action in its own place: Enabled=false in our
// file-manager action, "<action>=false" under [Show] in Dolphin's kservicemenurc, the file name in
// Nemo's disabled-actions. Registering again keeps each switch, the files still count as current,
// and the status card says which actions are off.
TEST_F(FileManagerActionsTest, RegisteringKeepsTheUsersSwitches)
{
    const QList<Format> formats{Format::fileManagerActions, Format::dolphin, Format::nemo};
    ASSERT_TRUE(FileManagerActions::write(config(), extension(), formats).errors.isEmpty());
    const QString cut = folderOf(Format::fileManagerActions) + QStringLiteral("/tessaran-0-cut.desktop");
    QByteArray switched = read(cut);
    ASSERT_TRUE(switched.startsWith("[Desktop Entry]\n"));
    switched.replace("[Desktop Entry]\n", "[Desktop Entry]\nEnabled=false\n");
    writeFile(cut, switched);
    const QString rc = AppPaths::configHome() + QStringLiteral("/kservicemenurc");
    const QByteArray kservicemenurc =
        "[General]\nkeep=1\n\n[Show]\n# kullanıcının\nbaska_eylem=false\n0-cut=false\n0-copyPath=true\n\n[X]\ny = z\n";
    writeFile(rc, kservicemenurc);
    ToolPaths::set(QStringLiteral("gsettings"),
                   writeScript(scratch() + QStringLiteral("/bin/gsettings"),
                               "[ \"$*\" = 'get org.nemo.plugins disabled-actions' ] || exit 1\n"
                               "echo \"['baska.nemo_action', 'tessaran-0-cut.nemo_action']\"\n"));

    const WriteResult again = FileManagerActions::write(config(), extension(), formats);
    EXPECT_TRUE(again.errors.isEmpty()) << again.errors.join('\n').toStdString();
    // Read as a key file reader reads it: the action's entry says Enabled=false.
    const auto enabled = [&] {
        const QString python = TestSupport::hostProgram(QStringLiteral("python3"));
        if (python.isEmpty())
            return QString::fromLatin1(read(cut).contains("\nEnabled=false\n") ? "false" : "?");
        return runTool(python, {QStringLiteral("-c"),
                                QStringLiteral("import configparser,sys\n"
                                               "c=configparser.RawConfigParser(strict=False)\n"
                                               "c.optionxform=str\n"
                                               "c.read(sys.argv[1])\n"
                                               "print(c['Desktop Entry'].get('Enabled'))"),
                                cut})
            .output.trimmed();
    };
    EXPECT_EQ(enabled(), "false");
    EXPECT_EQ(read(rc), kservicemenurc);
    const FileManagerActions::Menu menu(config());
    for (Format format : formats) {
        SCOPED_TRACE(FileManagerActions::formatId(format).toStdString());
        EXPECT_EQ(FileManagerActions::state(format, config(), extension()), ActionsState::registered);
        EXPECT_EQ(FileManagerActions::switchedOff(format, menu), QStringList{QStringLiteral("Kes")});
    }
    // A changed menu is written anew, the switch kept.
    ContextMenuConfig changed = config();
    changed.hiddenShown = true;
    FileManagerActions::write(changed, extension(), formats);
    EXPECT_EQ(enabled(), "false");

    QList<FileManagerInfo> managers;
    for (Format format : formats)
        managers.append({format, FileManagerActions::title(format), true, {}});
    const ContextMenuPageModel::StatusCard card = ContextMenuPageModel::statusCard(
        FinderExtensionState::enabled, ContextMenuConfigStore::queryFileManagers(changed, extension(), managers),
        true);
    QStringList rows;
    for (const auto &row : card.rows)
        rows << row.title + " | " + row.state;
    EXPECT_EQ(rows, (QStringList{"PCManFM-Qt ve Caja | kayıtlı · kapalı: Kes", "Dolphin | kayıtlı · kapalı: Kes",
                                 "Nemo | kayıtlı · kapalı: Kes"}));
}

TEST_F(FileManagerActionsTest, FileManagersAreFoundByTheirEntriesOrPrograms)
{
    const auto present = [] {
        QSet<Format> found;
        for (const FileManagerInfo &info : FileManagerActions::fileManagers())
            if (info.present)
                found.insert(info.format);
        return found;
    };
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(scratch() + QStringLiteral("/bin")));
    EXPECT_TRUE(present().isEmpty());
    writeFile(root() + QStringLiteral("/usr/share/applications/org.kde.dolphin.desktop"),
              "[Desktop Entry]\nType=Application\nName=Dolphin\nExec=dolphin %u\n");
    writeScript(scratch() + QStringLiteral("/bin/caja"), "exit 0\n");
    EXPECT_EQ(present(), (QSet<Format>{Format::dolphin, Format::fileManagerActions}));
    qputenv("PATH", path);
    const QList<FileManagerInfo> all = FileManagerActions::fileManagers();
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.first().title, QStringLiteral("PCManFM-Qt ve Caja"));
}

namespace {

// The ids a file-manager actions folder puts on the top level: its menus, and every action no menu
// names.
QStringList topLevelIds(const QString &folder)
{
    QStringList menus;
    QStringList children;
    QStringList actions;
    for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("tessaran-*.desktop")}, QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString id = info.completeBaseName();
        if (bytes.contains("\nType=Menu\n")) {
            menus.append(id);
            const qsizetype at = bytes.indexOf("\nItemsList=") + 11;
            children += QString::fromUtf8(bytes.mid(at, bytes.indexOf('\n', at) - at)).split(u';', Qt::SkipEmptyParts);
        } else {
            actions.append(id);
        }
    }
    for (const QString &id : std::as_const(actions))
        if (!children.contains(id))
            menus.append(id);
    std::sort(menus.begin(), menus.end());
    return menus;
}

// The list's items as written ("\;" is no separator).
QStringList levelZero(const QByteArray &conf)
{
    const qsizetype at = conf.lastIndexOf("\nitems-level-zero-order=") + 24;
    const QString value = QString::fromUtf8(conf.mid(at, conf.indexOf('\n', at) - at));
    QStringList items{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\\' && i + 1 < value.size())
            items.last() += value.mid(i++, 2);
        else if (value.at(i) == u';')
            items.append(QString());
        else
            items.last() += value.at(i);
    }
    items.removeAll(QString());
    return items;
}

} // namespace

// caja-actions puts an item into a submenu only when the submenu stands on its own list of the top
// level (without one every item lands on the top level, and it writes that list so): with Caja
// here, our submenus and top-level items are listed after the user's own, never a submenu's
// children; the rest of its settings stays byte for byte, and removal takes ours out again.
TEST_F(FileManagerActionsTest, CajaActionsListsOurSubmenusOnItsTopLevel)
{
    writeScript(programs() + QStringLiteral("/caja"), "exit 0\n");
    const QString conf = AppPaths::configHome() + QStringLiteral("/caja-actions/caja-actions.conf");
    const QByteArray user = "# kendi ayarlarım\n[runtime]\nitems-list-order-mode=ManualOrder\n"
                            "items-level-zero-order=benim-menu;tessaran-0-app-001;benim\\;iki;\n\n"
                            "[io-provider na-desktop]\nreadable=true\n";
    writeFile(conf, user);
    const QString fma = folderOf(Format::fileManagerActions);
    const WriteResult result = FileManagerActions::write(config(), extension(), {Format::fileManagerActions});
    ASSERT_TRUE(result.errors.isEmpty()) << result.errors.join(u'\n').toStdString();
    const QByteArray written = read(conf);
    const QStringList level = levelZero(written);
    ASSERT_GE(level.size(), 2);
    EXPECT_EQ(level.mid(0, 2), (QStringList{QStringLiteral("benim-menu"), QStringLiteral("benim\\;iki")}));
    QStringList ours = level.mid(2);
    EXPECT_TRUE(ours.contains(QStringLiteral("tessaran-0-menu-open")));
    EXPECT_TRUE(ours.contains(QStringLiteral("tessaran-1-menu-new")));
    EXPECT_FALSE(ours.contains(QStringLiteral("tessaran-0-app-001"))); // a child, on the top level no more
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, topLevelIds(fma));
    QByteArray expected = user;
    expected.replace(QByteArray("benim-menu;tessaran-0-app-001;benim\\;iki;"),
                     QByteArray(QByteArray("benim-menu;benim\\;iki;") + level.mid(2).join(u';').toUtf8() + ';'));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::registered);

    // The user put ours in another order there: it stays so, and counts as registered.
    QStringList reordered = level;
    std::reverse(reordered.begin(), reordered.end());
    const QByteArray moved = QByteArray(expected).replace(level.join(u';').toUtf8(), reordered.join(u';').toUtf8());
    writeFile(conf, moved);
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::registered);
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    EXPECT_EQ(read(conf), moved);

    // caja-actions rewrote its list without ours: the registration is stale, and a write mends it.
    writeFile(conf, user);
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::stale);
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    EXPECT_EQ(read(conf), expected);

    QStringList errors;
    FileManagerActions::remove({Format::fileManagerActions}, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(read(conf), QByteArray(user).replace("tessaran-0-app-001;", ""));

    // No settings file yet: one with the list alone.
    QFile::remove(conf);
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    QStringList fresh = levelZero(read(conf));
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(fresh, topLevelIds(fma));
    EXPECT_TRUE(read(conf).startsWith("[runtime]\nitems-level-zero-order=tessaran-"));

    // caja-actions keeps a written order only in its manual mode (by default it sorts every menu by
    // name, "Diğer…" before the applications): without a mode of the user's, the manual one is
    // set, and a list of ours without it is stale; a mode the user chose stays.
    EXPECT_TRUE(read(conf).endsWith(";\nitems-list-order-mode=ManualOrder\n")) << read(conf).toStdString();
    const QByteArray listOnly = QByteArray(read(conf)).replace("items-list-order-mode=ManualOrder\n", "");
    writeFile(conf, listOnly);
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::stale);
    const QByteArray ascending = "[runtime]\nitems-list-order-mode=AscendingOrder\n";
    writeFile(conf, ascending);
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    EXPECT_TRUE(read(conf).startsWith(QByteArray(ascending + "items-level-zero-order=tessaran-"))) << read(conf).toStdString();
    EXPECT_FALSE(read(conf).contains("ManualOrder"));
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::registered);
}

// Without Caja, caja-actions' settings are not made.
TEST_F(FileManagerActionsTest, WithoutCajaItsSettingsAreLeftAlone)
{
    EXPECT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    EXPECT_FALSE(QFile::exists(AppPaths::configHome() + QStringLiteral("/caja-actions/caja-actions.conf")));
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::registered);
}

// Caja shows none of these actions without caja-actions: found by its extension where Caja loads
// extensions, or by its package as dpkg records it installed; said only while Caja is here.
TEST_F(FileManagerActionsTest, CajaWithoutCajaActionsIsSaidSo)
{
    const auto missing = [] { return FileManagerActions::fileManagers().first().missing; };
    EXPECT_EQ(missing(), QString());
    writeScript(programs() + QStringLiteral("/caja"), "exit 0\n");
    EXPECT_TRUE(missing().contains(QStringLiteral("caja-actions kurulu değil"))) << missing().toStdString();

    const QString extension = writeFile(
        root() + QStringLiteral("/usr/lib/x86_64-linux-gnu/caja/extensions-2.0/libcaja-actions-menu.so"), "");
    EXPECT_EQ(missing(), QString());
    QFile::remove(extension);

    const QString status = root() + QStringLiteral("/var/lib/dpkg/status");
    writeFile(status, "Package: caja-actions-common\nStatus: install ok installed\n\n"
                      "Package: caja-actions\nStatus: deinstall ok config-files\nVersion: 1.26.0-1\n\n");
    EXPECT_FALSE(missing().isEmpty());
    writeFile(status, "Package: caja\nStatus: install ok installed\n\n"
                      "Package: caja-actions\nStatus: install ok installed\nVersion: 1.26.0-1\n");
    EXPECT_EQ(missing(), QString());
}

// caja-actions' settings and Thunar's uca.xml are the user's files: written through the shared
// writer, a line another program adds while ours is written stays, the mode stays, a read-only
// file is left alone and said so, and taking ours out keeps theirs.
TEST_F(FileManagerActionsTest, OtherProgramsActionSettingsKeepTheirChanges)
{
    writeScript(programs() + QStringLiteral("/caja"), "exit 0\n");
    const QString caja = AppPaths::configHome() + QStringLiteral("/caja-actions/caja-actions.conf");
    const struct
    {
        const char *name;
        Format format;
        QString file;
        QByteArray before;
        QByteArray theirs; // what another program appends right before ours goes in
    } cases[] = {
        {"caja-actions", Format::fileManagerActions, caja, "[runtime]\nitems-level-zero-order=benim-menu;\n",
         "# başka bir programın satırı\n"},
        {"Thunar", Format::thunar, thunarFile(), userThunar(), "<!-- başka bir programın satırı -->\n"},
    };
    const auto unhook = qScopeGuard([] { ForeignFile::setReplaceHook({}); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.file, c.before, 0600);
        int calls = 0;
        ForeignFile::setReplaceHook([&](const QString &target) {
            if (target == c.file && calls++ == 0) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(c.theirs);
            }
        });
        const WriteResult written = FileManagerActions::write(config(), extension(), {c.format});
        EXPECT_TRUE(written.errors.isEmpty()) << written.errors.join(u'\n').toStdString();
        EXPECT_EQ(calls, 2); // read again after their change, and ours made on it
        const QByteArray after = read(c.file);
        EXPECT_TRUE(after.contains(c.theirs)) << after.toStdString();
        EXPECT_TRUE(after.contains("benim")) << after.toStdString();
        EXPECT_TRUE(after.contains("tessaran-")) << after.toStdString();
        EXPECT_EQ(QFileInfo(c.file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        ForeignFile::setReplaceHook({});

        // Taken out again: their line stays, ours go.
        QStringList errors;
        FileManagerActions::remove({c.format}, &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(read(c.file).contains(c.theirs)) << read(c.file).toStdString();
        EXPECT_FALSE(read(c.file).contains("tessaran-")) << read(c.file).toStdString();

        // Read-only: left as it is, and the line says why.
        ::chmod(QFile::encodeName(c.file).constData(), 0400);
        const QByteArray kept = read(c.file);
        const WriteResult refused = FileManagerActions::write(config(), extension(), {c.format});
        ASSERT_FALSE(refused.errors.isEmpty());
        EXPECT_TRUE(refused.errors.last().contains(ForeignFile::readOnly)) << refused.errors.last().toStdString();
        EXPECT_EQ(read(c.file), kept);
        ::chmod(QFile::encodeName(c.file).constData(), 0600);
    }
}

// caja-actions' editor writes an action of ours again in its own form when the user switches it
// off there: the names per language, the keys it knows, Enabled=false. The keys we own still say
// what ours say: the file manager counts as registered, the switch is named, and a write leaves
// the file as the editor wrote it.
TEST_F(FileManagerActionsTest, CajaActionsEditorsOwnFormIsNotStale)
{
    ASSERT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    const QString cut = folderOf(Format::fileManagerActions) + QStringLiteral("/tessaran-0-cut.desktop");
    const QByteArray ours = read(cut);
    ASSERT_TRUE(ours.startsWith("[Desktop Entry]\nType=Action\nName=Kes\n")) << ours.toStdString();
    // As caja-actions-new writes an action (Enabled after Type, names per language, a toolbar label),
    // with the keys it does not know kept where they were.
    QByteArray edited = ours;
    edited.replace("Type=Action\nName=Kes\n", "Type=Action\nEnabled=false\nToolbarLabel[C]=Kes\nName[C]=Kes\nName=Kes\n");
    edited.replace("[X-Action-Profile main]\nName=Kes\n", "[X-Action-Profile main]\nName[C]=Kes\n");
    writeFile(cut, edited);
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::registered);
    EXPECT_EQ(FileManagerActions::switchedOff(Format::fileManagerActions, FileManagerActions::Menu(config())),
              QStringList{QStringLiteral("Kes")});
    ASSERT_TRUE(FileManagerActions::write(config(), extension(), {Format::fileManagerActions}).errors.isEmpty());
    EXPECT_EQ(read(cut), edited);

    // A key of ours with another value is stale all the same.
    writeFile(cut, QByteArray(edited).replace("Exec=", "Exec=/baska/program "));
    EXPECT_EQ(FileManagerActions::state(Format::fileManagerActions, config(), extension()), ActionsState::stale);
}

// Thunar's editor writes every action again in its own form, and has no switch: the user deletes
// an action there. Ours rewritten so still count; the row names those Thunar no longer has.
TEST_F(FileManagerActionsTest, ThunarNamesWhatItsEditorTookOut)
{
    ASSERT_TRUE(FileManagerActions::write(config(), extension(), {Format::thunar}).errors.isEmpty());
    const QByteArray ours = read(thunarFile());
    // Thunar's form: an empty submenu and range for every action, after its name and patterns.
    QByteArray thunars = ours;
    thunars.replace("</name>\n\t<unique-id>", "</name>\n\t<submenu></submenu>\n\t<unique-id>");
    thunars.replace("</description>\n\t<patterns>", "</description>\n\t<range></range>\n\t<patterns>");
    ASSERT_NE(thunars, ours);
    writeFile(thunarFile(), thunars);
    const FileManagerActions::Menu menu(config());
    EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::registered);
    EXPECT_TRUE(FileManagerActions::removedThere(Format::thunar, menu, extension()).isEmpty());

    // "Kes" deleted in Thunar's editor.
    const QRegularExpression cut(QStringLiteral("<action>\\n\\t<icon>[^<]*</icon>\\n\\t<name>Kes</name>.*?</action>\\n"),
                                 QRegularExpression::DotMatchesEverythingOption);
    QString text = QString::fromUtf8(thunars);
    ASSERT_TRUE(text.contains(cut));
    text.remove(cut);
    writeFile(thunarFile(), text.toUtf8());
    EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::stale);
    EXPECT_EQ(FileManagerActions::removedThere(Format::thunar, menu, extension()), QStringList{QStringLiteral("Kes")});

    // What the card says: the row names it, and saving says it puts it back.
    const QList<FileManagerStatus> statuses = ContextMenuConfigStore::queryFileManagers(
        config(), extension(), {{Format::thunar, QStringLiteral("Thunar"), true, {}}});
    ASSERT_EQ(statuses.size(), 1);
    const auto card = ContextMenuPageModel::statusCard(ContextMenuConfigStore::overallState(statuses), statuses);
    ASSERT_EQ(card.rows.size(), 1);
    EXPECT_EQ(card.rows.first().state, QStringLiteral("eski · Thunar'da yok: Kes"));
    EXPECT_TRUE(card.detail.endsWith(QStringLiteral("Thunar'dan silinen eylemleri de geri koyar."))) << card.detail.toStdString();
    // Thunar keeps no switch of its own a button could open: the row says where its editor is.
    EXPECT_FALSE(card.rows.first().settings);
    EXPECT_TRUE(card.rows.first().where.contains(QStringLiteral("Özelleştirilmiş eylemleri yapılandır")));

    ASSERT_TRUE(FileManagerActions::write(config(), extension(), {Format::thunar}).errors.isEmpty());
    EXPECT_TRUE(FileManagerActions::removedThere(Format::thunar, menu, extension()).isEmpty());
    EXPECT_EQ(FileManagerActions::state(Format::thunar, config(), extension()), ActionsState::registered);
}

// The desktop's own templates folder (xdg-user-dir TEMPLATES), which the user fills: its files are
// offered in "Yeni" beside ours, and one chosen there is copied from it. A folder set to the home
// itself is how that file switches it off: nothing then.
TEST_F(FileManagerActionsTest, TheDesktopsTemplatesAreOfferedBesideOurs)
{
    const QString folder = home() + QStringLiteral("/Şablonlar");
    writeFile(folder + QStringLiteral("/Fatura.odt"), "fatura");
    writeFile(folder + QStringLiteral("/Rapor 100%.docx"), "aynı adlı: bizimki kalır");
    writeFile(AppPaths::configHome() + QStringLiteral("/user-dirs.dirs"),
              "XDG_TEMPLATES_DIR=\"$HOME/Şablonlar\"\n");
    const auto titlesOfNew = [&] {
        QStringList titles;
        const QString nautilus = folderOf(Format::nemo);
        FileManagerActions::write(config(), extension(), {Format::nemo});
        for (const QFileInfo &file : QDir(nautilus).entryInfoList({QStringLiteral("tessaran-1-new-*")}, QDir::Files))
            titles.append(QString::fromUtf8(read(file.filePath())));
        return titles.join(u'\n');
    };
    const QString actions = titlesOfNew();
    EXPECT_TRUE(actions.contains(QStringLiteral("Name=Yeni: Fatura\n"))) << actions.toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("new:desktop-template:Fatura.odt"))) << actions.toStdString();
    EXPECT_EQ(actions.count(QStringLiteral("Name=Yeni: Rapor 100%%\n")), 1) << actions.toStdString();
    EXPECT_EQ(UserTemplates::desktopDirectory(home()), std::optional<QString>(folder));

    writeFile(AppPaths::configHome() + QStringLiteral("/user-dirs.dirs"), "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(UserTemplates::desktopDirectory(home()), std::nullopt);
    EXPECT_FALSE(titlesOfNew().contains(QStringLiteral("Fatura")));
}
