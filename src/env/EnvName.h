#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Which names the user may give a variable, and why not.
namespace EnvName {

// Names the system or the shell manages (case-sensitive).
const QSet<QString> &reserved();

// nullopt when the name is acceptable, else the message that explains why not.
std::optional<QString> validate(const QString &name, const QStringList &existing = {});

// "Değer NUL karakteri içeremez." for a value holding U+0000; nothing else is refused.
std::optional<QString> valueProblem(const QString &value);

} // namespace EnvName

// POSIX single-quoting: nothing inside a quoted word is ever expanded by sh, bash or zsh.
namespace ShellQuote {

QString quote(const QString &text);
// A PATH entry as a word of the generated script; a leading "~" stays dynamic as "$HOME".
QString pathWord(const QString &entry);

} // namespace ShellQuote
