#include "../support/TempHome.h"

#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "switcher/AltTabPreviews.h"

#include <gtest/gtest.h>

TEST(LRUCacheTest, CapacityEvictionAndRecency)
{
    for (int capacity : {0, -3}) {
        LRUCache<int, int> cache(capacity);
        cache.set(1, 1);
        cache.set(2, 2);
        EXPECT_EQ(cache.count(), 1);
        EXPECT_FALSE(cache.peek(1));
    }

    LRUCache<int, QString> one(1);
    one.set(1, QStringLiteral("a"));
    one.set(1, QStringLiteral("b")); // same key: replaced, nothing evicted
    EXPECT_EQ(*one.peek(1), QStringLiteral("b"));
    one.set(2, QStringLiteral("c"));
    EXPECT_FALSE(one.peek(1));
    EXPECT_EQ(one.count(), 1);

    LRUCache<quint32, int> cache(60);
    for (quint32 key = 1; key <= 60; ++key)
        cache.set(key, int(key));
    cache.peek(1);           // does not protect
    EXPECT_TRUE(cache.get(2)); // does
    cache.set(61, 61);
    EXPECT_FALSE(cache.peek(1));
    EXPECT_TRUE(cache.peek(2));
    cache.set(62, 62);
    EXPECT_FALSE(cache.peek(3));
    EXPECT_TRUE(cache.peek(2));
    EXPECT_EQ(cache.count(), 60);

    cache.remove(999);
    EXPECT_EQ(cache.count(), 60);
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0);
    cache.removeAll();
    EXPECT_EQ(cache.capacity(), 60);
}

class AltTabPreviewsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        sim.setManualCaptureCompletion(true);
        SimDesktop::App app;
        app.pid = 500;
        app.name = QStringLiteral("Editor");
        sim.addApp(app);
        for (quint32 number : {1u, 2u, 3u}) {
            SimDesktop::Window w;
            w.number = number;
            w.pid = 500;
            w.frame = QRectF(0, 0, 800, 600);
            w.title = QStringLiteral("Pencere %1").arg(number);
            sim.addWindow(w);
        }
    }
    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }

    AltTabWindow window(quint32 id)
    {
        AltTabWindow w;
        w.id = id;
        w.pid = 500;
        return w;
    }
    void request(quint32 id, const char *tag, double width = 416, double height = 260)
    {
        previews.request(window(id), width, height,
                         [this, tag](const QImage &image) { delivered.append({QString::fromLatin1(tag), image.size()}); });
    }

    Dispatch::ManualScheduler clock;
    SimDesktop sim;
    AltTabPreviews previews{sim};
    QList<QPair<QString, QSize>> delivered;
};

TEST_F(AltTabPreviewsTest, OneContentRequestServesWaitersInOrder)
{
    request(1, "a");
    request(2, "b");
    request(1, "a-again"); // already in flight: ignored
    EXPECT_EQ(sim.contentRequestCount(), 1);
    EXPECT_EQ(sim.pendingContentRequests(), 1);
    EXPECT_EQ(previews.inflight().size(), 2);

    sim.completeContentRequest();
    clock.runPending();
    EXPECT_EQ(sim.pendingCaptureWindows(), (QList<quint32>{1, 2}));

    // Captures that finish out of order are delivered as they come.
    sim.completeCapture(1);
    clock.runPending();
    sim.completeCapture(0);
    clock.runPending();
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[0].first, QStringLiteral("b"));
    EXPECT_EQ(delivered[1].first, QStringLiteral("a"));
    EXPECT_EQ(delivered[0].second, QSize(347, 260));
    EXPECT_FALSE(previews.cached(1).isNull());
    EXPECT_FALSE(previews.cached(2).isNull());
    EXPECT_TRUE(previews.inflight().isEmpty());

    // The content is kept for the rest of the opening.
    request(3, "c");
    EXPECT_EQ(sim.contentRequestCount(), 1);
    EXPECT_EQ(sim.pendingCaptureWindows(), QList<quint32>{3});
}

TEST_F(AltTabPreviewsTest, ResetWhileLoadingDropsTheLateContent)
{
    request(1, "a");
    previews.reset();
    sim.completeContentRequest();
    clock.runPending();
    EXPECT_EQ(sim.pendingCaptures(), 0);
    EXPECT_TRUE(delivered.isEmpty());

    request(1, "a2");
    EXPECT_EQ(sim.contentRequestCount(), 2);
}

