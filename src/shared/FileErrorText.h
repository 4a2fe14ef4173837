#pragma once

#include "shared/FileError.h"

#include <QString>

// The Turkish sentence for a file error.
namespace FileErrorText {

QString message(const QString &domain, qint64 code, const QString &path = {});
// The sentence for an errno value, as the modules get it from the POSIX calls they make.
QString posix(int code, const QString &path = {});
bool isNetworkError(const QString &domain, qint64 code);
// Looks through to an underlying POSIX error for network, permission and read-only causes.
QString message(const FileError &error, const QString &path = {});

} // namespace FileErrorText
