#include "files/engine/FilesEngine.h"

FilesEngine::FilesEngine(Dialogs &dialogs, ThumbnailGenerator &thumbnails)
    : m_ops(dialogs, m_transfers, m_undo), m_transfers(m_ops, m_undo), m_undo(m_ops, m_transfers),
      m_thumbnails(thumbnails)
{
}
