// The built program on a home whose every file read at start is hostile: env.json, both start
// files, a foreign layout bundle's .keylayout and our installed Windows layouts' XKB files. It starts, its
// main loop runs (the shortcut listing is printed), it ends on TERM within 2 s, and every file
// is still what it was.
#include "DamagedFiles.h"
#include "TempHome.h"
#include "env/EnvConfig.h"
#include "platform/PropertyList.h"
#include "winkeys/WinLayoutXkb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using DamagedFiles::Kind;

const DamagedFiles::Case kHostileStartFiles[] = {
    {"fifo", Kind::fifo, {}},
    {"zero_link", Kind::zeroLink, {}},
    {"huge", Kind::huge, {}},
    {"folder", Kind::folder, {}},
    {"mode_000", Kind::unreadable, "<?xml garbage \x01\x02"},
    {"garbage", Kind::bytes, QByteArray("\xff\xfe\x00\x01{[\"<keyboard", 14)},
};

class HostileStartFilesTest : public TempHomeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(HostileStartFilesTest, ProgramStartsEndsOnTermAndKeepsTheFiles)
{
    const DamagedFiles::Case &c = kHostileStartFiles[GetParam()];
    if (!DamagedFiles::applies(c))
        GTEST_SKIP() << "root reads a mode-000 file";
    const EnvPaths env(home());
    const QString layouts = home() + QStringLiteral("/Library/Keyboard Layouts");
    const QString foreign = layouts + QStringLiteral("/Yabancı.bundle/Contents");
    writeFile(foreign + QStringLiteral("/Info.plist"),
              *PropertyList::toXml(QVariantMap{
                  {QStringLiteral("KLInfo_Yabancı"),
                   QVariantMap{{QStringLiteral("TISInputSourceID"), QStringLiteral("test.yabanci")}}}}));
    const QString xkb = home() + QStringLiteral("/.config/xkb");
    const QStringList hostile{
        env.configFile(),
        env.zprofile(),
        env.bashProfile(),
        foreign + QStringLiteral("/Resources/Yabancı.keylayout"),
        WinLayoutXkb::symbolsPath(xkb),
        WinLayoutXkb::rulesPath(xkb),
    };
    for (const QString &path : hostile)
        ASSERT_TRUE(DamagedFiles::make(c, path)) << qPrintable(path);

    // The environment page reads env.json and the start files; the keyboard page our layouts.
    for (const QString &page : {QStringLiteral("envvars"), QStringLiteral("keys")}) {
        SCOPED_TRACE(page.toStdString());
        const auto app =
            startApplication({QStringLiteral("--select"), page, QStringLiteral("--preview-content"),
                              QStringLiteral("--print-shortcuts")});
        QByteArray errors;
        // Generous: the program starts slowly while a parallel test run loads the machine.
        const bool printed = waitUntil(
            [&] {
                errors += app->readAllStandardError();
                return errors.contains("kayıtlı") || errors.contains("BAŞARISIZ") || errors.contains("simüle");
            },
            90000);
        QElapsedTimer clock;
        clock.start();
        const bool ended = endApplication(*app, 10000);
        const qint64 took = clock.elapsed();
        errors += app->readAllStandardError();
        EXPECT_TRUE(printed) << errors.constData();
        EXPECT_TRUE(ended) << errors.constData();
        EXPECT_LT(took, 2000);
        EXPECT_EQ(app->exitCode(), 0) << errors.constData();
        for (const QString &path : hostile)
            EXPECT_TRUE(DamagedFiles::keptAsMade(c, path)) << qPrintable(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileStartFilesTest,
                         ::testing::Range(0, int(std::size(kHostileStartFiles))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(kHostileStartFiles[info.param].name);
                         });

} // namespace
