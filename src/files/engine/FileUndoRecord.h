#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One undoable file operation, by paths.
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
        QString from;
        QString to;

        bool operator==(const Pair &) const = default;
    };

    // Move the item at `from` to `to`; with no `to`, to the Trash.
    struct Step
    {
        QString from;
        std::optional<QString> to;

        bool operator==(const Step &) const = default;
    };

    Kind kind = Kind::create;
    QList<Pair> pairs;  // rename: one pair; move, trash, restoreFromTrash
    QStringList paths;  // create

    static FileUndoRecord rename(const QString &from, const QString &to) { return {Kind::rename, {{from, to}}, {}}; }
    static FileUndoRecord move(QList<Pair> pairs) { return {Kind::move, std::move(pairs), {}}; }
    static FileUndoRecord trash(QList<Pair> pairs) { return {Kind::trash, std::move(pairs), {}}; }
    static FileUndoRecord restoreFromTrash(QList<Pair> pairs) { return {Kind::restoreFromTrash, std::move(pairs), {}}; }
    static FileUndoRecord create(QStringList paths) { return {Kind::create, {}, std::move(paths)}; }

    bool operator==(const FileUndoRecord &) const = default;

    QString title() const;
    QList<Step> undoSteps() const;
};

namespace QuickAccessList {
QStringList pin(const QStringList &paths, const QStringList &list, std::optional<int> at = std::nullopt);
QStringList unpin(const QString &path, const QStringList &list);
} // namespace QuickAccessList
