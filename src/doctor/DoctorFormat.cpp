#include "doctor/DoctorFormat.h"

#include <QLocale>

namespace DoctorFormat {

QString markdown(const QList<DoctorCheck> &checks, const QString &machine, const QDateTime &date)
{
    // Qt's own Turkish month names: no C locale of that name is needed on the machine.
    const QString when = QLocale(QLocale::Turkish).toString(date, QStringLiteral("d MMMM yyyy HH:mm"));
    QString text = QStringLiteral("## Geliştirici ortam sağlığı\n\n") + machine + QStringLiteral(" \u00B7 ") +
                   when + QStringLiteral("\n\n**") + DoctorSummary::text(checks) + QStringLiteral("**\n\n") +
                   QStringLiteral("| | Kontrol | Sonuç |\n| --- | --- | --- |\n");
    for (const DoctorCheck &check : checks) {
        QString summary = check.summary;
        summary.replace(QLatin1Char('|'), QStringLiteral("\\|"));
        text += QStringLiteral("| ") + DoctorStatuses::glyph(check.status) + QStringLiteral(" | ") +
                check.title + QStringLiteral(" | ") + summary + QStringLiteral(" |\n");
    }
    bool headed = false;
    for (const DoctorCheck &check : checks) {
        if (!DoctorStatuses::isBad(check.status) || check.fixes.isEmpty())
            continue;
        if (!headed) {
            text += QStringLiteral("\n### Önerilen düzeltmeler\n");
            headed = true;
        }
        text += QStringLiteral("\n**") + check.title + QStringLiteral("**\n\n```sh\n") +
                check.fixes.join(QLatin1Char('\n')) + QStringLiteral("\n```\n");
    }
    return text;
}

} // namespace DoctorFormat
