#include "winkeys/WinShortcutOptions.h"

#include "platform/DesktopEntry.h"
#include "platform/EnumText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

WinMods WinMods::fromEventFlags(quint64 flags)
{
    qint64 mods = 0;
    if (flags & 0x20000)
        mods |= shift;
    if (flags & 0x40000)
        mods |= control;
    if (flags & 0x80000)
        mods |= option;
    if (flags & 0x100000)
        mods |= command;
    if (flags & 0x800000)
        mods |= function;
    return WinMods(mods);
}

namespace {

constexpr auto kWinKeyActionNames = std::to_array<EnumText<WinKeyAction>>({
    {WinKeyAction::off, u"off"},
    {WinKeyAction::spotlight, u"spotlight"},
    {WinKeyAction::launchpad, u"launchpad"},
});

constexpr auto kWinKeyActionTitles = std::to_array<EnumText<WinKeyAction>>({
    {WinKeyAction::off, u"Kapalı"},
    {WinKeyAction::spotlight, u"Arama"},
    {WinKeyAction::launchpad, u"Uygulamalar"},
});

} // namespace

namespace WinKeyActions {

QString toString(WinKeyAction action)
{
    return EnumTexts::toText(kWinKeyActionNames, action);
}

std::optional<WinKeyAction> fromString(const QString &raw)
{
    return EnumTexts::fromText(kWinKeyActionNames, raw);
}

QString title(WinKeyAction action)
{
    return EnumTexts::toText(kWinKeyActionTitles, action);
}

} // namespace WinKeyActions

const QStringList &WinShortcutOptions::otherSystemTerminals()
{
    static const QStringList list{
        QStringLiteral("com.apple.Terminal"),     QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("com.mitchellh.ghostty"),  QStringLiteral("dev.warp.Warp-Stable"),
        QStringLiteral("net.kovidgoyal.kitty"),   QStringLiteral("org.alacritty"),
        QStringLiteral("com.github.wez.wezterm"),
    };
    return list;
}

QStringList WinShortcutOptions::installedTerminals()
{
    QStringList ids;
    for (const DesktopEntry &entry : DesktopEntry::all(XdgDirs::current())) {
        if (!entry.categories.contains(QLatin1String("TerminalEmulator")) || entry.noDisplay || !entry.isUsable())
            continue;
        QString id = entry.id;
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

const QStringList &WinShortcutOptions::defaultExceptions()
{
    // The terminals installed here, read once; the other system's identifiers stay for settings
    // brought over from it.
    static const QStringList list = installedTerminals() + otherSystemTerminals();
    return list;
}

QByteArray WinShortcutOptions::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("swapCtrlCmd"), swapCtrlCmd);
    object.insert(QStringLiteral("homeEnd"), homeEnd);
    object.insert(QStringLiteral("ctrlBackspace"), ctrlBackspace);
    object.insert(QStringLiteral("winKey"), WinKeyActions::toString(winKey));
    object.insert(QStringLiteral("exceptions"), QJsonArray::fromStringList(exceptions));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WinShortcutOptions> WinShortcutOptions::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The default exceptions only where the text names none: listing them reads every desktop entry.
    WinShortcutOptions options{.exceptions = {}};
    const auto readBool = [&object](const char *key, bool &into) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return true;
        if (!value.isBool())
            return false;
        into = value.toBool();
        return true;
    };
    if (!readBool("swapCtrlCmd", options.swapCtrlCmd) || !readBool("homeEnd", options.homeEnd) ||
        !readBool("ctrlBackspace", options.ctrlBackspace))
        return std::nullopt;
    const QJsonValue winKey = object.value(QStringLiteral("winKey"));
    if (!winKey.isUndefined() && !winKey.isNull()) {
        const auto action = winKey.isString() ? WinKeyActions::fromString(winKey.toString()) : std::nullopt;
        if (!action)
            return std::nullopt;
        options.winKey = *action;
    }
    const QJsonValue exceptions = object.value(QStringLiteral("exceptions"));
    if (exceptions.isUndefined() || exceptions.isNull()) {
        options.exceptions = defaultExceptions();
    } else {
        if (!exceptions.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue &item : exceptions.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        options.exceptions = list;
    }
    return options;
}
