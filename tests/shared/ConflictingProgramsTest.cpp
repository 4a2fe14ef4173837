#include "shared/ConflictingPrograms.h"

#include "platform/Desktop.h"
#include "platform/sim/SimProcessTable.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

const QList<ConflictingProgram> &table()
{
    static const QList<ConflictingProgram> programs{
        {QStringLiteral("IMWheel"), {}, {QStringLiteral("imwheel")}},
        {QStringLiteral("Input Remapper"), {}, {QStringLiteral("input-remapper-service")}},
        {QStringLiteral("X Tile"), {QStringLiteral("x-tile")}, {QStringLiteral("x-tile")}},
        {QStringLiteral("Witch"), {QStringLiteral("com.manytricks.Witch")}, {}},
    };
    return programs;
}

RunningApplication app(const char *id, const char *name)
{
    RunningApplication made;
    made.pid = 900;
    if (*id)
        made.bundleID = QString::fromUtf8(id);
    made.localizedName = QString::fromUtf8(name);
    return made;
}

TEST(ConflictingPrograms, OneProcessOrApplicationEach)
{
    const std::optional<QStringList> unreadable;
    const struct
    {
        const char *what;
        const char *shortName; // empty: no process
        std::optional<QStringList> args;
        const char *appID; // empty: no application
        const char *appName;
        QStringList found;
    } cases[] = {
        {"the wheel daemon", "imwheel", QStringList{"imwheel", "-b", "45"}, "", "", {"IMWheel"}},
        {"an unrelated process", "bash", QStringList{"/bin/bash"}, "", "", {}},
        {"a name that only starts the same", "imwheelrc-edit", QStringList{"imwheelrc-edit"}, "", "", {}},
        {"the name in another case", "IMWheel", QStringList{"IMWheel"}, "", "", {}},
        // The kernel keeps 15 bytes of a name: the script behind the interpreter tells which one runs.
        {"the remapper's service",
         "input-remapper-",
         QStringList{"/usr/bin/python3", "/usr/bin/input-remapper-service"},
         "",
         "",
         {"Input Remapper"}},
        {"the service with an interpreter option",
         "input-remapper-",
         QStringList{"/usr/bin/python3", "-u", "/usr/bin/input-remapper-service"},
         "",
         "",
         {"Input Remapper"}},
        {"the service started as itself",
         "input-remapper-",
         QStringList{"/usr/bin/input-remapper-service"},
         "",
         "",
         {"Input Remapper"}},
        {"the remapper's settings window",
         "input-remapper-",
         QStringList{"/usr/bin/python3", "/usr/bin/input-remapper-gtk"},
         "",
         "",
         {}},
        {"a cut name whose arguments are unreadable", "input-remapper-", unreadable, "", "", {}},
        {"the tiler's window by its desktop entry", "", unreadable, "x-tile", "X Tile", {"X Tile"}},
        {"a bundle identifier of another system", "", unreadable, "com.manytricks.Witch", "Witch", {"Witch"}},
        {"an application only named like one", "", unreadable, "", "Witch", {}},
        {"an unrelated application", "", unreadable, "org.example.Editor", "Editor", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SimProcessTable processes;
        if (*c.shortName) {
            SimProcessTable::Proc proc;
            proc.pid = 300;
            proc.name = QString::fromUtf8(c.shortName);
            proc.args = c.args;
            processes.add(proc);
        }
        QList<RunningApplication> apps;
        if (*c.appID || *c.appName)
            apps << app(c.appID, c.appName);
        EXPECT_EQ(ConflictingPrograms::running(table(), apps, processes), c.found);
    }
}

TEST(ConflictingPrograms, EachNameOnceSortedAndOnlyLikelyProcessesRead)
{
    SimProcessTable processes;
    const auto add = [&](qint32 pid, const char *name, const QStringList &args) {
        SimProcessTable::Proc proc;
        proc.pid = pid;
        proc.name = QString::fromUtf8(name);
        proc.args = args;
        processes.add(proc);
    };
    add(10, "x-tile", {"/usr/bin/python3", "/usr/bin/x-tile"});
    add(11, "imwheel", {"imwheel"});
    add(12, "imwheel", {"imwheel", "-k"});
    add(13, "input-remapper-", {"/usr/bin/python3", "/usr/bin/input-remapper-service"});
    add(14, "firefox-esr", {"/usr/lib/firefox-esr/firefox-esr"});
    const QList<RunningApplication> apps{app("x-tile", "X Tile"), app("com.manytricks.Witch", "Witch")};
    EXPECT_EQ(ConflictingPrograms::running(table(), apps, processes),
              (QStringList{"IMWheel", "Input Remapper", "Witch", "X Tile"}));
    // Names the kernel keeps whole need no further read; an unrelated process is never read.
    EXPECT_EQ(processes.argumentReads(11), 0);
    EXPECT_EQ(processes.argumentReads(14), 0);
    EXPECT_EQ(processes.argumentReads(13), 1);

    EXPECT_TRUE(ConflictingPrograms::running({}, apps, processes).isEmpty());
}

} // namespace
