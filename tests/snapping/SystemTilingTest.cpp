#include "snapping/SystemTiling.h"

#include "../support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Each window manager's setting as its own file holds it, and what the page is told.
class SystemTilingTest : public TempHomeTest
{
protected:
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = home() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    KnownWindowManager::Places sources(const QString &wm, int desktops = 4)
    {
        KnownWindowManager::Places s;
        s.name = wm;
        s.desktops = desktops;
        s.configHome = home() + QStringLiteral("/.config");
        s.configDirs = {home() + QStringLiteral("/etc-xdg")};
        s.home = home();
        return s;
    }
    static QByteArray openboxRc(const QByteArray &mouse)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
               "<desktops><number>4</number></desktops>\n<mouse><dragThreshold>1</dragThreshold>" +
               mouse + "</mouse>\n</openbox_config>\n";
    }
};

TEST_F(SystemTilingTest, OpenboxCompetesOnlyWithAnEdgeWarpAndDesktopsToWarpTo)
{
    // The installed default (no file of the user's): 400 ms, four desktops.
    write(QStringLiteral("etc-xdg/openbox/rc.xml"), openboxRc("<screenEdgeWarpTime>400</screenEdgeWarpTime>"));
    const auto installed = SystemTiling::competitor(sources(QStringLiteral("Openbox")));
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(installed->windowManager, QStringLiteral("Openbox"));
    EXPECT_TRUE(installed->explanation.contains(QStringLiteral("400 ms")));
    // Named as the user would type it.
    EXPECT_TRUE(installed->explanation.contains(QStringLiteral("~/etc-xdg/openbox/rc.xml")))
        << installed->explanation.toStdString();
    EXPECT_FALSE(installed->explanation.contains(QStringLiteral("macOS")));
    // One desktop: nowhere to warp to.
    EXPECT_FALSE(SystemTiling::competitor(sources(QStringLiteral("Openbox"), 1)).has_value());
    // The user's file comes first; 0 switches the warp off.
    write(QStringLiteral(".config/openbox/rc.xml"), openboxRc("<screenEdgeWarpTime>0</screenEdgeWarpTime>"));
    EXPECT_FALSE(SystemTiling::competitor(sources(QStringLiteral("Openbox"))).has_value());
    // The file openbox says it read wins over both; unset is openbox's own 400.
    write(QStringLiteral("chosen.xml"), openboxRc(""));
    auto chosen = sources(QStringLiteral("Openbox"));
    chosen.openboxConfig = home() + QStringLiteral("/chosen.xml");
    ASSERT_TRUE(SystemTiling::competitor(chosen).has_value());
    EXPECT_TRUE(SystemTiling::competitor(chosen)->explanation.contains(QStringLiteral("~/chosen.xml")));
}

TEST_F(SystemTilingTest, OtherWindowManagersByTheirDefaultsAndSettings)
{
    // Xfwm4 and KWin tile by default; their files can switch it off.
    EXPECT_EQ(SystemTiling::competitor(sources(QStringLiteral("Xfwm4")))->windowManager, QStringLiteral("Xfwm4"));
    write(QStringLiteral(".config/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"),
          R"(<channel name="xfwm4"><property name="general" type="empty"><property name="tile_on_move" type="bool" value="false"/></property></channel>)");
    EXPECT_FALSE(SystemTiling::competitor(sources(QStringLiteral("Xfwm4"))).has_value());
    EXPECT_EQ(SystemTiling::competitor(sources(QStringLiteral("KWin")))->windowManager, QStringLiteral("KWin"));
    write(QStringLiteral(".config/kwinrc"), "[Windows]\nElectricBorderMaximize=false\n");
    EXPECT_FALSE(SystemTiling::competitor(sources(QStringLiteral("KWin"))).has_value());
    // GNOME only when its setting can be read.
    auto gnome = sources(QStringLiteral("GNOME Shell"));
    EXPECT_FALSE(SystemTiling::competitor(gnome).has_value());
    gnome.mutterEdgeTiling = [] { return std::optional<bool>(true); };
    EXPECT_EQ(SystemTiling::competitor(gnome)->windowManager, QStringLiteral("GNOME"));
    // IceWM switches workspaces at the edge only when asked to; unknown managers say nothing.
    EXPECT_FALSE(SystemTiling::competitor(sources(QStringLiteral("IceWM 3.3.1 (Linux/x86_64)"))).has_value());
    write(QStringLiteral(".icewm/preferences"), "EdgeSwitch=1\n");
    EXPECT_EQ(SystemTiling::competitor(sources(QStringLiteral("IceWM 3.3.1 (Linux/x86_64)")))->windowManager,
              QStringLiteral("IceWM"));
    EXPECT_FALSE(SystemTiling::competitor(sources(QStringLiteral("Fluxbox"))).has_value());
    EXPECT_FALSE(SystemTiling::competitor(sources(QString())).has_value());
}

