// The flag table: what it accepts, the usage it prints, and that the code, the README and the
// built program agree with it.
#include "shell/LaunchFlagTable.h"

#include "../support/TempHome.h"
#include "platform/LaunchArgs.h"
#include "shell/CoreLaunch.h"
#include "shell/ShellFlags.h"
#include "shell/TessaranApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Problem = LaunchFlags::Reading::Problem;

const std::vector<LaunchFlagGroup> &table()
{
    return LaunchFlagTable::groups();
}

QSet<QString> tableNames()
{
    QSet<QString> names;
    for (const LaunchFlagGroup &group : table())
        for (const LaunchFlag *flag : group.flags)
            names.insert(flag->text());
    return names;
}

TEST(LaunchFlagTable, RowsAreWholeAndNamedOnce)
{
    QSet<QString> seen;
    for (const LaunchFlagGroup &group : table()) {
        EXPECT_FALSE(group.flags.empty()) << group.title;
        for (const LaunchFlag *flag : group.flags) {
            const QString name = flag->text();
            EXPECT_TRUE(name.startsWith(QLatin1String("--"))) << flag->name;
            EXPECT_FALSE(seen.contains(name)) << flag->name << " twice";
            seen.insert(name);
            if (flag->alias) {
                EXPECT_FALSE(seen.contains(QLatin1String(flag->alias))) << flag->alias;
                seen.insert(QLatin1String(flag->alias));
            }
            EXPECT_NE(*flag->help, '\0') << flag->name;
            // Usage names every value a flag takes; a value text of plain words separated by "|"
            // is the list of the only values the flag takes.
            EXPECT_EQ(flag->count > 0 || flag->form == LaunchFlag::Form::optional, *flag->valueText != '\0')
                << flag->name;
            const QString first = QString::fromUtf8(flag->valueText).section(u' ', 0, 0).remove(u'[').remove(u']');
            if (QRegularExpression(QStringLiteral("^[a-zA-Z]+(\\|[a-zA-Z]+)*$")).match(first).hasMatch()) {
                EXPECT_EQ(QString::fromUtf8(flag->choices ? flag->choices : ""), first) << flag->name;
            }
            EXPECT_TRUE(flag->printsAndEnds || flag->core == LaunchFlag::Core::no) << flag->name;
        }
    }
}

// Each flag that prints and ends has the step that does it, where it runs; the ones answered
// before any step (usage, version, the desktop print, the transfer) are the exceptions.
TEST(LaunchFlagTable, EveryPrintHasItsStep)
{
    const auto stepped = [](const std::vector<CoreLaunch::Step> &steps, const LaunchFlag *flag) {
        return std::any_of(steps.begin(), steps.end(), [flag](const CoreLaunch::Step &step) {
            return step.run && std::find(step.flags.begin(), step.flags.end(), flag) != step.flags.end();
        });
    };
    const std::vector<CoreLaunch::Step> windowed = TessaranApp::launchSteps();
    const std::vector<CoreLaunch::Step> core = CoreLaunch::coreSteps();
    const QSet<QString> answeredFirst = {"--help", "--version", "--desktop-print", "--files-transfer"};
    for (const LaunchFlagGroup &group : table())
        for (const LaunchFlag *flag : group.flags) {
            if (!flag->printsAndEnds || answeredFirst.contains(flag->text()))
                continue;
            EXPECT_TRUE(stepped(windowed, flag)) << flag->name;
            EXPECT_EQ(stepped(core, flag), flag->core != LaunchFlag::Core::no) << flag->name;
        }
}

