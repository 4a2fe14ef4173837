#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <iterator>
#include <optional>

enum class ConflictChoice
{
    replace,
    skip,
    keepBoth
};

// One conflict as the job meets it, handed to the chosen answer's step (TransferJob.h).
class ConflictStep;

// Each answer's own step, on the job's thread: true when the item then goes on to the step's
// target; false when the step dealt with the item (or reported why it could not).
namespace ConflictSteps {
bool replace(ConflictStep &step);
bool skip(ConflictStep &step);
bool keepBoth(ConflictStep &step);
} // namespace ConflictSteps

// A row's step. Made only from a function, so a row can neither leave it out nor give none: a
// field left out of a row would be only a warning of the compiler's.
class ConflictStepFunction
{
public:
    constexpr ConflictStepFunction(bool (&step)(ConflictStep &step)) // NOLINT: a row names its function
        : m_step(&step)
    {
    }
    bool operator()(ConflictStep &step) const { return m_step(step); }

private:
    bool (*m_step)(ConflictStep &step);
};

// The one list of the answers, in the order of the enumeration: the question's buttons, the
// command line's words and each answer's step are all read from it.
struct ConflictChoiceRow
{
    ConflictChoice choice;
    const char *word;         // the command line's, the self-test's and the tests'
    const char *button;       // UTF-8
    const char *folderButton; // the button when both items are folders
    ConflictStepFunction step;
};

inline constexpr ConflictChoiceRow conflictChoiceRows[] = {
    {ConflictChoice::replace, "replace", "Değiştir", "Birleştir", ConflictSteps::replace},
    {ConflictChoice::skip, "skip", "Atla", "Atla", ConflictSteps::skip},
    {ConflictChoice::keepBoth, "keepBoth", "İkisini de Tut", "İkisini de Tut", ConflictSteps::keepBoth},
};

namespace ConflictChoices {

inline constexpr int count = int(std::size(conflictChoiceRows));

// Each row in the enumeration's order, with its word and both buttons (its step, see above).
constexpr bool rowsComplete()
{
    for (int i = 0; i < count; ++i) {
        const ConflictChoiceRow &row = conflictChoiceRows[i];
        if (row.choice != ConflictChoice(i) || !row.word || !*row.word || !row.button || !*row.button
            || !row.folderButton || !*row.folderButton)
            return false;
    }
    return true;
}
static_assert(rowsComplete(), "every answer needs its word and its buttons, in the enumeration's order");

constexpr const ConflictChoiceRow &row(ConflictChoice choice)
{
    return conflictChoiceRows[int(choice)];
}

// The one text form of the answers, for the command line, the self-test and the tests.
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
