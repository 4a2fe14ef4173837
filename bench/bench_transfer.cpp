// TransferJob against `cp -a` in one run, on the same sources, each copy into a fresh
// destination: one 1 GiB file (target: at least 0.95 of cp's throughput) and 10,000 files of
// 1–8 KiB in 100 folders (target: at most 1.1 of cp's time). `dd` with direct I/O on the large
// file gives the disk's own limit.
// Then what users run: the whole program against the system tools, started and reaped here
// (posix_spawn, wait4), the two alternating run by run, each on a fresh destination made and
// synced outside the timing; medians of 9 runs of each (41 for the rename) and their ratio, with
// the load:
// - a copy of one 1 GiB file against `cp -a` (at most 1.0),
// - a copy of 20,000 files of 1–4 KiB in 100 folders against `cp -a` (at most 1.0),
// - a move of one folder on the same volume, a rename, against `mv` (at most 1.5),
// - a move from memory (/dev/shm) to the disk against `mv`: 20,000 small files, and a tree 100
//   deep (at most 1.2).
// Limits of these figures: they are wall times of whole processes, start-up included, on the
// page cache (sources read before; nothing is synced after a copy, by either side, so the disk's
// own speed is not in them); they hold for the volume of the bench's folder (under /tmp, or
// TESSARAN_BENCH_ROOT), which may be memory on other machines; on a loaded machine both sides
// wait for the processors, and the CPU seconds (user + system) printed beside say what each
// used; a ratio under 1.1 is within the spread of one run at a load over 4.
// "--ratios-only" runs only these whole-process cases.
#include "files/engine/TransferJob.h"

#include "BenchChildren.h"
#include "BenchStats.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 bigSize = qint64(1) << 30;
QString g_root;

QString benchBig()
{
    return g_root + QStringLiteral("/src/big.bin");
}

QString benchSmall()
{
    return g_root + QStringLiteral("/src/small");
}

void benchMakeSources()
{
    QDir().mkpath(benchSmall());
    QFile big(benchBig());
    big.open(QIODevice::WriteOnly);
    QByteArray block(8 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qint64 written = 0; written < bigSize; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        big.write(block);
    }
    big.close();
    for (int i = 0; i < 10000; ++i) {
        const QString folder = benchSmall() + QStringLiteral("/d%1").arg(i % 100);
        if (i < 100)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/f%1.dat").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1024 + int(random.bounded(7 * 1024 + 1)), char('a' + i % 26)));
    }
    ::sync();
}

// A fresh, empty destination with the disk settled, outside the timing.
QString benchFreshDestination()
{
    const QString destination = g_root + QStringLiteral("/dst");
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    ::sync();
    return destination;
}

double benchCp(const QString &source, const QString &destination)
{
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, destination + QLatin1Char('/')});
    return double(timer.nsecsElapsed()) / 1e9;
}

double benchJob(const QString &source, const QString &destination)
{
    QElapsedTimer timer;
    timer.start();
    TransferJob job({QUrl::fromLocalFile(source)}, QUrl::fromLocalFile(destination), TransferKind::copy);
    job.run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!job.errors().isEmpty())
        std::fprintf(stderr, "transfer errors: %s\n", qPrintable(job.errors().join(QStringLiteral("; "))));
    return seconds;
}

void BM_Copy(benchmark::State &state, bool ours, bool big)
{
    const QString source = big ? benchBig() : benchSmall();
    for (auto _ : state) {
        const QString destination = benchFreshDestination();
        state.SetIterationTime(ours ? benchJob(source, destination) : benchCp(source, destination));
    }
    if (big)
        state.SetBytesProcessed(state.iterations() * bigSize);
}


const QString benchProgram = QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran");

