#include "files/engine/FilesEngine.h"

FilesEngine::FilesEngine(Dialogs &dialogs, ThumbnailGenerator &thumbnails, Defaults &defaults,
                         Pasteboard &pasteboard, NotificationCenter &notifications)
    : m_settings(defaults, notifications), m_pasteboard(pasteboard), m_clipboard(pasteboard, notifications),
      m_ops(dialogs, m_transfers, m_undo, notifications), m_transfers(m_ops, m_undo, m_clipboard),
      m_undo(m_ops, m_transfers), m_volumes(notifications), m_quickAccess(m_settings),
      m_thumbnails(thumbnails)
{
}
