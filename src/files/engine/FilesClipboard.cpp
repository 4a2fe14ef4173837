#include "files/engine/FilesClipboard.h"

#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

namespace {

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

// GNOME's Files (3.30 to 43) puts its files only as text: "x-special/nautilus-clipboard", then
// "cut" or "copy", then one URI a line.
std::optional<QByteArray> nautilusClipboard(const Pasteboard &board)
{
    const std::optional<QByteArray> text = board.data(Pasteboard::typeString);
    if (!text || !text->startsWith("x-special/nautilus-clipboard"))
        return std::nullopt;
    QByteArray rest = text->mid(text->indexOf('\n') + 1);
    if (!text->contains('\n'))
        rest.clear();
    return rest;
}

} // namespace

FilesClipboard::FilesClipboard(Pasteboard &pasteboard, NotificationCenter &notifications)
    : m_pasteboard(pasteboard), m_notifications(notifications)
{
}

bool FilesClipboard::ownCutValid() const
{
    return m_pasteboard.changeCount() == m_cutChangeCount && m_pasteboard.data(cutType).has_value();
}

void FilesClipboard::write(const QList<QUrl> &urls, bool cut)
{
    const QStringList paths = publish(m_pasteboard, urls, cut);
    m_cutChangeCount = cut ? m_pasteboard.changeCount() : -1;
    m_cutPaths = cut ? QSet<QString>(paths.begin(), paths.end()) : QSet<QString>();
    m_notifications.post(didChangeNotification);
}

FilesClipboard::Contents FilesClipboard::read() const
{
    const Pasteboard &board = m_pasteboard;
    Contents contents{board.fileURLs()};
    std::optional<QByteArray> copiedFiles = board.data(gnomeCopiedFilesType);
    if (!copiedFiles)
        copiedFiles = nautilusClipboard(board);
    if (contents.urls.isEmpty() && copiedFiles)
        contents.urls = copiedFileURLs(*copiedFiles);
    if (board.data(cutType)) {
        // Ours: a cut only while it is the one we remember, never one of an earlier run.
        contents.isCut = ownCutValid();
        return contents;
    }
    const bool gnomeCut = copiedFiles && copiedFiles->split('\n').constFirst().trimmed() == "cut";
    const bool kdeCut = board.data(kdeCutSelectionType).value_or(QByteArray()).trimmed() == "1";
    contents.isCut = contents.isForeign = !contents.urls.isEmpty() && (gnomeCut || kdeCut);
    return contents;
}

bool FilesClipboard::canPaste() const
{
    return !read().urls.isEmpty();
}

bool FilesClipboard::isCut(const QUrl &url)
{
    if (m_cutPaths.isEmpty())
        return false;
    if (m_pasteboard.changeCount() != m_cutChangeCount) {
        m_cutPaths.clear();
        return false;
    }
    return m_cutPaths.contains(url.toLocalFile());
}

void FilesClipboard::clearCut()
{
    // The other file managers read the cut from the pasteboard's marks: these now say copy.
    if (m_cutChangeCount != -1 && ownCutValid())
        publish(m_pasteboard, m_pasteboard.fileURLs(), false);
    m_cutPaths.clear();
    m_cutChangeCount = -1;
    m_notifications.post(didChangeNotification);
}
