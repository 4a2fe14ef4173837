#include "programs/ProgramFormat.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace ProgramFormat {

QString bytes(std::optional<qint64> count)
{
    if (!count)
        return QStringLiteral("—");
    const bool negative = *count < 0;
    // Magnitude in 128 bits so the most negative count has one too.
    const unsigned __int128 magnitude =
        negative ? (unsigned __int128)(-(__int128)*count) : (unsigned __int128)*count;
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (magnitude < 1000)
        return sign + QString::number((qulonglong)magnitude) + QStringLiteral(" bayt");

    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    unsigned __int128 divisor = 1000;
    for (int unit = 0; unit < 6; ++unit, divisor *= 1000) {
        const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        const unsigned __int128 scale = decimals == 0 ? 1 : decimals == 1 ? 10 : 100;
        const unsigned __int128 scaled = (magnitude * scale * 2 + divisor) / (divisor * 2); // half up
        if (scaled >= 1000 * scale && unit < 5)
            continue; // rounds to 1000 or more: the next unit reads better
        const qulonglong whole = qulonglong(scaled / scale);
        qulonglong fraction = qulonglong(scaled % scale);
        int digits = decimals;
        while (digits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        QString text = sign + QString::number(whole);
        if (digits > 0)
            text +=
                QLocale().decimalPoint() + QStringLiteral("%1").arg(fraction, digits, 10, QLatin1Char('0'));
        return text + QLatin1Char(' ') + QLatin1String(units[unit]);
    }
    return {};
}

QString developerName(const QString &summary)
{
    if (summary.endsWith(QLatin1String("Software Signing")) ||
        (summary.startsWith(QLatin1String("Apple ")) && !summary.contains(QLatin1Char(':')))) {
        return summary == QLatin1String("Apple Mac OS Application Signing") ? QStringLiteral("App Store")
                                                                            : QStringLiteral("Apple");
    }
    QString text = summary;
    for (const char *prefix : {"Developer ID Application: ", "Apple Development: ", "Apple Distribution: ",
                               "Mac Developer: ", "3rd Party Mac Developer Application: "}) {
        if (text.startsWith(QLatin1String(prefix)))
            text.remove(0, qsizetype(qstrlen(prefix)));
    }
    static const QRegularExpression team(QStringLiteral(" \\([A-Z0-9]{10}\\)$"));
    const QRegularExpressionMatch match = team.match(text);
    if (match.hasMatch())
        return text.left(match.capturedStart());
    return text;
}

QCollator collator(bool numeric)
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator result(locale);
    result.setNumericMode(numeric);
    result.setCaseSensitivity(Qt::CaseInsensitive);
    return result;
}

int compareNames(const QString &a, const QString &b)
{
    return collator(true).compare(a, b);
}

void sortApps(QList<ProgramInfo> &apps)
{
    const QCollator names = collator(true);
    std::stable_sort(apps.begin(), apps.end(), [&](const ProgramInfo &a, const ProgramInfo &b) {
        return names.compare(a.name, b.name) < 0;
    });
}

void sortOrphanGroups(QList<OrphanGroup> &groups)
{
    const QCollator ids = collator(false);
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const OrphanGroup &a, const OrphanGroup &b) { return ids.compare(a.id, b.id) < 0; });
}

} // namespace ProgramFormat
