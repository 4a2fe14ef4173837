// Scroll events through the mouse service's tap with passthrough settings, against the same
// stream through a tap that returns each event unchanged. The target: the service keeps at least
// 0.8 of the bare tap's throughput (the printed ratio).
#include "mouse/MouseService.h"
#include "platform/Defaults.h"
#include "platform/sim/SimEventTaps.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

SessionEvent benchNotch(qint64 line)
{
    SessionEvent event;
    event.type = SessionEvent::scrollWheel;
    event.setIntegerValue(SessionEvent::scrollWheelEventDeltaAxis1, line);
    event.setDoubleValue(SessionEvent::scrollWheelEventFixedPtDeltaAxis1, double(line));
    event.setDoubleValue(SessionEvent::scrollWheelEventPointDeltaAxis1, double(line) * 10);
    return event;
}

// Plays `count` notches through the stream; returns seconds.
double benchPlay(SimEventTaps &taps, int count)
{
    const SessionEvent up = benchNotch(1);
    const SessionEvent down = benchNotch(-1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        benchmark::DoNotOptimize(taps.inject(i % 2 ? up : down));
        if ((i & 1023) == 1023)
            taps.clearDelivered();
    }
    taps.clearDelivered();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct BenchWorld
{
    BenchWorld()
        : defaults(QStringLiteral("bench.mouse"), home.path())
    {
        SessionEventStream::setShared(&taps);
    }
    ~BenchWorld() { SessionEventStream::setShared(nullptr); }

    QTemporaryDir home;
    Defaults defaults;
    SimEventTaps taps;
};

void installIdentityTap(BenchWorld &world, std::shared_ptr<EventTap> &tap)
{
    tap = world.taps.createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                               SessionEventStream::tapOptionDefault, MouseService::eventMask,
                               [](quint32, const SessionEvent &event) { return std::optional<SessionEvent>(event); });
    tap->setScheduled(true);
    tap->enable(true);
}

std::unique_ptr<MouseService> startPassthroughService(BenchWorld &world)
{
    auto service = std::make_unique<MouseService>(world.taps, HIDSystem::shared(), HIDEventSystem::shared(),
                                                  world.defaults);
    MouseSettingsBook book;
    book.perKind.insert(PointingKind::mouse, MouseDeviceSettings::defaults(PointingKind::trackpad));
    service->setBook(book);
    service->setWanted(true);
    return service;
}

void BM_IdentityTap(benchmark::State &state)
{
    BenchWorld world;
    std::shared_ptr<EventTap> tap;
    installIdentityTap(world, tap);
    for (auto _ : state)
        benchPlay(world.taps, 1000);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_MouseServiceTap(benchmark::State &state)
{
    BenchWorld world;
    const auto service = startPassthroughService(world);
    for (auto _ : state)
        benchPlay(world.taps, 1000);
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_IdentityTap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseServiceTap)->Unit(benchmark::kMicrosecond);

// Both streams in turns, best of five, so the ratio is not skewed by a noisy neighbour.
void benchPrintRatio()
{
    constexpr int events = 200000;
    double bare = 1e9;
    double ours = 1e9;
    for (int round = 0; round < 5; ++round) {
        {
            BenchWorld world;
            std::shared_ptr<EventTap> tap;
            installIdentityTap(world, tap);
            bare = std::min(bare, benchPlay(world.taps, events));
        }
        {
            BenchWorld world;
            const auto service = startPassthroughService(world);
            ours = std::min(ours, benchPlay(world.taps, events));
        }
    }
    const double ratio = bare / ours;
    std::printf("mouse tap throughput: %.0f events/s bare, %.0f events/s through the service, ratio %.2f "
                "(target >= 0.80) %s\n",
                events / bare, events / ours, ratio, ratio >= 0.8 ? "OK" : "BELOW TARGET");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchPrintRatio();
    return 0;
}
