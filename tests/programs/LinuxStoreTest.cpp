#include "ProgramsFixture.h"
#include "TempHome.h"
#include "TestWait.h"
#include "platform/Dispatch.h"
#include "platform/Metadata.h"
#include "platform/PrivilegedRunner.h"
#include "platform/ToolPaths.h"
#include "programs/DebianPackages.h"
#include "programs/ProgramsPageModel.h"
#include "programs/ProgramsStore.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace ProgramsFixture;

namespace {

// Sets a file's times as a package manager or a launch would, with the system's touch.
void touch(const QStringList &arguments)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), arguments), 0) << arguments.join(' ').toStdString();
}

qint64 changeTime(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_ctim.tv_sec);
}

bool recordsReads(const QString &path)
{
    struct statvfs fs;
    return ::statvfs(QFile::encodeName(path).constData(), &fs) == 0 &&
           (fs.f_flag & (ST_NOATIME | ST_RDONLY)) == 0;
}

// The policy apt-cache prints for a package from an archive.
QByteArray policyOf(const QByteArray &name)
{
    return name + ":\n  Installed: 1.0\n  Candidate: 1.0\n  Version table:\n *** 1.0 500\n"
                  "        500 http://deb.debian.org/debian bookworm/main amd64 Packages\n"
                  "        100 /var/lib/dpkg/status\n";
}

class LinuxStoreTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        R = scratch() + "/R";
        layout = linuxSelfTestRoot(R);
    }
    void TearDown() override
    {
        if (gate.size())
            file(gate); // a stand-in still waiting ends
        store.reset();
        ToolPaths::reset();
        TempHomeTest::TearDown();
    }
    const ProgramInfo *appNamed(const QString &name) const
    {
        for (const ProgramInfo &app : store->apps()) {
            if (app.name == name)
                return &app;
        }
        return nullptr;
    }

    QString R, gate;
    LinuxSelfTestLayout layout;
    std::unique_ptr<ProgramsStore> store;
};

} // namespace

// A package manager writes the program, keeps the package's modification time and leaves an
// access time of the install: none of that is a use. A read after the file was put in place is.
TEST_F(LinuxStoreTest, LastUseIsAReadAfterTheProgramWasPutInPlace)
{
    const QString program = R + "/usr/bin/paketli";
    // Named by its path: the tests' PATH holds none of the root's folders.
    file(R + "/usr/share/applications/ornek-paketli.desktop",
         "[Desktop Entry]\nType=Application\nName=Paketli\nExec=/usr/bin/paketli\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const QDateTime installed = QDateTime::currentDateTime().addSecs(-60);
    touch({"-m", "-d", "2020-01-01 12:00", program});
    touch({"-a", "-d", "@" + QString::number(installed.toSecsSinceEpoch()), program});
    const Metadata::LastUse fresh = Metadata::lastUse(program);
    EXPECT_FALSE(fresh.date) << fresh.date->toString().toStdString();
    EXPECT_EQ(fresh.unused, recordsReads(program));

    const qint64 launched = changeTime(program) + 90;
    touch({"-a", "-d", "@" + QString::number(launched), program});
    const Metadata::LastUse used = Metadata::lastUse(program);
    ASSERT_TRUE(used.date);
    EXPECT_EQ(used.date->toSecsSinceEpoch(), launched);
    EXPECT_FALSE(used.unused);

    // The store and the column: "Kullanılmadı" for the fresh one, where reads are recorded.
    if (!recordsReads(program))
        GTEST_SKIP() << "the scratch folder's file system records no reads";
    touch({"-a", "-d", "@" + QString::number(installed.toSecsSinceEpoch()), program});
    Dispatch::setMain(nullptr);
    ToolPaths::set("apt-cache", "/bin/false");
    store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R), noApplications());
    store->refresh(true);
    ASSERT_TRUE(TestWait::until([&] { return store->lastScan() && !store->scanning(); }));
    const ProgramInfo *packaged = appNamed("Paketli");
    ASSERT_TRUE(packaged);
    EXPECT_FALSE(store->lastUsed().contains(packaged->path));
    EXPECT_TRUE(store->unused().contains(packaged->path));
    QStringList cells;
    for (const ProgramsPageModel::ProgramRow &row : ProgramsPageModel::rows(*store, {}, std::nullopt, {}))
        cells << row.info.name + "=" + ProgramsPageModel::lastUseText(row);
    EXPECT_TRUE(cells.contains("Paketli=Kullanılmadı")) << cells.join(", ").toStdString();
}

