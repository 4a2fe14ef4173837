#include "FakeLaunchctl.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class StartupSelfTestRun : public TempHomeTest
{
protected:
    using Run = ProgramRun;
    // The machine's autostart folder stays out; its systemd units are system ones and count
    // only in the total, which the checks below therefore leave out.
    Run launch(const QStringList &arguments)
    {
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_DIRS", scratch() + "/etc-xdg");
        Run run = runApplication(arguments, 60000, env);
        if (!run.lines.isEmpty() && run.lines.first().startsWith("[startup-selftest] öğe: "))
            run.lines.first().replace(QRegularExpression("öğe: \\d+ "), "öğe: N ");
        return run;
    }
    QString fake(const QString &state)
    {
        QDir().mkpath(state);
        return writeScript(scratch() + "/bin/launchctl", fakeLaunchctlScript(state.toUtf8()));
    }
    QString agent(const QString &folder, const QString &label)
    {
        return writeFile(folder + "/" + label + ".plist",
                         "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>" + label.toUtf8() +
                             "</string><key>RunAtLoad</key><true/><key>KeepAlive</key><true/></dict></plist>");
    }
};

} // namespace

TEST_F(StartupSelfTestRun, WithoutExtraFolderOrTestAgent)
{
    const Run refused = launch({"--startup-selftest"});
    EXPECT_EQ(refused.status, 2) << refused.errors.toStdString();
    EXPECT_TRUE(refused.lines.isEmpty()) << refused.lines.join('\n').toStdString();
    EXPECT_EQ(refused.errors.trimmed(), "[startup-selftest] --startup-extra gerekli");

    const QString extra = scratch() + "/extra";
    agent(extra, "com.acme.other");
    const Run none = launch({"--startup-selftest", "--startup-extra", extra, "--tool-path",
                             "launchctl=" + fake(scratch() + "/state")});
    EXPECT_EQ(none.status, 1) << none.errors.toStdString();
    EXPECT_EQ(none.lines, (QStringList{"[startup-selftest] öğe: N (kullanıcı ajanı 1)",
                                       "[startup-selftest] deneme ajanı yok"}));
}

TEST_F(StartupSelfTestRun, DisablesAndEnablesTheTestAgentThroughTheFake)
{
    const QString extra = scratch() + "/extra";
    const QString state = scratch() + "/state";
    const QString launchctl = fake(state);
    agent(extra, "com.tessaran.deneme.ajan");
    agent(extra, "com.tessaran.deneme.ikinci");
    agent(home() + "/Library/LaunchAgents", "com.acme.untouched");
    writeFile(state + "/loaded/com.tessaran.deneme.ajan", "0\n");
    writeFile(state + "/pid", "31337");
    const QString uid = QString::number(::getuid());

    const Run run = launch({"--startup-selftest", "--startup-extra", extra, "--tool-path", "launchctl=" + launchctl});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString() << run.lines.join('\n').toStdString();
    const QString target = "gui/" + uid + "/com.tessaran.deneme.ajan";
    EXPECT_EQ(run.lines,
              (QStringList{
                  "[startup-selftest] öğe: N (kullanıcı ajanı 3)",
                  "[startup-selftest] başta: com.tessaran.deneme.ajan Yüklü pid 0 etki Orta",
                  "[startup-selftest] komut (kapat):",
                  "launchctl disable " + target,
                  "launchctl bootout " + target,
                  "[startup-selftest] kapatınca: tamam — Devre dışı · “deneme ajan” devre dışı bırakıldı; oturum "
                  "açılınca başlamaz. Etkinleştir ile geri alınır.",
                  "[startup-selftest] açınca: tamam — Çalışıyor pid 31337 · “deneme ajan” etkinleştirildi; oturum "
                  "açılınca yeniden başlar.",
                  "[startup-selftest] GEÇTİ",
              }));
    // Only the first test agent was switched; the user's own agent was never named.
    QFile log(state + "/argv.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString argv = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(argv.contains("ikinci"));
    EXPECT_FALSE(argv.contains("com.acme.untouched"));
    EXPECT_TRUE(argv.contains("bootstrap gui/" + uid + " " + extra + "/com.tessaran.deneme.ajan.plist"));
}

TEST_F(StartupSelfTestRun, AFailingSwitchFails)
{
    const QString extra = scratch() + "/extra";
    const QString state = scratch() + "/state";
    const QString launchctl = fake(state);
    agent(extra, "com.tessaran.deneme.ajan");
    writeFile(state + "/exit-disable", "1");
    writeFile(state + "/err-disable", "Operation not permitted\n");

    const Run run = launch({"--startup-selftest", "--startup-extra", extra, "--tool-path", "launchctl=" + launchctl});
    EXPECT_EQ(run.status, 1);
    ASSERT_GE(run.lines.size(), 2);
    EXPECT_TRUE(run.lines.contains("[startup-selftest] kapatınca: HATA — Kapalı · “deneme ajan” değiştirilemedi — "
                                   "/bin/launchctl disable gui/" +
                                   QString::number(::getuid()) + "/com.tessaran.deneme.ajan: Operation not permitted"))
        << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines.last(), "[startup-selftest] KALDI");
}

// A session entry of the user's own, padded past what is read: switched off and on, it is the
// same file again, so the self-test passes and the login item is not lost.
TEST_F(StartupSelfTestRun, APaddedEntryComesBackWhole)
{
    const QString extra = scratch() + "/extra";
    const QByteArray padded = "[Desktop Entry]\nType=Application\nName=Dolgu\nExec=/bin/true\n# " +
                              QByteArray(300 * 1024, 'x') + "\n";
    const QString entry = writeFile(extra + "/com.tessaran.deneme.dolgu.desktop", padded);

    const Run run = launch({"--startup-selftest", "--startup-extra", extra, "--tool-path",
                            "launchctl=" + fake(scratch() + "/state")});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString() << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.lines.value(run.lines.size() - 1), "[startup-selftest] GEÇTİ")
        << run.lines.join('\n').toStdString();
    QFile back(entry);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(back.readAll() == padded);
    EXPECT_EQ(QDir(extra).entryList(QDir::Files), QStringList{"com.tessaran.deneme.dolgu.desktop"});
}
