#include "TempHome.h"
#include "platform/x11/X11DesktopEntries.h"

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

} // namespace
