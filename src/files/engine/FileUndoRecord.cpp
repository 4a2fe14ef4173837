#include "files/engine/FileUndoRecord.h"

#include <algorithm>

QString FileUndoRecord::title() const
{
    switch (kind) {
    case Kind::rename: return QStringLiteral("Yeniden Adlandırma");
    case Kind::move: return QStringLiteral("Taşıma");
    case Kind::trash: return QStringLiteral("Çöp Sepeti'ne Taşıma");
    case Kind::restoreFromTrash: return QStringLiteral("Geri Yükleme");
    case Kind::create: return QStringLiteral("Oluşturma");
    }
    return {};
}

QList<FileUndoRecord::Step> FileUndoRecord::undoSteps() const
{
    QList<Step> steps;
    if (kind == Kind::create) {
        for (const QByteArray &path : paths)
            steps.append({path, std::nullopt});
        return steps;
    }
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it)
        steps.append({it->to, it->from});
    return steps;
}

namespace QuickAccessList {

QStringList pin(const QStringList &paths, const QStringList &list, std::optional<int> at)
{
    QStringList fresh;
    for (const QString &p : paths)
        if (!fresh.contains(p))
            fresh.append(p);
    const qsizetype point = at ? std::clamp<qsizetype>(*at, 0, list.size()) : list.size();
    qsizetype before = 0;
    for (qsizetype i = 0; i < point; ++i)
        if (fresh.contains(list[i]))
            ++before;
    QStringList out;
    for (const QString &p : list)
        if (!fresh.contains(p))
            out.append(p);
    const qsizetype insertAt = point - before;
    for (qsizetype i = 0; i < fresh.size(); ++i)
        out.insert(insertAt + i, fresh[i]);
    return out;
}

QStringList unpin(const QString &path, const QStringList &list)
{
    QStringList out = list;
    out.removeAll(path);
    return out;
}

} // namespace QuickAccessList