TEST(LaunchFlagTable, ReadsTheCommandLineAgainstTheTable)
{
    const struct
    {
        QStringList arguments;
        Problem problem;
        QString argument; // the argument the problem names
    } cases[] = {
        {{}, Problem::none, {}},
        {{"--select", "files", "--size", "900", "500"}, Problem::none, {}},
        // A value is whatever follows, even when it looks like a flag.
        {{"--select", "--bogus"}, Problem::none, {}},
        {{"--bogus"}, Problem::unknown, "--bogus"},
        {{"--select", "files", "--Select", "files"}, Problem::unknown, "--Select"},
        {{"--doctor-print=1"}, Problem::unknown, "--doctor-print=1"},
        {{"--help", "--bogus"}, Problem::unknown, "--bogus"},
        {{"-x"}, Problem::unknown, "-x"},
        {{"--"}, Problem::unknown, "--"},
        // Plain words and "-" alone are no flags, and stay unread as before.
        {{"belge.txt", "-"}, Problem::none, {}},
        {{"--select"}, Problem::missingValues, "--select"},
        {{"--size", "900"}, Problem::missingValues, "--size"},
        {{"--files-search-print", "/tmp"}, Problem::missingValues, "--files-search-print"},
        {{"--doctor-print", "--perm-health-print"}, Problem::missingValues, "--perm-health-print"},
        // An optional value: taken unless it begins with "--".
        {{"--alttab-demo"}, Problem::none, {}},
        {{"--alttab-demo", "real", "--alttab-icons"}, Problem::none, {}},
        {{"--alttab-demo", "--bogus"}, Problem::unknown, "--bogus"},
        // The transfer takes every argument after it, sources that look like flags included.
        {{"--files-throttle", "--files-transfer", "copy", "/to", "--bogus", "-x"}, Problem::none, {}},
        {{"--files-transfer", "copy", "/to"}, Problem::missingValues, "--files-transfer"},
        // Qt's own options go to the windowed program's application object.
        {{"-platform", "offscreen", "-style=Fusion", "-reverse", "-session", "abc"}, Problem::none, {}},
        {{"-platform"}, Problem::unknown, "-platform"},
        // A flag that names its values takes only those.
        {{"--desktop", "sim"}, Problem::none, {}},
        {{"--desktop", "real"}, Problem::badValue, "--desktop"},
        {{"--programs-tab", "bogus"}, Problem::badValue, "--programs-tab"},
        {{"--programs-tab", "Formulae"}, Problem::badValue, "--programs-tab"},
        {{"--files-transfer", "kopyala", "/to", "/a"}, Problem::badValue, "--files-transfer"},
        {{"--alttab-demo", "gerçek"}, Problem::badValue, "--alttab-demo"},
        {{"--select", "files", "--env-print", "launchd"}, Problem::badValue, "--env-print"},
    };
    for (const auto &c : cases) {
        const LaunchFlags::Reading reading =
            LaunchFlags::read(QStringList{"Tessaran"} + c.arguments, table());
        EXPECT_EQ(reading.problem, c.problem) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(reading.argument, c.argument) << c.arguments.join(' ').toStdString();
    }

    // The flags present as flags, not as values, in order; "-h" is "--help".
    const LaunchFlags::Reading reading =
        LaunchFlags::read({"Tessaran", "--select", "--version", "-h", "--tool-path", "brew=/x"}, table());
    ASSERT_EQ(reading.asked.size(), 3u);
    EXPECT_EQ(reading.asked[0]->text(), QLatin1String("--select"));
    EXPECT_EQ(reading.asked[1], &ShellFlags::help);
    EXPECT_EQ(reading.asked[2]->text(), QLatin1String("--tool-path"));
}

TEST(LaunchFlagTable, ProblemLineHintsAtTheUsage)
{
    const auto line = [](const QStringList &arguments) {
        return LaunchFlags::problemLine(LaunchFlags::read(QStringList{"Tessaran"} + arguments, table()),
                                        QStringLiteral("Tessaran"));
    };
    EXPECT_EQ(line({"--bogus"}),
              QStringLiteral("Tessaran: bilinmeyen bayrak: --bogus (bayraklar için: Tessaran --help)"));
    EXPECT_EQ(line({"--size", "900"}),
              QStringLiteral(
                  "Tessaran: değeri eksik: --size <genişlik> <yükseklik> (bayraklar için: Tessaran --help)"));
    EXPECT_EQ(line({"--select", "x"}), QString());
}

