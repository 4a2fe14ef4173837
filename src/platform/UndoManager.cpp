#include "platform/UndoManager.h"

#include "platform/Dispatch.h"

UndoManager::UndoManager(int levelsOfUndo)
    : m_levels(levelsOfUndo)
{
}

void UndoManager::registerUndo(Action action)
{
    if (m_state != State::idle && m_collecting) {
        m_collecting->actions.push_back(std::move(action));
        return;
    }
    if (!m_open) {
        m_redo.clear();
        m_undo.push_back({});
        m_open = true;
        const quint64 generation = ++m_openGeneration;
        // The group ends with this turn of the loop.
        Dispatch::mainAsync([this, generation, life = std::weak_ptr<int>(m_life)] {
            if (!life.expired() && m_open && generation == m_openGeneration)
                closeGroup();
        });
        trim();
    }
    m_undo.back().actions.push_back(std::move(action));
}

void UndoManager::setActionName(const QString &name)
{
    if (m_state != State::idle && m_collecting)
        m_collecting->name = name;
    else if (m_open && !m_undo.empty())
        m_undo.back().name = name;
}

bool UndoManager::canUndo() const
{
    return !m_undo.empty() && m_undo.back().pending == 0;
}

bool UndoManager::canRedo() const
{
    return !m_redo.empty() && m_redo.back().pending == 0;
}

QString UndoManager::undoActionName() const
{
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString UndoManager::redoActionName() const
{
    return m_redo.empty() ? QString() : m_redo.back().name;
}

int UndoManager::undoCount() const
{
    return int(m_undo.size());
}

void UndoManager::closeGroup()
{
    m_open = false;
    ++m_openGeneration;
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    closeGroup();
}

void UndoManager::trim()
{
    while (m_levels > 0 && int(m_undo.size()) > m_levels)
        m_undo.pop_front();
}

void UndoManager::perform(std::deque<Group> &from, std::deque<Group> &to, State state)
{
    closeGroup();
    if (from.empty() || m_state != State::idle || from.back().pending > 0)
        return;
    Group group = std::move(from.back());
    from.pop_back();
    Group inverse;
    inverse.serial = ++m_serial;
    m_collecting = &inverse;
    m_state = state;
    // The newest action of the group is reverted first.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
        (*it)();
    m_state = State::idle;
    m_collecting = nullptr;
    if (!inverse.actions.empty() || inverse.pending > 0) {
        to.push_back(std::move(inverse));
        if (&to == &m_undo)
            trim();
    }
}

void UndoManager::undo()
{
    perform(m_undo, m_redo, State::undoing);
}

void UndoManager::redo()
{
    perform(m_redo, m_undo, State::redoing);
}

quint64 UndoManager::deferInverse()
{
    if (m_state == State::idle || !m_collecting)
        return 0;
    ++m_collecting->pending;
    return m_collecting->serial;
}

void UndoManager::completeInverse(quint64 ticket, Action action, const QString &name)
{
    if (ticket == 0)
        return;
    const auto fill = [&](Group &group) {
        if (action)
            group.actions.push_back(std::move(action));
        if (!name.isEmpty())
            group.name = name;
        --group.pending;
    };
    if (m_collecting && m_collecting->serial == ticket) {
        fill(*m_collecting);
        return;
    }
    for (std::deque<Group> *history : {&m_undo, &m_redo}) {
        for (auto it = history->begin(); it != history->end(); ++it) {
            if (it->serial != ticket)
                continue;
            fill(*it);
            if (it->pending == 0 && it->actions.empty())
                history->erase(it);
            return;
        }
    }
}
