#include "files/engine/FilesClipboard.h"

#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

namespace {
int g_cutChangeCount = -1;
QSet<QString> g_cutPaths;

QStringList publish(Pasteboard &board, const QList<QUrl> &urls, bool cut)
{
    board.clearContents();
    board.writeFileURLs(urls);
    if (cut)
        board.setData(QByteArrayLiteral("1"), FilesClipboard::cutType);
    QByteArray copiedFiles = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QUrl &url : urls)
        copiedFiles += '\n' + url.toEncoded();
    board.setData(copiedFiles, FilesClipboard::gnomeCopiedFilesType);
    if (cut)
        board.setData(QByteArrayLiteral("1"), FilesClipboard::kdeCutSelectionType);
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    board.setString(paths.join(QLatin1Char('\n')));
    return paths;
}

bool ownCutValid(const Pasteboard &board)
{
    return board.changeCount() == g_cutChangeCount && board.data(FilesClipboard::cutType).has_value();
}

// Some file managers put their files only in their own form, without a URI list.
QList<QUrl> copiedFileURLs(const QByteArray &copiedFiles)
{
    QList<QUrl> urls;
    const QList<QByteArray> lines = copiedFiles.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QUrl url = QUrl::fromEncoded(lines[i].trimmed());
        if (url.isValid() && url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

} // namespace

namespace FilesClipboard {

void write(const QList<QUrl> &urls, bool cut)
{
    Pasteboard &board = Pasteboard::general();
    const QStringList paths = publish(board, urls, cut);
    g_cutChangeCount = cut ? board.changeCount() : -1;
    g_cutPaths = cut ? QSet<QString>(paths.begin(), paths.end()) : QSet<QString>();
    NotificationCenter::defaultCenter().post(didChangeNotification);
}

Contents read()
{
    const Pasteboard &board = Pasteboard::general();
    Contents contents{board.fileURLs()};
    const std::optional<QByteArray> copiedFiles = board.data(gnomeCopiedFilesType);
    if (contents.urls.isEmpty() && copiedFiles)
        contents.urls = copiedFileURLs(*copiedFiles);
    if (board.data(cutType)) {
        // Ours: a cut only while it is the one we remember, never one of an earlier run.
        contents.isCut = ownCutValid(board);
        return contents;
    }
    const bool gnomeCut = copiedFiles && copiedFiles->split('\n').constFirst().trimmed() == "cut";
    const bool kdeCut = board.data(kdeCutSelectionType).value_or(QByteArray()).trimmed() == "1";
    contents.isCut = contents.isForeign = !contents.urls.isEmpty() && (gnomeCut || kdeCut);
    return contents;
}

bool canPaste()
{
    return !read().urls.isEmpty();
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
    Pasteboard &board = Pasteboard::general();
    // The other file managers read the cut from the pasteboard's marks: these now say copy.
    if (g_cutChangeCount != -1 && ownCutValid(board))
        publish(board, board.fileURLs(), false);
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
