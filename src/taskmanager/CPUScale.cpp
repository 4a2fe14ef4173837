#include "taskmanager/CPUScale.h"

#include "platform/Defaults.h"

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