// 20,000 files of 1–4 KiB in 100 folders, or 100 folders one in another with 10 files each.
void benchMakeTree(const QString &root, bool deep)
{
    QRandomGenerator random(11);
    QString folder = root;
    for (int d = 0; d < 100; ++d) {
        folder = deep ? folder + QStringLiteral("/d%1").arg(d) : root + QStringLiteral("/d%1").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < (deep ? 10 : 200); ++i) {
            QFile file(folder + QStringLiteral("/f%1.dat").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(1024 + int(random.bounded(3 * 1024 + 1)), char('a' + i % 26)));
        }
    }
}

struct BenchTimes
{
    double wall = 0;
    double cpu = 0; // user + system of the child
};

// One whole process, its output discarded: its wall time from start to reaping and its CPU time.
BenchTimes benchRun(const QString &program, const QStringList &arguments)
{
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        args.push_back(QFile::encodeName(argument));
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = benchSpawnQuiet(args, benchEnvironmentWith({}));
    int status = 0;
    struct rusage usage {};
    if (pid > 0)
        ::wait4(pid, &status, 0, &usage);
    BenchTimes times;
    times.wall = double(timer.nsecsElapsed()) / 1e9;
    times.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s %s failed (status %d)\n", qPrintable(program), qPrintable(arguments.join(' ')), status);
    return times;
}

constexpr int benchRuns = 9;

// The tool and the program in turn, each after `prepare` (outside the timing); the median of
// each, their ratio and the load before and after.
void benchRatio(const char *what, double target, const std::function<void()> &prepare, const std::function<BenchTimes()> &tool,
                const std::function<BenchTimes()> &ours, const char *toolName, int runs = benchRuns)
{
    const std::string loadBefore = loadAverages();
    std::vector<double> theirs, mine, theirCpu, myCpu;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const BenchTimes t = tool();
        prepare();
        const BenchTimes o = ours();
        theirs.push_back(t.wall);
        theirCpu.push_back(t.cpu);
        mine.push_back(o.wall);
        myCpu.push_back(o.cpu);
    }
    const double t = median(theirs);
    const double o = median(mine);
    std::printf("%s: Tessaran %.3f s (CPU %.3f s), %s %.3f s (CPU %.3f s): time ratio %.3f, at most %.1f; medians of %d, "
                "load %s -> %s\n",
                what, o, median(myCpu), toolName, t, median(theirCpu), o / t, target, runs, loadBefore.c_str(),
                loadAverages().c_str());
    std::fflush(stdout);
}

void benchEmpty(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::sync();
}

void benchRatios(const QString &root, const QString &big)
{
    const QString copies = root + QStringLiteral("/copies");
    const QStringList cpArgs{QStringLiteral("-a")};
    const auto cp = [&](const QString &source) {
        return benchRun(QStringLiteral("cp"), cpArgs + QStringList{source, copies + QLatin1Char('/')});
    };
    const auto copy = [&](const QString &source) {
        return benchRun(benchProgram, {QStringLiteral("--files-transfer"), QStringLiteral("copy"), copies, source});
    };
    // The sources are read once before, so both sides copy from the page cache.
    benchEmpty(copies);
    cp(big);
    benchRatio("copy of one 1 GiB file", 1.0, [&] { benchEmpty(copies); }, [&] { return cp(big); }, [&] { return copy(big); },
               "cp -a");

    const QString small = root + QStringLiteral("/small20k");
    QDir(small).removeRecursively();
    benchMakeTree(small, false);
    benchEmpty(copies);
    cp(small);
    benchRatio("copy of 20,000 small files", 1.0, [&] { benchEmpty(copies); }, [&] { return cp(small); },
               [&] { return copy(small); }, "cp -a");
    QDir(copies).removeRecursively();

    // One folder renamed into another folder of the same volume, and put back outside the timing;
    // a few milliseconds a run, so more runs than the copies for a steady median.
    const QString moved = root + QStringLiteral("/moved");
    QDir().mkpath(moved);
    const auto putBack = [&] {
        if (QFileInfo::exists(moved + QStringLiteral("/small20k")))
            QDir().rename(moved + QStringLiteral("/small20k"), small);
        ::sync();
    };
    benchRatio("move of one folder on the same volume", 1.5, putBack,
               [&] { return benchRun(QStringLiteral("mv"), {small, moved + QLatin1Char('/')}); },
               [&] { return benchRun(benchProgram, {QStringLiteral("--files-transfer"), QStringLiteral("move"), moved, small}); },
               "mv", 41);
    putBack();
    QDir(small).removeRecursively();
    QDir(moved).removeRecursively();

    QTemporaryDir memory(QStringLiteral("/dev/shm/bench-move-XXXXXX"));
    const QString source = memory.path() + QStringLiteral("/tree");
    const QString destination = root + QStringLiteral("/moved");
    for (const bool deep : {false, true}) {
        const auto prepare = [&] {
            QDir(source).removeRecursively();
            benchMakeTree(source, deep);
            benchEmpty(destination);
        };
        benchRatio(deep ? "move across file systems, a tree 100 deep" : "move across file systems, 20,000 small files", 1.2,
                   prepare, [&] { return benchRun(QStringLiteral("mv"), {source, destination + QLatin1Char('/')}); },
                   [&] {
                       return benchRun(benchProgram, {QStringLiteral("--files-transfer"), QStringLiteral("move"), destination, source});
                   },
                   "mv");
    }
    QDir(destination).removeRecursively();
}

