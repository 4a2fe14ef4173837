#include "../support/TempHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct PsRow
{
    qint32 ppid = 0;
    quint32 uid = 0;
    QString name;
};

// "--taskmgr-print" on the built program, judged by ps.
class TaskPrintRunTest : public TempHomeTest
{
};

TEST_F(TaskPrintRunTest, ListsEveryProcessOnceAsPsSeesIt)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home());
    // The print needs no display at all.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("XDG_CONFIG_HOME", home() + "/.config");
    env.insert("XDG_DATA_HOME", home() + "/.local/share");
    app.setProcessEnvironment(env);
    app.start(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran", {"--taskmgr-print"});
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QList<QByteArray> lines = app.readAllStandardOutput().split('\n');

    QProcess ps;
    ps.start("ps", {"-eo", "pid=,ppid=,uid=,comm="});
    ASSERT_TRUE(ps.waitForFinished(10000));
    QHash<qint32, PsRow> seen;
    for (const QByteArray &line : ps.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 4)
            continue;
        QString name = QString::fromUtf8(line.simplified().split(' ').mid(3).join(' '));
        name.remove(" <defunct>");
        seen.insert(f[0].toInt(), {f[1].toInt(), f[2].toUInt(), name});
    }
    ASSERT_FALSE(seen.isEmpty());

    QSet<qint32> listed;
    int compared = 0;
    QStringList mismatches;
    int nodes = 0;
    bool total = false;
    for (const QByteArray &raw : lines) {
        const QList<QByteArray> f = raw.split('\t');
        if (f[0] == "proc") {
            ASSERT_EQ(f.size(), 5) << raw.constData();
            const qint32 pid = f[1].toInt();
            EXPECT_FALSE(listed.contains(pid)) << pid;
            listed.insert(pid);
            const auto it = seen.constFind(pid);
            if (it == seen.constEnd())
                continue; // ended before ps looked
            ++compared;
            // Kernel workers rename themselves after the work they pick up.
            const bool sameName = it->ppid == 2 || QString::fromUtf8(f[4]) == it->name;
            if (f[2].toInt() != it->ppid || f[3].toUInt() != it->uid || !sameName) {
                mismatches.append(QString::fromUtf8(raw) + QStringLiteral("  ps: ") + QString::number(it->ppid) +
                                  ' ' + QString::number(it->uid) + ' ' + it->name);
            }
        } else if (f[0] == "node") {
            ++nodes;
            ASSERT_EQ(f.size(), 10) << raw.constData();
            EXPECT_TRUE(f[1] == "apps" || f[1] == "bg");
            EXPECT_GE(f[2].toInt(), 1);
        } else if (f[0] == "total") {
            ASSERT_EQ(f.size(), 5);
            EXPECT_GT(f[1].toInt(), 0);
            EXPECT_GT(f[4].toULongLong(), f[3].toULongLong());
            total = true;
        }
    }
    EXPECT_TRUE(total);
    EXPECT_GT(nodes, 0);
    // Nearly every process ps saw was listed (a few may have started after our sample).
    EXPECT_GT(compared, seen.size() * 8 / 10);
    // Between our sample and ps, a process of another test may exec (new name), lose its parent
    // (new parent) or end and lend its number to a new one: a few differ, a fault makes many.
    EXPECT_LE(mismatches.size(), compared / 20 + 2) << mismatches.join('\n').toStdString();
}

} // namespace
