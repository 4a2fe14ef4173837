#pragma once

#include "platform/LaunchFlag.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the file manager's two command-line self-tests share: the scratch-folder rule and the
// way a result line writes the captured errors.
namespace FilesSelfTestSupport {

// The scratch folder for a command-line path: standardised, under "/tmp/" or "/private/tmp/";
// an existing folder also by its real path (links resolved) and owned by this user. None when
// refused ("yalnız /tmp altında").
std::optional<QString> scratchFolder(const QString &argument);

// The scratch folder after `flag` on the command line; none without the flag. A refused folder
// prints "yalnız /tmp altında" and ends the run with status 2 (none then as well).
std::optional<QString> requestedScratch(const LaunchFlag &flag);

// ["a", "b \"c\""]: each text in double quotes, with \ before " ' and \, and LF, CR and tab as
// \n, \r and \t.
QString quotedList(const QStringList &texts);

// "✓ name", or "✗ name  hatalar: [...]".
QString resultLine(bool passed, const QString &name, const QStringList &errors);

// One line on standard output, flushed at once.
void printLine(const QString &line);

// The summary line ("<prefix>passed/total geçti") and the end of the run: 0 when nothing failed.
void finish(const QString &prefix, int total, int failures);

// Ends the process with the status after flushing; tests replace it (nullptr restores).
void exitProcess(int status);
// The same for a print that leaves nothing to save: after the flush the process ends without
// running every loaded library's exit handlers, which would cost a short print a tenth of its time.
void endPrint(int status);
void setExitHandler(std::function<void(int)> handler);
// Where printLine writes; tests collect the lines (nullptr restores standard output).
void setPrintHandler(std::function<void(const QString &)> handler);

} // namespace FilesSelfTestSupport
