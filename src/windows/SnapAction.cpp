#include "windows/SnapAction.h"

#include <array>

namespace {

struct SnapActionRow
{
    SnapAction action;
    const char *raw;
    const char *title;
    SnapActions::Group group;
};

using SnapGroup = SnapActions::Group;

constexpr std::array<SnapActionRow, 23> kSnapActionRows = {{
    {SnapAction::leftHalf, "leftHalf", "Sol yarı", SnapGroup::halves},
    {SnapAction::rightHalf, "rightHalf", "Sağ yarı", SnapGroup::halves},
    {SnapAction::topHalf, "topHalf", "Üst yarı", SnapGroup::halves},
    {SnapAction::bottomHalf, "bottomHalf", "Alt yarı", SnapGroup::halves},
    {SnapAction::topLeft, "topLeft", "Sol üst", SnapGroup::quarters},
    {SnapAction::topRight, "topRight", "Sağ üst", SnapGroup::quarters},
    {SnapAction::bottomLeft, "bottomLeft", "Sol alt", SnapGroup::quarters},
    {SnapAction::bottomRight, "bottomRight", "Sağ alt", SnapGroup::quarters},
    {SnapAction::firstThird, "firstThird", "İlk üçte bir", SnapGroup::thirds},
    {SnapAction::centerThird, "centerThird", "Orta üçte bir", SnapGroup::thirds},
    {SnapAction::lastThird, "lastThird", "Son üçte bir", SnapGroup::thirds},
    {SnapAction::firstTwoThirds, "firstTwoThirds", "İlk üçte iki", SnapGroup::thirds},
    {SnapAction::lastTwoThirds, "lastTwoThirds", "Son üçte iki", SnapGroup::thirds},
    {SnapAction::maximize, "maximize", "Büyüt", SnapGroup::sizing},
    {SnapAction::center, "center", "Ortala", SnapGroup::sizing},
    {SnapAction::centerReasonable, "centerReasonable", "Ortala + makul boyut", SnapGroup::sizing},
    {SnapAction::restore, "restore", "Önceki boyut", SnapGroup::sizing},
    {SnapAction::nextDisplay, "nextDisplay", "Sonraki ekran", SnapGroup::displays},
    {SnapAction::previousDisplay, "previousDisplay", "Önceki ekran", SnapGroup::displays},
    {SnapAction::displayLeft, "displayLeft", "Soldaki ekran", SnapGroup::displays},
    {SnapAction::displayRight, "displayRight", "Sağdaki ekran", SnapGroup::displays},
    {SnapAction::displayUp, "displayUp", "Üstteki ekran", SnapGroup::displays},
    {SnapAction::displayDown, "displayDown", "Alttaki ekran", SnapGroup::displays},
}};

const SnapActionRow &snapRow(SnapAction action)
{
    return kSnapActionRows[size_t(action)];
}

} // namespace

namespace SnapActions {

const QList<SnapAction> &allCases()
{
    static const QList<SnapAction> cases = [] {
        QList<SnapAction> list;
        for (const auto &row : kSnapActionRows)
            list.append(row.action);
        return list;
    }();
    return cases;
}

QString rawValue(SnapAction action)
{
    return QString::fromLatin1(snapRow(action).raw);
}

std::optional<SnapAction> fromRawValue(const QString &raw)
{
    for (const auto &row : kSnapActionRows) {
        if (raw == QLatin1String(row.raw))
            return row.action;
    }
    return std::nullopt;
}

QString title(SnapAction action)
{
    return QString::fromUtf8(snapRow(action).title);
}

Group group(SnapAction action)
{
    return snapRow(action).group;
}

int index(SnapAction action)
{
    return int(action);
}

QString shortcutID(SnapAction action)
{
    return QStringLiteral("snap.") + rawValue(action);
}

Shortcut defaultShortcut(SnapAction action)
{
    constexpr quint32 ctrlOpt = 6144;
    constexpr quint32 ctrlOptShift = 6656;
    constexpr quint32 ctrlOptCmd = 6400;
    constexpr quint32 ctrlOptShiftCmd = 6912;
    static const std::array<Shortcut, 23> table = {{
        {123, ctrlOpt},      {124, ctrlOpt},         {126, ctrlOptShift},
        {125, ctrlOptShift}, {32, ctrlOpt},          {34, ctrlOpt},
        {38, ctrlOpt},       {40, ctrlOpt},          {2, ctrlOpt},
        {3, ctrlOpt},        {5, ctrlOpt},           {14, ctrlOpt},
        {17, ctrlOpt},       {126, ctrlOpt},         {8, ctrlOpt},
        {8, ctrlOptShift},   {125, ctrlOpt},         {124, ctrlOptCmd},
        {123, ctrlOptCmd},   {123, ctrlOptShiftCmd}, {124, ctrlOptShiftCmd},
        {126, ctrlOptCmd},   {125, ctrlOptCmd},
    }};
    return table[size_t(index(action))];
}

QList<ModuleShortcut> moduleShortcuts()
{
    QList<ModuleShortcut> list;
    for (const SnapAction action : allCases())
        list.append({shortcutID(action), defaultShortcut(action), QStringLiteral("Yaslama: ") + title(action)});
    return list;
}

const QList<Group> &allGroups()
{
    static const QList<Group> groups = {Group::halves, Group::quarters, Group::thirds, Group::sizing,
                                        Group::displays};
    return groups;
}

QString rawValue(Group group)
{
    switch (group) {
    case Group::halves:
        return QStringLiteral("Yarımlar");
    case Group::quarters:
        return QStringLiteral("Çeyrekler");
    case Group::thirds:
        return QStringLiteral("Üçte birler");
    case Group::sizing:
        return QStringLiteral("Büyüt ve ortala");
    case Group::displays:
        return QStringLiteral("Ekranlar arası");
    }
    return {};
}

std::optional<Group> groupFromRawValue(const QString &raw)
{
    for (Group g : allGroups()) {
        if (rawValue(g) == raw)
            return g;
    }
    return std::nullopt;
}

} // namespace SnapActions
