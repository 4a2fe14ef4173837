// TransferJob against `cp -a` in one run, on the same sources, each copy into a fresh
// destination: one 1 GiB file (target: at least 0.95 of cp's throughput) and 10,000 files of
// 1–8 KiB in 100 folders (target: at most 1.1 of cp's time). `dd` with direct I/O on the large
// file gives the disk's own limit.
// Then the whole program against the system tools, medians of alternating runs: a move from
// memory (/dev/shm) to the disk against `mv` (20,000 small files; a tree 100 deep; target: at most
// 1.2), and a copy of 20,000 small files against `cp -a` (target: at most 1.0).
// "--ratios-only" runs only these last cases.
#include "files/engine/TransferJob.h"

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
    if (!job.errors.isEmpty())
        std::fprintf(stderr, "transfer errors: %s\n", qPrintable(job.errors.join(QStringLiteral("; "))));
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

double benchRun(const QString &program, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardOutput().constData());
    return seconds;
}

double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Alternating runs of the tool and of the program, each on a fresh source and destination made
// outside the timing; the median of each and their ratio.
void benchRatio(const char *what, double target, int runs, const std::function<void()> &prepare,
                const std::function<double()> &tool, const std::function<double()> &ours, const char *toolName)
{
    std::vector<double> theirs;
    std::vector<double> mine;
    for (int i = 0; i < runs; ++i) {
        prepare();
        theirs.push_back(tool());
        prepare();
        mine.push_back(ours());
    }
    const double t = benchMedian(theirs);
    const double o = benchMedian(mine);
    std::printf("%s: Tessaran %.3f s, %s %.3f s (time ratio %.3f, at most %.1f)\n", what, o, toolName, t, o / t, target);
    std::fflush(stdout);
}

void benchRatios(const QString &diskRoot)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/bench-move-XXXXXX"));
    const QString source = memory.path() + QStringLiteral("/tree");
    const QString destination = diskRoot + QStringLiteral("/moved");
    for (const bool deep : {false, true}) {
        const auto prepare = [&] {
            QDir(source).removeRecursively();
            QDir(destination).removeRecursively();
            QDir().mkpath(destination);
            benchMakeTree(source, deep);
            ::sync();
        };
        benchRatio(deep ? "move across file systems, a tree 100 deep" : "move across file systems, 20,000 small files",
                   1.2, 5, prepare, [&] { return benchRun(QStringLiteral("mv"), {source, destination + QLatin1Char('/')}); },
                   [&] {
                       return benchRun(benchProgram, {QStringLiteral("--files-transfer"), QStringLiteral("move"), destination, source});
                   },
                   "mv");
    }
    const QString small = diskRoot + QStringLiteral("/small20k");
    QDir(small).removeRecursively();
    benchMakeTree(small, false);
    const QString copies = diskRoot + QStringLiteral("/copies");
    const auto fresh = [&] {
        QDir(copies).removeRecursively();
        QDir().mkpath(copies);
        ::sync();
    };
    benchRatio("copy of 20,000 small files", 1.0, 5, fresh,
               [&] { return benchRun(QStringLiteral("cp"), {QStringLiteral("-a"), small, copies + QLatin1Char('/')}); },
               [&] { return benchRun(benchProgram, {QStringLiteral("--files-transfer"), QStringLiteral("copy"), copies, small}); },
               "cp -a");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--ratios-only"))) {
        QTemporaryDir dir(QStringLiteral("/var/tmp/bench-transfer-XXXXXX"));
        benchRatios(dir.path());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // On the disk (/tmp may be in memory elsewhere).
    QTemporaryDir dir(QStringLiteral("/var/tmp/bench-transfer-XXXXXX"));
    g_root = dir.path();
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
    benchRatios(g_root);
    return 0;
}
