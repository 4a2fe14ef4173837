// The covering of a window of ours, judged against real clients under openbox (no compositing
// manager on the tests' display).
#include "XSession.h"

#include "platform/x11/X11CompositorWatch.h"
#include "platform/x11/X11CoverWatch.h"

#include <memory>

namespace {

using XSession::Client;

// Without a compositing manager the server tells the covering: other programs' windows coming and
// going elsewhere on the screen never wake the watch.
TEST(X11CoverWatchTest, OtherWindowsComingAndGoingElsewhereDoNotWakeIt)
{
    TESSARAN_REQUIRE_X11();
    Client watched({.windowClass = QStringLiteral("Izlenen"),
                    .titles = {QStringLiteral("İzlenen")},
                    .extra = {QStringLiteral("--geometry"), QStringLiteral("200x150+1600+1000")}});
    ASSERT_TRUE(watched.waitReady());
    X11CompositorWatch compositor; // passed in as the program does
    const std::unique_ptr<X11CoverWatch> watch = X11CoverWatch::watch(watched.windows()[0], &compositor);
    ASSERT_TRUE(watch);
    XSession::waitUntil([] { return false; }, 200);
    const int before = watch->dispatches();

    Client churn({.windowClass = QStringLiteral("Gelip"),
                  .titles = {},
                  .extra = {QStringLiteral("--geometry"), QStringLiteral("300x200+40+40")}});
    for (int i = 0; i < 6; ++i) {
        const quint32 id = churn.send(QStringLiteral("open Gelip giden %1").arg(i));
        ASSERT_NE(id, 0u);
        churn.send(QStringLiteral("close %1").arg(id, 0, 16));
        ASSERT_TRUE(churn.waitClosed(id));
    }
    XSession::waitUntil([] { return false; }, 300);
    EXPECT_EQ(watch->dispatches() - before, 0);
    EXPECT_FALSE(watch->covered());
}

} // namespace
