#include "app/WindowManagerKeys.h"

#include "platform/SettingsFile.h"
#include "platform/x11/X11WindowManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace WindowManagerKeys {

namespace {

// Openbox names keys by their X keysym; ours are physical keys named by their U.S. letters.
const QHash<QString, quint32> &wmkKeysyms()
{
    static const QHash<QString, quint32> keys = [] {
        QHash<QString, quint32> table{
            {QStringLiteral("Tab"), KeyCode::tab},
            {QStringLiteral("space"), KeyCode::space},
            {QStringLiteral("Return"), KeyCode::returnKey},
            {QStringLiteral("Escape"), KeyCode::escape},
            {QStringLiteral("BackSpace"), KeyCode::deleteKey},
            {QStringLiteral("Delete"), KeyCode::forwardDelete},
            {QStringLiteral("grave"), KeyCode::grave},
            {QStringLiteral("Home"), KeyCode::home},
            {QStringLiteral("End"), KeyCode::end},
            {QStringLiteral("Prior"), KeyCode::pageUp},
            {QStringLiteral("Page_Up"), KeyCode::pageUp},
            {QStringLiteral("Next"), KeyCode::pageDown},
            {QStringLiteral("Page_Down"), KeyCode::pageDown},
            {QStringLiteral("Left"), KeyCode::left},
            {QStringLiteral("Right"), KeyCode::right},
            {QStringLiteral("Up"), KeyCode::up},
            {QStringLiteral("Down"), KeyCode::down},
        };
        const quint32 functionKeys[] = {KeyCode::f1, KeyCode::f2,  KeyCode::f3,  KeyCode::f4,  KeyCode::f5,
                                        KeyCode::f6, KeyCode::f7,  KeyCode::f8,  KeyCode::f9,  KeyCode::f10,
                                        KeyCode::f11, KeyCode::f12};
        for (int i = 0; i < 12; ++i)
            table.insert(QStringLiteral("F%1").arg(i + 1), functionKeys[i]);
        const QPair<char, quint32> letters[] = {
            {'a', KeyCode::a}, {'b', KeyCode::b}, {'c', KeyCode::c}, {'d', KeyCode::d}, {'e', KeyCode::e},
            {'f', KeyCode::f}, {'g', KeyCode::g}, {'h', KeyCode::h}, {'i', KeyCode::i}, {'j', KeyCode::j},
            {'k', KeyCode::k}, {'l', KeyCode::l}, {'m', KeyCode::m}, {'n', KeyCode::n}, {'o', KeyCode::o},
            {'p', KeyCode::p}, {'q', KeyCode::q}, {'r', KeyCode::r}, {'s', KeyCode::s}, {'t', KeyCode::t},
            {'u', KeyCode::u}, {'v', KeyCode::v}, {'w', KeyCode::w}, {'x', KeyCode::x}, {'y', KeyCode::y},
            {'z', KeyCode::z}, {'0', KeyCode::digit0}, {'1', KeyCode::digit1}, {'2', KeyCode::digit2},
            {'3', KeyCode::digit3}, {'4', KeyCode::digit4}, {'5', KeyCode::digit5}, {'6', KeyCode::digit6},
            {'7', KeyCode::digit7}, {'8', KeyCode::digit8}, {'9', KeyCode::digit9}};
        for (const auto &[letter, code] : letters) {
            table.insert(QString(QLatin1Char(letter)), code);
            // Openbox grabs the key whichever case the file writes.
            table.insert(QString(QLatin1Char(letter)).toUpper(), code);
        }
        return table;
    }();
    return keys;
}

// Openbox's modifier names, any case; Mod1 is Alt and Mod4 Super as on every stock keymap.
std::optional<quint32> wmkOpenboxModifier(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("s") || lower == QLatin1String("shift"))
        return ModifierMask::shift;
    if (lower == QLatin1String("c") || lower == QLatin1String("control"))
        return ModifierMask::control;
    if (lower == QLatin1String("a") || lower == QLatin1String("alt") || lower == QLatin1String("mod1"))
        return ModifierMask::option;
    if (lower == QLatin1String("w") || lower == QLatin1String("super") || lower == QLatin1String("mod4"))
        return ModifierMask::command;
    return std::nullopt;
}

} // namespace

std::optional<Shortcut> openboxKey(const QString &key)
{
    const QStringList parts = key.trimmed().split(u'-');
    if (parts.isEmpty() || parts.last().isEmpty())
        return std::nullopt;
    quint32 modifiers = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<quint32> modifier = wmkOpenboxModifier(parts[i]);
        if (!modifier)
            return std::nullopt;
        modifiers |= *modifier;
    }
    const auto code = wmkKeysyms().constFind(parts.last());
    if (code == wmkKeysyms().constEnd())
        return std::nullopt;
    return Shortcut(*code, modifiers);
}

bool openboxBinds(const QByteArray &rcXml, const Shortcut &shortcut)
{
    QXmlStreamReader xml(rcXml);
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A keybind inside another is the chain's next key, not grabbed on its own.
            if (xml.name() == QLatin1String("keybind") && path.size() == 2 &&
                path.last() == QLatin1String("keyboard")) {
                const QString chain = xml.attributes().value(QLatin1String("key")).toString().trimmed();
                const std::optional<Shortcut> first = openboxKey(chain.section(u' ', 0, 0));
                if (first && first->keyCode == shortcut.keyCode && first->modifiers == shortcut.modifiers)
                    return true;
            }
            path.append(xml.name().toString());
        } else if (xml.isEndElement() && !path.isEmpty()) {
            path.removeLast();
        }
    }
    return false;
}

QString openboxConfigFile(const Sources &sources)
{
    if (!sources.openboxConfig.isEmpty())
        return sources.openboxConfig;
    QStringList candidates{sources.configHome + QStringLiteral("/openbox/rc.xml")};
    for (const QString &dir : sources.configDirs)
        candidates << dir + QStringLiteral("/openbox/rc.xml");
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

QString configHome()
{
    const QString own = qEnvironmentVariable("XDG_CONFIG_HOME");
    return own.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : own;
}

QStringList configDirs()
{
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    return dirs.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : dirs;
}

std::optional<Sources> running()
{
    const std::optional<X11WindowManager> wm = X11WindowManager::running();
    if (!wm)
        return std::nullopt;
    Sources sources;
    sources.windowManager = wm->name;
    sources.openboxConfig = wm->openboxConfig;
    sources.configHome = configHome();
    sources.configDirs = configDirs();
    return sources;
}

std::optional<QString> holder(const Shortcut &shortcut, const Sources &sources)
{
    if (!sources.windowManager.toLower().startsWith(QLatin1String("openbox")))
        return std::nullopt;
    const QString file = openboxConfigFile(sources);
    if (file.isEmpty())
        return std::nullopt;
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(file, SettingsFile::Kind::profile, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read || !openboxBinds(read.bytes, shortcut))
        return std::nullopt;
    return QStringLiteral("Openbox");
}

std::optional<QString> holder(const Shortcut &shortcut)
{
    const std::optional<Sources> sources = running();
    return sources ? holder(shortcut, *sources) : std::nullopt;
}

} // namespace WindowManagerKeys
