#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class StartupPrintRun : public TempHomeTest
{
protected:
    QProcessEnvironment env() const
    {
        QProcessEnvironment extra;
        extra.insert("XDG_CONFIG_DIRS", scratch() + "/etc-xdg");
        extra.insert("XDG_CURRENT_DESKTOP", "XFCE");
        return extra;
    }
    void link(const QString &to, const QString &at)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        ASSERT_TRUE(QFile::link(to, at)) << at.toStdString();
    }
};

} // namespace

// A fresh home: one entry of the user's, one system entry the user's copy switched off, one
// enabled and one masked unit of the user's. The machine's own system units may be listed too. No
// user manager answers in the test's runtime folder, so whether the enabled unit runs is unknown.
TEST_F(StartupPrintRun, ListsEachItemWithItsKindAndState)
{
    const QString tool = writeScript(scratch() + "/bin/notlar", "exit 0\n");
    const QString autostart = home() + "/.config/autostart";
    const QString system = scratch() + "/etc-xdg/autostart";
    const QString units = home() + "/.config/systemd/user";
    writeFile(autostart + "/notlar.desktop", "[Desktop Entry]\nType=Application\nName=Notlar\nExec=" +
                                                 tool.toUtf8() + " %U\n");
    writeFile(system + "/izleyici.desktop", "[Desktop Entry]\nType=Application\nName=İzleyici\nExec=" +
                                                tool.toUtf8() + "\n");
    writeFile(autostart + "/izleyici.desktop", "[Desktop Entry]\nType=Application\nName=İzleyici\nExec=" +
                                                   tool.toUtf8() + "\nHidden=true\n");
    writeFile(system + "/xfce-yok.desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=" + tool.toUtf8() +
                                                "\nNotShowIn=XFCE;\n");
    writeFile(units + "/sync.service", "[Service]\nExecStart=" + tool.toUtf8() + "\n[Install]\nWantedBy=default.target\n");
    link("../sync.service", units + "/default.target.wants/sync.service");
    link("/dev/null", units + "/masked.service");

    const ProgramRun run = runApplication({"--startup-print"}, 60000, env());
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    const QStringList expected{
        "Oturum öğesi\tDevre dışı\tizleyici\t" + system + "/izleyici.desktop",
        "Oturum öğesi\tYüklü\tnotlar\t" + autostart + "/notlar.desktop",
        "Oturum öğesi\tKapalı\txfce-yok\t" + system + "/xfce-yok.desktop",
        "Kullanıcı servisi\tDevre dışı\tmasked.service\t" + units + "/masked.service",
        "Kullanıcı servisi\tBilinmiyor\tsync.service\t" + units + "/sync.service",
    };
    QStringList ours;
    for (const QString &line : run.lines)
        if (line.contains(home()) || line.contains(scratch()))
            ours << line;
    EXPECT_EQ(ours, expected) << run.lines.join('\n').toStdString();
    for (const QString &line : run.lines)
        EXPECT_EQ(line.count('\t'), 3) << line.toStdString();
}

TEST_F(StartupPrintRun, SelfTestSwitchesATestAutostartEntryOffAndOn)
{
    const QString extra = scratch() + "/deneme";
    const QString tool = writeScript(scratch() + "/bin/deneme", "exit 0\n");
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=Deneme\nExec=" + tool.toUtf8() + "\n";
    writeFile(extra + "/com.tessaran.deneme.oturum.desktop", text);
    writeFile(extra + "/com.acme.other.desktop", text);

    ProgramRun run = runApplication({"--startup-selftest", "--startup-extra", extra}, 60000, env());
    EXPECT_EQ(run.status, 0) << run.errors.toStdString() << run.lines.join('\n').toStdString();
    ASSERT_GE(run.lines.size(), 6);
    EXPECT_TRUE(run.lines[0].endsWith("(kullanıcı ajanı 2)")) << run.lines[0].toStdString();
    EXPECT_EQ(run.lines.mid(1),
              (QStringList{"[startup-selftest] başta: com.tessaran.deneme.oturum Yüklü pid 0 etki Düşük",
                           "[startup-selftest] dosya (kapat): " + extra + "/com.tessaran.deneme.oturum.desktop "
                           "(Hidden=true)",
                           "[startup-selftest] kapatınca: tamam — Devre dışı · “Deneme” devre dışı bırakıldı; oturum "
                           "açılınca başlamaz. Etkinleştir ile geri alınır.",
                           "[startup-selftest] açınca: tamam — Yüklü pid 0 · “Deneme” etkinleştirildi; oturum "
                           "açılınca yeniden başlar.",
                           "[startup-selftest] GEÇTİ"}));
    QFile file(extra + "/com.tessaran.deneme.oturum.desktop");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text) << "back as it was";
}
