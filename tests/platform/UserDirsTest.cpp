// The user's standard folders from "$XDG_CONFIG_HOME/user-dirs.dirs": taken only where the format
// allows, read through the bounded reader.
#include "TempHome.h"
#include "platform/UserDirs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST_F(TempHomeTest, UserDirsTakeOnlyWhatTheFormatAllows)
{
    const QString h = home();
    struct Case
    {
        const char *what;
        QByteArray text;
        QMap<QString, QString> expected;
    };
    const QList<Case> cases = {
        {"a Turkish system as xdg-user-dirs writes it",
         "# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Videolar\"\n",
         {{"DESKTOP", h + "/Masaüstü"},
          {"DOWNLOAD", h + "/İndirilenler"},
          {"DOCUMENTS", h + "/Belgeler"},
          {"VIDEOS", h + "/Videolar"}}},
        {"absolute paths, spaces around '=', escapes, a later line winning, CRLF",
         "  XDG_MUSIC_DIR = \"/srv/Müzik Arşivi\"\r\n"
         "XDG_PICTURES_DIR=\"$HOME/Resim \\\"Albüm\\\"\"\n"
         "XDG_MUSIC_DIR=\"/data/Müzik\"\n",
         {{"MUSIC", "/data/Müzik"}, {"PICTURES", h + "/Resim \"Albüm\""}}},
        {"the home folder itself switches a folder off, and is kept as such",
         "XDG_PUBLICSHARE_DIR=\"$HOME/\"\n", {{"PUBLICSHARE", h}}},
        {"relative, tilde and other variables are not paths of the format",
         "XDG_DOCUMENTS_DIR=\"Belgeler\"\n"
         "XDG_DESKTOP_DIR=\"~/Masaüstü\"\n"
         "XDG_MUSIC_DIR=\"$XDG_DATA_HOME/Müzik\"\n"
         "XDG_VIDEOS_DIR=\"$HOMEVideolar\"\n"
         "XDG_TEMPLATES_DIR=$HOME/Şablonlar\n",
         {}},
        {"hostile lines: substitutions, unclosed quotes, control characters, not UTF-8, no key",
         "XDG_DOCUMENTS_DIR=\"$HOME/$(rm -rf ~)\"\n"
         "XDG_DESKTOP_DIR=\"$HOME/`id`\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\n"
         "XDG_MUSIC_DIR=\"$HOME/a\x01" "b\"\n"
         "XDG_PICTURES_DIR=\"$HOME/\xff\xfe\"\n"
         "XDG__DIR=\"$HOME/x\"\n"
         "export XDG_VIDEOS_DIR=\"$HOME/Videolar\"\n"
         "XDG_PUBLICSHARE=\"$HOME/Ortak\"\n",
         {}},
        {"dot segments are resolved, not trusted to stay",
         "XDG_DOCUMENTS_DIR=\"$HOME/./Belgeler/../Belgeler/\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/../../etc\"\n",
         {{"DOCUMENTS", h + "/Belgeler"}, {"DOWNLOAD", QDir::cleanPath(h + "/../../etc")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserDirs::parse(c.text, h), c.expected) << c.what;
}

TEST_F(TempHomeTest, UserDirsReadTheUsersFileThroughTheBoundedReader)
{
    const QString config = home() + "/.config";
    EXPECT_TRUE(UserDirs::current().isEmpty()); // no file: nothing, so the usual names stand
    writeFile(config + "/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Videolar\"\n");
    EXPECT_EQ(UserDirs::current(), (QMap<QString, QString>{{"VIDEOS", home() + "/Videolar"}}));

    // A FIFO in its place is refused at once instead of blocking the reader.
    QFile::remove(config + "/user-dirs.dirs");
    ASSERT_EQ(::mkfifo(QFile::encodeName(config + "/user-dirs.dirs").constData(), 0600), 0);
    EXPECT_TRUE(UserDirs::read(config, home()).isEmpty());
}
