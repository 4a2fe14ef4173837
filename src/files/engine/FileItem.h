#pragma once

#include "files/engine/FileSorting.h"
#include "shared/FileError.h"
#include "shared/TurkishText.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One file-system entry as read once; shared between threads after creation.
class FileItem
{
public:
    // The resource values read for an entry; each is nullopt when it could not be read.
    struct Values
    {
        std::optional<bool> isDirectory;
        std::optional<bool> isPackage; // a folder shown as one file: none here
        std::optional<bool> isHidden;
        std::optional<bool> isSymlink;
        std::optional<bool> isAliasFile; // also true for symbolic links
        std::optional<qint64> fileSize;
        std::optional<qint64> totalFileAllocatedSize;
        std::optional<QDateTime> contentModificationDate;
        std::optional<QDateTime> creationDate;
        std::optional<QString> localizedTypeDescription;
        std::optional<QString> contentType;

        // lstat (and statx for the birth time); nullopt when the entry cannot be examined.
        static std::optional<Values> read(const QString &path);
        static std::optional<Values> read(const QByteArray &path);
        // The same for `entry` (its `name`) inside the open folder `folderFd`; `path` is its whole path.
        static std::optional<Values> readAt(int folderFd, const char *entry, const QString &path,
                                            const QString &name);
    };

    // The folder an entry was read in, its path ending in "/": one for the entries of a read, each
    // holding it in a single pointer (a million items keep no string handle each).
    struct Folder : QSharedData
    {
        explicit Folder(const QString &path) : prefix(path) {}
        const QString prefix;
    };
    using FolderPtr = QExplicitlySharedDataPointer<Folder>;

    // An application's desktop entry in an applications folder, shown as the desktop's menu shows
    // it: by its (localized) name, and started by a double click.
    struct Launcher : QSharedData
    {
        explicit Launcher(const QString &shownName) : name(shownName) {}
        const QString name;
    };

    FileItem(const QUrl &url, const std::optional<Values> &values);
    // When the caller already has the entry's name (the last component of the URL's path).
    FileItem(const QUrl &url, const QString &name, const std::optional<Values> &values);
    explicit FileItem(const QUrl &url);
    // An entry of a folder read: `folderPrefix` is the folder's path ending in "/", shared by the
    // entries of one read; `exact` is the URL only where the path does not lead back to the
    // name's bytes (else empty).
    FileItem(const QString &folderPrefix, const QString &name, const QUrl &exact, const std::optional<Values> &values);
    // The same with a folder shared by the entries of one read.
    FileItem(const FolderPtr &folder, const QString &name, const QUrl &exact, const std::optional<Values> &values);

    static const QDateTime &distantPast();

    QString name;
    bool isDirectory = false;
    bool isPackage = false;
    bool isHidden = false;
    bool isSymlink = false;
    bool isAlias = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime created; // invalid where the system gives none
    QString kind;
    std::optional<QString> contentType;
    QString location;     // set by the recursive search only; empty (absent) for items read from a folder
    // Set only for entries read in an applications folder. (Each field of an item costs a
    // million times its size in a folder of a million.)
    QExplicitlySharedDataPointer<const Launcher> launcher;
    qint32 nameRank = -1; // the name's place among the entries of one folder read
    quint32 rankSet = 0;  // that read; 0 when the item was not made by one

    // Made when asked for: a folder of a million entries keeps one path string, not a URL each.
    QUrl url() const;
    // For display: a byte of the name that is no UTF-8 shows as U+FFFD. Every system call takes
    // nativePath(), the name's own bytes, which the URL carries.
    QString path() const;
    QByteArray nativePath() const;
    // The name shown: a launcher's application name, else the file's name.
    QString displayName(bool showExtensions) const;
    // The name the item sorts and filters by: a launcher's application name, else the file's.
    const QString &shownName() const { return launcher ? launcher->name : name; }
    // The file's name, without its extension unless `showExtensions`.
    QString fileDisplayName(bool showExtensions) const;
    SortableEntry sortEntry() const;

    // Identity is the URL alone.
    bool operator==(const FileItem &other) const;

private:
    QString folderPrefix() const { return m_folder ? m_folder->prefix : QString(); }

    FolderPtr m_folder; // the parent's path ending in "/"
    QUrl m_exact;     // set only for names (or folders) that are no UTF-8
};

using FileItemPtr = std::shared_ptr<FileItem>;

inline size_t qHash(const FileItem &item, size_t seed = 0)
{
    return qHash(item.path(), seed);
}

class ApplicationsFolder;

namespace DirectoryReader {

using Result = std::variant<QList<FileItemPtr>, FileError>;
using Completion = std::function<void(const Result &result)>;

// Lists the folder on a background queue; `completion` runs exactly once on the main queue. An
// applications folder among `applications` shows its programs as the desktop's menu does.
void read(const QUrl &folder, Completion completion,
          std::shared_ptr<const ApplicationsFolder> applications = nullptr);
// The same work, synchronously on the calling thread.
Result readNow(const QUrl &folder, const ApplicationsFolder *applications = nullptr);

} // namespace DirectoryReader