// The bench's own folder: under /tmp unless TESSARAN_BENCH_ROOT names another.
QString benchRootParent()
{
    const QString given = qEnvironmentVariable("TESSARAN_BENCH_ROOT");
    return given.isEmpty() ? QStringLiteral("/tmp") : given;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(benchRootParent() + QStringLiteral("/bench-transfer-XXXXXX"));
    g_root = dir.path();
    if (app.arguments().contains(QStringLiteral("--ratios-only"))) {
        benchMakeSources();
        benchRatios(g_root, benchBig());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchMakeSources();

    // cp, then ours, for each fixture: both read the same cached sources.
    for (const bool big : {true, false}) {
        const char *what = big ? "1GiB" : "10k_small";
        benchmark::RegisterBenchmark((std::string("cp_a/") + what).c_str(), BM_Copy, false, big)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("TransferJob/") + what).c_str(), BM_Copy, true, big)
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto time = [&](const std::string &name) { return reporter.meanOf(name); };
    const double cpBig = time("cp_a/1GiB");
    const double jobBig = time("TransferJob/1GiB");
    const double cpSmall = time("cp_a/10k_small");
    const double jobSmall = time("TransferJob/10k_small");
    if (cpBig > 0 && jobBig > 0)
        std::printf("1 GiB file: TransferJob %.0f MB/s, cp -a %.0f MB/s (throughput ratio %.3f, at least 0.95)\n",
                    bigSize / jobBig / 1e6, bigSize / cpBig / 1e6, cpBig / jobBig);
    if (cpSmall > 0 && jobSmall > 0)
        std::printf("10,000 small files: TransferJob %.3f s, cp -a %.3f s (time ratio %.3f, at most 1.1)\n", jobSmall,
                    cpSmall, jobSmall / cpSmall);

    // The disk's own limit, past the page cache.
    const QString destination = benchFreshDestination();
    QElapsedTimer timer;
    timer.start();
    const int dd = QProcess::execute(QStringLiteral("dd"),
                                     {QStringLiteral("if=") + benchBig(), QStringLiteral("of=") + destination + QStringLiteral("/dd.bin"),
                                      QStringLiteral("iflag=direct"), QStringLiteral("oflag=direct"), QStringLiteral("bs=8M"),
                                      QStringLiteral("status=none")});
    const double ddSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (dd == 0)
        std::printf("disk limit (dd iflag=direct oflag=direct bs=8M): %.0f MB/s\n", bigSize / ddSeconds / 1e6);
    else
        std::printf("disk limit: dd with direct I/O failed here (status %d)\n", dd);
    std::fflush(stdout);
    benchRatios(g_root, benchBig());
    return 0;
}
