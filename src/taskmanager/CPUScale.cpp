#include "taskmanager/CPUScale.h"

#include "platform/Defaults.h"
#include "platform/ProcessTable.h"

#include <algorithm>

const QList<CPUScale> &CPUScales::allCases()
{
    static const QList<CPUScale> cases{CPUScale::total, CPUScale::perCore};
    return cases;
}

QString CPUScales::rawValue(CPUScale scale)
{
    return scale == CPUScale::total ? QStringLiteral("total") : QStringLiteral("perCore");
}

QString CPUScales::title(CPUScale scale)
{
    return scale == CPUScale::total ? QStringLiteral("Windows usulü (toplam)")
                                    : QStringLiteral("Mac usulü (çekirdek başına)");
}

std::optional<CPUScale> CPUScales::fromRawValue(const QString &raw)
{
    for (CPUScale scale : allCases())
        if (rawValue(scale) == raw)
            return scale;
    return std::nullopt;
}

CPUScale CPUScales::stored()
{
    return fromRawValue(Defaults::standard().stringValue(defaultsKey)).value_or(CPUScale::total);
}

bool CPUScales::isPerCore()
{
    return Defaults::standard().stringValue(defaultsKey) == QLatin1String("perCore");
}

double CPUScales::coreCount()
{
    static const double count = std::max(1, ProcessTable::shared().onlineCPUs());
    return count;
}

QString formatPercent(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', value < 10 ? 1 : 0);
    if (text.isEmpty())
        text = QStringLiteral("0");
    return QStringLiteral("%") + text;
}

QString formatPercent(double value)
{
    static const QLocale locale;
    return formatPercent(value, locale);
}
