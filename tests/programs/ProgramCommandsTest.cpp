#include "programs/ProgramCommands.h"

#include "ProgramsFixture.h"
#include "TempHome.h"
#include "platform/ToolPaths.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramTrash.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

class ProgramCommandsTest : public TempHomeTest
{
};

// Undoes the AppleScript string literal of a "do shell script" source.
QString appleScriptLiteral(const QString &script)
{
    const QString head = QStringLiteral("do shell script \"");
    const QString tail = QStringLiteral("\" with administrator privileges");
    if (!script.startsWith(head) || !script.endsWith(tail))
        return QStringLiteral("<bad form>");
    const QString body = script.mid(head.size(), script.size() - head.size() - tail.size());
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size())
            out += body[++i];
        else if (body[i] == QLatin1Char('"'))
            return QStringLiteral("<unescaped quote>");
        else
            out += body[i];
    }
    return out;
}

} // namespace

TEST(ProgramCommandsText, AdminExampleVerbatim)
{
    EXPECT_EQ(ProgramCommands::adminShellCommand(
                  {"/Library/Caches/com.ornek.deneme"},
                  {"/h/.local/share/Trash/files/" +
                   ProgramCommands::adminTrashNames({"/Library/Caches/com.ornek.deneme"}, "<tarih>").first()}),
              "sudo /bin/sh -c '/bin/mv /Library/Caches/com.ornek.deneme "
              "'\\''/h/.local/share/Trash/files/com.ornek.deneme "
              "(Tessaran <tarih>)'\\'''");
    EXPECT_EQ(ProgramCommands::adminShellCommand({}, {}), "sudo /bin/sh -c ''");
    EXPECT_TRUE(ProgramCommands::adminLines({}, {}).isEmpty());

    const QStringList paths{"/Library/Preferences/com.x.plist", "/Library/LaunchDaemons/com.x.plist",
                            "/Library/Caches/COM.X.PLIST"};
    EXPECT_EQ(ProgramCommands::adminTrashNames(paths, "S"),
              (QStringList{"com.x.plist (Tessaran S)", "com.x.plist (Tessaran S 2)", "COM.X.PLIST (Tessaran S 3)"}));
    const QStringList lines = ProgramCommands::adminLines(paths, {"/t/a", "/t/b", "/v/.Trash-1000/files/c"});
    // There is no launchctl here: the other system's daemon folder is only moved.
    EXPECT_EQ(lines, (QStringList{
                         "/bin/mv /Library/Preferences/com.x.plist /t/a",
                         "/bin/mv /Library/LaunchDaemons/com.x.plist /t/b",
                         "/bin/mv /Library/Caches/COM.X.PLIST /v/.Trash-1000/files/c",
                     }));
}

// A systemd unit is stopped and disabled before it moves and systemd forgets it after; a package's
// kept configuration goes by purging the package, never by moving dpkg's files.
TEST(ProgramCommandsText, SystemUnitsAndPackagesOnLinux)
{
    const QString systemctl = ToolPaths::path("systemctl");
    const QString aptGet = ToolPaths::path("apt-get");
    const QStringList paths{"/etc/systemd/system/deneme.service", "/var/lib/deneme",
                            "/usr/lib/systemd/system/deneme esitle.service"};
    EXPECT_EQ(ProgramCommands::adminLines(paths, {"/t/a", "/t/b", "/t/c"}, {"deneme", "eski-paket"}),
              (QStringList{
                  systemctl + " disable --now -- deneme.service 2>/dev/null",
                  systemctl + " disable --now -- 'deneme esitle.service' 2>/dev/null",
                  aptGet + " purge -y -- deneme",
                  aptGet + " purge -y -- eski-paket",
                  "/bin/mv /etc/systemd/system/deneme.service /t/a",
                  "/bin/mv /var/lib/deneme /t/b",
                  "/bin/mv '/usr/lib/systemd/system/deneme esitle.service' /t/c",
                  systemctl + " daemon-reload",
              }));
    // No unit: no reload. A file merely named like a unit elsewhere is no unit.
    EXPECT_EQ(ProgramCommands::adminLines({"/var/log/deneme.service"}, {"/t/a"}),
              QStringList{"/bin/mv /var/log/deneme.service /t/a"});
    EXPECT_EQ(ProgramCommands::adminLines({}, {}, {"deneme"}), QStringList{aptGet + " purge -y -- deneme"});
}

