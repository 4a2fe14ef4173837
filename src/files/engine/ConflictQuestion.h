#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

enum class ConflictChoice
{
    replace,
    skip,
    keepBoth
};

// The one text form of the answers, for the command line, the self-test and the tests.
namespace ConflictChoices {
QString rawValue(ConflictChoice choice);
std::optional<ConflictChoice> fromRawValue(const QString &text);
QStringList rawValues(); // in the order of the enumeration
} // namespace ConflictChoices

// A job's question: an item arrives where an item of the same name exists. Paths are bytes (a
// name need not be valid UTF-8).
struct ConflictQuestion
{
    QByteArray source;      // the arriving item
    QByteArray destination; // the existing item
    bool bothFolders = false; // each by lstat: a link to a folder is no folder
};

// The answer to one question; with `applyToRest` it answers every later question of the job.
struct ConflictAnswer
{
    ConflictChoice choice = ConflictChoice::skip;
    bool applyToRest = false;
};

// Who answers a job's questions. A windowed run asks the user; a run without windows gives its
// preset, which the job takes on its own thread without reaching the main thread.
class ConflictDelegate
{
public:
    virtual ~ConflictDelegate() = default;
    virtual std::optional<ConflictChoice> preset() const { return std::nullopt; }
    // On the main thread, while the job waits.
    virtual ConflictAnswer answer(const ConflictQuestion &question) = 0;
};

// The same answer to every question, without asking.
class PresetConflictAnswer final : public ConflictDelegate
{
public:
    explicit PresetConflictAnswer(ConflictChoice choice)
        : m_choice(choice)
    {
    }
    std::optional<ConflictChoice> preset() const override { return m_choice; }
    ConflictAnswer answer(const ConflictQuestion &) override { return {m_choice, true}; }

private:
    ConflictChoice m_choice;
};
