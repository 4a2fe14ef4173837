#pragma once

#include "doctor/DoctorCheck.h"
#include "env/EnvTab.h"

#include <QDateTime>
#include <QSet>
#include <optional>

// What the system-checks page shows, worked out from the store's data alone, so the widgets only
// draw it.
namespace DoctorPageModel {

enum class Tint
{
    red,
    orange,
    green,
    gray,
    secondary
};

// The header's badge: colour and symbol by the worst result; info and pending change nothing.
struct Verdict
{
    Tint tint;
    QString symbol;
    bool operator==(const Verdict &) const = default;
};
Verdict verdict(const DoctorSummary::Counts &counts);
// The badge turns while checks are still out.
bool badgeSpins(bool running, const DoctorSummary::Counts &counts);

struct ChipLook
{
    QString text;
    Tint tint;
    bool operator==(const ChipLook &) const = default;
};
QString totalText(int total); // "15 kontrol"
QList<ChipLook> chips(const DoctorSummary::Counts &counts);
QString statusLine(bool running, const DoctorSummary::Counts &counts, const std::optional<QDateTime> &lastRun,
                   const QDateTime &now);

// The dot of a row: its colour, its symbol ("" while pending: a spinner) and fill opacity.
struct DotLook
{
    Tint tint;
    QString symbol;
    qreal opacity;
    bool operator==(const DotLook &) const = default;
};
DotLook dot(DoctorStatus status);

bool expandable(const DoctorCheck &check);
bool showsChevron(const DoctorCheck &check);
bool showsBody(const DoctorCheck &check, bool open);
// A detail line holding "/" is drawn monospaced.
bool monospacedDetail(const QString &line);

// Rows with problems and warnings open as their results arrive, unless the user opened or closed
// them; the rule only adds.
void autoOpen(const QList<DoctorCheck> &checks, const QSet<QString> &userToggled, QSet<QString> &expanded);
// A tap on a row header; false when it does nothing.
bool toggle(const DoctorCheck &check, QSet<QString> &expanded, QSet<QString> &userToggled);

QString linkButtonText(DoctorLink link);
// Where a link leads: the environment page's tab to ask for (none for the programs page) and the page.
struct LinkTarget
{
    std::optional<EnvTab> tab;
    QString page;
    bool operator==(const LinkTarget &) const = default;
};
LinkTarget linkTarget(DoctorLink link);

bool showsDeepButton(const DoctorCheck &check);
QString deepButtonText(bool deepRunning);

QString copiedMessage(const QString &command);
QString markdownCopiedMessage();

// The header's three arrangements: text buttons beside, icon buttons beside, text buttons below.
enum class Arrangement
{
    wide,
    iconsOnly,
    stacked
};
Arrangement arrangement(int available, int statusWidth, int textButtonsWidth, int iconButtonsWidth);

} // namespace DoctorPageModel