TEST(ProgramCommandsText, BrewCommandsQuoteOnlyWhatNeedsIt)
{
    EXPECT_EQ(ProgramCommands::caskUninstall("visual-studio-code"),
              "brew uninstall --cask visual-studio-code");
    EXPECT_EQ(ProgramCommands::caskUninstall("foo", true), "brew uninstall --zap --cask foo");
    EXPECT_EQ(ProgramCommands::caskUninstall("x; rm -rf ~"), "brew uninstall --cask 'x; rm -rf ~'");
    EXPECT_EQ(ProgramCommands::formulaUninstall("python@3.12"), "brew uninstall python@3.12");
    EXPECT_EQ(ProgramCommands::formulaUninstall("a b"), "brew uninstall 'a b'");
}

// The lines run for real: every awkward name lands in the scratch Trash under its own name, and
// two items of one name are both kept.
TEST_F(ProgramCommandsTest, AdminLinesRunWithRealShells)
{
    const QStringList awkward = {"with blank",  "it's",      "dollar$HOME",
                                 "back\\slash", "new\nline", "çift\"tırnak"};
    for (const char *shell : {"sh", "bash"}) {
        const QString base = scratch() + "/" + shell;
        const QString userHome = folder(base + "/home");
        folder(userHome + "/.Trash");
        QStringList paths;
        for (const QString &name : awkward)
            paths << file(base + "/sys/" + name, name.toUtf8());
        paths << file(base + "/sys/a/same.plist", "first") << file(base + "/sys/b/same.plist", "second");

        QStringList destinations;
        for (const QString &name : ProgramCommands::adminTrashNames(paths, "20260101-120000"))
            destinations << userHome + "/.Trash/" + name;
        const QString joined = ProgramCommands::adminLines(paths, destinations).join("; ");
        EXPECT_EQ(appleScriptLiteral(ProgramCommands::adminScript(paths, destinations)), joined);
        QProcess run;
        run.start(QString::fromLatin1(shell), {"-c", joined});
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

        for (const QString &name : awkward) {
            QFile moved(userHome + "/.Trash/" + name + " (Tessaran 20260101-120000)");
            ASSERT_TRUE(moved.open(QIODevice::ReadOnly)) << shell << " " << name.toStdString();
            EXPECT_EQ(moved.readAll(), name.toUtf8());
        }
        QFile first(userHome + "/.Trash/same.plist (Tessaran 20260101-120000)");
        QFile second(userHome + "/.Trash/same.plist (Tessaran 20260101-120000 2)");
        ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        EXPECT_EQ(first.readAll(), "first");
        EXPECT_EQ(second.readAll(), "second");
        EXPECT_EQ(QDir(base + "/sys").entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    }
}

TEST_F(ProgramCommandsTest, TrashFreeNamesAndMoves)
{
    const QString trash = scratch() + "/Trash";
    file(trash + "/report.pdf");
    file(trash + "/report 2.pdf");
    folder(trash + "/Notes");
    file(trash + "/archive.tar.gz");
    file(trash + "/.profile");
    EXPECT_EQ(ProgramTrash::freeURL(trash, "report.pdf"), trash + "/report 3.pdf");
    EXPECT_EQ(ProgramTrash::freeURL(trash, "Notes"), trash + "/Notes 2");
    EXPECT_EQ(ProgramTrash::freeURL(trash, "archive.tar.gz"), trash + "/archive.tar 2.gz");
    EXPECT_EQ(ProgramTrash::freeURL(trash, ".profile"), trash + "/.profile 2");
    EXPECT_EQ(ProgramTrash::freeURL(trash, "new.txt"), trash + "/new.txt");

    // The folder is created; a link moves as the link; an existing name is never replaced.
    const QString target = folder(scratch() + "/outside");
    file(target + "/keep", "keep");
    ASSERT_TRUE(QFile::link(target, scratch() + "/link"));
    const auto moved = ProgramTrash::move(scratch() + "/link", scratch() + "/New Trash");
    ASSERT_FALSE(moved.error);
    EXPECT_EQ(moved.path, scratch() + "/New Trash/link");
    EXPECT_EQ(QFileInfo(moved.path).symLinkTarget(), target);
    EXPECT_TRUE(QFile::exists(target + "/keep"));

    const auto again = ProgramTrash::move(file(scratch() + "/report.pdf", "third"), trash);
    EXPECT_EQ(again.path, trash + "/report 3.pdf");
    const auto missing = ProgramTrash::move(scratch() + "/missing", trash);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, ENOENT);
}

