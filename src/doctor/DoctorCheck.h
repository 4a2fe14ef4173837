#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The status of a check; statuses compare by their raw values.
enum class DoctorStatus
{
    problem = 0,
    warning = 1,
    ok = 2,
    info = 3,
    pending = 4
};

namespace DoctorStatuses {
std::optional<DoctorStatus> fromRaw(int raw);
QString title(DoctorStatus status);
QString glyph(DoctorStatus status);
// Problems and warnings: what the report lists fixes for and the page opens by itself.
inline bool isBad(DoctorStatus status)
{
    return static_cast<int>(status) < 2;
}
} // namespace DoctorStatuses

// The page that can help with a check.
enum class DoctorLink
{
    envvars,
    sdk,
    programs
};

namespace DoctorLinks {
std::optional<DoctorLink> fromRaw(const QString &raw);
QString raw(DoctorLink link);
QString title(DoctorLink link);
} // namespace DoctorLinks

// One check and its current result.
struct DoctorCheck
{
    QString id;
    QString title;
    QString symbol;
    DoctorStatus status = DoctorStatus::pending;
    QString summary;
    QString why;
    QStringList details;
    QStringList fixes;
    std::optional<DoctorLink> link;

    DoctorCheck() = default;
    // A fresh, pending check.
    DoctorCheck(QString id, QString title, QString symbol);
    DoctorCheck(QString id, QString title, QString symbol, DoctorStatus status, QString summary, QString why,
                QStringList details, QStringList fixes, std::optional<DoctorLink> link);

    bool operator==(const DoctorCheck &) const = default;
};

namespace DoctorCatalog {
// Where a check has a subject: Xcode, its licence, Rosetta and Gatekeeper exist only on the
// system with the developer-tools switch; elsewhere the compiler tool chain stands in for Xcode.
enum class Where
{
    everywhere,
    macOnly,
    otherOnly,
};
struct Row
{
    QString id;
    QString title;
    QString symbol;
    Where where = Where::everywhere;
};
// Every check in display order, for both systems.
const QList<Row> &all();
// The checks this system shows, pending: a check whose subject is not here is not shown.
QList<DoctorCheck> pendingChecks(bool macSystem = true);
} // namespace DoctorCatalog

namespace DoctorSummary {
struct Counts
{
    int ok = 0;
    int warning = 0;
    int problem = 0;
    int info = 0;
    int pending = 0;

    bool operator==(const Counts &) const = default;
};
Counts counts(const QList<DoctorCheck> &checks);
// "15 kontrol: 10 iyi, 2 uyarı, 1 sorun, 2 bilgi", with " (n bakılıyor)" while some are pending.
QString text(const QList<DoctorCheck> &checks);
} // namespace DoctorSummary
