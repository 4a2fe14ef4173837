#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <vector>

// Undo history of registered actions, grouped by turn of the main loop. Actions registered while
// undoing become redo actions, while redoing undo actions; a new action drops the redo history.
class UndoManager
{
public:
    using Action = std::function<void()>;

    explicit UndoManager(int levelsOfUndo = 0); // 0: unbounded

    void registerUndo(Action action);
    // Names the group being built (the last name set wins).
    void setActionName(const QString &name);

    bool canUndo() const;
    bool canRedo() const;
    QString undoActionName() const;
    QString redoActionName() const;
    bool isUndoing() const { return m_state == State::undoing; }
    bool isRedoing() const { return m_state == State::redoing; }
    int levelsOfUndo() const { return m_levels; }
    int undoCount() const;

    void undo();
    void redo();
    // Closes the open group now (normally the next loop turn does).
    void closeGroup();
    void removeAllActions();

private:
    struct Group
    {
        std::vector<Action> actions;
        QString name;
    };
    enum class State
    {
        idle,
        undoing,
        redoing
    };

    void trim();
    void perform(std::deque<Group> &from, std::deque<Group> &to, State state);

    int m_levels;
    State m_state = State::idle;
    std::deque<Group> m_undo; // back is the newest
    std::deque<Group> m_redo;
    bool m_open = false;      // the back of m_undo is still collecting this turn's actions
    quint64 m_openGeneration = 0;
    Group *m_collecting = nullptr; // the group an undo or redo is filling
};