// Who vouches for the packages is one apt-cache run, cut per package.
TEST(PackageSignatures, OneQueryAnswersForEveryPackage)
{
    const QByteArray output = policyOf("ornek") + policyOf("eski:i386") +
                              "yerel:\n  Installed: 2.0\n  Candidate: 2.0\n  Version table:\n *** 2.0 100\n"
                              "        100 /var/lib/dpkg/status\n";
    const QHash<QString, QByteArray> parts = DebianPackages::splitPolicies(output);
    EXPECT_EQ(parts.keys().size(), 3);
    EXPECT_EQ(parts.value("ornek"), policyOf("ornek").mid(7));
    EXPECT_TRUE(parts.value("eski:i386").contains("bookworm/main"));
    EXPECT_TRUE(DebianPackages::parsePolicy(parts.value("ornek")).installed);
    EXPECT_FALSE(DebianPackages::parsePolicy(parts.value("yerel")).installed);
    EXPECT_TRUE(DebianPackages::splitPolicies("").isEmpty());
}

// A removal waits for nothing but its own plan: apt, slow to say who vouches for the packages,
// answers beside it and the column fills in when it does.
TEST_F(LinuxStoreTest, RemovalSheetOpensWhileAptCacheIsStillAnswering)
{
    file(R + "/usr/share/applications/ikinci.desktop",
         "[Desktop Entry]\nType=Application\nName=İkinci\nExec=/usr/bin/paketli\n");
    file(R + "/var/lib/dpkg/info/ornek-ikinci.list", "/usr/share/applications/ikinci.desktop\n");
    file(R + "/var/lib/dpkg/status",
         "Package: ornek-paketli\nStatus: install ok installed\nPriority: optional\n"
         "Architecture: all\nVersion: 1.2-1\n\n"
         "Package: ornek-ikinci\nStatus: install ok installed\nPriority: optional\n"
         "Architecture: all\nVersion: 3.0\n\n");
    gate = scratch() + "/apt-cache.gate";
    const QString log = scratch() + "/apt-cache.log";
    // Waits for the gate (at most a minute), then answers for every package after "--".
    ToolPaths::set(
        "apt-cache",
        writeScript(scratch() + "/apt-cache",
                    "printf '%s\\n' \"$*\" >> '" + log.toUtf8() + "'\n" + "i=0; while [ ! -e '" +
                        gate.toUtf8() +
                        "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                        "after=0\nfor a; do\n"
                        "  if [ $after = 1 ]; then printf '%s:\\n  Installed: 1.0\\n  Version table:\\n"
                        " *** 1.0 500\\n        500 http://deb.debian.org/debian bookworm/main amd64 "
                        "Packages\\n' \"$a\"; fi\n"
                        "  [ \"$a\" = -- ] && after=1\ndone\nexit 0\n"));
    ToolPaths::set("apt-get", "/bin/true"); // the plan's simulation
    Dispatch::setMain(nullptr);
    store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R), noApplications());
    store->refresh(true);
    ASSERT_TRUE(TestWait::until([&] { return store->lastScan() && !store->scanning(); }));
    const ProgramInfo *packaged = appNamed("Paketli");
    ASSERT_TRUE(packaged);
    const QString path = packaged->path;
    ASSERT_TRUE(TestWait::untilPaused([&] { return QFile::exists(log); }));
    EXPECT_TRUE(store->signing());

    store->preparePlan(*packaged);
    EXPECT_TRUE(TestWait::until([&] { return store->plan().has_value(); }));
    EXPECT_FALSE(QFile::exists(gate));
    EXPECT_TRUE(store->signing());
    EXPECT_FALSE(store->signatures().contains(path));

    file(gate);
    ASSERT_TRUE(TestWait::until([&] { return !store->signing(); }));
    EXPECT_EQ(store->signatures().value(path), "deb.debian.org · imzasız arşiv");
    EXPECT_EQ(store->signatures().value(appNamed("İkinci")->path), "deb.debian.org · imzasız arşiv");
    // One run named both packages.
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines[0].endsWith("policy -- ornek-ikinci ornek-paketli") ||
                lines[0].endsWith("policy -- ornek-paketli ornek-ikinci"))
        << lines[0].toStdString();
}
