#pragma once

#include <QString>
#include <optional>

// Facts about the machine and the account that the system checks report. Each can be set in
// tests; reset() brings back the real values.
namespace SystemInfo {

struct OsVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// This machine is not the target system: the major version is SystemVersion's, minor and patch 0.
OsVersion osVersion();

// 64-bit ARM ("aarch64" or "arm64" as uname's machine).
bool appleSilicon();
void setAppleSilicon(std::optional<bool> value);

// Name and shell of the current account in the password database; "" when there is none.
QString accountName();
QString accountShell();
void setAccountShell(std::optional<QString> shell);

struct Volume
{
    std::optional<qint64> available; // bytes an unprivileged user may still write
    std::optional<qint64> total;
    std::optional<bool> caseSensitive;

    bool operator==(const Volume &) const = default;
};

// The volume holding `path`; every field absent when it cannot be asked.
Volume volume(const QString &path);
void setVolume(std::optional<Volume> value);

// Whether Gatekeeper assessments are on: no such facility here, so always absent.
std::optional<bool> gatekeeperEnabled();

void reset();

} // namespace SystemInfo
