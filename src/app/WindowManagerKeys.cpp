#include "app/WindowManagerKeys.h"

#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11WindowManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace WindowManagerKeys {

namespace {

// The window managers name keys by their X keysym; ours are physical keys named by their U.S.
// letters.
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
            // IceWM's own short names.
            {QStringLiteral("Esc"), KeyCode::escape},
            {QStringLiteral("Del"), KeyCode::forwardDelete},
            {QStringLiteral("Enter"), KeyCode::returnKey},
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
            // The key is grabbed whichever case the file writes.
            table.insert(QString(QLatin1Char(letter)).toUpper(), code);
        }
        return table;
    }();
    return keys;
}

// A modifier's name, any case, in one window manager's names of them.
struct WmkModifierName
{
    const char *name;
    quint32 mask;
};
template <size_t N> std::optional<quint32> wmkModifier(const QString &name, const WmkModifierName (&names)[N])
{
    for (const WmkModifierName &known : names)
        if (name.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return known.mask;
    return std::nullopt;
}

// Openbox's; Mod1 is Alt and Mod4 Super as on every stock keymap.
constexpr WmkModifierName wmkOpenboxModifiers[] = {
    {"s", ModifierMask::shift},   {"shift", ModifierMask::shift},    {"c", ModifierMask::control},
    {"control", ModifierMask::control}, {"a", ModifierMask::option}, {"alt", ModifierMask::option},
    {"mod1", ModifierMask::option}, {"w", ModifierMask::command},    {"super", ModifierMask::command},
    {"mod4", ModifierMask::command},
};
// IceWM's; Meta, Hyper and AltGr are modifiers of their own there.
constexpr WmkModifierName wmkIcewmModifiers[] = {
    {"shift", ModifierMask::shift}, {"ctrl", ModifierMask::control}, {"alt", ModifierMask::option},
    {"super", ModifierMask::command},
};
// Fluxbox's: the X modifiers, Mod1 being Alt and Mod4 Super.
constexpr WmkModifierName wmkFluxboxModifiers[] = {
    {"shift", ModifierMask::shift}, {"control", ModifierMask::control}, {"mod1", ModifierMask::option},
    {"mod4", ModifierMask::command}, {"none", 0},
};

// A key name as IceWM reads it: any case ("Esc", "space", "F4").
std::optional<quint32> wmkAnyCaseKey(const QString &name)
{
    const auto exact = wmkKeysyms().constFind(name);
    if (exact != wmkKeysyms().constEnd())
        return *exact;
    for (auto it = wmkKeysyms().constBegin(); it != wmkKeysyms().constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return std::nullopt;
}

// The keys IceWM grabs on the root window, as it ships them (its KeyWin* keys are grabbed on each
// window's frame, under any grab of the root, so they never refuse ours).
struct WmkIcewmDefault
{
    const char *option;
    const char *key;
};
constexpr WmkIcewmDefault wmkIcewmDefaults[] = {
    {"KeySysAddressBar", "Alt+Ctrl+Space"}, {"KeySysArrange", "Alt+Shift+F5"},
    {"KeySysArrangeIcons", "Alt+Shift+F8"}, {"KeySysCascade", "Alt+Shift+F4"},
    {"KeySysCollapseTaskBar", "Alt+Ctrl+h"}, {"KeySysDialog", "Alt+Ctrl+Del"},
    {"KeySysHideAll", "Alt+Shift+F11"}, {"KeySysMenu", "Ctrl+Esc"},
    {"KeySysMinimizeAll", "Alt+Shift+F9"}, {"KeySysShowDesktop", "Alt+Ctrl+d"},
    {"KeySysSwitchClass", "Alt+grave"}, {"KeySysSwitchLast", "Alt+Shift+Tab"},
    {"KeySysSwitchNext", "Alt+Tab"}, {"KeySysTileHorizontal", "Alt+Shift+F3"},
    {"KeySysTileVertical", "Alt+Shift+F2"}, {"KeySysUndoArrange", "Alt+Shift+F7"},
    {"KeySysWinMenu", "Shift+Esc"}, {"KeySysWinNext", "Alt+Esc"},
    {"KeySysWinPrev", "Alt+Shift+Esc"}, {"KeySysWindowList", "Alt+Ctrl+Esc"},
    {"KeySysWorkspace1", "Alt+Ctrl+1"}, {"KeySysWorkspace2", "Alt+Ctrl+2"},
    {"KeySysWorkspace3", "Alt+Ctrl+3"}, {"KeySysWorkspace4", "Alt+Ctrl+4"},
    {"KeySysWorkspace5", "Alt+Ctrl+5"}, {"KeySysWorkspace6", "Alt+Ctrl+6"},
    {"KeySysWorkspace7", "Alt+Ctrl+7"}, {"KeySysWorkspace8", "Alt+Ctrl+8"},
    {"KeySysWorkspace9", "Alt+Ctrl+9"}, {"KeySysWorkspace10", "Alt+Ctrl+0"},
    {"KeySysWorkspace11", "Alt+Ctrl+minus"}, {"KeySysWorkspace12", "Alt+Ctrl+equal"},
    {"KeySysWorkspace1TakeWin", "Alt+Ctrl+Shift+1"}, {"KeySysWorkspace2TakeWin", "Alt+Ctrl+Shift+2"},
    {"KeySysWorkspace3TakeWin", "Alt+Ctrl+Shift+3"}, {"KeySysWorkspace4TakeWin", "Alt+Ctrl+Shift+4"},
    {"KeySysWorkspace5TakeWin", "Alt+Ctrl+Shift+5"}, {"KeySysWorkspace6TakeWin", "Alt+Ctrl+Shift+6"},
    {"KeySysWorkspace7TakeWin", "Alt+Ctrl+Shift+7"}, {"KeySysWorkspace8TakeWin", "Alt+Ctrl+Shift+8"},
    {"KeySysWorkspace9TakeWin", "Alt+Ctrl+Shift+9"}, {"KeySysWorkspace10TakeWin", "Alt+Ctrl+Shift+0"},
    {"KeySysWorkspace11TakeWin", "Alt+Ctrl+Shift+minus"}, {"KeySysWorkspace12TakeWin", "Alt+Ctrl+Shift+equal"},
    {"KeySysWorkspaceLast", "Alt+Ctrl+Down"}, {"KeySysWorkspaceLastTakeWin", "Alt+Ctrl+Shift+Down"},
    {"KeySysWorkspaceNext", "Alt+Ctrl+Right"}, {"KeySysWorkspaceNextTakeWin", "Alt+Ctrl+Shift+Right"},
    {"KeySysWorkspacePrev", "Alt+Ctrl+Left"}, {"KeySysWorkspacePrevTakeWin", "Alt+Ctrl+Shift+Left"},
};

// IceWM's `Name=value` lines into `options`, later lines winning; a quoted value is taken whole.
void wmkIcewmOptions(const QByteArray &preferences, QHash<QString, QString> &options)
{
    for (const QByteArray &raw : preferences.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.startsWith(u'#') || eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (value.startsWith(u'"'))
            value = value.mid(1).section(u'"', 0, 0);
        else
            value = value.section(u' ', 0, 0).section(u'\t', 0, 0);
        options.insert(name, value);
    }
}

// "Mod-Mod-Key" in one window manager's names; nullopt for a key or modifier we have no
// counterpart of. IceWM reads key names in any case.
template <size_t N>
std::optional<Shortcut> wmkKey(const QString &key, QChar separator, const WmkModifierName (&names)[N], bool anyCase)
{
    const QStringList parts = key.trimmed().split(separator);
    if (parts.last().isEmpty())
        return std::nullopt;
    quint32 modifiers = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<quint32> modifier = wmkModifier(parts[i], names);
        if (!modifier)
            return std::nullopt;
        modifiers |= *modifier;
    }
    const auto exact = wmkKeysyms().constFind(parts.last());
    const std::optional<quint32> code = exact != wmkKeysyms().constEnd() ? std::optional<quint32>(*exact)
                                        : anyCase ? wmkAnyCaseKey(parts.last())
                                                  : std::nullopt;
    if (!code)
        return std::nullopt;
    return Shortcut(*code, modifiers);
}

bool wmkSame(const std::optional<Shortcut> &key, const Shortcut &shortcut)
{
    return key && key->keyCode == shortcut.keyCode && key->modifiers == shortcut.modifiers;
}

} // namespace