TEST(LaunchFlagTable, UsageListsEveryFlagUnderItsGroup)
{
    const QStringList lines = LaunchFlags::usage(table(), QStringLiteral("Tessaran")).split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("Kullanım: Tessaran [bayrak [değer…]]…"));
    for (const LaunchFlagGroup &group : table()) {
        const qsizetype title = lines.indexOf(QString::fromUtf8(group.title) + QLatin1Char(':'));
        ASSERT_GE(title, 0) << group.title;
        // The group's flags follow its title, in its order, each with its help.
        qsizetype at = title;
        for (const LaunchFlag *flag : group.flags) {
            const qsizetype next = lines.indexOf(QRegularExpression(QLatin1String("^  ") +
                                                                    QRegularExpression::escape(flag->text()) +
                                                                    QLatin1String("[ ,].*")),
                                                 at + 1);
            ASSERT_GT(next, at) << flag->name;
            const QString help = QString::fromUtf8(flag->help);
            EXPECT_TRUE(lines.at(next).endsWith(help) || lines.value(next + 1).trimmed() == help)
                << flag->name;
            at = next;
        }
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("  --help, -h") + QString(22, u' ') +
                               QStringLiteral("bu kullanım özetini yazdırır ve çıkar")))
        << lines.join(u'\n').toStdString();
}

// Only rows of the table are read: LaunchArgs takes nothing else, and a flag spelt out anywhere
// in the sources (a parser over the whole command line, a comment) is a row. The other programs'
// options the sources pass on are the rest.
TEST(LaunchFlagTable, SourcesNameOnlyFlagsOfTheTable)
{
    const QSet<QString> otherPrograms = {
        "--add-exports", "--add-opens", "--class-path", "--module",   "--module-path", // java command lines
        "--cask",        "--formula",   "--installed",  "--versions", "--prefix",      "--quiet", // brew
        "--get",         "--global", // git config
        "--icon",                    // desktop entries
        "--user",        "--now",    // systemctl
        "--system",                  // flatpak
        "--kind",        "--command", // the file-browser extension's own command line
        "--server",      "--daemon",  // terminals' server modes, which open no window
    };
    const QSet<QString> names = tableNames();
    const QRegularExpression literal(QStringLiteral("\"(--[a-z][a-z0-9-]*)\""));
    QDirIterator it(QStringLiteral(TESSARAN_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // The extension is a program of its own, with its own flags.
        if (path.contains(QLatin1String("/src/finder/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            EXPECT_TRUE(names.contains(name) || otherPrograms.contains(name))
                << name.toStdString() << " in " << path.toStdString();
        }
    }
    EXPECT_GT(files, 100);
}

TEST(LaunchFlagTable, ReadmeNamesExactlyTheTablesFlags)
{
    QFile readme(QStringLiteral(TESSARAN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QLatin1String("\n## Launch flags\n"));
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf(QLatin1String("\n## "), start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);

    QSet<QString> named;
    QSet<QString> shortNames;
    const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    const QRegularExpression flag(QStringLiteral("(?<![\\w-])(--?[a-z][a-z0-9-]*)"));
    for (auto spans = span.globalMatch(section); spans.hasNext();)
        for (auto flags = flag.globalMatch(spans.next().captured(1)); flags.hasNext();) {
            const QString name = flags.next().captured(1);
            (name.startsWith(QLatin1String("--")) ? named : shortNames).insert(name);
        }
    const QSet<QString> names = tableNames();
    const auto listed = [](const QSet<QString> &set) {
        QStringList list = set.values();
        list.sort();
        return list.join(u' ').toStdString();
    };
    EXPECT_EQ(listed(names - named), "") << "in the table, not in the README";
    EXPECT_EQ(listed(named - names), "") << "in the README, not in the table";
    EXPECT_TRUE(shortNames.contains(QLatin1String(ShellFlags::help.alias)));
}

// The built program, without a display and without its windowed library: usage, version and a
// wrong command line are answered by the executable alone.
class LaunchFlagRunTest : public TempHomeTest
{
protected:
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The bundle with its core program but without the windowed one: a run that loads the
        // windowed program fails.
        const QString built = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents");
        const QString copy = home() + QStringLiteral("/Kopya.app/Contents");
        ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/MacOS")));
        ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral("/Frameworks")));
        ASSERT_TRUE(QFile::copy(built + QStringLiteral("/Frameworks/libTessaranCore.so"),
                                copy + QStringLiteral("/Frameworks/libTessaranCore.so")));
        ASSERT_TRUE(QFile::copy(built + QStringLiteral("/Info.plist"), copy + QStringLiteral("/Info.plist")));
        ASSERT_TRUE(
            QFile::copy(built + QStringLiteral("/MacOS/Tessaran"), copy + QStringLiteral("/MacOS/Tessaran")));
        program = copy + QStringLiteral("/MacOS/Tessaran");
    }

    Run run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString program;
};

TEST_F(LaunchFlagRunTest, HelpAndVersionPrintAndEnd)
{
    for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run r = run({QStringLiteral("--select"), QStringLiteral("files"), help});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), LaunchFlags::usage(table(), QStringLiteral("Tessaran")).toStdString());
        EXPECT_EQ(r.err.toStdString(), "");
    }
    const Run version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out.toStdString(), "Tessaran " TESSARAN_VERSION "\n");
    EXPECT_EQ(version.err.toStdString(), "");
}

