// Descriptors watched together through one epoll set: only a readable, watched one is called, one
// left alone is not, and an entry closed in a call and its number taken again is never called for
// what the old one had to read.
#include "TestWait.h"

#include "platform/ReadWatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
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
