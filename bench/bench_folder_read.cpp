// Reading a folder of 20,000 files into items (DirectoryReader::read, completed on the main
// queue) and sorting them by name, against `ls -la` of the same folder in the same run
// (LC_ALL=C.UTF-8). Target: at most 2 times ls's time.
#include "files/engine/FileItem.h"
#include "files/engine/FileSorting.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

QString g_folder;

double benchLs()
{
    QProcess ls;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ls.setProcessEnvironment(environment);
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-la"), g_folder});
    ls.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

double benchReadAndSort()
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    std::size_t count = 0;
    DirectoryReader::read(QUrl::fromLocalFile(g_folder), [&](const DirectoryReader::Result &result) {
        std::vector<SortableEntry> entries;
        if (const auto *items = std::get_if<QList<FileItemPtr>>(&result)) {
            entries.reserve(std::size_t(items->size()));
            for (const FileItemPtr &item : *items)
                entries.push_back(item->sortEntry());
        }
        count = FileSorting::sorted(std::move(entries), FileSortKey::name, true).size();
        loop.quit();
    });
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (count != 20000)
        std::fprintf(stderr, "read %zu items, not 20000\n", count);
    return seconds;
}

void BM_Folder(benchmark::State &state, bool ours)
{
    for (auto _ : state)
        state.SetIterationTime(ours ? benchReadAndSort() : benchLs());
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(QStringLiteral("/tmp/bench-folder-read-XXXXXX"));
    g_folder = dir.path() + QStringLiteral("/folder");
    QDir().mkpath(g_folder);
    const char *kinds[] = {".txt", ".pdf", ".png", ".md", ".cpp", ""};
    for (int i = 0; i < 20000; ++i) {
        QFile file(g_folder + QStringLiteral("/Belge %1%2").arg(i * 7919 % 20000).arg(QLatin1String(kinds[i % 6])));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(i % 5 * 100, 'x'));
    }
    benchLs(); // caches warm for both

    benchmark::RegisterBenchmark("ls_la", BM_Folder, false)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read_and_sort", BM_Folder, true)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ls = reporter.meanOf("ls_la");
    const double ours = reporter.meanOf("read_and_sort");
    if (ls > 0 && ours > 0)
        std::printf("20,000 files: read + sort by name %.1f ms, ls -la %.1f ms (ratio %.2f, at most 2)\n", ours * 1e3,
                    ls * 1e3, ours / ls);
    std::fflush(stdout);
    return 0;
}
