#include "platform/IceWMWindowManager.h"

#include "platform/FileSystem.h"
#include "platform/KeyCodes.h"
#include "platform/WindowManagerKeyNames.h"

#include <QHash>

namespace {

// IceWM's modifiers; Meta, Hyper and AltGr are modifiers of their own there.
constexpr WindowManagerKeyNames::Modifier iceModifiers[] = {
    {"shift", ModifierMask::shift},
    {"ctrl", ModifierMask::control},
    {"alt", ModifierMask::option},
    {"super", ModifierMask::command},
};

// The keys IceWM grabs on the root window, as it ships them (its KeyWin* keys are grabbed on each
// window's frame, under any grab of the root, so they never refuse ours).
struct IceDefault
{
    const char *option;
    const char *key;
};
constexpr IceDefault iceDefaults[] = {
    {"KeySysAddressBar", "Alt+Ctrl+Space"},
    {"KeySysArrange", "Alt+Shift+F5"},
    {"KeySysArrangeIcons", "Alt+Shift+F8"},
    {"KeySysCascade", "Alt+Shift+F4"},
    {"KeySysCollapseTaskBar", "Alt+Ctrl+h"},
    {"KeySysDialog", "Alt+Ctrl+Del"},
    {"KeySysHideAll", "Alt+Shift+F11"},
    {"KeySysMenu", "Ctrl+Esc"},
    {"KeySysMinimizeAll", "Alt+Shift+F9"},
    {"KeySysShowDesktop", "Alt+Ctrl+d"},
    {"KeySysSwitchClass", "Alt+grave"},
    {"KeySysSwitchLast", "Alt+Shift+Tab"},
    {"KeySysSwitchNext", "Alt+Tab"},
    {"KeySysTileHorizontal", "Alt+Shift+F3"},
    {"KeySysTileVertical", "Alt+Shift+F2"},
    {"KeySysUndoArrange", "Alt+Shift+F7"},
    {"KeySysWinMenu", "Shift+Esc"},
    {"KeySysWinNext", "Alt+Esc"},
    {"KeySysWinPrev", "Alt+Shift+Esc"},
    {"KeySysWindowList", "Alt+Ctrl+Esc"},
    {"KeySysWorkspace1", "Alt+Ctrl+1"},
    {"KeySysWorkspace2", "Alt+Ctrl+2"},
    {"KeySysWorkspace3", "Alt+Ctrl+3"},
    {"KeySysWorkspace4", "Alt+Ctrl+4"},
    {"KeySysWorkspace5", "Alt+Ctrl+5"},
    {"KeySysWorkspace6", "Alt+Ctrl+6"},
    {"KeySysWorkspace7", "Alt+Ctrl+7"},
    {"KeySysWorkspace8", "Alt+Ctrl+8"},
    {"KeySysWorkspace9", "Alt+Ctrl+9"},
    {"KeySysWorkspace10", "Alt+Ctrl+0"},
    {"KeySysWorkspace11", "Alt+Ctrl+minus"},
    {"KeySysWorkspace12", "Alt+Ctrl+equal"},
    {"KeySysWorkspace1TakeWin", "Alt+Ctrl+Shift+1"},
    {"KeySysWorkspace2TakeWin", "Alt+Ctrl+Shift+2"},
    {"KeySysWorkspace3TakeWin", "Alt+Ctrl+Shift+3"},
    {"KeySysWorkspace4TakeWin", "Alt+Ctrl+Shift+4"},
    {"KeySysWorkspace5TakeWin", "Alt+Ctrl+Shift+5"},
    {"KeySysWorkspace6TakeWin", "Alt+Ctrl+Shift+6"},
    {"KeySysWorkspace7TakeWin", "Alt+Ctrl+Shift+7"},
    {"KeySysWorkspace8TakeWin", "Alt+Ctrl+Shift+8"},
    {"KeySysWorkspace9TakeWin", "Alt+Ctrl+Shift+9"},
    {"KeySysWorkspace10TakeWin", "Alt+Ctrl+Shift+0"},
    {"KeySysWorkspace11TakeWin", "Alt+Ctrl+Shift+minus"},
    {"KeySysWorkspace12TakeWin", "Alt+Ctrl+Shift+equal"},
    {"KeySysWorkspaceLast", "Alt+Ctrl+Down"},
    {"KeySysWorkspaceLastTakeWin", "Alt+Ctrl+Shift+Down"},
    {"KeySysWorkspaceNext", "Alt+Ctrl+Right"},
    {"KeySysWorkspaceNextTakeWin", "Alt+Ctrl+Shift+Right"},
    {"KeySysWorkspacePrev", "Alt+Ctrl+Left"},
    {"KeySysWorkspacePrevTakeWin", "Alt+Ctrl+Shift+Left"},
};

// IceWM's `Name=value` lines into `options`, later lines winning; a quoted value is taken whole.
void iceOptions(const QByteArray &preferences, QHash<QString, QString> &options)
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

} // namespace

