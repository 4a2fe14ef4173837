// A full run of the system checks on fake tools that each take 0.2 s, against its slowest chain
// alone (the login shell, then six git runs). The items run side by side, so the run should
// last little longer than that chain, also on a pool of two threads.
#include "doctor/DoctorStore.h"
#include "platform/FileSystem.h"
#include "platform/LoginShell.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString g_folder;

QString fakeTool(const QString &name, const QByteArray &body)
{
    const QString path = g_folder + QStringLiteral("/t/") + name;
    QDir().mkpath(g_folder + QStringLiteral("/t"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("#!/bin/sh\nsleep 0.2\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void setUpTools()
{
    const QString developer = g_folder + QStringLiteral("/Xcode.app/Contents/Developer");
    QDir().mkpath(developer);
    const QString git = fakeTool(QStringLiteral("git"), "echo 'git version 2.40.0'\n");
    SystemInfo::setAccountShell(fakeTool(QStringLiteral("zsh"), "echo '@@dr tool git " + git.toUtf8() +
                                                                    "'\necho '@@dr ulimit 4096'\n"));
    ToolPaths::set(QStringLiteral("git"), git);
    ToolPaths::set(QStringLiteral("xcode-select"),
                   fakeTool(QStringLiteral("xcode-select"), "echo " + developer.toUtf8() + "\n"));
    for (const char *name : {"xcrun", "xcodebuild", "launchctl", "brew", "ssh-add"})
        ToolPaths::set(QString::fromLatin1(name), fakeTool(QString::fromLatin1(name), ""));
    ToolPaths::set(QStringLiteral("brew-local"), g_folder + QStringLiteral("/none"));
}

void BM_FullRun(benchmark::State &state)
{
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    if (state.range(0) > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(static_cast<int>(state.range(0)));
    DoctorStore store;
    QEventLoop loop;
    QObject::connect(&store, &DoctorStore::changed, &loop, [&] {
        if (!store.running())
            loop.quit();
    });
    for (auto _ : state) {
        store.run();
        loop.exec();
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
}

void BM_SlowestChain(benchmark::State &state)
{
    const QString shell = LoginShell::program();
    const QString git = ToolPaths::path(QStringLiteral("git"));
    for (auto _ : state) {
        CommandRunner::run(
            shell, LoginShell::arguments(QStringLiteral("x")),
            DoctorStore::probeEnvironment(shell), std::nullopt, 10, CommandRunner::Session::own);
        for (int i = 0; i < 6; ++i)
            CommandRunner::run(git, {QStringLiteral("config")}, std::nullopt, std::nullopt, 4);
    }
}

} // namespace

BENCHMARK(BM_SlowestChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FullRun)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = folder.path();
    QDir().mkpath(g_folder + QStringLiteral("/home"));
    FileSystem::setHomeFolder(g_folder + QStringLiteral("/home"));
    FileSystem::setSystemRoot(g_folder + QStringLiteral("/root"));
    setUpTools();

    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter
    {
        double chain = 0;
        std::vector<std::pair<std::string, double>> runs;
        void ReportRuns(const std::vector<Run> &list) override
        {
            for (const Run &run : list) {
                if (run.run_name.function_name == "BM_SlowestChain")
                    chain = run.GetAdjustedRealTime();
                else
                    runs.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
            }
            ConsoleReporter::ReportRuns(list);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[name, time] : reporter.runs)
        if (reporter.chain > 0)
            std::printf("%s / slowest chain: %.2f (target <= 1.30)\n", name.c_str(), time / reporter.chain);
    return 0;
}
