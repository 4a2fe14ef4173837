#include "files/engine/FileOps.h"

#include "files/engine/PathResolver.h"
#include "files/engine/TransferCenter.h"

void FileOps::transfer(const QList<QUrl> &sources, const QUrl &destination, TransferKind kind, QObject *window)
{
    Q_UNUSED(window);
    const QString target = PathResolver::normalize(destination.toLocalFile());
    QList<QUrl> kept;
    for (const QUrl &url : sources)
        if (PathResolver::normalize(url.toLocalFile()) != target)
            kept.append(url);
    if (kept.isEmpty())
        return;
    m_transfers.add(std::make_shared<TransferJob>(kept, destination, kind));
}
