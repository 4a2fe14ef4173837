#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The system checks' own login-shell script and what it reports.
namespace DoctorProbe {

inline const QString marker = QStringLiteral("@@dr");

// Five lines, 270 bytes, each record on a line of its own.
const QString &script();

struct Result
{
    std::optional<QString> shell;
    QStringList path;
    std::optional<QString> ulimit;
    std::optional<QString> ohMyZsh;
    QMap<QString, QString> tools; // name to absolute path, found tools only

    bool operator==(const Result &) const = default;
};

} // namespace DoctorProbe

// launchctl's "maxfiles" line.
struct DoctorMaxfiles
{
    std::optional<qint64> soft;
    std::optional<qint64> hard;
    bool hardUnlimited = false;

    bool operator==(const DoctorMaxfiles &) const = default;
};

// Pure readers of the probe's and the tools' output.
namespace DoctorParse {

DoctorProbe::Result probe(const QString &output);
std::optional<DoctorMaxfiles> maxfiles(const QString &output);
// "unlimited" gives the largest 64-bit integer.
std::optional<qint64> ulimit(const std::optional<QString> &text);
int nonBlankLines(const QString &output);
QStringList brewDoctorWarnings(const QString &output);
std::optional<QString> gitVersion(const QString &line);
// The version word of a container tool's "--version" line ("Docker version 28.2.2, build …").
std::optional<QString> containerVersion(const QString &line);
// The version in a shell's "--version" line ("GNU bash, version 5.2.15(1)-release …" gives
// "5.2.15", "zsh 5.9 (…)" gives "5.9"): the first word that starts with digits and a dot.
std::optional<QString> shellVersion(const QString &line);
// PRETTY_NAME of an os-release text (quotes and escapes undone), else NAME; none without either.
std::optional<QString> osReleaseName(const QString &text);
std::optional<QString> xcrunVersion(const QString &line);
std::optional<QString> sshKeyType(const QString &keyText);
std::optional<int> sshAgentKeyCount(int status, const QString &output);
std::optional<QString> version(const std::optional<QString> &line);

// Decimal with an optional sign; nothing else, and nothing beyond 64 bits.
std::optional<qint64> number(const QString &text);

} // namespace DoctorParse
