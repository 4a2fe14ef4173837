#pragma once

#include "doctor/DoctorCheck.h"
#include "doctor/DoctorParse.h"

#include <functional>
#include <optional>

struct DoctorSshKey
{
    QString name; // file name without ".pub"
    QString type; // display type
    bool operator==(const DoctorSshKey &) const = default;
};

struct DoctorLanguage
{
    QString name; // "Node", "Python", "Java"
    std::optional<QString> version;
    std::optional<QString> path;
};

// Pure evaluators: each fills one check, handed in with empty details and fixes, from probed facts.
namespace DoctorEvaluate {

void xcode(DoctorCheck &check, const std::optional<QString> &developerFolder, bool toolsPresent,
           const std::optional<QString> &xcrunVersion);
// Where there is no developer-tools switch: the C compiler and make the login shell finds, and
// whether Debian's build-essential is installed (absent where dpkg is not the package manager).
void toolchain(DoctorCheck &check, const QString &cc, const QString &make, const std::optional<bool> &buildEssential);
void license(DoctorCheck &check, const std::optional<QString> &developerFolder,
             const std::optional<int> &licenseStatus);
void brew(DoctorCheck &check, const std::optional<QString> &brewPath, bool appleSilicon,
          const std::optional<QString> &prefix, const std::optional<qint64> &outdated, bool onShellPath,
          const std::optional<QStringList> &doctorWarnings);
void rosetta(DoctorCheck &check, bool appleSilicon, bool installed);
// `version` is what the shell's "--version" says; the old-bash problem is raised for a bash older
// than 4, or, when the version is unknown, for "/bin/bash" on a system with the old bash (`macSystem`).
void shell(DoctorCheck &check, const std::optional<QString> &loginShell,
           const std::optional<QString> &probeShell, const QStringList &frameworks,
           const std::optional<double> &startup, const std::optional<QString> &version = std::nullopt,
           bool macSystem = true);
void path(DoctorCheck &check, const QStringList &entries, const QString &home,
          const std::function<bool(const QString &)> &exists);
void git(DoctorCheck &check, const std::optional<QString> &version, const std::optional<QString> &userName,
         const std::optional<QString> &userEmail, const std::optional<QString> &credentialHelper);
void ssh(DoctorCheck &check, const QList<DoctorSshKey> &keys, const std::optional<int> &agentCount);
void gpg(DoctorCheck &check, const std::optional<QString> &gpgPath, bool keyFolderExists, bool commitSigning,
         const std::optional<QString> &signingFormat, bool macSystem = true);
void containers(DoctorCheck &check, const QStringList &installed, const QStringList &running,
                bool macSystem = true);
// "/usr/bin/python3" is the developer tools' python only on a `macSystem`.
void languages(DoctorCheck &check, const QList<DoctorLanguage> &entries, bool macSystem = true);
// The fix raises the limit in the start file that the account's login shell (`shell`, a path)
// reads for a terminal; `terminal` names the user's terminal.
void fd(DoctorCheck &check, const std::optional<qint64> &shellLimit,
        const std::optional<DoctorMaxfiles> &maxfiles, const QString &shell = QStringLiteral("/bin/zsh"),
        const QString &terminal = QStringLiteral("Terminal"));
void disk(DoctorCheck &check, const std::optional<qint64> &available, const std::optional<qint64> &total);
void caseSensitivity(DoctorCheck &check, const std::optional<bool> &caseSensitive, bool macSystem = true);
void gatekeeper(DoctorCheck &check, const std::optional<bool> &enabled);

// The fixes that can run here: a command whose program (after "sudo") is not found, or that
// names an absolute path that does not exist, is dropped; off macOS the keychain options of git
// and ssh-add become their plain forms. `found` tells whether a program name or path is there.
QStringList adaptFixes(const QStringList &fixes, bool macSystem, const std::function<bool(const QString &)> &found);

// Decimal gigabytes with a decimal comma: "37,5 GB", "120 GB".
QString gigabytesText(qint64 bytes);
// "0,4 sn", "13 sn".
QString secondsText(double seconds);

} // namespace DoctorEvaluate
