// The folder browser's listing and the recursive name search against the tools a user would
// otherwise run: `ls -f | sort` for a listing sorted by name, `find -iname` for a search.
#include "files/engine/FileItem.h"
#include "files/engine/FilesEngine.h"
#include "files/windows/BrowserRules.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/DeepSearch.h"
#include "files/windows/FilesWindow.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindows.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/Workspace.h"

#include "BenchStats.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double benchRun(const QString &shell)
{
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shell});
    return double(timer.nsecsElapsed()) / 1e9;
}

void benchTouch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// A program (ours in a print run, or a peer), on a home of its own, as a user's shell would
// start it; without `display`, on no display at all.
double benchProgram(const QString &path, const QStringList &arguments, const QString &home, bool display = true)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!display)
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QStringLiteral("/dev/null"));
    QElapsedTimer timer;
    timer.start();
    program.start(path, arguments);
    program.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

constexpr int millionEntries = 1000000;

double benchThreadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double benchProcessCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Time this thread has spent runnable but waiting for a core, in seconds (the scheduler's own
// count): on a loaded machine the timer's lateness holds this as well as the thread's work.
double benchThreadRunWait()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(1).toDouble() / 1e9;
}

// Peak resident memory of this process, in MiB.
double benchPeakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// "1,000,000" for a line of the prints.
QString benchCount(int count)
{
    QString text = QString::number(count);
    for (qsizetype at = text.size() - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

// What a child shows: the view ("icons" or "details") and the window's size.
struct BenchLook
{
    QString view = QStringLiteral("icons");
    QSize size{1200, 800};
};

// A file-manager window on a folder of `entries` entries (a million unless told), as a user opens
// one, in a process of its own so that its peak memory is the window's alone: from asking for the
// folder to its rows shown, then a re-sort by date and back by name.
int benchMillionChild(const QString &folder, int entries, bool scaling, const BenchLook &look)
{
    int argc = 1;
    char name[] = "bench_files_windows";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const double baseMiB = benchPeakMiB();
    FilesEngine engine(Dialogs::shared(), ThumbnailGenerator::shared(), Defaults::standard(),
                       Pasteboard::general(), NotificationCenter::defaultCenter());
    FilesWindows windows(engine, Desktop::shared(), Workspace::shared(), Dialogs::shared());
    engine.settings().setViewMode(look.view == QLatin1String("icons") ? FilesViewMode::icons : FilesViewMode::details);
    engine.settings().setSortKey(FileSortKey::name);
    engine.settings().setSortAscending(true);
    // The window as a user has it, opened on their home first so that the folder's read is timed
    // from the request.
    FilesWindowController *controller = windows.open(QDir::homePath());
    BrowserViewController &browser = *controller->browser();
    QWidget *window = controller->window()->host();
    window->resize(look.size);
    window->show();
    QCoreApplication::processEvents();

    // How long the main thread could not answer: a timer wants to run every 10 ms; each turn that
    // comes late adds its lateness to the busy time, and the longest gap is the longest stall. On a
    // loaded machine a turn is also late while the thread waits for a core, which the scheduler
    // counts apart: busy less that wait is the main thread's own share, what its work held it.
    struct Mark
    {
        double busy = 0;
        double cpu = 0;
        double wait = 0;
        double wall = 0;
    };
    QElapsedTimer wall;
    QElapsedTimer tick;
    double longestStall = 0;
    double busy = 0;
    const auto mark = [&] { return Mark{busy, benchThreadCpu(), benchThreadRunWait(), double(wall.nsecsElapsed()) / 1e9}; };
    // The moment the read's rows reach the main thread, seen at the first turn after it.
    std::function<bool()> readArrived;
    std::optional<Mark> arrived;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = double(tick.nsecsElapsed()) / 1e9;
        longestStall = std::max(longestStall, gap);
        busy += std::max(0.0, gap - 0.010);
        tick.restart();
        if (!arrived && readArrived && readArrived())
            arrived = mark();
    });
    const auto settle = [&](auto done) {
        // Waits for events (the ticker wakes it), not spinning: the main thread's time is its work.
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The rows painted once.
        QCoreApplication::processEvents();
    };

    wall.start();
    const double cpu0 = benchProcessCpu();
    const Mark start = mark();
    tick.start();
    ticker.start();
    readArrived = [&] { return browser.all().size() == entries; };
    controller->navigate(folder);
    settle([&] { return !browser.isLoading() && browser.shown().size() == entries; });
    const Mark shown = mark();
    const Mark read = arrived.value_or(shown);
    const double readCpu = benchProcessCpu() - cpu0;
    const double readCores = readCpu / shown.wall;
    const double readStall = longestStall;
    const double peak = benchPeakMiB();

    // A re-sort keeps the selection: one row chosen, then by date and back by name.
    browser.selectItem(entries / 2);
    const QString chosen = browser.selectedPaths().value(0);
    longestStall = 0;
    wall.restart();
    const Mark sortStart = mark();
    tick.restart();
    browser.setSort(FileSortKey::date, false);
    settle([&] { return !browser.isLoading() && browser.selectedPaths() == QStringList{chosen}; });
    browser.setSort(FileSortKey::name, true);
    settle([&] {
        return !browser.isLoading() && browser.selectedItems().size() == 1 &&
               browser.selectedIndexes().value(0) == entries / 2;
    });
    const Mark sortEnd = mark();
    const double sortStall = longestStall;
    ticker.stop();
    const double peakAll = benchPeakMiB();
    const double load = loadAverage();
    // The main thread's share: late turns less the wait for a core.
    const auto own = [](const Mark &from, const Mark &to) {
        return std::max(to.cpu - from.cpu, (to.busy - from.busy) - (to.wait - from.wait));
    };
    std::printf(
        "%s entries in a %s window of %d×%d at load %.1f: read in %.2f s, shown after %.2f s using %.1f cores\n"
        "  main thread after the read (rows taken, model reset, first paint): its share %.3f s (limit 0.5; "
        "CPU %.3f s), late turns %.3f s of which %.3f s waiting for a core\n"
        "  main thread during the read: its share %.3f s (CPU %.3f s), late turns %.3f s of which %.3f s "
        "waiting for a core; longest stall %.3f s\n"
        "  peak memory %.0f MiB after the read, %.0f MiB in all (limit 380; %.0f MiB before the read)\n",
        qPrintable(benchCount(entries)), qPrintable(look.view), look.size.width(), look.size.height(), load,
        read.wall, shown.wall, readCores, own(read, shown),
        shown.cpu - read.cpu, shown.busy - read.busy, shown.wait - read.wait, own(start, read),
        read.cpu - start.cpu, read.busy - start.busy, read.wait - start.wait, readStall, peak, peakAll,
        baseMiB);
    std::printf("%s entries, by date and back by name: %.2f s, main thread's share %.3f s (CPU %.3f s), late "
                "turns %.3f s of which %.3f s waiting for a core, longest stall %.3f s\n",
                qPrintable(benchCount(entries)), sortEnd.wall, own(sortStart, sortEnd),
                sortEnd.cpu - sortStart.cpu, sortEnd.busy - sortStart.busy, sortEnd.wait - sortStart.wait,
                sortStall);
    // For the scaling run: the whole process's CPU, every thread, from the request to the rows shown.
    if (scaling)
        std::printf("  process CPU to the rows shown: %.3f s\n", readCpu);
    std::fflush(stdout);
    return 0;
}

