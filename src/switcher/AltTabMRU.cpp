#include "switcher/AltTabMRU.h"

#include <QHash>

#include <algorithm>

void AltTabMRU::touch(quint32 id)
{
    if (id == 0)
        return;
    ids.removeAll(id);
    ids.prepend(id);
    while (ids.size() > limit && !ids.isEmpty())
        ids.removeLast();
}

void AltTabMRU::remove(quint32 id)
{
    ids.removeAll(id);
}

void AltTabMRU::prune(const QSet<quint32> &keeping)
{
    ids.removeIf([&keeping](quint32 id) { return !keeping.contains(id); });
}

QList<AltTabWindow> AltTabMRU::order(const QList<AltTabWindow> &windows) const
{
    QHash<quint32, qsizetype> position;
    for (qsizetype i = 0; i < ids.size(); ++i)
        position.insert(ids[i], position.value(ids[i], i));

    struct Ranked
    {
        int group;
        qint64 key;
        qsizetype input;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(windows.size()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const AltTabWindow &w = windows[i];
        const auto found = position.constFind(w.id);
        if (found != position.constEnd())
            ranked.push_back({0, qint64(found.value()), i});
        else
            ranked.push_back({w.isDimmed() ? 2 : 1, w.zIndex, i});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.key != b.key)
            return a.key < b.key;
        return a.input < b.input;
    });
    QList<AltTabWindow> ordered;
    ordered.reserve(windows.size());
    for (const Ranked &r : ranked)
        ordered.append(windows[r.input]);
    return ordered;
}
