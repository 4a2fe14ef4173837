#include "taskmanager/CPUScale.h"

#include "platform/Defaults.h"
#include "platform/EnumText.h"
#include "taskmanager/TaskManagerPrefs.h"

#include <algorithm>

namespace {

constexpr auto kCPUScaleNames = std::to_array<EnumText<CPUScale>>({
    {CPUScale::total, u"total"},
    {CPUScale::perCore, u"perCore"},
});

constexpr auto kCPUScaleTitles = std::to_array<EnumText<CPUScale>>({
    {CPUScale::total, u"Windows usulü (toplam)"},
    {CPUScale::perCore, u"top usulü (çekirdek başına)"},
});

} // namespace

const QList<CPUScale> &CPUScales::allCases()
{
    static const QList<CPUScale> cases = EnumTexts::values(kCPUScaleNames);
    return cases;
}

QString CPUScales::rawValue(CPUScale scale)
{
    return EnumTexts::toText(kCPUScaleNames, scale);
}

QString CPUScales::title(CPUScale scale)
{
    return EnumTexts::toText(kCPUScaleTitles, scale);
}

std::optional<CPUScale> CPUScales::fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(kCPUScaleNames, raw);
}

CPUScale CPUScales::stored(Defaults &defaults)
{
    return TaskManagerPrefs::cpuScale.read(defaults);
}

bool CPUScales::isPerCore(Defaults &defaults)
{
    return stored(defaults) == CPUScale::perCore;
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
