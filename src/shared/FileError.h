#pragma once

#include <QString>

#include <memory>
#include <optional>

// A file error as the file manager reports it: a domain and code in the platform's terms (the
// Cocoa file codes over an underlying POSIX error), with the path it concerns.
struct FileError
{
    static inline const QString cocoaDomain = QStringLiteral("NSCocoaErrorDomain");
    static inline const QString posixDomain = QStringLiteral("NSPOSIXErrorDomain");

    // Cocoa file codes.
    enum CocoaCode : qint64
    {
        noSuchFile = 4,
        readUnknown = 256,
        readNoPermission = 257,
        readNoSuchFile = 260,
        writeUnknown = 512,
        writeNoPermission = 513,
        writeFileExists = 516,
        writeOutOfSpace = 640,
        writeVolumeReadOnly = 642,
        noTrash = 3328, // the item's volume has no usable Trash
        userCancelled = 3072,
    };

    QString domain = cocoaDomain;
    qint64 code = 0;
    QString path;                           // empty: none
    std::shared_ptr<const FileError> underlying; // a POSIX error under a Cocoa one

    // errno while reading (listing, opening) and while writing, as Foundation maps them.
    static FileError reading(int posixCode, const QString &path = {});
    static FileError writing(int posixCode, const QString &path = {});
    static FileError posix(int posixCode, const QString &path = {});
    static FileError cocoa(qint64 code, const QString &path = {});

    // The POSIX code under this error (or of it), if any.
    std::optional<int> posixCode() const;
    bool isCancelled() const;
};
