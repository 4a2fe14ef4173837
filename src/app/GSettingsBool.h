#pragma once

#include <QString>

#include <optional>

namespace GSettingsBool {

// A boolean key as GSettings gives it: from the files GSettings reads where they settle it (the
// tool is a process that takes longer than the work around it), else as `gsettings get` answers
// within `timeoutSeconds`. None where the installed schemas lack the key (that desktop is not
// here to follow it), the tool is missing or its answer is no boolean.
std::optional<bool> read(const QString &schema, const QString &key, double timeoutSeconds);

} // namespace GSettingsBool
