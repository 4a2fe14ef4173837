#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FilesEngine;

// "--files-selftest DIR": 24 scenarios of the file engine run in a scratch folder under /tmp,
// one result line each, a summary line, and the exit code (0 all passed, 1 a failure, 2 the
// folder refused).
namespace FilesSelfTest {

struct Scenario
{
    QString name;
    std::function<void()> action;
    std::function<bool()> check;
};

// A scenario's wait for the engine ends after this many seconds; its jobs are cancelled and it
// fails, so a job that never ends cannot hold the run.
inline constexpr double waitLimit = 120;

// The scenarios work on `engine`'s operations, transfers and undo history.
void runIfRequested(FilesEngine &engine);
// The run itself, for a scratch folder already accepted.
void run(FilesEngine &engine, const QString &scratch);
QList<Scenario> scenarios(FilesEngine &engine, const QString &scratch);

} // namespace FilesSelfTest
