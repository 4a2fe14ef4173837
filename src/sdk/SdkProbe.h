#pragma once

#include "sdk/SdkInstall.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

// What a login shell really runs: the probe script, its "@@" line parser, and the matching of an
// active command to a scanned install.
namespace SdkProbe {

inline const QString marker = QStringLiteral("@@");

struct Result
{
    QMap<SdkLanguage, SdkActive> active;
    std::optional<QString> javaHome;
    std::optional<QString> javaHomeDefault;

    friend bool operator==(const Result &, const Result &) = default;
};

const QString &script(); // eleven lines: the record helper, then the probe
// The shell helper every probe record is printed by ("\n<key> <value>\n"), its value escaped: a
// backslash doubled, a line feed as "\n".
const QString &recordFunction();
// The probe's records: lines ending at a line feed only (a CR before it dropped), so no other
// break in a value starts a record.
QStringList records(const QString &output);
// A value as the helper printed it, back to its text.
QString unescape(const QString &value);
Result parse(const QString &output);
std::optional<SdkInstall> activeInstall(SdkLanguage lang, const Result &result,
                                        const QList<SdkInstall> &installs,
                                        const std::function<QString(const QString &)> &resolve);

// The install a command found on the shell's PATH stands for, when no scan found it: for Java the
// folder above its bin, else the command itself. None without a path or a version.
std::optional<SdkInstall> installFromActive(SdkLanguage lang, const Result &result,
                                            const std::function<QString(const QString &)> &resolve);
// "ruby 3.3.0 (…)" -> "3.3.0"; none without a version word.
std::optional<QString> versionOf(const QString &versionLine);

} // namespace SdkProbe