TEST_F(AltTabPreviewsTest, LateContentGoesToTheNewerWaiters)
{
    request(1, "old");
    previews.reset();
    request(2, "new");
    EXPECT_EQ(sim.contentRequestCount(), 2);
    sim.completeContentRequest(0); // the first answer arrives while the second is outstanding
    clock.runPending();
    EXPECT_EQ(sim.pendingCaptureWindows(), QList<quint32>{2});
    sim.completeContentRequest(0); // the newer answer is dropped
    clock.runPending();
    EXPECT_EQ(sim.pendingCaptureWindows(), QList<quint32>{2});
    EXPECT_FALSE(previews.loadingContent());
}

TEST_F(AltTabPreviewsTest, ResetWhileCapturingStillFillsTheCache)
{
    request(1, "a");
    sim.completeContentRequest();
    clock.runPending();
    previews.reset();
    sim.completeCapture();
    clock.runPending();
    EXPECT_FALSE(previews.cached(1).isNull());
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(AltTabPreviewsTest, FailuresAndWindowsNeverCaptured)
{
    request(1, "a");
    sim.completeContentRequest(0, true); // no content
    clock.runPending();
    EXPECT_TRUE(previews.inflight().isEmpty());
    previews.reset();

    request(99, "missing"); // not in the content
    request(2, "b");
    sim.completeContentRequest();
    clock.runPending();
    sim.completeCapture(0, true); // the screenshot fails
    clock.runPending();
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(previews.inflight().isEmpty());
    request(2, "b-again"); // tried again
    EXPECT_EQ(sim.pendingCaptureWindows(), QList<quint32>{2});
    previews.reset();

    const int before = sim.contentRequestCount();
    AltTabWindow minimized = window(1);
    minimized.isMinimized = true;
    AltTabWindow hidden = window(1);
    hidden.isAppHidden = true;
    for (const AltTabWindow &w : {minimized, hidden, window(0x8001F402)})
        previews.request(w, 416, 260, [](const QImage &) {});
    sim.setScreenCaptureAllowed(false);
    previews.request(window(3), 416, 260, [](const QImage &) {});
    EXPECT_EQ(sim.contentRequestCount(), before);
    EXPECT_TRUE(previews.inflight().isEmpty());
}

// Each window asked for is held at the desktop from the ask, before the content comes, to the
// reset; windows whose images are never taken are not held.
TEST_F(AltTabPreviewsTest, WindowsAskedForAreHeldFromTheAskToTheReset)
{
    AltTabWindow minimized = window(1);
    minimized.isMinimized = true;
    previews.request(minimized, 416, 260, [](const QImage &) {});
    previews.request(window(0x8001F402), 416, 260, [](const QImage &) {});
    EXPECT_TRUE(sim.heldWindowImages().isEmpty());
    request(2, "b");
    request(3, "c");
    EXPECT_EQ(sim.heldWindowImages(), (QList<quint32>{2, 3}));
    sim.completeContentRequest();
    clock.runPending();
    sim.completeCapture();
    clock.runPending();
    EXPECT_EQ(sim.heldWindowImages(), (QList<quint32>{2, 3}));
    previews.reset();
    EXPECT_TRUE(sim.heldWindowImages().isEmpty());
}

TEST_F(AltTabPreviewsTest, CaptureSizeHasAFloor)
{
    sim.window(*sim.handleOfNumber(1))->frame = QRectF(0, 0, 10, 10);
    sim.setManualCaptureCompletion(false);
    request(1, "tiny");
    clock.runPending();
    clock.runPending();
    ASSERT_EQ(sim.captureRequests().size(), 1);
    const CaptureConfiguration config = sim.captureRequests().front().second;
    EXPECT_EQ(QSize(config.width, config.height), QSize(16, 16));
    EXPECT_FALSE(config.showsCursor);
    EXPECT_TRUE(config.ignoreShadowsSingleWindow);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].second, QSize(16, 16));

    previews.forget(1);
    EXPECT_TRUE(previews.cached(1).isNull());
}

TEST_F(AltTabPreviewsTest, AccessRequestOpensSettingsOnlyWhenRefused)
{
    AltTabPreviews::requestAccess(sim);
    EXPECT_TRUE(sim.openedURLs().isEmpty());
    sim.setScreenCaptureAllowed(false);
    EXPECT_FALSE(AltTabPreviews::isAllowed(sim));
    AltTabPreviews::requestAccess(sim);
    EXPECT_EQ(sim.openedURLs(),
              QList<QUrl>{QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"))});
}
