#include "snapping/SnapAction.h"

#include "platform/EnumText.h"
#include "platform/KeyCodes.h"

#include <array>

namespace {

using SnapGroup = SnapActions::Group;

// At most three steps of the repeat-press cycle.
struct SnapSteps
{
    std::array<QRectF, 3> rects{};
    int count = 0;
};

constexpr SnapSteps steps()
{
    return {};
}
constexpr SnapSteps steps(QRectF first)
{
    return {{first}, 1};
}
constexpr SnapSteps steps(QRectF first, QRectF second, QRectF third)
{
    return {{first, second, third}, 3};
}

struct SnapActionRow
{
    SnapAction action;
    const char16_t *raw;
    const char16_t *title;
    SnapGroup group;
    Shortcut shortcut;
    SnapSteps steps; // x, y, width, height as fractions of the visible frame, y from the top
};

constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

constexpr quint32 kCtrlOpt = ModifierMask::control | ModifierMask::option;
constexpr quint32 kCtrlOptShift = kCtrlOpt | ModifierMask::shift;
constexpr quint32 kCtrlOptCmd = kCtrlOpt | ModifierMask::command;
constexpr quint32 kCtrlOptShiftCmd = kCtrlOptCmd | ModifierMask::shift;

// One row per action, in the order of the enumeration (the hot keys are numbered in this order).
constexpr auto kSnapActionRows = std::to_array<SnapActionRow>({
    {SnapAction::leftHalf, u"leftHalf", u"Sol yarı", SnapGroup::halves, {KeyCode::left, kCtrlOpt},
     steps({0, 0, 0.5, 1}, {0, 0, kTwoThirds, 1}, {0, 0, kThird, 1})},
    {SnapAction::rightHalf, u"rightHalf", u"Sağ yarı", SnapGroup::halves, {KeyCode::right, kCtrlOpt},
     steps({0.5, 0, 0.5, 1}, {kThird, 0, kTwoThirds, 1}, {kTwoThirds, 0, kThird, 1})},
    {SnapAction::topHalf, u"topHalf", u"Üst yarı", SnapGroup::halves, {KeyCode::up, kCtrlOptShift},
     steps({0, 0, 1, 0.5}, {0, 0, 1, kTwoThirds}, {0, 0, 1, kThird})},
    {SnapAction::bottomHalf, u"bottomHalf", u"Alt yarı", SnapGroup::halves, {KeyCode::down, kCtrlOptShift},
     steps({0, 0.5, 1, 0.5}, {0, kThird, 1, kTwoThirds}, {0, kTwoThirds, 1, kThird})},
    {SnapAction::topLeft, u"topLeft", u"Sol üst", SnapGroup::quarters, {KeyCode::u, kCtrlOpt},
     steps({0, 0, 0.5, 0.5})},
    {SnapAction::topRight, u"topRight", u"Sağ üst", SnapGroup::quarters, {KeyCode::i, kCtrlOpt},
     steps({0.5, 0, 0.5, 0.5})},
    {SnapAction::bottomLeft, u"bottomLeft", u"Sol alt", SnapGroup::quarters, {KeyCode::j, kCtrlOpt},
     steps({0, 0.5, 0.5, 0.5})},
    {SnapAction::bottomRight, u"bottomRight", u"Sağ alt", SnapGroup::quarters, {KeyCode::k, kCtrlOpt},
     steps({0.5, 0.5, 0.5, 0.5})},
    {SnapAction::firstThird, u"firstThird", u"İlk üçte bir", SnapGroup::thirds, {KeyCode::d, kCtrlOpt},
     steps({0, 0, kThird, 1})},
    {SnapAction::centerThird, u"centerThird", u"Orta üçte bir", SnapGroup::thirds, {KeyCode::f, kCtrlOpt},
     steps({kThird, 0, kThird, 1})},
    {SnapAction::lastThird, u"lastThird", u"Son üçte bir", SnapGroup::thirds, {KeyCode::g, kCtrlOpt},
     steps({kTwoThirds, 0, kThird, 1})},
    {SnapAction::firstTwoThirds, u"firstTwoThirds", u"İlk üçte iki", SnapGroup::thirds, {KeyCode::e, kCtrlOpt},
     steps({0, 0, kTwoThirds, 1})},
    {SnapAction::lastTwoThirds, u"lastTwoThirds", u"Son üçte iki", SnapGroup::thirds, {KeyCode::t, kCtrlOpt},
     steps({kThird, 0, kTwoThirds, 1})},
    {SnapAction::maximize, u"maximize", u"Büyüt", SnapGroup::sizing, {KeyCode::up, kCtrlOpt},
     steps({0, 0, 1, 1})},
    // Only the page's picture: centring keeps the window's size.
    {SnapAction::center, u"center", u"Ortala", SnapGroup::sizing, {KeyCode::c, kCtrlOpt},
     steps({0.15, 0.1, 0.7, 0.8})},
    {SnapAction::centerReasonable, u"centerReasonable", u"Ortala + makul boyut", SnapGroup::sizing,
     {KeyCode::c, kCtrlOptShift}, steps({0.2, 0.2, 0.6, 0.6})},
    {SnapAction::restore, u"restore", u"Önceki boyut", SnapGroup::sizing, {KeyCode::down, kCtrlOpt}, steps()},
    {SnapAction::nextDisplay, u"nextDisplay", u"Sonraki ekran", SnapGroup::displays, {KeyCode::right, kCtrlOptCmd},
     steps()},
    {SnapAction::previousDisplay, u"previousDisplay", u"Önceki ekran", SnapGroup::displays,
     {KeyCode::left, kCtrlOptCmd}, steps()},
    {SnapAction::displayLeft, u"displayLeft", u"Soldaki ekran", SnapGroup::displays,
     {KeyCode::left, kCtrlOptShiftCmd}, steps()},
    {SnapAction::displayRight, u"displayRight", u"Sağdaki ekran", SnapGroup::displays,
     {KeyCode::right, kCtrlOptShiftCmd}, steps()},
    {SnapAction::displayUp, u"displayUp", u"Üstteki ekran", SnapGroup::displays, {KeyCode::up, kCtrlOptCmd},
     steps()},
    {SnapAction::displayDown, u"displayDown", u"Alttaki ekran", SnapGroup::displays, {KeyCode::down, kCtrlOptCmd},
     steps()},
});

constexpr bool snapRowsInOrder()
{
    for (size_t i = 0; i < kSnapActionRows.size(); ++i) {
        if (kSnapActionRows[i].action != SnapAction(i))
            return false;
    }
    return true;
}
static_assert(snapRowsInOrder(), "row i of kSnapActionRows must be the action with the value i");
static_assert(kSnapActionRows.back().action == SnapAction::displayDown,
              "every action needs a row: a new last action goes here too");

constexpr auto kSnapGroupHeadings = std::to_array<EnumText<SnapGroup>>({
    {SnapGroup::halves, u"Yarımlar"},
    {SnapGroup::quarters, u"Çeyrekler"},
    {SnapGroup::thirds, u"Üçte birler"},
    {SnapGroup::sizing, u"Büyüt ve ortala"},
    {SnapGroup::displays, u"Ekranlar arası"},
});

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
    return QStringView(snapRow(action).raw).toString();
}

std::optional<SnapAction> fromRawValue(const QString &raw)
{
    for (const auto &row : kSnapActionRows) {
        if (raw == QStringView(row.raw))
            return row.action;
    }
    return std::nullopt;
}

QString title(SnapAction action)
{
    return QStringView(snapRow(action).title).toString();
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
    return snapRow(action).shortcut;
}

const QList<QRectF> &unitRects(SnapAction action)
{
    static const QList<QList<QRectF>> lists = [] {
        QList<QList<QRectF>> all;
        for (const auto &row : kSnapActionRows)
            all.append(QList<QRectF>(row.steps.rects.begin(), row.steps.rects.begin() + row.steps.count));
        return all;
    }();
    return lists[index(action)];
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
    static const QList<Group> groups = EnumTexts::values(kSnapGroupHeadings);
    return groups;
}

QString rawValue(Group group)
{
    return EnumTexts::toText(kSnapGroupHeadings, group);
}

std::optional<Group> groupFromRawValue(const QString &raw)
{
    return EnumTexts::fromText(kSnapGroupHeadings, raw);
}

} // namespace SnapActions
