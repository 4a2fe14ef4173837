#pragma once

#include <QString>

// True when a file or folder is at `path`, following links: a dangling link is not there, and
// neither is anything at "".
bool fileExists(const QString &path);
