#include "platform/x11/X11WindowChanges.h"

#include "platform/x11/X11DesktopState.h"

#include <algorithm>
#include <functional>
#include <limits>

using Window = X11WindowList::Window;

void X11WindowChanges::startFrom(std::optional<qint32> frontmost)
{
    for (const Window &w : m_state.state().windows) {
        m_announcedWindows.insert(w.id);
        m_announcedOwners.insert(w.id, w.pid);
    }
    m_seen.clear();
    m_announcedActive = m_state.state().active;
    m_announcedFrontmost = frontmost;
}

void X11WindowChanges::noteSeen()
{
    const int read = m_state.adoptedRead();
    for (const Window &w : m_state.state().windows) {
        std::pair<int, int> &seen = m_seen[{w.id, w.pid}];
        if (seen.first == 0)
            seen.first = read;
        seen.second = read;
    }
}

X11WindowChanges::News X11WindowChanges::take(const std::function<std::optional<qint32>()> &frontmostNow)
{
    const X11WindowList::State state = m_state.state();
    QSet<quint32> now;
    QHash<quint32, qint32> owners;
    for (const Window &w : state.windows) {
        now.insert(w.id);
        owners.insert(w.id, w.pid);
    }
    // Each coming and going, in the order the reads since the last announcement saw them: a
    // window came before the first read that showed it and went after the last one. When both
    // fall between the same two reads, the going is told first (an id may have a new owner).
    struct Step
    {
        int when; // twice the read's number, less one for a coming, plus one for a going
        bool created;
        quint32 id;
        qint32 pid;
    };
    QList<Step> changes;
    // Back to front, so that the window created last is told of last.
    for (auto it = state.windows.crbegin(); it != state.windows.crend(); ++it) {
        if (!m_announcedWindows.contains(it->id) || m_announcedOwners.value(it->id) != it->pid)
            changes.append({2 * m_seen.value({it->id, it->pid}).first - 1, true, it->id, it->pid});
    }
    QSet<std::pair<quint32, qint32>> told;
    for (auto it = m_announcedOwners.constBegin(); it != m_announcedOwners.constEnd(); ++it)
        told.insert({it.key(), it.value()});
    for (auto it = m_seen.constBegin(); it != m_seen.constEnd(); ++it)
        told.insert(it.key());
    for (const auto &[id, pid] : std::as_const(told)) {
        if (!now.contains(id) || owners.value(id) != pid)
            changes.append({2 * m_seen.value({id, pid}).second + 1, false, id, pid});
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Step &a, const Step &b) {
        return a.when != b.when ? a.when < b.when : !a.created && b.created;
    });
    // A window gone from the list is closed only when its client withdrew it while the same
    // window manager ran. One that exits or restarts lets go of every window (they stay mapped),
    // and one that takes over lists them again one by one: neither is a window closing.
    const quint64 wmChanges = m_state.windowManagerChanges();
    const bool sameManager = m_state.windowManagerRunning() && wmChanges == m_announcedWmChanges;
    m_announcedWmChanges = wmChanges;
    // A window let go of whose id is listed again under another owner was destroyed meanwhile:
    // a going told first, as every id given again below.
    for (const quint32 id : std::as_const(now)) {
        const auto held = m_held.constFind(id);
        if (held == m_held.cend())
            continue;
        if (held->pid != owners.value(id) && sameManager && held->wmChanges == wmChanges)
            changes.prepend({0, false, id, held->pid});
        m_held.erase(held);
    }
    QList<quint32> asked;
    // An id listed under another owner now was given again to a new window: the one told of was
    // destroyed, and what the server says of the id now is of the new window.
    QSet<quint32> givenAgain;
    for (const Step &change : std::as_const(changes)) {
        if (change.created)
            continue;
        if (now.contains(change.id) && owners.value(change.id) != change.pid)
            givenAgain.insert(change.id);
        else
            asked.append(change.id);
    }
    QSet<quint32> going(asked.cbegin(), asked.cend());
    going.unite(givenAgain);
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        if (!going.contains(it.key()))
            asked.append(it.key());
    const QSet<quint32> withdrawn = m_state.withdrawn(asked) + givenAgain;
    // Held windows withdrawn meanwhile: closed when the window manager that let go of them is
    // still the one running, forgotten otherwise.
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (!withdrawn.contains(it.key())) {
            ++it;
            continue;
        }
        if (sameManager && it->wmChanges == wmChanges && !going.contains(it.key()))
            changes.append({std::numeric_limits<int>::max(), false, it.key(), it->pid});
        it = m_held.erase(it);
    }
    changes.removeIf([&](const Step &change) {
        if (change.created || change.when == std::numeric_limits<int>::max())
            return false;
        if ((sameManager || givenAgain.contains(change.id)) && withdrawn.contains(change.id))
            return false;
        if (!withdrawn.contains(change.id))
            m_held.insert(change.id, {change.pid, wmChanges});
        return true;
    });
    m_seen.clear();
    m_announcedWindows = now;
    m_announcedOwners = owners;
    const bool activeChanged = state.active != m_announcedActive;
    m_announcedActive = state.active;
    const std::optional<qint32> frontmost = frontmostNow();
    const bool frontmostChanged = frontmost != m_announcedFrontmost;
    m_announcedFrontmost = frontmost;

    News news;
    for (const Step &change : std::as_const(changes))
        news.windows.append({change.created, change.id, change.pid});
    news.activeChanged = activeChanged;
    news.frontmostChanged = frontmostChanged;
    news.frontmost = frontmost;
    return news;
}

bool X11WindowChanges::windowsKnown(qint32 pid) const
{
    m_state.ensureCurrent();
    if (!m_state.windowManagerRunning())
        return false;
    QList<quint32> held;
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        if (it->pid == pid)
            held.append(it.key());
    if (held.isEmpty())
        return true;
    // Those withdrawn since are the next announcement's to tell of.
    const QSet<quint32> withdrawn = m_state.withdrawn(held);
    return withdrawn.size() == held.size();
}
