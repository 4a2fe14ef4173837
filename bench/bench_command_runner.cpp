// Start-to-result cost of CommandRunner::run against a bare posix_spawn + waitpid of the same
// program. The ratio is the price of pipes, the clean environment and the wait on the child.
#include "app/CommandRunner.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

double g_bareSeconds = 0;

void BM_BareSpawn(benchmark::State &state)
{
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
        int status = 0;
        waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(status);
    }
}

void BM_CommandRunner(benchmark::State &state)
{
    for (auto _ : state) {
        CommandResult r = CommandRunner::run(QStringLiteral("/bin/true"), {}, std::nullopt, std::nullopt, 10.0);
        benchmark::DoNotOptimize(r.status);
    }
}

} // namespace

BENCHMARK(BM_BareSpawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandRunner)->Unit(benchmark::kMicrosecond);

// Reports the ratio alongside the two timings.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter
    {
        double bare = 0, runner = 0;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs) {
                if (run.run_name.function_name == "BM_BareSpawn")
                    bare = run.GetAdjustedRealTime();
                else if (run.run_name.function_name == "BM_CommandRunner")
                    runner = run.GetAdjustedRealTime();
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.bare > 0)
        std::printf("CommandRunner/bare spawn ratio: %.2f\n", reporter.runner / reporter.bare);
    (void)g_bareSeconds;
    return 0;
}
