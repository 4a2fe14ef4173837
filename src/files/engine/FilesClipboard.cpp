#include "files/engine/FilesClipboard.h"

#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

namespace {
int g_cutChangeCount = -1;
QSet<QString> g_cutPaths;
} // namespace

namespace FilesClipboard {

void write(const QList<QUrl> &urls, bool cut)
{
    Pasteboard &board = Pasteboard::general();
    board.clearContents();
    board.writeFileURLs(urls);
    if (cut)
        board.setData(QByteArrayLiteral("1"), cutType);
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    board.setString(paths.join(QLatin1Char('\n')));
    g_cutChangeCount = cut ? board.changeCount() : -1;
    g_cutPaths = cut ? QSet<QString>(paths.begin(), paths.end()) : QSet<QString>();
    NotificationCenter::defaultCenter().post(didChangeNotification);
}

Contents read()
{
    const Pasteboard &board = Pasteboard::general();
    return {board.fileURLs(), board.changeCount() == g_cutChangeCount && board.data(cutType).has_value()};
}

bool canPaste()
{
    return Pasteboard::general().canReadFileURLs();
}

bool isCut(const QUrl &url)
{
    if (g_cutPaths.isEmpty())
        return false;
    if (Pasteboard::general().changeCount() != g_cutChangeCount) {
        g_cutPaths.clear();
        return false;
    }
    return g_cutPaths.contains(url.toLocalFile());
}

void clearCut()
{
    g_cutPaths.clear();
    g_cutChangeCount = -1;
    NotificationCenter::defaultCenter().post(didChangeNotification);
}

int cutChangeCount()
{
    return g_cutChangeCount;
}

void reset()
{
    g_cutPaths.clear();
    g_cutChangeCount = -1;
}

} // namespace FilesClipboard
