#include "files/engine/ConflictQuestion.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<ConflictChoice, const char *>, 3> cqNames{{
    {ConflictChoice::replace, "replace"},
    {ConflictChoice::skip, "skip"},
    {ConflictChoice::keepBoth, "keepBoth"},
}};

} // namespace

namespace ConflictChoices {

QString rawValue(ConflictChoice choice)
{
    for (const auto &[value, name] : cqNames)
        if (value == choice)
            return QLatin1String(name);
    return {};
}

std::optional<ConflictChoice> fromRawValue(const QString &text)
{
    for (const auto &[value, name] : cqNames)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

QStringList rawValues()
{
    QStringList names;
    for (const auto &entry : cqNames)
        names.append(QLatin1String(entry.second));
    return names;
}

} // namespace ConflictChoices