// A folder of `entries` empty files of a few kinds (one in a hundred a folder), made with plain
// system calls, timed by the run itself. False when it could not be made whole: a child would wait
// for rows that never come.
bool benchMakeFolder(const QString &folder, int entries)
{
    QDir().mkpath(folder);
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY);
    const char *kinds[] = {".txt", ".pdf", ".png", ".md", ".cpp", ""};
    char entry[64];
    int failed = 0, failure = 0;
    for (int i = 0; i < entries && fd >= 0; ++i) {
        const int n = int(qint64(i) * 7919 % entries);
        std::snprintf(entry, sizeof entry, "Dosya %d%s", n, kinds[i % 6]);
        bool made = false;
        if (i % 100 == 0) {
            made = ::mkdirat(fd, entry, 0755) == 0;
        } else {
            const int file = ::openat(fd, entry, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            made = file >= 0;
            if (made)
                ::close(file);
        }
        if (!made && failed++ == 0)
            failure = errno;
    }
    if (fd < 0 || failed > 0) {
        std::fprintf(stderr, "%d-entry folder: %d of %d entries not made (%s)\n", entries,
                     fd < 0 ? entries : failed, entries, std::strerror(fd < 0 ? errno : failure));
        if (fd >= 0)
            ::close(fd);
        QDir(folder).removeRecursively();
        return false;
    }
    ::close(fd);
    benchRun(QStringLiteral("ls -f '%1' > /dev/null").arg(folder)); // the folder in the caches
    return true;
}