std::optional<KnownWindowManager::Key> IceWMWindowManager::key(const QString &text)
{
    return WindowManagerKeyNames::key(text, u'+', iceModifiers, true);
}

QList<KnownWindowManager::Key> IceWMWindowManager::boundKeys(const QByteArray &preferences,
                                                             const QByteArray &keys)
{
    QList<Key> bound;
    QHash<QString, QString> options;
    for (const IceDefault &entry : iceDefaults)
        options.insert(QLatin1String(entry.option), QLatin1String(entry.key));
    options.insert(QStringLiteral("QuickSwitch"), QStringLiteral("1"));
    iceOptions(preferences, options);
    // Without its quick switch IceWM grabs none of the switching keys.
    const bool quickSwitch = options.value(QStringLiteral("QuickSwitch")).trimmed() != QLatin1String("0");
    for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("KeySys")))
            continue;
        if (!quickSwitch && it.key().startsWith(QLatin1String("KeySysSwitch")))
            continue;
        if (const std::optional<Key> found = key(*it))
            bound.append(*found);
    }
    // The keys file: `key "Alt+Ctrl+t" program …`.
    for (const QByteArray &raw : keys.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("key")) || line.section(u' ', 0, 0) != QLatin1String("key"))
            continue;
        const QString quoted = line.section(u'"', 1, 1);
        if (const std::optional<Key> found =
                key(quoted.isEmpty() ? line.simplified().section(u' ', 1, 1) : quoted))
            bound.append(*found);
    }
    return bound;
}

QString IceWMWindowManager::file(const Places &places, const QString &name)
{
    // Its private folder: $ICEWM_PRIVCFG, else $XDG_CONFIG_HOME/icewm where that folder exists,
    // else ~/.icewm; then the system's.
    QString own = places.icewmOwnFolder;
    if (own.isEmpty()) {
        own = places.configHome + QStringLiteral("/icewm");
        if (!folderThere(own))
            own = places.home + QStringLiteral("/.icewm");
    }
    for (const QString &folder : {own, FileSystem::systemPath(QStringLiteral("/etc/X11/icewm")),
                                  FileSystem::systemPath(QStringLiteral("/usr/share/icewm"))}) {
        const QString candidate = folder + u'/' + name;
        if (fileThere(candidate))
            return candidate;
    }
    return {};
}

QList<KnownWindowManager::Key> IceWMWindowManager::keys(const Places &places) const
{
    const QString preferencesFile = file(places, QStringLiteral("preferences"));
    std::optional<QByteArray> preferences =
        preferencesFile.isEmpty() ? QByteArray() : readConfig(preferencesFile);
    if (!preferences)
        return {};
    if (const auto overrides = readConfig(file(places, QStringLiteral("prefoverride"))))
        *preferences += '\n' + *overrides;
    const QByteArray keysFile = readConfig(file(places, QStringLiteral("keys"))).value_or(QByteArray());
    return boundKeys(*preferences, keysFile);
}

std::optional<bool> IceWMWindowManager::edgeSwitch(const QByteArray &preferences)
{
    std::optional<bool> found;
    for (const QByteArray &raw : preferences.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'#') || line.section(u'=', 0, 0).trimmed() != QLatin1String("EdgeSwitch"))
            continue;
        QString value = line.section(u'=', 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        found = settingBool(value);
    }
    return found;
}

std::optional<KnownWindowManager::EdgeTiling> IceWMWindowManager::edgeTiling(const Places &places) const
{
    // The preferences file of the folder IceWM reads, then its prefoverride over it; off by default.
    QByteArray preferences = readConfig(file(places, QStringLiteral("preferences"))).value_or(QByteArray());
    if (const auto overrides = readConfig(file(places, QStringLiteral("prefoverride"))))
        preferences += '\n' + *overrides;
    if (!edgeSwitch(preferences).value_or(false) || places.desktops == 1)
        return std::nullopt;
    return EdgeTiling{
        title(),
        QStringLiteral("IceWM kenarda öbür çalışma alanına geçiyor"),
        QStringLiteral(
            "IceWM'in “EdgeSwitch” ayarı açık: imleç ekran kenarına gelince, pencere sürüklenirken "
            "de, öbür çalışma alanına geçilir. Kapatmak için IceWM'in preferences dosyasında "
            "EdgeSwitch=0 yazın"),
        {},
        file(places, QStringLiteral("preferences"))};
}
