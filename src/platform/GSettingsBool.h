#pragma once

#include <QString>

#include <optional>

// The one reader and writer of GSettings boolean keys: from the files GSettings reads where they
// settle it (see GSettingsFiles), else through the `gsettings` tool with a time limit.
namespace GSettingsBool {

// A boolean key as GSettings gives it: from the files where they settle it (the tool is a process
// that takes longer than the work around it), else as `gsettings get` answers within
// `timeoutSeconds`. None where the installed schemas lack the key (that desktop is not here to
// follow it), the tool is missing or its answer is no boolean.
std::optional<bool> read(const QString &schema, const QString &key, double timeoutSeconds);

enum class Written
{
    done,
    notInstalled, // the compiled schemas lack the key: nothing follows it, nothing was written
    noTool,       // no gsettings
    noAnswer,     // the tool did not answer within the time limit
    failed,       // the tool ended saying it failed (its words in `error`)
    notTaken,     // the tool answered, but the key does not read back as written
};

// Sets the key through `gsettings set` and reads it back through `gsettings get`, each within
// `timeoutSeconds`. When the tool failed, `error` gets what it said (its exit status when it
// said nothing).
Written write(const QString &schema, const QString &key, bool value, double timeoutSeconds, QString *error = nullptr);

// A boolean in GVariant's text form, as `gsettings get` (and xfconf's tools and files) write it:
// "true" or "false" with blanks around; none for anything else.
std::optional<bool> parse(const QString &text);

} // namespace GSettingsBool
