// Descriptors watched together through one epoll set: only a readable, watched one is called, one
// left alone is not, and an entry closed in a call and its number taken again is never called for
// what the old one had to read. The main thread's loop watches its quiet descriptors through one.
#include "TestWait.h"

#include "platform/ReadWatch.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

struct Pipe
{
    Pipe()
    {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        closeRead();
        if (write >= 0)
            ::close(write);
    }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void put() const { ASSERT_EQ(::write(write, "x", 1), 1); }
    void drain() const
    {
        char buffer[64];
        while (::read(read, buffer, sizeof buffer) > 0) {
        }
    }
    int read = -1;
    int write = -1;
};

// Turns the event loop for a while: what is not to be called has had its chances.
void turnFor(int ms)
{
    TestWait::until([] { return false; }, ms);
}

} // namespace

TEST(ReadWatchTest, OnlyWhatIsReadableAndWatchedIsCalled)
{
    ReadWatch watch;
    Pipe a, b;
    ASSERT_GE(a.read, 0);
    ASSERT_GE(b.read, 0);
    int calledA = 0, calledB = 0;
    watch.add(a.read, [&] {
        ++calledA;
        a.drain();
    });
    watch.add(b.read, [&] {
        ++calledB;
        b.drain();
    });

    a.put();
    ASSERT_TRUE(TestWait::until([&] { return calledA == 1; }));
    turnFor(50);
    EXPECT_EQ(calledA, 1);
    EXPECT_EQ(calledB, 0);

    // Left alone, it is not called however long it stays readable; watched again, it is.
    watch.setWatched(a.read, false);
    a.put();
    turnFor(100);
    EXPECT_EQ(calledA, 1);
    watch.setWatched(a.read, true);
    ASSERT_TRUE(TestWait::until([&] { return calledA == 2; }));

    // Removed, it is not called.
    watch.remove(b.read);
    b.put();
    turnFor(100);
    EXPECT_EQ(calledB, 0);
}

TEST(ReadWatchTest, ANumberTakenAgainInACallIsNotCalledForTheOldOne)
{
    ReadWatch watch;
    Pipe first, second;
    std::unique_ptr<Pipe> third;
    int calledSecond = 0, calledThird = 0;
    int reused = -1;
    // Both become readable in one wake-up; the first's call closes the second and opens a pipe
    // that takes its number, with nothing to read.
    watch.add(first.read, [&] {
        first.drain();
        if (third)
            return;
        const int number = second.read;
        watch.remove(number);
        second.closeRead();
        third = std::make_unique<Pipe>();
        reused = third->read;
        watch.add(third->read, [&] { ++calledThird; });
    });
    watch.add(second.read, [&] {
        ++calledSecond;
        second.drain();
    });
    first.put();
    second.put();
    ASSERT_TRUE(TestWait::until([&] { return third != nullptr; }));
    turnFor(100);
    ASSERT_EQ(reused, third->read);
    EXPECT_EQ(calledSecond, 0);
    EXPECT_EQ(calledThird, 0) << "called for what the closed descriptor of the same number had to read";
    watch.remove(third->read);
}

TEST(ReadWatchTest, ADescriptorTheEpollSetRefusesIsWatchedOnItsOwn)
{
    // A regular file cannot be in an epoll set; it is always readable.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ReadWatch watch;
    int called = 0;
    watch.add(fd, [&] { ++called; });
    ASSERT_TRUE(TestWait::until([&] { return called > 0; }));
    watch.setWatched(fd, false);
    const int whenLeft = called;
    turnFor(100);
    EXPECT_EQ(called, whenLeft);
    watch.remove(fd);
    ::close(fd);
}

// The main thread's quiet descriptors cost its loop one descriptor in the poll set, whose every
// descriptor the kernel looks at on each of the loop's wake-ups.
TEST(ReadWatchTest, TheMainLoopsDescriptorsAreWatchedThroughItsOneSharedSet)
{
    ReadWatch *shared = ReadWatch::mainLoop();
    ASSERT_NE(shared, nullptr);
    Pipe a, b;
    int calledA = 0, calledB = 0;
    auto watchedA = std::make_unique<LoopDescriptor>(a.read, [&] {
        ++calledA;
        a.drain();
    });
    LoopDescriptor watchedB(b.read, [&] {
        ++calledB;
        b.drain();
    });
    for (const int fd : {a.read, b.read}) {
        epoll_event event{};
        event.events = EPOLLIN;
        EXPECT_EQ(::epoll_ctl(shared->descriptor(), EPOLL_CTL_ADD, fd, &event), -1);
        EXPECT_EQ(errno, EEXIST) << "not in the shared set";
    }
    a.put();
    b.put();
    ASSERT_TRUE(TestWait::until([&] { return calledA == 1 && calledB == 1; }));

    watchedB.setEnabled(false);
    b.put();
    turnFor(100);
    EXPECT_EQ(calledB, 1);
    watchedB.setEnabled(true);
    ASSERT_TRUE(TestWait::until([&] { return calledB == 2; }));

    // Closed before its handle goes (a connection's end, its handle deleted later), its number
    // taken by another: the late deletion leaves the new one watched.
    const int number = a.read;
    watchedA->setEnabled(false);
    a.closeRead();
    Pipe c;
    if (c.read != number) {
        ASSERT_EQ(::dup3(c.read, number, O_CLOEXEC), number);
        ::close(c.read);
        c.read = number;
    }
    int calledC = 0;
    LoopDescriptor watchedC(c.read, [&] {
        ++calledC;
        c.drain();
    });
    watchedA.reset();
    c.put();
    EXPECT_TRUE(TestWait::until([&] { return calledC == 1; })) << "the old handle took the new one's entry along";
}

// Off the main thread there is no shared set: a handle made there is called on its own thread.
TEST(ReadWatchTest, ALoopDescriptorOffTheMainThreadIsCalledOnItsOwnThread)
{
    Pipe p;
    std::atomic<bool> called{false}, onItsThread{false};
    std::thread other([&] {
        QEventLoop loop;
        EXPECT_EQ(ReadWatch::mainLoop(), nullptr);
        const QThread *self = QThread::currentThread();
        LoopDescriptor watched(p.read, [&] {
            p.drain();
            onItsThread = QThread::currentThread() == self;
            called = true;
            loop.quit();
        });
        p.put();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    });
    other.join();
    EXPECT_TRUE(called);
    EXPECT_TRUE(onItsThread);
}
