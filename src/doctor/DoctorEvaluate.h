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
void license(DoctorCheck &check, const std::optional<QString> &developerFolder,
             const std::optional<int> &licenseStatus);
void brew(DoctorCheck &check, const std::optional<QString> &brewPath, bool appleSilicon,
          const std::optional<QString> &prefix, const std::optional<qint64> &outdated, bool onShellPath,
          const std::optional<QStringList> &doctorWarnings);
void rosetta(DoctorCheck &check, bool appleSilicon, bool installed);
void shell(DoctorCheck &check, const std::optional<QString> &loginShell,
           const std::optional<QString> &probeShell, const QStringList &frameworks,
           const std::optional<double> &startup);
void path(DoctorCheck &check, const QStringList &entries, const QString &home,
          const std::function<bool(const QString &)> &exists);
void git(DoctorCheck &check, const std::optional<QString> &version, const std::optional<QString> &userName,
         const std::optional<QString> &userEmail, const std::optional<QString> &credentialHelper);
void ssh(DoctorCheck &check, const QList<DoctorSshKey> &keys, const std::optional<int> &agentCount);
void gpg(DoctorCheck &check, const std::optional<QString> &gpgPath, bool keyFolderExists, bool commitSigning,
         const std::optional<QString> &signingFormat);
void containers(DoctorCheck &check, const QStringList &installed, const QStringList &running);
void languages(DoctorCheck &check, const QList<DoctorLanguage> &entries);
void fd(DoctorCheck &check, const std::optional<qint64> &shellLimit,
        const std::optional<DoctorMaxfiles> &maxfiles);
void disk(DoctorCheck &check, const std::optional<qint64> &available, const std::optional<qint64> &total);
void caseSensitivity(DoctorCheck &check, const std::optional<bool> &caseSensitive);
void gatekeeper(DoctorCheck &check, const std::optional<bool> &enabled);

// Decimal gigabytes with a decimal comma: "37,5 GB", "120 GB".
QString gigabytesText(qint64 bytes);
// "0,4 sn", "13 sn".
QString secondsText(double seconds);

} // namespace DoctorEvaluate
