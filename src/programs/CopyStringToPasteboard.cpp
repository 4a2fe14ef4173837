#include "programs/CopyStringToPasteboard.h"

#include "platform/Pasteboard.h"

void copyStringToPasteboard(const QString &text)
{
    Pasteboard &board = Pasteboard::general();
    board.clearContents();
    board.setString(text);
}
