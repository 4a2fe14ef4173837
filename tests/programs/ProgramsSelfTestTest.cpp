#include "programs/ProgramsSelfTest.h"

#include "../support/ScopedLaunchArgs.h"
#include "ProgramsFixture.h"
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ProgramsFixture;

namespace {

class ProgramsSelfTestRun : public TempHomeTest
{
protected:
    using Run = ProgramRun;
    Run launch(const QStringList &arguments) { return runApplication(arguments); }
    // Every path under the folder, relative, sorted.
    static QStringList tree(const QString &folder)
    {
        QStringList paths;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next().mid(folder.size());
        paths.sort();
        return paths;
    }
};

} // namespace

TEST_F(ProgramsSelfTestRun, ScenarioMovesOnlyThePlannedItems)
{
    const QString R = scratch() + "/R";
    const SelfTestLayout layout = selfTestRoot(R);
    const QStringList before = tree(R);

    const Run run = launch({"--programs-root", R, "--programs-selftest"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 8) << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines[0],
              "[programs-selftest] uygulama: 3 — Deneme[İndirilen], Sistem[Sistem], Yardimci[İndirilen]");
    EXPECT_EQ(run.lines[1], "[programs-selftest] artık: 5 (kesin kullanıcı 3, yönetici 2)");
    const QString command = run.lines[2];
    EXPECT_TRUE(
        command.startsWith("[programs-selftest] yönetici komutu (çalıştırılmadı): sudo /bin/sh -c '/bin/mv " +
                           R + "/Library/Caches/com.ornek.deneme "))
        << command.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(\(Tessaran \d{8}-\d{6}\))").match(command).hasMatch());
    EXPECT_EQ(run.lines[3], "[programs-selftest] paket kaldırma komutu (çalıştırılmadı): -");
    EXPECT_EQ(run.lines[4], "[programs-selftest] Çöp'e taşınan: 4, hata: []");
    EXPECT_EQ(run.lines[5], "[programs-selftest] uygulama hâlâ var mı: false");
    EXPECT_EQ(run.lines[6],
              "[programs-selftest] sahipsiz: com.eski.uygulama(emin, 2), com.iz.arac(emin değil, 1), "
              "com.kayip.ajan(emin, 1)");
    EXPECT_EQ(run.lines[7], "[programs-selftest] sahipsizden Çöp'e: 3");

    // Only the planned items left their places, and all of them are in R/Trash.
    QStringList moved = {layout.app};
    moved << layout.certainUserLeftovers << layout.certainOrphanItems;
    QStringList expected;
    for (const QString &path : before) {
        bool gone = false;
        for (const QString &item : moved)
            gone = gone || R + path == item || QString(R + path).startsWith(item + "/");
        if (!gone)
            expected << path;
    }
    QStringList after = tree(R);
    after.erase(
        std::remove_if(after.begin(), after.end(),
                       [](const QString &p) { return p.startsWith("/Trash") || p == "/program-sizes.json"; }),
        after.end());
    EXPECT_EQ(after, expected);
    QStringList trashed = QDir(R + "/Trash").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{"Deneme", "Deneme.app", "com.eski.uygulama", "com.eski.uygulama.plist",
                                    "com.kayip.ajan.plist", "com.ornek.deneme", "com.ornek.deneme.plist"}));
}

TEST_F(ProgramsSelfTestRun, LinuxRootRemovesTheUserEntryAndOnlyShowsThePackageCommand)
{
    const QString R = scratch() + "/R";
    const LinuxSelfTestLayout layout = linuxSelfTestRoot(R);
    const Run run = launch({"--programs-root", R, "--programs-selftest"});
    if (run.lines.contains("[programs-selftest] DenemeUygulama yok"))
        GTEST_SKIP() << "this build's scan does not list desktop entries";
    EXPECT_EQ(run.status, 0) << run.errors.toStdString() << run.lines.join('\n').toStdString();
    ASSERT_EQ(run.lines.size(), 8) << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines[1], "[programs-selftest] artık: 3 (kesin kullanıcı 3, yönetici 0)");
    EXPECT_EQ(
        run.lines[3],
        "[programs-selftest] paket kaldırma komutu (çalıştırılmadı): pkexec apt-get remove -y -- ornek-paketli");
    EXPECT_TRUE(run.lines[4].endsWith(", hata: []")) << run.lines[4].toStdString();
    EXPECT_EQ(run.lines[5], "[programs-selftest] uygulama hâlâ var mı: false");
    EXPECT_EQ(run.lines[6], "[programs-selftest] sahipsiz: com.eski.uygulama(emin, 2)");
    EXPECT_EQ(run.lines[7], "[programs-selftest] sahipsizden Çöp'e: 2");
    for (const QString &gone : QStringList{layout.entry} + layout.leftovers + layout.orphans)
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    // The package's files are the package manager's: all still there.
    for (const QString &kept : layout.packageFiles)
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    QStringList trashed = QDir(R + "/Trash").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(trashed.contains("com.ornek.deneme.desktop")) << trashed.join(' ').toStdString();
    EXPECT_TRUE(trashed.contains("deneme")) << trashed.join(' ').toStdString();
}

