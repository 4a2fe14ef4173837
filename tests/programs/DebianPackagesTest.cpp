#include "programs/DebianPackages.h"

#include "ProgramsFixture.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

#include <gtest/gtest.h>

using namespace ProgramsFixture;

namespace {

class DebianPackagesTest : public TempHomeTest
{
};

} // namespace

TEST(DebianPackages, StatusKeepsInstalledPackagesOnly)
{
    const auto packages = DebianPackages::DpkgDatabase::parseStatus(
        "Package: a\nStatus: install ok installed\nEssential: yes\nPriority: optional\nVersion: 1\n\n"
        "Package: b\nStatus: deinstall ok config-files\nVersion: 2\n\n"
        "Package: c\nStatus: purge ok not-installed\n\n"
        "Package: d\r\nStatus: hold ok installed\r\nPriority: required\r\nVersion: 4\r\n");
    ASSERT_EQ(packages.size(), 2);
    EXPECT_EQ(packages[0].name, "a");
    EXPECT_TRUE(packages[0].isSystem()); // Essential
    EXPECT_EQ(packages[1].name, "d");
    EXPECT_EQ(packages[1].version, "4");
    EXPECT_TRUE(packages[1].isSystem()); // required

    // A continuation line is no field, a line of blanks ends a paragraph, and the last line needs
    // no line break.
    const auto more = DebianPackages::DpkgDatabase::parseStatus(
        "Package: e\nDescription: x\n Package: nicht\nStatus: install ok installed\n \t\n"
        "Package:  f \nStatus: install ok installed\nVersion: 6");
    ASSERT_EQ(more.size(), 2);
    EXPECT_EQ(more[0].name, "e");
    EXPECT_EQ(more[1].name, "f");
    EXPECT_EQ(more[1].version, "6");
}

TEST(DebianPackages, PolicyNamesTheInstalledVersionsArchive)
{
    struct Case
    {
        const char *output;
        std::optional<DebianPackages::AptSource> installed;
        std::optional<DebianPackages::AptSource> other;
        bool known;
    };
    const Case cases[] = {
        {"firefox-esr:\n  Installed: 115.5\n  Candidate: 115.5\n  Version table:\n *** 115.5 500\n"
         "        500 http://deb.debian.org/debian-security bookworm-security/main amd64 Packages\n"
         "        100 /var/lib/dpkg/status\n     115.4 500\n        500 http://deb.debian.org/debian "
         "bookworm/main amd64 Packages\n",
         DebianPackages::AptSource{"http://deb.debian.org/debian-security", "bookworm-security/main"},
         DebianPackages::AptSource{"http://deb.debian.org/debian", "bookworm/main"}, true},
        // The installed version is no longer in the archive: only dpkg knows it.
        {"dpkg:\n  Installed: 1.21.22\n  Candidate: 1.21.23\n  Version table:\n     1.21.23 500\n"
         "        500 http://deb.debian.org/debian bookworm/main amd64 Packages\n *** 1.21.22 100\n"
         "        100 /var/lib/dpkg/status\n",
         std::nullopt, DebianPackages::AptSource{"http://deb.debian.org/debian", "bookworm/main"}, true},
        {"yerel:\n  Installed: 1.0\n  Candidate: 1.0\n  Version table:\n *** 1.0 100\n        100 "
         "/R/var/lib/dpkg/status\n",
         std::nullopt, std::nullopt, true},
        {"", std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        const DebianPackages::AptPolicy policy = DebianPackages::parsePolicy(c.output);
        EXPECT_EQ(policy.installed, c.installed) << c.output;
        EXPECT_EQ(policy.other, c.other) << c.output;
        EXPECT_EQ(policy.known, c.known) << c.output;
    }
}

// A list names a path only on a line of its own, whole; the first list in name order owns it.
TEST_F(DebianPackagesTest, OwnersAreWholeLinesOfTheFirstList)
{
    const QString dpkg = scratch() + "/dpkg";
    const QString apps = "/usr/share/applications/";
    file(dpkg + "/status", "");
    file(dpkg + "/info/a.list", "/usr\n" + apps.toUtf8() + "x.desktop\n");
    file(dpkg + "/info/b.list", apps.toUtf8() + "x.desktop\n" + apps.toUtf8() + "ikinci.desktop\n");
    // The last line without its line break, a name beyond ASCII.
    file(dpkg + "/info/c:amd64.list", "\n\n" + apps.toUtf8() + "çay.desktop");
    // Longer and shorter lines, and one with a carriage return, are other paths.
    file(dpkg + "/info/d.list",
         apps.toUtf8() + "y.desktop.bak\n" + apps.toUtf8() + "y.deskto\n" + apps.toUtf8() + "y.desktop\r\n");
    // Bytes that are no text in the file-name encoding are compared as they decode.
    file(dpkg + "/info/e.list", apps.toUtf8() + "\xff.desktop\n");
    file(dpkg + "/info/f.list.bak", apps.toUtf8() + "z.desktop\n");
    const QString strange = apps + QChar::ReplacementCharacter + ".desktop";
    const struct
    {
        QStringList wanted;
        QHash<QString, QString> owners;
    } cases[] = {
        {{apps + "x.desktop", apps + "ikinci.desktop", apps + "çay.desktop"},
         {{apps + "x.desktop", "a"}, {apps + "ikinci.desktop", "b"}, {apps + "çay.desktop", "c:amd64"}}},
        {{apps + "y.desktop", apps + "z.desktop", ""}, {}},
        {{strange, apps + "x.desktop"}, {{strange, "e"}, {apps + "x.desktop", "a"}}},
    };
    const DebianPackages::DpkgDatabase database(dpkg);
    for (const auto &c : cases)
        EXPECT_EQ(database.owners(QSet<QString>(c.wanted.begin(), c.wanted.end())), c.owners)
            << c.wanted.join(' ').toStdString();
}

// Our owners of this machine's desktop entries agree with dpkg's own answer.
TEST(DebianPackagesMachine, OwnersMatchDpkg)
{
    const QString dpkg = TestSupport::hostProgram("dpkg");
    if (dpkg.isEmpty() || !QFileInfo::exists("/var/lib/dpkg/status"))
        GTEST_SKIP() << "no dpkg";
    QStringList entries;
    for (const QString &name :
         QDir("/usr/share/applications").entryList({"*.desktop"}, QDir::Files, QDir::Name))
        entries << "/usr/share/applications/" + name;
    entries = entries.mid(0, 6);
    if (entries.isEmpty())
        GTEST_SKIP() << "no desktop entries";
    const DebianPackages::DpkgDatabase database("/var/lib/dpkg");
    const QHash<QString, QString> owners = database.owners(QSet<QString>(entries.begin(), entries.end()));
    for (const QString &path : entries) {
        QProcess query;
        // dpkg runs dpkg-query from the host's PATH.
        QProcessEnvironment host = QProcessEnvironment::systemEnvironment();
        host.insert(QStringLiteral("PATH"), QString::fromLocal8Bit(TestSupport::hostVariable("PATH")));
        query.setProcessEnvironment(host);
        query.start(dpkg, {"-S", path});
        ASSERT_TRUE(query.waitForFinished(30000));
        QString expected;
        for (const QString &line : QString::fromUtf8(query.readAllStandardOutput()).split('\n')) {
            if (line.endsWith(": " + path) && !line.startsWith("diversion"))
                expected = line.left(line.size() - path.size() - 2).section(':', 0, 0);
        }
        EXPECT_EQ(owners.value(path).section(':', 0, 0), expected) << path.toStdString();
    }
}
