#include "TempHome.h"
#include "platform/x11/X11DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct EntryCase
{
    const char *name;
    QByteArray text;
    bool listed;
    QString appName;
    QString executable;
    QString wmClass;
};

// What the window naming takes from an entry, read by the one desktop-entry reader: escapes undone
// as the format says, the Turkish name first, the program of Exec through its quoting.
TEST(X11DesktopEntries, ParseTakesNameProgramAndClass)
{
    const EntryCase cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor %F\nStartupWMClass=Ed\n",
         true, "Editor", "editor", "Ed"},
        {"turkish name wins", "[Desktop Entry]\nType=Application\nName=Files\nName[tr]=Dosyalar\nExec=files\n",
         true, QStringLiteral("Dosyalar"), "files", ""},
        {"escapes undone", "[Desktop Entry]\nType=Application\nName=Two\\sWords\\nLine\nExec=two\n", true,
         "Two Words\nLine", "two", ""},
        {"quoted program", "[Desktop Entry]\nType=Application\nName=Q\nExec=\"/opt/my app/run\" --x\n", true, "Q",
         "run", ""},
        {"env before the program", "[Desktop Entry]\nType=Application\nName=E\nExec=env A=1 B=2 /usr/bin/prog %u\n",
         true, "E", "prog", ""},
        {"unclosed quote names no program", "[Desktop Entry]\nType=Application\nName=U\nExec=\"/bin/x\n", true, "U",
         "", ""},
        {"hidden", "[Desktop Entry]\nType=Application\nName=H\nExec=h\nHidden=true\n", false, "", "", ""},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nName=L\nURL=http://x\n", false, "", "", ""},
        {"no name", "[Desktop Entry]\nType=Application\nExec=n\n", false, "", "", ""},
        {"keys of another group", "[Other]\nType=Application\nName=O\n", false, "", "", ""},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = X11DesktopEntries::parse(c.text, QStringLiteral("id"), QStringLiteral("/p/id.desktop"));
        ASSERT_EQ(entry.has_value(), c.listed);
        if (!entry)
            continue;
        EXPECT_EQ(entry->name, c.appName);
        EXPECT_EQ(entry->executable, c.executable);
        EXPECT_EQ(entry->wmClass, c.wmClass);
        EXPECT_EQ(entry->id, QStringLiteral("id"));
    }
}

class X11DesktopEntriesFolders : public TempHomeTest
{
};

TEST_F(X11DesktopEntriesFolders, MatchByClassThenIdThenProgramAndTheFirstFolderWins)
{
    const QString user = scratch() + QStringLiteral("/user");
    const QString system = scratch() + QStringLiteral("/system");
    writeFile(user + QStringLiteral("/org.example.Editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Kendi\nExec=editor\n");
    writeFile(system + QStringLiteral("/org.example.Editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Sistem\nExec=editor\n");
    writeFile(system + QStringLiteral("/vendor/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/usr/bin/view-it\nStartupWMClass=ViewerWin\n");
    const X11DesktopEntries entries({user, system});

    const auto *byClass = entries.match(QStringLiteral("viewerwin"), {}, {});
    ASSERT_NE(byClass, nullptr);
    EXPECT_EQ(byClass->id, QStringLiteral("vendor-viewer"));
    const auto *byId = entries.match(QStringLiteral("org.example.Editor"), {}, {});
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->name, QStringLiteral("Kendi"));
    const auto *byProgram = entries.match(QStringLiteral("Nothing"), QStringLiteral("nothing"), QStringLiteral("view-it"));
    ASSERT_NE(byProgram, nullptr);
    EXPECT_EQ(byProgram->name, QStringLiteral("Viewer"));
    EXPECT_EQ(entries.match(QStringLiteral("Nothing"), {}, QStringLiteral("other")), nullptr);
}

// What the entries held is kept between runs: a second run opens no entry file at all and names
// the same applications; an entry changed, added or removed since is read again or left out, an
// entry whose name changed its id is not taken for the old one, and a damaged listing only costs
// reading the entries again. (Each print read every desktop entry of the machine.)
TEST_F(X11DesktopEntriesFolders, ASecondRunReadsOnlyWhatChanged)
{
    const QString folder = scratch() + QStringLiteral("/apps");
    const QString listing = scratch() + QStringLiteral("/cache/x11-desktop-entries");
    for (int i = 0; i < 20; ++i)
        writeFile(folder + QStringLiteral("/app%1.desktop").arg(i),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Uygulama %1\nExec=prog%1\n"
                                 "StartupWMClass=Win%1\n")
                      .arg(i)
                      .toUtf8());
    writeFile(folder + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=L\nURL=x\n");
    const auto run = [&](const char *cls) -> std::pair<int, QString> {
        const int before = X11DesktopEntries::filesRead();
        const X11DesktopEntries entries({folder}, listing);
        const auto *found = entries.match(QString::fromLatin1(cls), {}, {});
        return {X11DesktopEntries::filesRead() - before, found ? found->name : QString()};
    };
    EXPECT_EQ(run("win7"), (std::pair<int, QString>{21, QStringLiteral("Uygulama 7")}));
    EXPECT_EQ(run("win7"), (std::pair<int, QString>{0, QStringLiteral("Uygulama 7")}));
    EXPECT_EQ(run("prog3"), (std::pair<int, QString>{0, QString()}));

    // Rewritten in place with other text (another size), a new one, one removed.
    writeFile(folder + QStringLiteral("/app7.desktop"),
              "[Desktop Entry]\nType=Application\nName=Yeni Ad\nExec=prog7\nStartupWMClass=Win7\n");
    writeFile(folder + QStringLiteral("/extra.desktop"),
              "[Desktop Entry]\nType=Application\nName=Ek\nExec=ek\nStartupWMClass=EkWin\n");
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/app3.desktop")));
    EXPECT_EQ(run("win7"), (std::pair<int, QString>{2, QStringLiteral("Yeni Ad")}));
    EXPECT_EQ(run("ekwin"), (std::pair<int, QString>{0, QStringLiteral("Ek")}));
    EXPECT_EQ(run("win3"), (std::pair<int, QString>{0, QString()}));

    // A file moved to a subfolder keeps its inode but has another id.
    QDir().mkpath(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/app5.desktop"), folder + QStringLiteral("/sub/app5.desktop")));
    {
        const X11DesktopEntries entries({folder}, listing);
        ASSERT_TRUE(entries.byId(QStringLiteral("sub-app5")));
        EXPECT_FALSE(entries.byId(QStringLiteral("app5")));
    }

    // A damaged or hostile listing: everything is read again, nothing wrong is named.
    for (const QByteArray &bad : {QByteArray("garbage"), QByteArray(1000, '\xff'), QByteArray()}) {
        writeFile(listing, bad);
        EXPECT_EQ(run("win7"), (std::pair<int, QString>{21, QStringLiteral("Yeni Ad")})) << bad.size();
    }
}

} // namespace