std::optional<QByteArray> readConfig(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::profile, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return read.bytes;
}

namespace {

bool wmkIs(const Sources &sources, const char *name)
{
    return sources.windowManager.toLower().startsWith(QLatin1String(name));
}

} // namespace

std::optional<Shortcut> openboxKey(const QString &key)
{
    return wmkKey(key, u'-', wmkOpenboxModifiers, false);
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
                if (wmkSame(openboxKey(chain.section(u' ', 0, 0)), shortcut))
                    return true;
            }
            path.append(xml.name().toString());
        } else if (xml.isEndElement() && !path.isEmpty()) {
            path.removeLast();
        }
    }
    return false;
}

std::optional<Shortcut> icewmKey(const QString &key)
{
    return wmkKey(key, u'+', wmkIcewmModifiers, true);
}

bool icewmBinds(const QByteArray &preferences, const QByteArray &keys, const Shortcut &shortcut)
{
    QHash<QString, QString> options;
    for (const WmkIcewmDefault &entry : wmkIcewmDefaults)
        options.insert(QLatin1String(entry.option), QLatin1String(entry.key));
    options.insert(QStringLiteral("QuickSwitch"), QStringLiteral("1"));
    wmkIcewmOptions(preferences, options);
    // Without its quick switch IceWM grabs none of the switching keys.
    const bool quickSwitch = options.value(QStringLiteral("QuickSwitch")).trimmed() != QLatin1String("0");
    for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("KeySys")))
            continue;
        if (!quickSwitch && it.key().startsWith(QLatin1String("KeySysSwitch")))
            continue;
        if (wmkSame(icewmKey(*it), shortcut))
            return true;
    }
    // The keys file: `key "Alt+Ctrl+t" program …`.
    for (const QByteArray &raw : keys.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("key")) || line.section(u' ', 0, 0) != QLatin1String("key"))
            continue;
        const QString quoted = line.section(u'"', 1, 1);
        if (wmkSame(icewmKey(quoted.isEmpty() ? line.simplified().section(u' ', 1, 1) : quoted), shortcut))
            return true;
    }
    return false;
}