struct BenchChildRun
{
    bool ok = false;
    double cpu = 0;       // the whole child process, every thread, user and system
    double shownCpu = -1; // of that, from asking for the folder to its rows shown (the scaling run's)
    double wall = 0;
};

// The child above on `folder`, on a home of its own under `base`.
BenchChildRun benchRunChild(const QString &base, const QString &folder, int entries, bool scaling = false,
                            const BenchLook &look = {})
{
    const QString home = base + QStringLiteral("/million-home");
    QDir().mkpath(home);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(scaling ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    // The child is reaped by this process, so its time lands in the children's count.
    const auto childrenCpu = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double cpu0 = childrenCpu();
    QElapsedTimer timer;
    timer.start();
    QStringList arguments{QStringLiteral("--million-child"), folder, QString::number(entries), look.view,
                          QString::number(look.size.width()), QString::number(look.size.height())};
    if (scaling)
        arguments.append(QStringLiteral("--scaling"));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    BenchChildRun run;
    if (scaling) {
        const QByteArray printed = child.readAllStandardOutput();
        std::fwrite(printed.constData(), 1, size_t(printed.size()), stdout);
        const QByteArray mark("process CPU to the rows shown: ");
        const qsizetype at = printed.indexOf(mark);
        if (at >= 0)
            run.shownCpu = printed.mid(at + mark.size()).split(' ').value(0).toDouble();
    }
    run.wall = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = childrenCpu() - cpu0;
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

// A folder of a million entries, then the child above on it: in the icon view, then the details.
bool benchMillion(const QString &base)
{
    const QString folder = base + QStringLiteral("/million");
    if (!benchMakeFolder(folder, millionEntries))
        return false;
    bool ok = true;
    for (const QString &view : {QStringLiteral("icons"), QStringLiteral("details")})
        ok = benchRunChild(base, folder, millionEntries, false, BenchLook{view, {1200, 800}}).ok && ok;
    // A million entries are removed at once, not left for the temporary folder's own cleanup.
    QDir(folder).removeRecursively();
    return ok;
}


// How the browser's cost grows with the folder: the child on 100,000 and on 1,000,000 entries,
// in turn, and the CPU of each (medians), all its threads from the request to the rows shown, and
// the whole process start to end: ten times the entries should cost no more than eleven times
// the CPU.
bool benchScaling(const QString &base, int rounds)
{
    constexpr int smallEntries = millionEntries / 10;
    const QString small = base + QStringLiteral("/hundred-thousand");
    const QString large = base + QStringLiteral("/million");
    bool ok = benchMakeFolder(small, smallEntries) && benchMakeFolder(large, millionEntries);
    std::vector<double> smallCpu, largeCpu, smallShown, largeShown, smallWall, largeWall, loads;
    for (int round = 0; ok && round < rounds; ++round) {
        const BenchChildRun a = benchRunChild(base, small, smallEntries, true);
        const BenchChildRun b = benchRunChild(base, large, millionEntries, true);
        ok = a.ok && b.ok;
        smallCpu.push_back(a.cpu);
        largeCpu.push_back(b.cpu);
        smallShown.push_back(a.shownCpu);
        largeShown.push_back(b.shownCpu);
        smallWall.push_back(a.wall);
        largeWall.push_back(b.wall);
        const double load = loadAverage();
        loads.push_back(load);
        std::printf(
            "round %d at load %.1f: process CPU to the rows shown 100,000 entries %.2f s, 1,000,000 entries "
            "%.2f s, ratio %.2f; whole process %.2f s (wall %.2f s) and %.2f s (wall %.2f s), ratio %.2f\n",
            round + 1, load, a.shownCpu, b.shownCpu, b.shownCpu / a.shownCpu, a.cpu, a.wall, b.cpu, b.wall,
            b.cpu / a.cpu);
        std::fflush(stdout);
    }
    QDir(small).removeRecursively();
    QDir(large).removeRecursively();
    if (!ok)
        return false;
    const double smallMedian = median(smallShown);
    const double largeMedian = median(largeShown);
    std::printf(
        "browser's process CPU from the request to the rows shown (medians of %d, load %.1f to %.1f): "
        "100,000 "
        "entries %.2f s, 1,000,000 entries %.2f s, ratio %.2f (limit 11); the whole process, start to end, "
        "%.2f s and %.2f s (ratio %.2f), wall %.2f s and %.2f s\n",
        rounds, *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()),
        smallMedian, largeMedian, largeMedian / smallMedian, median(smallCpu), median(largeCpu),
        median(largeCpu) / median(smallCpu), median(smallWall), median(largeWall));
    return true;
}

// The whole program: "--files-search-print" on 10,000 entries, start to end, against find; and
// the least any command of the executable costs, "--version", against one rename by `mv`.
void benchPrint(const QString &base)
{
    // Each side runs this many times, alternating, and the medians are compared.
    constexpr int rounds = 20;
    const QString small = base + QStringLiteral("/small");
    for (int folder = 0; folder < 100; ++folder) {
        const QString path = small + QStringLiteral("/k%1/a%2").arg(folder / 10).arg(folder);
        QDir().mkpath(path);
        for (int i = 0; i < 100; ++i)
            benchTouch(path + (i == 0 ? QStringLiteral("/Rapor-%1.md").arg(folder) : QStringLiteral("/not-%1.txt").arg(i)));
    }
    const QString home = base + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString program = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");
    const QStringList printArgs{QStringLiteral("--files-search-print"), small, QStringLiteral("rapor*")};
    const QStringList findArgs{small, QStringLiteral("-name"), QStringLiteral(".*"), QStringLiteral("-prune"),
                               QStringLiteral("-o"), QStringLiteral("-iname"), QStringLiteral("rapor*"),
                               QStringLiteral("-print")};
    // Each side started directly, not through a shell: whole process against whole process. The
    // floors: our executable alone, printing the search of an empty folder; our program with its
    // windowed library loaded, ended at once by the library's refusal to open windows on no
    // display; and bare Qt programs that load the core library only, or the widget library too,
    // and end. The rename goes there and back, so each round starts from the same file.
    const QString empty = base + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const QString there = base + QStringLiteral("/rename-a");
    const QString back = base + QStringLiteral("/rename-b");
    benchTouch(there);
    struct Side
    {
        const char *name;
        QString program;
        QStringList arguments;
        std::vector<double> times;
        bool display = true;
    };
    std::vector<Side> sides{
        {"print", program, printArgs, {}},
        {"find", QStringLiteral("find"), findArgs, {}},
        {"loaded", program, {QStringLiteral("--select"), QStringLiteral("files")}, {}, false},
        {"alone", program, {QStringLiteral("--files-search-print"), empty, QStringLiteral("rapor*")}, {}},
        {"qtcore", QStringLiteral(TESSARAN_BENCH_DIR "/bench_floor_qt_core"), {}, {}},
        {"qtwidgets", QStringLiteral(TESSARAN_BENCH_DIR "/bench_floor_qt_widgets"), {}, {}},
        {"version", program, {QStringLiteral("--version")}, {}},
        {"mv", QStringLiteral("mv"), {there, back}, {}},
        {"mv back", QStringLiteral("mv"), {back, there}, {}},
    };
    for (Side &side : sides) // each side's files in the page cache
        benchProgram(side.program, side.arguments, home, side.display);
    for (int round = 0; round < rounds; ++round)
        for (Side &side : sides)
            side.times.push_back(benchProgram(side.program, side.arguments, home, side.display));
    const double load = loadAverage();
    const double printTime = median(sides[0].times);
    const double printFind = median(sides[1].times);
    std::printf("--files-search-print, whole process, 10,000 entries (medians of %d, load %.1f): %.4f s; find %.4f s "
                "(ratio %.2f, limit 1.3)\n",
                rounds, load, printTime, printFind, printTime / printFind);
    std::printf("  floors against find: our executable alone (empty folder) %.4f s (ratio %.2f); with its windowed "
                "library loaded %.4f s (ratio %.2f); bare Qt Core program %.4f s (ratio %.2f); bare program linked "
                "to Qt Widgets %.4f s (ratio %.2f)\n",
                median(sides[3].times), median(sides[3].times) / printFind, median(sides[2].times),
                median(sides[2].times) / printFind, median(sides[4].times),
                median(sides[4].times) / printFind, median(sides[5].times),
                median(sides[5].times) / printFind);
    std::vector<double> renames = sides[7].times;
    renames.insert(renames.end(), sides[8].times.begin(), sides[8].times.end());
    const double rename = median(renames);
    const double version = median(sides[6].times);
    std::printf("--version, whole process, against one rename by mv (medians of %d, load %.1f): %.4f s; mv %.4f s "
                "(ratio %.2f); bare Qt Core program %.4f s (ratio %.2f)\n",
                rounds, load, version, rename, version / rename, median(sides[4].times),
                median(sides[4].times) / rename);
}

} // namespace

