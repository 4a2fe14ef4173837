#pragma once

#include <QString>

// Clears the general pasteboard and puts the text on it as plain text. Reports nothing.
void copyStringToPasteboard(const QString &text);
