#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A settings file as a careless disk or another process may have left it: read only when it is a
// regular file (never a FIFO or a device, so reading cannot block or run forever), up to a size
// cap; and when it is there but cannot be read or decoded, kept: moved aside under a new name
// before the first write, so the user's bytes are never written over.
//
//   SettingsFile file(path, QStringLiteral("env"));
//   if (const auto bytes = file.read(); bytes && !decode(*bytes)) file.setDamaged("…");
//   …
//   if (const auto error = file.prepareWrite()) return error; // then write as usual
class SettingsFile
{
public:
    static constexpr qint64 settingsLimit = 16 * 1024 * 1024;

    // Every file the user or another program can place is read here; the kind sets the cap.
    enum class Kind
    {
        settings, // our documents and other programs' property lists
        profile,  // shell start files, /etc/paths, .env files, small version and key files
        layout,   // keyboard-layout files
    };
    static constexpr qint64 limit(Kind kind)
    {
        switch (kind) {
        case Kind::profile:
            return 4 * 1024 * 1024;
        case Kind::settings:
        case Kind::layout:
            break;
        }
        return 16 * 1024 * 1024;
    }

    enum class Links
    {
        refuse, // the file is ours: a link at its last component is not followed
        follow, // another program's file, which may well be a link
    };

    enum class State
    {
        missing,
        read,
        damaged, // there, but not a regular file, too large, unreadable or undecodable
    };

    enum class Problem
    {
        none,
        link,       // a link at the last component, refused
        notRegular, // a FIFO, a device, a socket or a folder
        tooLarge,
        error, // open or read failed: `code` says why
    };

    struct ReadResult
    {
        State state = State::missing;
        QByteArray bytes;
        QString reason; // why damaged, in English for the log
        Problem problem = Problem::none;
        int code = 0;     // errno when problem is error
        qint64 limit = 0; // the cap that applied
        FileSystem::Stamp stamp; // when read: which file, taken before the first byte
    };

    // Why a read failed, in words for the user (an errno through FileSystem::errorText).
    static QString problemText(const ReadResult &result);

    // Opens read-only and non-blocking (O_NOFOLLOW unless `links` is follow), requires a regular
    // file, and reads at most `limit` bytes; a larger file is damaged.
    static ReadResult readBounded(const QString &path, qint64 limit = settingsLimit,
                                  Links links = Links::refuse);
    static ReadResult readBounded(const QString &path, Kind kind, Links links)
    {
        return readBounded(path, limit(kind), links);
    }

    // Renames `path` to "<path>.bozuk-yyyyMMdd-HHmmss" ("-2", "-3"… when that is taken) without
    // ever replacing anything, and says so once in the log and on standard error. The new path,
    // or the error when it could not be moved.
    static std::optional<QString> moveAside(const QString &path, const QString &logCategory,
                                            const QString &reason, FileSystem::Error *error = nullptr);

    explicit SettingsFile(QString path, QString logCategory, qint64 limit = settingsLimit,
                          Links links = Links::refuse);

    const QString &path() const { return m_path; }
    State state() const { return m_state; }

    // Reads the file; nullopt when it is missing or damaged (state() tells which).
    std::optional<QByteArray> read();
    // The caller could not decode what read() gave.
    void setDamaged(const QString &reason);

    // Call before every write. A damaged file is moved aside (once); an error means the old
    // file is still there and must not be written over.
    std::optional<FileSystem::Error> prepareWrite();

private:
    QString m_path;
    QString m_category;
    qint64 m_limit;
    Links m_links;
    State m_state = State::missing;
    QString m_reason;
};