int main(int argc, char **argv)
{
    // "--million-child FOLDER ENTRIES VIEW WIDTH HEIGHT [--scaling]": one window, in this process.
    if ((argc == 7 || argc == 8) && std::string(argv[1]) == "--million-child")
        return benchMillionChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argc == 8,
                                 BenchLook{QString::fromLocal8Bit(argv[4]), QSize(std::atoi(argv[5]), std::atoi(argv[6]))});
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/bench-files-windows-XXXXXX"));
    // "--million" runs the million-entry case alone.
    if (argc == 2 && std::string(argv[1]) == "--million") {
        return benchMillion(dir.path()) ? 0 : 1;
    }
    // "--scaling [rounds]" runs the browser on a tenth of a million entries and on a million, in turn.
    if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--scaling")
        return benchScaling(dir.path(), argc == 3 ? std::max(1, std::atoi(argv[2])) : 3) ? 0 : 1;
    // "--print" runs the whole-program print and start-up case alone.
    if (argc == 2 && std::string(argv[1]) == "--print") {
        benchPrint(dir.path());
        return 0;
    }
    // Each side runs this many times, alternating, and the medians are compared: the machine is
    // shared, and one run of either side can be slowed by others.
    constexpr int rounds = 5;

    // Listing: 100,000 entries read and sorted by name once.
    const QString flat = dir.path() + QStringLiteral("/flat");
    QDir().mkpath(flat);
    for (int i = 0; i < 100000; ++i)
        benchTouch(flat + QStringLiteral("/Dosya %1.txt").arg(i * 7919 % 100000));
    // What a running program has loaded anyway (the type database), and the disk caches of both
    // sides, outside the timing.
    QDir().mkpath(dir.path() + QStringLiteral("/warm"));
    benchTouch(dir.path() + QStringLiteral("/warm/a.warm"));
    DirectoryReader::readNow(QUrl::fromLocalFile(dir.path() + QStringLiteral("/warm")));
    benchRun(QStringLiteral("ls -f '%1' > '%2/names'").arg(flat, dir.path()));
    std::vector<double> readTimes, sortTimes, lsTimes, sortOnlyTimes;
    qsizetype shownCount = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const auto result = DirectoryReader::readNow(QUrl::fromLocalFile(flat));
        const QList<FileItemPtr> items = std::get<QList<FileItemPtr>>(result);
        readTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        const QList<FileItemPtr> shown =
            BrowserRules::shown(items, std::nullopt, QString(), false, FileSortKey::name, true);
        sortTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        shownCount = shown.size();
        lsTimes.push_back(benchRun(QStringLiteral("ls -f '%1' | LC_ALL=C.UTF-8 sort > /dev/null").arg(flat)));
        sortOnlyTimes.push_back(benchRun(QStringLiteral("LC_ALL=C.UTF-8 sort '%1/names' > /dev/null").arg(dir.path())));
    }
    const double readTime = median(readTimes);
    const double sortTime = median(sortTimes);
    const double ls = median(lsTimes);
    const double sortOnly = median(sortOnlyTimes);
    std::printf("listing (medians of %d): %lld entries, read %.3f s + sort %.3f s; ls|sort %.3f s (ratio %.2f, "
                "limit 4); sort alone %.3f s (pass ratio %.2f, limit 1)\n",
                rounds, static_cast<long long>(shownCount), readTime, sortTime, ls, (readTime + sortTime) / ls,
                sortOnly, sortTime / sortOnly);

    // Search: 200,000 entries in 2,000 folders, about 2,000 matches.
    const QString tree = dir.path() + QStringLiteral("/tree");
    for (int folder = 0; folder < 2000; ++folder) {
        const QString path = tree + QStringLiteral("/k%1/a%2").arg(folder / 50).arg(folder);
        QDir().mkpath(path);
        for (int i = 0; i < 100; ++i)
            benchTouch(path + (i == 0 ? QStringLiteral("/Rapor-%1.md").arg(folder)
                                      : QStringLiteral("/not-%1.txt").arg(i)));
    }
    std::vector<double> searchTimes, findTimes;
    int found = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto search = DeepSearch::make(QUrl::fromLocalFile(tree), QStringLiteral("rapor*"), false);
        found = 0;
        bool done = false;
        search->onBatch = [&](const QList<FileItemPtr> &batch, bool finished) {
            found += int(batch.size());
            done = finished;
        };
        search->start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        searchTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        findTimes.push_back(benchRun(
            QStringLiteral("find '%1' -name '.*' -prune -o -iname 'rapor*' -print > /dev/null").arg(tree)));
    }
    const double searchTime = median(searchTimes);
    const double find = median(findTimes);
    std::printf("deep search (medians of %d): %d matches in %.3f s; find %.3f s (ratio %.2f, limit 1.5)\n", rounds,
                found, searchTime, find, searchTime / find);

    // Depth: 10,000 entries on a chain 100 folders deep, 100 in each, one match in each.
    const QString deep = dir.path() + QStringLiteral("/deep");
    {
        QString folder = deep;
        for (int level = 0; level < 100; ++level) {
            folder += QStringLiteral("/kat%1").arg(level);
            QDir().mkpath(folder);
            benchTouch(folder + QStringLiteral("/Rapor-%1.md").arg(level));
            for (int i = 0; i < 98; ++i)
                benchTouch(folder + QStringLiteral("/not-%1.txt").arg(i));
        }
    }
    std::vector<double> deepTimes, deepFindTimes;
    int deepFound = 0;
    for (int round = 0; round < rounds * 2; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto search = DeepSearch::make(QUrl::fromLocalFile(deep), QStringLiteral("rapor*"), false);
        deepFound = 0;
        bool done = false;
        search->onBatch = [&](const QList<FileItemPtr> &batch, bool finished) {
            deepFound += int(batch.size());
            done = finished;
        };
        search->start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        deepTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        deepFindTimes.push_back(benchRun(
            QStringLiteral("find '%1' -name '.*' -prune -o -iname 'rapor*' -print > /dev/null").arg(deep)));
    }
    const double deepTime = median(deepTimes);
    const double deepFind = median(deepFindTimes);
    std::printf("deep tree, 100 levels (medians of %d): %d matches in %.4f s; find %.4f s (ratio %.2f, limit 1.3)\n",
                rounds * 2, deepFound, deepTime, deepFind, deepTime / deepFind);

    benchPrint(dir.path());
    return benchMillion(dir.path()) ? 0 : 1;
}