TEST(ProgramFormatText, Bytes)
{
    struct Case
    {
        std::optional<qint64> count;
        const char *english;
        const char *turkish;
    };
    const Case cases[] = {
        {std::nullopt, "—", "—"},
        {0, "0 bayt", "0 bayt"},
        {999, "999 bayt", "999 bayt"},
        {1000, "1 KB", "1 KB"},
        {1499, "1 KB", "1 KB"},
        {1500, "2 KB", "2 KB"},
        {999499, "999 KB", "999 KB"},
        {999500, "1 MB", "1 MB"},
        {1250000, "1.3 MB", "1,3 MB"},
        {2000000, "2 MB", "2 MB"},
        {1500000000, "1.5 GB", "1,5 GB"},
        {1234567890, "1.23 GB", "1,23 GB"},
        {1005000000, "1.01 GB", "1,01 GB"},
        {3210000000000, "3.21 TB", "3,21 TB"},
        {-2500, "-3 KB", "-3 KB"},
        {std::numeric_limits<qint64>::max(), "9.22 EB", "9,22 EB"},
    };
    const QLocale saved;
    for (const char *locale : {"en_US", "tr_TR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case &c : cases) {
            const char *expected = QByteArray(locale) == "en_US" ? c.english : c.turkish;
            EXPECT_EQ(ProgramFormat::bytes(c.count), QString::fromUtf8(expected))
                << locale << " " << c.count.value_or(-1);
        }
    }
    QLocale::setDefault(saved);
}

TEST(ProgramFormatText, DeveloperNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Software Signing", "Apple"},
        {"Apple Mac OS Application Signing", "App Store"},
        {"Apple iPhone OS Application Signing", "Apple"},
        {"Apple Development: Ayşe Yılmaz (AB12CD34EF)", "Ayşe Yılmaz"},
        {"Developer ID Application: Ornek Yazilim Ltd. (Z9Y8X7W6V5)", "Ornek Yazilim Ltd."},
        {"Developer ID Application: Short (ABC)", "Short (ABC)"},
        {"Developer ID Application: Lower (ab12cd34ef)", "Lower (ab12cd34ef)"},
        {"Developer ID Application: Mid (AB12CD34EF) Ltd", "Mid (AB12CD34EF) Ltd"},
        {"kendi-imzam", "kendi-imzam"},
    };
    for (const auto &[summary, expected] : cases)
        EXPECT_EQ(ProgramFormat::developerName(QString::fromUtf8(summary)), QString::fromUtf8(expected))
            << summary;
}

TEST(ProgramFormatText, OrderingsAreNumericAndStable)
{
    QList<ProgramInfo> apps;
    for (const auto &[name, path] :
         {std::pair{"App 10", "/a"}, {"app 2", "/b"}, {"Zed", "/c"}, {"App 2", "/d"}, {"app 2", "/e"}})
        apps << ProgramInfo{QString::fromUtf8(path), QString::fromUtf8(name)};
    ProgramFormat::sortApps(apps);
    QStringList paths;
    for (const ProgramInfo &info : apps)
        paths << info.path;
    EXPECT_EQ(paths, (QStringList{"/b", "/d", "/e", "/a", "/c"}));

    QList<OrphanGroup> groups = {{"com.b"}, {"COM.A"}, {"com.a"}};
    ProgramFormat::sortOrphanGroups(groups);
    EXPECT_EQ(groups[0].id, "COM.A");
    EXPECT_EQ(groups[1].id, "com.a");
    EXPECT_EQ(groups[2].id, "com.b");
}
