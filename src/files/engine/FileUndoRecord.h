#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One undoable file operation, by paths. Paths are the items' bytes: a name need not be UTF-8.
struct FileUndoRecord
{
    enum class Kind
    {
        rename,
        move,
        trash,
        restoreFromTrash,
        create
    };

    struct Pair
    {
        QByteArray from;
        QByteArray to;

        bool operator==(const Pair &) const = default;
    };

    // Move the item at `from` to `to`; with no `to`, to the Trash.
    struct Step
    {
        QByteArray from;
        std::optional<QByteArray> to;

        bool operator==(const Step &) const = default;
    };

    Kind kind = Kind::create;
    QList<Pair> pairs;  // rename: one pair; move, trash, restoreFromTrash
    QList<QByteArray> paths; // create

    static FileUndoRecord rename(const QByteArray &from, const QByteArray &to) { return {Kind::rename, {{from, to}}, {}}; }
    static FileUndoRecord move(QList<Pair> pairs) { return {Kind::move, std::move(pairs), {}}; }
    static FileUndoRecord trash(QList<Pair> pairs) { return {Kind::trash, std::move(pairs), {}}; }
    static FileUndoRecord restoreFromTrash(QList<Pair> pairs) { return {Kind::restoreFromTrash, std::move(pairs), {}}; }
    static FileUndoRecord create(QList<QByteArray> paths) { return {Kind::create, {}, std::move(paths)}; }

    bool operator==(const FileUndoRecord &) const = default;

    QString title() const;
    QList<Step> undoSteps() const;
};

namespace QuickAccessList {
QStringList pin(const QStringList &paths, const QStringList &list, std::optional<int> at = std::nullopt);
QStringList unpin(const QString &path, const QStringList &list);
} // namespace QuickAccessList
