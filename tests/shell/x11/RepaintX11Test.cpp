// How the windowed program puts its pixels on a real X server: the task page repaints at every
// sample, and a repaint through memory shared with the server first waits for the server's
// answer. The program sends its pixels with the requests instead, so no such segment is mapped,
// and its connection has room for a whole repaint (judged by ss).
#include "TempHome.h"
#include "XSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

class RepaintX11Test : public TempHomeTest
{
protected:
    void TearDown() override
    {
        if (m_app)
            endApplication(*m_app);
        if (m_connection)
            xcb_disconnect(m_connection);
        TempHomeTest::TearDown();
    }

    // Distinct colours in the window's pixels (at most a few are counted): one while nothing has
    // been painted, many once the page is drawn.
    int colours(quint32 window)
    {
        if (!m_connection)
            m_connection = xcb_connect(XSession::display().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return 0;
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return 0;
        const quint16 width = geometry->width, height = geometry->height;
        std::free(geometry);
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
            nullptr);
        if (!image)
            return 0;
        const int bytes = xcb_get_image_data_length(image);
        const auto *pixels = reinterpret_cast<const quint32 *>(xcb_get_image_data(image));
        QSet<quint32> seen;
        for (int i = 0; i < bytes / 4 && seen.size() < 8; i += 97)
            seen.insert(pixels[i] & 0xffffff);
        std::free(image);
        return int(seen.size());
    }

    // The program's mappings shared with another process: the server's image segments.
    QStringList sharedSegments(qint64 pid) const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        QStringList found;
        if (!maps.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : maps.readAll().split('\n'))
            if (line.contains("/memfd:xorg") || line.contains("/SYSV"))
                found << QString::fromLatin1(line);
        return found;
    }

    // The largest send buffer among the program's local sockets, as ss shows them; 0 when ss
    // cannot tell.
    static qint64 largestSendRoom(qint64 pid)
    {
        QProcess ss;
        ss.start(QStringLiteral("ss"), {QStringLiteral("-x"), QStringLiteral("-m"), QStringLiteral("-p")});
        if (!ss.waitForFinished(30000))
            return 0;
        qint64 largest = 0;
        const QByteArray owner = "pid=" + QByteArray::number(pid) + ',';
        static const QRegularExpression room(QStringLiteral("\\btb(\\d+)"));
        // One socket a line; on a terminal its memory line follows, indented.
        QList<QByteArray> sockets;
        for (const QByteArray &line : ss.readAllStandardOutput().left(4 << 20).split('\n')) {
            if (!sockets.isEmpty() && (line.startsWith('\t') || line.startsWith(' ')))
                sockets.last() += line;
            else
                sockets.append(line);
        }
        for (const QByteArray &socket : std::as_const(sockets))
            if (socket.contains(owner))
                largest = std::max(largest, room.match(QString::fromLatin1(socket)).captured(1).toLongLong());
        return largest;
    }

    std::unique_ptr<QProcess> m_app;
    xcb_connection_t *m_connection = nullptr;
};

TEST_F(RepaintX11Test, TheTaskPagePaintsWithoutMemorySharedWithTheServer)
{
    TESSARAN_REQUIRE_X11();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    qunsetenv("QT_XCB_NO_MITSHM");
    m_app = startApplication({QStringLiteral("--select"), QStringLiteral("taskmgr"), QStringLiteral("--assume-visible")},
                             env);
    ASSERT_TRUE(m_app->waitForStarted());
    quint32 window = 0;
    ASSERT_TRUE(XSession::waitUntil([&] {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == m_app->processId())
                window = w.id;
        return window != 0;
    })) << m_app->readAllStandardError().toStdString();
    // Drawn: the page and its table are on the screen.
    ASSERT_TRUE(XSession::waitUntil([&] { return colours(window) >= 4; }))
        << m_app->readAllStandardError().toStdString();

    const QStringList shared = sharedSegments(m_app->processId());
    EXPECT_TRUE(shared.isEmpty()) << shared.join(u'\n').toStdString();

    // Room for a sample's repaint where the system allows it (the kernel doubles what it grants).
    QFile limit(QStringLiteral("/proc/sys/net/core/wmem_max"));
    const qint64 allowed = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toLongLong() : 0;
    if (allowed >= (1 << 20) && !QStandardPaths::findExecutable(QStringLiteral("ss")).isEmpty()) {
        EXPECT_GE(largestSendRoom(m_app->processId()), 2 * std::min<qint64>(allowed, 4 << 20));
    }
    EXPECT_EQ(m_app->state(), QProcess::Running);
}

} // namespace
