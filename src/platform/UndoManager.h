#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Undo history of registered actions, grouped by turn of the main loop. Actions registered while
// undoing become redo actions, while redoing undo actions; a new action drops the redo history.
class UndoManager
{
public:
    using Action = std::function<void()>;

    explicit UndoManager(int levelsOfUndo = 0); // 0: unbounded
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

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
    // During an undo or redo whose inverse is known only later (work that ends after the call):
    // the step being built keeps its place in the history and cannot be performed until every
    // ticket taken for it came back through completeInverse.
    quint64 deferInverse();
    // Adds the inverse's action (none when nothing succeeded) and its name to the ticket's step;
    // a step left without actions leaves the history. A step that left meanwhile (a new action
    // dropped the redo history, the bound was reached) takes nothing.
    void completeInverse(quint64 ticket, Action action, const QString &name);
    // Closes the open group now (normally the next loop turn does).
    void closeGroup();
    void removeAllActions();

private:
    struct Group
    {
        std::vector<Action> actions;
        QString name;
        quint64 serial = 0;
        int pending = 0; // tickets not yet back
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
    // The group's closing is queued for the loop's next turn: it must not reach a manager gone since.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    Group *m_collecting = nullptr; // the group an undo or redo is filling
    quint64 m_serial = 0;
};