// Alone on the command line they are the executable's own answers: a copy without its core
// program gives them all the same, word for word.
TEST_F(LaunchFlagRunTest, HelpAndVersionAloneNeedNoCoreProgram)
{
    ASSERT_TRUE(QFile::remove(QFileInfo(program).absolutePath() + QStringLiteral("/../Frameworks/libTessaranCore.so")));
    for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run r = run({help});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), LaunchFlags::usage(table(), QStringLiteral("Tessaran")).toStdString());
        EXPECT_EQ(r.err.toStdString(), "");
    }
    const Run version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out.toStdString(), "Tessaran " TESSARAN_VERSION "\n");
    EXPECT_EQ(version.err.toStdString(), "");
    // With anything more, the core program reads the line: without it, it cannot.
    EXPECT_EQ(run({QStringLiteral("--version"), QStringLiteral("--bogus")}).status, 1);
}

TEST_F(LaunchFlagRunTest, WrongCommandLinesEndWithOneLineAndStatusTwo)
{
    const struct
    {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{"--bogus"}, "Tessaran: bilinmeyen bayrak: --bogus (bayraklar için: Tessaran --help)\n"},
        {{"--select", "files", "--hepl"},
         "Tessaran: bilinmeyen bayrak: --hepl (bayraklar için: Tessaran --help)\n"},
        {{"--size", "900"},
         "Tessaran: değeri eksik: --size <genişlik> <yükseklik> (bayraklar için: Tessaran --help)\n"},
        {{"--doctor-print", "--perm-health-print"},
         "Tessaran: değeri eksik: --perm-health-print <yol> (bayraklar için: Tessaran --help)\n"},
        {{"--desktop", "real"},
         "Tessaran: geçersiz değer: --desktop real — --desktop sim: gerçek masaüstü açılabilse de "
         "benzetilmiş masaüstünde çalışır\n"},
        {{"--programs-tab", "bogus"},
         "Tessaran: geçersiz değer: --programs-tab bogus — --programs-tab apps|formulae|orphans: programlar "
         "sayfası o sekmede açılır\n"},
    };
    for (const auto &c : cases) {
        const Run r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.out.toStdString(), "") << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err.toStdString(), c.line.toStdString()) << c.arguments.join(' ').toStdString();
    }
    // A flag the table knows still goes to the windowed program, which this copy lacks.
    const Run windowed = run({QStringLiteral("--select"), QStringLiteral("files")});
    EXPECT_EQ(windowed.status, 1);
    EXPECT_TRUE(windowed.err.contains(QStringLiteral("pencereli program yüklenemedi")))
        << windowed.err.toStdString();
}

} // namespace