// IceWM's EdgeSwitch from the folder IceWM reads: its private folder wholly before the system's
// (Debian's /etc/X11/icewm, then /usr/share/icewm), prefoverride over preferences.
TEST_F(SystemTilingTest, IcewmEdgeSwitchIsReadWhereIcewmReadsIt)
{
    const QString icewm = QStringLiteral("IceWM 3.3.1 (Linux/x86_64)");
    auto found = [&](const KnownWindowManager::Places &s) { return SystemTiling::competitor(s).has_value(); };
    writeFile(root() + QStringLiteral("/usr/share/icewm/preferences"), "EdgeSwitch=1\n");
    EXPECT_TRUE(found(sources(icewm)));
    writeFile(root() + QStringLiteral("/etc/X11/icewm/preferences"), "EdgeSwitch=0\n");
    EXPECT_FALSE(found(sources(icewm)));
    writeFile(root() + QStringLiteral("/etc/X11/icewm/prefoverride"), "EdgeSwitch=1\n");
    EXPECT_TRUE(found(sources(icewm)));
    EXPECT_EQ(SystemTiling::competitor(sources(icewm))->settingsFile, root() + QStringLiteral("/etc/X11/icewm/preferences"));
    // A private preferences file hides the system's.
    write(QStringLiteral(".icewm/preferences"), "EdgeSwitch=0\n");
    QFile::remove(root() + QStringLiteral("/etc/X11/icewm/prefoverride"));
    EXPECT_FALSE(found(sources(icewm)));
    // $ICEWM_PRIVCFG is the private folder then; ~/.icewm is not read.
    auto own = sources(icewm);
    own.icewmOwnFolder = home() + QStringLiteral("/own");
    write(QStringLiteral("own/preferences"), "EdgeSwitch=1\n");
    EXPECT_TRUE(found(own));
    EXPECT_EQ(SystemTiling::competitor(own)->settingsFile, home() + QStringLiteral("/own/preferences"));
}

// Where "Ayarlarda Aç" leads: the window manager's settings program when installed, else the file
// the setting was read from; nothing for one with neither here.
TEST_F(SystemTilingTest, SettingsPlaceIsTheProgramWhenInstalledElseTheFile)
{
    const QString bin = home() + QStringLiteral("/bin");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    write(QStringLiteral(".config/openbox/rc.xml"), openboxRc("<screenEdgeWarpTime>400</screenEdgeWarpTime>"));
    write(QStringLiteral(".icewm/preferences"), "EdgeSwitch=1\n");
    auto gnome = sources(QStringLiteral("GNOME Shell"));
    gnome.mutterEdgeTiling = [] { return std::optional<bool>(true); };
    struct Case
    {
        KnownWindowManager::Places sources;
        QStringList program;
        QString file;
    };
    const QString rc = home() + QStringLiteral("/.config/openbox/rc.xml");
    const QList<Case> before{
        {sources(QStringLiteral("Openbox")), {}, rc},
        {sources(QStringLiteral("Xfwm4")), {}, {}},
        {sources(QStringLiteral("KWin")), {}, {}},
        {gnome, {}, {}},
        {sources(QStringLiteral("IceWM 3.3.1 (Linux/x86_64)")), {}, home() + QStringLiteral("/.icewm/preferences")},
    };
    for (const Case &c : before) {
        const auto found = SystemTiling::competitor(c.sources);
        ASSERT_TRUE(found.has_value()) << c.sources.name.toStdString();
        EXPECT_EQ(found->settingsProgram, c.program) << c.sources.name.toStdString();
        EXPECT_EQ(found->settingsFile, c.file) << c.sources.name.toStdString();
    }
    for (const char *program : {"obconf", "xfwm4-tweaks-settings", "systemsettings", "gnome-control-center"}) {
        write(QStringLiteral("bin/") + QLatin1String(program), "#!/bin/sh\n");
        QFile::setPermissions(bin + u'/' + QLatin1String(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QList<Case> installed{
        {sources(QStringLiteral("Openbox")), {QStringLiteral("obconf")}, rc},
        {sources(QStringLiteral("Xfwm4")), {QStringLiteral("xfwm4-tweaks-settings")}, {}},
        {sources(QStringLiteral("KWin")), {QStringLiteral("systemsettings")}, {}},
        {gnome, {QStringLiteral("gnome-control-center"), QStringLiteral("multitasking")}, {}},
    };
    for (const Case &c : installed) {
        const auto found = SystemTiling::competitor(c.sources);
        ASSERT_TRUE(found.has_value()) << c.sources.name.toStdString();
        EXPECT_EQ(found->settingsProgram, c.program) << c.sources.name.toStdString();
        EXPECT_EQ(found->settingsFile, c.file) << c.sources.name.toStdString();
    }
    qputenv("PATH", path);
}

} // namespace
