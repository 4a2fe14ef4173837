#include "files/engine/ConflictQuestion.h"

#include "platform/EnumText.h"

namespace {

// Also the command line's values of --files-conflict, in this order.
constexpr auto kConflictChoiceNames = std::to_array<EnumText<ConflictChoice>>({
    {ConflictChoice::replace, u"replace"},
    {ConflictChoice::skip, u"skip"},
    {ConflictChoice::keepBoth, u"keepBoth"},
});

} // namespace

namespace ConflictChoices {

QString rawValue(ConflictChoice choice)
{
    return EnumTexts::toText(kConflictChoiceNames, choice);
}

std::optional<ConflictChoice> fromRawValue(const QString &text)
{
    return EnumTexts::fromText(kConflictChoiceNames, text);
}

QStringList rawValues()
{
    return EnumTexts::texts(kConflictChoiceNames);
}

} // namespace ConflictChoices
