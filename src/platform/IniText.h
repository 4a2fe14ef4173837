#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading the INI-style settings files other programs keep (KDE's kdeglobals, PCManFM-Qt's
// settings.conf). The caller reads the file through the bounded reader and hands the text here.
namespace IniText {

// The trimmed value of the last `key=value` line for `key` in the group headed `[group]`; nullopt
// when the group holds no such line. A later line wins even when its value means nothing to the
// caller, as the programs that write these files read them. Comment lines (# or ;) and lines
// without '=' are skipped; a key's markers such as [$i] (immutable) do not change its name.
std::optional<QString> lastValue(const QByteArray &text, const QString &group, const QString &key);

} // namespace IniText