QString icewmFile(const Sources &sources, const QString &name)
{
    // Its private folder: $ICEWM_PRIVCFG, else $XDG_CONFIG_HOME/icewm where that folder exists,
    // else ~/.icewm; then the system's.
    QString own = sources.icewmOwnFolder;
    if (own.isEmpty()) {
        own = sources.configHome + QStringLiteral("/icewm");
        if (!QFileInfo(own).isDir())
            own = sources.home + QStringLiteral("/.icewm");
    }
    for (const QString &folder : {own, FileSystem::systemPath(QStringLiteral("/etc/X11/icewm")),
                                  FileSystem::systemPath(QStringLiteral("/usr/share/icewm"))}) {
        const QString candidate = folder + u'/' + name;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

bool fluxboxBinds(const QByteArray &keys, const Shortcut &shortcut)
{
    for (const QByteArray &raw : keys.split('\n')) {
        QStringList tokens = QString::fromUtf8(raw).simplified().split(u' ', Qt::SkipEmptyParts);
        if (tokens.isEmpty() || tokens.first().startsWith(u'#') || tokens.first().startsWith(u'!'))
            continue;
        // "mode: …" binds only in that key mode; the default one is grabbed from the start.
        if (tokens.first().size() > 1 && tokens.first().endsWith(u':')) {
            if (tokens.first().compare(QLatin1String("default:"), Qt::CaseInsensitive) != 0)
                continue;
            tokens.removeFirst();
        }
        quint32 modifiers = 0;
        for (const QString &token : std::as_const(tokens)) {
            if (token.startsWith(u':'))
                break;
            if (const std::optional<quint32> modifier = wmkModifier(token, wmkFluxboxModifiers)) {
                modifiers |= *modifier;
                continue;
            }
            // The first key of a chain is the one grabbed; a mouse context or a keycode is none of ours.
            const auto code = wmkKeysyms().constFind(token);
            if (code != wmkKeysyms().constEnd() && wmkSame(Shortcut(*code, modifiers), shortcut))
                return true;
            break;
        }
    }
    return false;
}

QString fluxboxKeysFile(const Sources &sources)
{
    QString file = sources.home + QStringLiteral("/.fluxbox/keys");
    if (const auto init = readConfig(sources.home + QStringLiteral("/.fluxbox/init"))) {
        for (const QByteArray &raw : init->split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.section(u':', 0, 0).trimmed() != QLatin1String("session.keyFile"))
                continue;
            QString value = line.section(u':', 1).trimmed();
            if (value.startsWith(QLatin1String("$HOME")))
                value = sources.home + value.mid(5);
            file = FileSystem::expandHome(value, sources.home);
        }
    }
    if (QFileInfo(file).isFile())
        return file;
    // Fluxbox copies its own keys file into a home that has none when it starts.
    for (const QString &shipped : {QStringLiteral("/etc/X11/fluxbox/keys"), QStringLiteral("/usr/share/fluxbox/keys")})
        if (QFileInfo(FileSystem::systemPath(shipped)).isFile())
            return FileSystem::systemPath(shipped);
    return {};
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

Sources sourcesOf(const X11WindowManager &wm)
{
    Sources sources;
    sources.windowManager = wm.name;
    sources.openboxConfig = wm.openboxConfig;
    sources.configHome = configHome();
    sources.configDirs = configDirs();
    sources.home = FileSystem::homeFolder();
    sources.icewmOwnFolder = qEnvironmentVariable("ICEWM_PRIVCFG");
    return sources;
}

std::optional<Sources> running()
{
    const std::optional<X11WindowManager> wm = X11WindowManager::running();
    if (!wm)
        return std::nullopt;
    return sourcesOf(*wm);
}

std::optional<QString> holder(const Shortcut &shortcut, const Sources &sources)
{
    if (wmkIs(sources, "openbox")) {
        const auto rcXml = readConfig(openboxConfigFile(sources));
        if (rcXml && openboxBinds(*rcXml, shortcut))
            return QStringLiteral("Openbox");
    } else if (wmkIs(sources, "icewm")) {
        // Without a preferences file in any folder it keeps its built-in keys; one that cannot be
        // read tells nothing.
        const QString file = icewmFile(sources, QStringLiteral("preferences"));
        std::optional<QByteArray> preferences = file.isEmpty() ? QByteArray() : readConfig(file);
        if (!preferences)
            return std::nullopt;
        if (const auto overrides = readConfig(icewmFile(sources, QStringLiteral("prefoverride"))))
            *preferences += '\n' + *overrides;
        const QByteArray keys = readConfig(icewmFile(sources, QStringLiteral("keys"))).value_or(QByteArray());
        if (icewmBinds(*preferences, keys, shortcut))
            return QStringLiteral("IceWM");
    } else if (wmkIs(sources, "fluxbox")) {
        const auto keys = readConfig(fluxboxKeysFile(sources));
        if (keys && fluxboxBinds(*keys, shortcut))
            return QStringLiteral("Fluxbox");
    }
    return std::nullopt;
}

std::optional<QString> holder(const Shortcut &shortcut)
{
    const std::optional<Sources> sources = running();
    return sources ? holder(shortcut, *sources) : std::nullopt;
}

} // namespace WindowManagerKeys