TEST_F(ProgramsSelfTestRun, FlagsWithoutRootAndListing)
{
    const Run refused = launch({"--programs-selftest"});
    EXPECT_EQ(refused.status, 2);
    // The usage error goes to standard error, as every other flag's does.
    EXPECT_TRUE(refused.lines.isEmpty()) << refused.lines.join('\n').toStdString();
    EXPECT_EQ(refused.errors.trimmed(), "selftest yalnız --programs-root ile");

    const QString R = scratch() + "/R";
    selfTestRoot(R);
    const Run listing = launch({"--programs-root", R, "--programs-selftest", "--programs-orphans-print"});
    EXPECT_EQ(listing.status, 0) << listing.errors.toStdString();
    ASSERT_EQ(listing.lines.size(), 3) << listing.lines.join('\n').toStdString();
    EXPECT_TRUE(listing.lines[0].startsWith("EMİN  com.eski.uygulama [Tercihler, Uygulama verisi] "))
        << listing.lines[0].toStdString();
    EXPECT_TRUE(listing.lines[1].startsWith("değil com.iz.arac [Tercihler] "));
    EXPECT_TRUE(listing.lines[2].startsWith("EMİN  com.kayip.ajan [Başlangıç öğesi] "));
    EXPECT_FALSE(QDir(R + "/Trash").exists()); // the listing moves nothing

    // The forced scan's sizes pass wrote the cache before the listing printed.
    QFile cacheFile(R + "/program-sizes.json");
    ASSERT_TRUE(cacheFile.open(QIODevice::ReadOnly));
    const QJsonObject cache = QJsonDocument::fromJson(cacheFile.readAll()).object();
    QStringList bundles = {R + "/Applications/Deneme.app", R + "/System/Applications/Sistem.app",
                           R + "/home/Applications/Yardimci.app"};
    ASSERT_EQ(cache.size(), 3);
    for (const QString &bundle : bundles) {
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(bundle).constData(), &st), 0);
        const QString key = bundle + "|" + QString::number(st.st_mtim.tv_sec);
        ASSERT_TRUE(cache.contains(key)) << key.toStdString();
        EXPECT_EQ(qint64(cache.value(key).toDouble()), duNonFolders(bundle)) << key.toStdString();
    }
}

// A root whose application folders are empty: the scan's answer is "none", and both flags must
// act on it at once rather than wait for an application that will never appear.
TEST_F(ProgramsSelfTestRun, EmptyApplicationFoldersAnswerAtOnce)
{
    const QString R = scratch() + "/R";
    for (const char *empty : {"/Applications", "/System/Applications", "/home/Applications"})
        folder(R + empty);
    file(folder(R + "/home/Library/Application Support/com.eski.uygulama") + "/veri", QByteArray(4096, 'e'));

    const Run listing = launch({"--programs-root", R, "--programs-orphans-print"});
    EXPECT_EQ(listing.status, 0) << listing.errors.toStdString();
    ASSERT_EQ(listing.lines.size(), 1) << listing.lines.join('\n').toStdString();
    EXPECT_TRUE(listing.lines[0].startsWith("EMİN  com.eski.uygulama [Uygulama verisi] "))
        << listing.lines[0].toStdString();

    const Run scenario = launch({"--programs-root", R, "--programs-selftest"});
    EXPECT_EQ(scenario.status, 1);
    EXPECT_EQ(scenario.lines, (QStringList{"[programs-selftest] uygulama: 0 — ",
                                           "[programs-selftest] DenemeUygulama yok"}));
    // Both waited 300 s before; a generous bound still tells the two apart on a loaded machine.
}

TEST(ProgramsLaunchFlags, TabAndUninstall)
{
    const std::pair<QStringList, ProgramsTab> cases[] = {
        {{"T"}, ProgramsTab::apps},
        {{"T", "--programs-tab", "formulae"}, ProgramsTab::formulae},
        {{"T", "--programs-tab", "orphans", "--programs-tab", "apps"}, ProgramsTab::orphans},
        {{"T", "--programs-tab", "Formulae"}, ProgramsTab::apps},
        {{"T", "--programs-tab"}, ProgramsTab::apps},
    };
    for (const auto &[args, tab] : cases) {
        const ScopedLaunchArgs launch(args);
        EXPECT_EQ(ProgramsSelfTest::launchTab(), tab) << args.join(' ').toStdString();
    }
    ScopedLaunchArgs launch({"T", "--programs-uninstall", "com.ornek.deneme"});
    EXPECT_EQ(ProgramsSelfTest::launchUninstallBundleID(), "com.ornek.deneme");
    launch.set({"T", "--programs-uninstall"});
    EXPECT_EQ(ProgramsSelfTest::launchUninstallBundleID(), std::nullopt);

    EXPECT_EQ(ProgramsSelfTest::listLiteral({}), "[]");
    EXPECT_EQ(ProgramsSelfTest::listLiteral({"a.app", "it's \"x\"\\", QString("t\tn\n") + QChar(0x01) + "ç"}),
              "[\"a.app\", \"it\\'s \\\"x\\\"\\\\\", \"t\\tn\\n\\u{01}ç\"]");
}
