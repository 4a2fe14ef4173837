#include "programs/LeftoverScan.h"

#include "platform/DesktopEntry.h"
#include "platform/SystemdUnits.h"
#include "programs/DebianPackages.h"
#include "programs/ProgramScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace {

// A folder the environment names, when absolute, else the home's default.
QString xdgHomeFolder(const char *variable, const QString &home, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return home + QLatin1Char('/') + fallback;
}

QString xdgConfigHome(const ProgramsRoots &roots)
{
    if (roots.isTestRoot())
        return roots.home + QStringLiteral("/.config");
    return xdgHomeFolder("XDG_CONFIG_HOME", roots.home, QStringLiteral(".config"));
}

// A key an application name may stand for: long enough and not a word every vendor uses.
bool distinctive(const QString &lower)
{
    return lower.size() >= 3 && !LeftoverScan::genericNames().contains(lower);
}

// An absolute system path under the roots' system root.
QString underSystemRoot(const ProgramsRoots &roots, const QString &absolute)
{
    if (roots.systemRoot.isEmpty() || roots.systemRoot == QLatin1String("/"))
        return absolute;
    return roots.systemRoot + absolute;
}

// The path as dpkg records it (from "/"), and its other spelling on a merged /usr.
QStringList dpkgForms(const ProgramsRoots &roots, const QString &path)
{
    QString form = path;
    if (!roots.systemRoot.isEmpty() && roots.systemRoot != QLatin1String("/"))
        form = path.mid(roots.systemRoot.size());
    QStringList forms{form};
    if (form.startsWith(QLatin1String("/lib/")))
        forms << QStringLiteral("/usr") + form;
    else if (form.startsWith(QLatin1String("/usr/lib/")))
        forms << form.mid(4);
    return forms;
}

// There, even as a link leading nowhere.
bool present(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// What dpkg records of a package that can tie a system place to it: the paths of its file list
// and its configuration files, the texts of its maintainer scripts and of the systemd units and
// autostart entries it installs, and the /var folders those units have systemd make for them.
class PackageRecords
{
public:
    PackageRecords(const ProgramsRoots &roots, const QString &package, const QStringList &conffiles)
    {
        QStringList listNames{package};
        for (const QString &file : DebianPackages::DpkgDatabase::listFiles(roots.dpkgDir, package)) {
            const QString listName = ProgramScan::fileName(file).chopped(5);
            if (!listNames.contains(listName))
                listNames << listName;
            for (const QString &path : DebianPackages::DpkgDatabase::listedPaths(file).value_or(QStringList()))
                m_listed.insert(path);
        }
        const QString info = roots.dpkgDir + QStringLiteral("/info/");
        for (const QString &listName : std::as_const(listNames)) {
            for (const char *script : {".preinst", ".postinst", ".prerm", ".postrm"})
                read(info + listName + QLatin1String(script));
        }
        for (const QString &path : std::as_const(m_listed)) {
            const bool unit = path.endsWith(QLatin1String(".service")) &&
                              (path.startsWith(QLatin1String("/lib/systemd/system/")) ||
                               path.startsWith(QLatin1String("/usr/lib/systemd/system/")) ||
                               path.startsWith(QLatin1String("/etc/systemd/system/")));
            const bool autostart =
                path.startsWith(QLatin1String("/etc/xdg/autostart/")) && path.endsWith(QLatin1String(".desktop"));
            if (unit || autostart)
                read(underSystemRoot(roots, path), unit);
        }
        for (const QString &conffile : conffiles)
            m_listed.insert(conffile);
    }

    bool lists(const QStringList &forms) const
    {
        return std::any_of(forms.cbegin(), forms.cend(), [&](const QString &form) { return m_listed.contains(form); });
    }

    bool ties(const QStringList &forms) const
    {
        for (const QString &form : forms) {
            if (m_listed.contains(form) || m_unitFolders.contains(form))
                return true;
            const QByteArray bytes = QFile::encodeName(form);
            for (const QByteArray &text : m_texts) {
                if (mentions(text, bytes))
                    return true;
            }
        }
        return false;
    }

private:
    // The path as a whole: not part of a longer name ("/var/lib/x" is not "/var/lib/x-y"); a place
    // inside it counts.
    static bool mentions(const QByteArray &text, const QByteArray &path)
    {
        auto nameChar = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '+';
        };
        for (qsizetype at = text.indexOf(path); at >= 0; at = text.indexOf(path, at + 1)) {
            const qsizetype end = at + path.size();
            if (at > 0 && (nameChar(text.at(at - 1)) || text.at(at - 1) == '/'))
                continue;
            if (end < text.size() && nameChar(text.at(end)))
                continue;
            return true;
        }
        return false;
    }

    void read(const QString &file, bool unit = false)
    {
        const std::optional<QByteArray> bytes = ProgramScan::readSmallFile(file, 1024 * 1024);
        if (!bytes)
            return;
        m_texts << *bytes;
        if (!unit)
            return;
        // StateDirectory=, CacheDirectory= and LogsDirectory= name folders under /var by their
        // first component.
        static const QList<QPair<QByteArray, QString>> keys = {
            {"StateDirectory=", QStringLiteral("/var/lib/")},
            {"CacheDirectory=", QStringLiteral("/var/cache/")},
            {"LogsDirectory=", QStringLiteral("/var/log/")},
        };
        for (const QByteArray &raw : bytes->split('\n')) {
            const QByteArray line = raw.trimmed();
            for (const auto &[key, base] : keys) {
                if (!line.startsWith(key))
                    continue;
                for (const QByteArray &word : line.mid(key.size()).simplified().split(' ')) {
                    const QString first = QString::fromUtf8(word).section(QLatin1Char(':'), 0, 0).section(
                        QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
                    if (!first.isEmpty())
                        m_unitFolders.insert(base + first);
                }
            }
        }
    }

    QSet<QString> m_listed;
    QSet<QString> m_unitFolders;
    QList<QByteArray> m_texts;
};

} // namespace

namespace LeftoverScan {

const QList<Category> &userCategories()
{
    static const QList<Category> table = {
        {QStringLiteral("Application Support"), QStringLiteral("Uygulama verisi"), true},
        {QStringLiteral("Caches"), QStringLiteral("Önbellek"), true},
        {QStringLiteral("Preferences"), QStringLiteral("Tercihler"), false},
        {QStringLiteral("Preferences/ByHost"), QStringLiteral("Tercihler (bu bilgisayar)"), false},
        {QStringLiteral("Saved Application State"), QStringLiteral("Pencere durumu"), false},
        {QStringLiteral("Containers"), QStringLiteral("Kapsayıcı"), false},
        {QStringLiteral("Group Containers"), QStringLiteral("Grup kapsayıcı"), false},
        {QStringLiteral("Application Scripts"), QStringLiteral("Uygulama betikleri"), false},
        {QStringLiteral("Logs"), QStringLiteral("Günlükler"), true},
        {QStringLiteral("HTTPStorages"), QStringLiteral("HTTP depolama"), false},
        {QStringLiteral("WebKit"), QStringLiteral("WebKit verisi"), false},
        {QStringLiteral("Cookies"), QStringLiteral("Çerezler"), false},
        {QStringLiteral("LaunchAgents"), QStringLiteral("Başlangıç öğesi"), false},
    };
    return table;
}

const QList<Category> &systemCategories()
{
    static const QList<Category> table = {
        {QStringLiteral("Application Support"), QStringLiteral("Uygulama verisi (sistem)"), true},
        {QStringLiteral("Caches"), QStringLiteral("Önbellek (sistem)"), false},
        {QStringLiteral("Preferences"), QStringLiteral("Tercihler (sistem)"), false},
        {QStringLiteral("LaunchAgents"), QStringLiteral("Başlangıç öğesi (sistem)"), false},
        {QStringLiteral("LaunchDaemons"), QStringLiteral("Arka plan hizmeti"), false},
        {QStringLiteral("PrivilegedHelperTools"), QStringLiteral("Yetkili yardımcı"), false},
        {QStringLiteral("Logs"), QStringLiteral("Günlükler (sistem)"), true},
    };
    return table;
}

const QSet<QString> &genericNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"google",
                                 "microsoft",
                                 "apple",
                                 "adobe",
                                 "jetbrains",
                                 "mozilla",
                                 "library",
                                 "caches",
                                 "logs",
                                 "crashreporter",
                                 "diagnosticreports",
                                 "utilities",
                                 "helper",
                                 "app",
                                 "application",
                                 "com.apple",
                                 "cloudkit",
                                 "icloud",
                                 "steam",
                                 "electron",
                                 "chromium",
                                 "java",
                                 "python"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

QString stem(const QString &entry)
{
    for (const char *suffix : {".plist", ".savedState", ".binarycookies"}) {
        if (entry.endsWith(QLatin1String(suffix)))
            return entry.chopped(qsizetype(qstrlen(suffix)));
    }
    return entry;
}

std::optional<Match> match(const QString &entry, const std::optional<QString> &bundleID,
                           const QStringList &names, const std::optional<QString> &teamID, bool byName,
                           bool groupContainers, const QSet<QString> &otherIDs)
{
    const QString key = stem(entry).toLower();
    const QString id = bundleID.value_or(QString()).toLower();
    if (!id.isEmpty()) {
        const QString idDot = id + QLatin1Char('.');
        for (const QString &other : otherIDs) {
            const QString related = other.toLower();
            if (related == id || !related.startsWith(idDot))
                continue;
            if (key == related || key.startsWith(related + QLatin1Char('.')))
                return std::nullopt; // belongs to the other application
        }
        if (key.startsWith(QLatin1String("com.apple.")) && !id.startsWith(QLatin1String("com.apple.")))
            return std::nullopt;
        if (key == id)
            return Match{true, QStringLiteral("bundle id")};
        // "com" as an identifier would claim every "com.*" entry: only a real reverse-DNS name
        // (two parts at least, none empty) stands for the entries under it.
        const QStringList parts = id.split(QLatin1Char('.'));
        const bool specific = parts.size() >= 2 && !parts.contains(QString());
        if (specific && key.startsWith(idDot))
            return Match{true, QStringLiteral("bundle id öneki")};
        if (groupContainers) {
            if (key == QLatin1String("group.") + id || (specific && key.endsWith(QLatin1Char('.') + id)))
                return Match{true, QStringLiteral("grup kimliği")};
            const QString team = teamID.value_or(QString()).toLower();
            if (!team.isEmpty() && key.startsWith(team + QLatin1Char('.')))
                return Match{false, QStringLiteral("aynı geliştirici ekibi")};
        }
    }
    if (!byName)
        return std::nullopt;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        if (lower.size() < 3 || genericNames().contains(lower))
            continue;
        QString squeezed = lower;
        squeezed.remove(QLatin1Char(' '));
        if (key == lower || key == squeezed)
            return Match{true, QStringLiteral("uygulama adı")};
    }
    return std::nullopt;
}

const QList<Category> &xdgCategories()
{
    static const QList<Category> table = {
        {QStringLiteral(".config"), QStringLiteral("Ayarlar"), true},
        {QStringLiteral(".local/share"), QStringLiteral("Uygulama verisi"), true},
        {QStringLiteral(".local/state"), QStringLiteral("Durum verisi"), true},
        {QStringLiteral(".cache"), QStringLiteral("Önbellek"), true},
        {QStringLiteral(".var/app"), QStringLiteral("Flatpak verisi"), true},
    };
    return table;
}

QList<XdgFolder> xdgFolders(const ProgramsRoots &roots)
{
    QList<XdgFolder> folders;
    for (const Category &category : xdgCategories()) {
        QString path = roots.home + QLatin1Char('/') + category.dir;
        if (!roots.isTestRoot()) {
            if (category.dir == QLatin1String(".config"))
                path = xdgConfigHome(roots);
            else if (category.dir == QLatin1String(".local/share"))
                path = xdgHomeFolder("XDG_DATA_HOME", roots.home, category.dir);
            else if (category.dir == QLatin1String(".local/state"))
                path = xdgHomeFolder("XDG_STATE_HOME", roots.home, category.dir);
            else if (category.dir == QLatin1String(".cache"))
                path = xdgHomeFolder("XDG_CACHE_HOME", roots.home, category.dir);
        }
        folders << XdgFolder{path, category};
    }
    return folders;
}

QString autostartFolder(const ProgramsRoots &roots)
{
    return xdgConfigHome(roots) + QStringLiteral("/autostart");
}

QString userUnitFolder(const ProgramsRoots &roots)
{
    return xdgConfigHome(roots) + QStringLiteral("/systemd/user");
}

const QSet<QString> &desktopOwnNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"dconf",
                                 "pulse",
                                 "pipewire",
                                 "wireplumber",
                                 "fontconfig",
                                 "fonts",
                                 "autostart",
                                 "systemd",
                                 "environment.d",
                                 "mimeapps.list",
                                 "user-dirs.dirs",
                                 "user-dirs.locale",
                                 "user-dirs.conf",
                                 "gtk-2.0",
                                 "gtk-3.0",
                                 "gtk-4.0",
                                 ".gtkrc-2.0",
                                 "ibus",
                                 "fcitx",
                                 "fcitx5",
                                 "menus",
                                 "desktop-directories",
                                 "recently-used.xbel",
                                 "trash",
                                 "applications",
                                 "icons",
                                 "themes",
                                 "sounds",
                                 "mime",
                                 "keyrings",
                                 "gvfs-metadata",
                                 "gnome-session",
                                 "gnome-shell",
                                 "gnome-settings-daemon",
                                 "goa-1.0",
                                 "session",
                                 "sessions",
                                 "xsettingsd",
                                 "thumbnails",
                                 "mesa_shader_cache",
                                 "mesa_shader_cache_db",
                                 "gstreamer-1.0",
                                 "tracker",
                                 "tracker3",
                                 "flatpak",
                                 "xdg-desktop-portal",
                                 "qt5ct",
                                 "qt6ct",
                                 "kdeglobals",
                                 "xfce4",
                                 "lxqt",
                                 "lxde",
                                 "lxsession",
                                 "mate",
                                 "cinnamon",
                                 "kdedefaults",
                                 "kglobalshortcutsrc",
                                 "plasmashellrc",
                                 "plasma-org", // plasma-org.kde.plasma.desktop-appletsrc
                                 "monitors.xml",
                                 "qtproject.conf",
                                 "trolltech.conf",
                                 "dbus-1",
                                 "at-spi",
                                 "gnupg",
                                 "ssh",
                                 "bash",
                                 "xorg",
                                 "event-sound-cache",
                                 "evolution",
                                 "kwinrc",
                                 "plasma-localerc",
                                 "ubuntu-report",
                                 "tessaran"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

bool isDesktopOwn(const QString &entry)
{
    // Some carry a machine id or host name after a dot ("event-sound-cache.tdb.<id>.<host>").
    const QString lower = entry.toLower();
    // Caches every Qt Quick or KDE program shares, named after the machine or the locale.
    for (const char *shared : {"qtshadercache-", "ksycoca"}) {
        if (lower.startsWith(QLatin1String(shared)))
            return true;
    }
    return desktopOwnNames().contains(lower) ||
           desktopOwnNames().contains(lower.section(QLatin1Char('.'), 0, 0));
}

QSet<QString> ownerKeys(const ProgramInfo &app)
{
    QSet<QString> keys;
    auto add = [&keys](const QString &key) {
        const QString lower = key.toLower();
        if (distinctive(lower) && !isDesktopOwn(lower))
            keys.insert(lower);
    };
    // An entry's record keeps its desktop-file id without ".desktop"; a bundle's identifier is no
    // such name.
    QString id = app.bundleID.value_or(QString());
    const bool entryID = id.endsWith(QLatin1String(".desktop")) || app.path.endsWith(QLatin1String(".desktop"));
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (entryID && !id.isEmpty()) {
        add(id);
        // "org.gnome.Calculator" keeps its folder as "calculator" as often as under the whole id.
        const QStringList parts = id.split(QLatin1Char('.'));
        if (parts.size() >= 3 && !parts.contains(QString()))
            add(parts.last());
    }
    if (app.flatpakID)
        add(*app.flatpakID);
    if (app.package)
        add(*app.package);
    if (!app.executable.isEmpty())
        add(app.executable);
    return keys;
}

std::optional<Match> matchXdg(const QString &entry, const ProgramInfo &app, const QSet<QString> &otherKeys)
{
    const QString key = entry.toLower();
    if (key.startsWith(QLatin1Char('.')) || isDesktopOwn(key))
        return std::nullopt;
    QString id = app.bundleID.value_or(QString()).toLower();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    if (!id.isEmpty()) {
        if (key == id)
            return Match{true, QStringLiteral("masaüstü kimliği")};
        const QStringList parts = id.split(QLatin1Char('.'));
        if (parts.size() >= 2 && !parts.contains(QString()) && key.startsWith(id + QLatin1Char('.')) &&
            !otherKeys.contains(key))
            return Match{true, QStringLiteral("masaüstü kimliği öneki")};
    }
    if (app.flatpakID && key == app.flatpakID->toLower())
        return Match{true, QStringLiteral("Flatpak kimliği")};
    if (otherKeys.contains(key))
        return std::nullopt; // another installed application's own name
    if (ownerKeys(app).contains(key)) {
        if (app.package && key == app.package->toLower())
            return Match{true, QStringLiteral("paket adı")};
        if (key == app.executable.toLower())
            return Match{true, QStringLiteral("program adı")};
        return Match{true, QStringLiteral("masaüstü kimliği")};
    }
    for (const QString &name : app.allNames()) {
        const QString lower = name.toLower();
        if (!distinctive(lower))
            continue;
        QString squeezed = lower;
        squeezed.remove(QLatin1Char(' '));
        QString dashed = lower;
        dashed.replace(QLatin1Char(' '), QLatin1Char('-'));
        if (key == lower || key == squeezed || key == dashed)
            return Match{false, QStringLiteral("uygulama adı")};
    }
    return std::nullopt;
}

bool startsProgram(const QString &program, const ProgramInfo &app)
{
    if (program.isEmpty())
        return false;
    if (!app.programPath.isEmpty() && QDir::cleanPath(program) == QDir::cleanPath(app.programPath))
        return true;
    return !app.executable.isEmpty() && ProgramScan::fileName(program) == app.executable;
}

std::optional<QString> autostartProgram(const QString &file)
{
    const auto entry = DesktopEntry::load(file);
    if (!entry)
        return std::nullopt;
    const auto words = DesktopEntry::splitExec(entry->exec);
    if (!words || words->isEmpty())
        return std::nullopt;
    // "env VAR=x program" starts the program after the assignments.
    qsizetype first = 0;
    if (ProgramScan::fileName(words->at(0)) == QLatin1String("env")) {
        first = 1;
        while (first < words->size() && words->at(first).contains(QLatin1Char('=')))
            ++first;
    }
    if (first >= words->size())
        return std::nullopt;
    return words->at(first);
}

std::optional<QString> unitProgram(const QString &file)
{
    const auto bytes = ProgramScan::readSmallFile(file, 256 * 1024);
    if (!bytes)
        return std::nullopt;
    const auto unit = SystemdUnit::parse(*bytes);
    if (!unit || unit->execStart.isEmpty())
        return std::nullopt;
    return unit->execStart.first();
}

QList<LeftoverItem> scan(const ProgramInfo &app, const std::optional<QString> &teamID,
                         const ProgramsRoots &roots, const QSet<QString> &installedIDs, const Lister &list,
                         const QSet<QString> &otherKeys)
{
    QSet<QString> otherIDs = installedIDs;
    otherIDs.remove(app.bundleID.value_or(QString()));
    const QStringList names = app.allNames();

    QList<LeftoverItem> items;
    QSet<QString> produced;
    auto visit = [&](const QString &library, const QList<Category> &categories, bool needsAdmin) {
        for (const Category &category : categories) {
            const QString folder = library + QLatin1Char('/') + category.dir;
            QStringList entries = list(folder).value_or(QStringList());
            std::sort(entries.begin(), entries.end());
            const bool groups = category.dir == QLatin1String("Group Containers");
            for (const QString &entry : entries) {
                if (entry.startsWith(QLatin1Char('.')))
                    continue;
                const auto hit = match(entry, app.bundleID, names, teamID, category.byName, groups, otherIDs);
                if (!hit)
                    continue;
                const QString path = folder + QLatin1Char('/') + entry;
                if (produced.contains(path) || path == app.path)
                    continue;
                produced.insert(path);
                items << LeftoverItem{path, category.title, needsAdmin, hit->certain, hit->reason, {}};
            }
        }
    };
    auto add = [&](const QString &path, const QString &title, const Match &hit) {
        if (produced.contains(path) || path == app.path || path == app.programPath)
            return;
        produced.insert(path);
        items << LeftoverItem{path, title, false, hit.certain, hit.reason, {}};
    };
    auto sorted = [&](const QString &folder) {
        QStringList entries = list(folder).value_or(QStringList());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    visit(roots.home + QStringLiteral("/Library"), userCategories(), false);
    for (const XdgFolder &folder : xdgFolders(roots)) {
        for (const QString &entry : sorted(folder.path)) {
            if (const auto hit = matchXdg(entry, app, otherKeys))
                add(folder.path + QLatin1Char('/') + entry, folder.category.title, *hit);
        }
    }
    // An autostart entry or a user service is the application's when named by its id or program,
    // or when it starts its program.
    const QSet<QString> keys = ownerKeys(app);
    auto ownFile = [&](const QString &folder, const QString &suffix, const QString &title,
                       const std::function<std::optional<QString>(const QString &)> &program) {
        for (const QString &entry : sorted(folder)) {
            if (entry.startsWith(QLatin1Char('.')) || !entry.endsWith(suffix))
                continue;
            const QString path = folder + QLatin1Char('/') + entry;
            const QString stemmed = entry.chopped(suffix.size()).toLower();
            if (keys.contains(stemmed) && !otherKeys.contains(stemmed))
                add(path, title, Match{true, QStringLiteral("masaüstü kimliği")});
            else if (startsProgram(program(path).value_or(QString()), app))
                add(path, title, Match{true, QStringLiteral("programı başlatıyor")});
        }
    };
    ownFile(autostartFolder(roots), QStringLiteral(".desktop"), kAutostartTitle, &autostartProgram);
    ownFile(userUnitFolder(roots), QStringLiteral(".service"), kUserServiceTitle, &unitProgram);
    for (const QString &icon : ownIcons(app, roots, otherKeys, list))
        add(icon, kIconTitle, Match{true, QStringLiteral("simge adı")});
    visit(roots.systemLibrary, systemCategories(), true);
    for (const LeftoverItem &item : systemScan(app, roots, otherKeys, list)) {
        if (!produced.contains(item.path) && item.path != app.path && item.path != app.programPath) {
            produced.insert(item.path);
            items << item;
        }
    }
    return items;
}

QStringList ownIcons(const ProgramInfo &app, const ProgramsRoots &roots, const QSet<QString> &otherKeys,
                     const Lister &list)
{
    // A package's or a Flatpak's icons go with it; a bundle keeps its icon inside.
    if (app.package || app.flatpakID || !app.path.endsWith(QLatin1String(".desktop")) ||
        app.iconName.isEmpty() || app.iconName.contains(QLatin1Char('/')) || roots.dataHome.isEmpty())
        return {};
    const QString lower = app.iconName.toLower();
    if (!ownerKeys(app).contains(lower) || otherKeys.contains(lower))
        return {};
    auto sorted = [&](const QString &folder) {
        QStringList entries = list(folder).value_or(QStringList());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    QStringList icons;
    auto collect = [&](const QString &folder) {
        for (const QString &entry : sorted(folder)) {
            for (const char *extension : {".png", ".svg", ".xpm"}) {
                if (entry == app.iconName + QLatin1String(extension))
                    icons << folder + QLatin1Char('/') + entry;
            }
        }
    };
    const QString hicolor = roots.dataHome + QStringLiteral("/icons/hicolor");
    for (const QString &size : sorted(hicolor)) {
        if (!size.startsWith(QLatin1Char('.')))
            collect(hicolor + QLatin1Char('/') + size + QStringLiteral("/apps"));
    }
    collect(roots.dataHome + QStringLiteral("/pixmaps"));
    return icons;
}

QString systemAutostartFolder(const ProgramsRoots &roots)
{
    return underSystemRoot(roots, QStringLiteral("/etc/xdg/autostart"));
}

QStringList systemUnitFolders(const ProgramsRoots &roots)
{
    QStringList folders;
    for (const char *folder : {"/etc/systemd/system", "/usr/local/lib/systemd/system",
                               "/usr/lib/systemd/system", "/lib/systemd/system"})
        folders << underSystemRoot(roots, QString::fromLatin1(folder));
    return folders;
}

QList<XdgFolder> varFolders(const ProgramsRoots &roots)
{
    return {
        {underSystemRoot(roots, QStringLiteral("/var/lib")),
         {QStringLiteral("var/lib"), QStringLiteral("Uygulama verisi (sistem)"), true}},
        {underSystemRoot(roots, QStringLiteral("/var/cache")),
         {QStringLiteral("var/cache"), QStringLiteral("Önbellek (sistem)"), true}},
        {underSystemRoot(roots, QStringLiteral("/var/log")),
         {QStringLiteral("var/log"), QStringLiteral("Günlükler (sistem)"), true}},
    };
}

QStringList adminFolders(const ProgramsRoots &roots)
{
    QStringList folders{systemAutostartFolder(roots)};
    folders << systemUnitFolders(roots);
    for (const XdgFolder &folder : varFolders(roots))
        folders << folder.path;
    return folders;
}

bool isSystemOwn(const QString &entry)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : {"dpkg",
                                 "apt",
                                 "aptitude",
                                 "systemd",
                                 "dbus",
                                 "polkit-1",
                                 "ucf",
                                 "misc",
                                 "private",
                                 "debconf",
                                 "pam",
                                 "sudo",
                                 "flatpak",
                                 "snapd",
                                 "ldconfig",
                                 "fontconfig",
                                 "man",
                                 "journal",
                                 "installer",
                                 "lastlog",
                                 "wtmp",
                                 "btmp",
                                 "faillog",
                                 "packagekit",
                                 "accountsservice",
                                 "networkmanager",
                                 "dhcp",
                                 "locales",
                                 "initramfs-tools",
                                 "ca-certificates",
                                 "apport",
                                 "update-notifier",
                                 "lightdm",
                                 "gdm3",
                                 "sddm",
                                 "plymouth",
                                 "ubuntu-advantage",
                                 "swcatalog",
                                 "app-info",
                                 "machines",
                                 "portables",
                                 "lost+found",
                                 "x11",
                                 "boot",
                                 "grub",
                                 "kernel",
                                 "shells.state",
                                 "tessaran"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    const QString lower = entry.toLower();
    return names.contains(lower) || isDesktopOwn(lower);
}

QList<LeftoverItem> systemScan(const ProgramInfo &app, const ProgramsRoots &roots,
                               const QSet<QString> &otherKeys, const Lister &list)
{
    QList<LeftoverItem> items;
    QSet<QString> produced;
    const QSet<QString> keys = ownerKeys(app);
    auto ownName = [&](const QString &name) { return keys.contains(name) && !otherKeys.contains(name); };
    const QString ownPackage = app.package ? app.package->section(QLatin1Char(':'), 0, 0) : QString();
    const DebianPackages::DpkgDatabase database(roots.dpkgDir);

    // What dpkg keeps of a package until it is purged: the application's own package, or a
    // removed one under one of its names (a name alone: unsure). A file another installed package
    // owns now is that package's, not for a purge.
    QStringList ownConffiles;
    for (const DebianPackages::DpkgDatabase::Config &config :
         DebianPackages::DpkgDatabase::configs(roots.dpkgDir)) {
        const bool own = !ownPackage.isEmpty() && config.name == ownPackage;
        if (!own && !(config.removed && ownName(config.name.toLower())))
            continue;
        if (own)
            ownConffiles << config.conffiles;
        const QString reason =
            config.removed ? QStringLiteral("kaldırılmış “%1” paketinin").arg(config.name)
                           : QStringLiteral("“%1” paketinin; apt-get remove bırakır").arg(config.name);
        const QHash<QString, QString> others =
            database.owners(QSet<QString>(config.conffiles.cbegin(), config.conffiles.cend()), config.name);
        for (const QString &conffile : config.conffiles) {
            const QString path = underSystemRoot(roots, conffile);
            if (produced.contains(path) || !present(path))
                continue;
            if (const auto owner = others.constFind(conffile);
                owner != others.cend() && database.package(*owner))
                continue;
            produced.insert(path);
            items << LeftoverItem{path, kPackageConfigTitle, true, own, reason, config.name};
        }
    }

    QList<LeftoverItem> candidates;
    auto sorted = [&](const QString &folder) {
        QStringList entries = list(folder).value_or(QStringList());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    auto ownFile = [&](const QString &folder, const QString &suffix, const QString &title,
                       const std::function<std::optional<QString>(const QString &)> &program) {
        for (const QString &entry : sorted(folder)) {
            if (entry.startsWith(QLatin1Char('.')) || !entry.endsWith(suffix))
                continue;
            const QString path = folder + QLatin1Char('/') + entry;
            if (ownName(entry.chopped(suffix.size()).toLower()))
                candidates << LeftoverItem{path, title, true, false, QStringLiteral("masaüstü kimliği"), {}};
            else if (startsProgram(program(path).value_or(QString()), app))
                candidates << LeftoverItem{path, title, true, false, QStringLiteral("programı başlatıyor"),
                                           {}};
        }
    };
    ownFile(systemAutostartFolder(roots), QStringLiteral(".desktop"), kSystemAutostartTitle,
            &autostartProgram);
    // /lib is /usr/lib on most systems now: each folder once.
    QSet<QString> seenFolders;
    for (const QString &folder : systemUnitFolders(roots)) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || seenFolders.contains(real))
            continue;
        seenFolders.insert(real);
        ownFile(folder, QStringLiteral(".service"), kSystemServiceTitle, &unitProgram);
    }
    for (const XdgFolder &folder : varFolders(roots)) {
        const bool logs = folder.category.dir == QLatin1String("var/log");
        for (const QString &entry : sorted(folder.path)) {
            if (entry.startsWith(QLatin1Char('.')) || isSystemOwn(entry))
                continue;
            QString key = entry.toLower();
            if (logs && key.endsWith(QLatin1String(".log")))
                key.chop(4);
            if (!ownName(key))
                continue;
            const QString reason = app.package && key == app.package->toLower() ? QStringLiteral("paket adı")
                                   : key == app.executable.toLower() ? QStringLiteral("program adı")
                                                                     : QStringLiteral("masaüstü kimliği");
            candidates << LeftoverItem{
                folder.path + QLatin1Char('/') + entry, folder.category.title, true, false, reason, {}};
        }
    }
    if (candidates.isEmpty())
        return items;
    // What another package owns goes with that package; a folder of the program's own package
    // stays after "apt-get remove" when it is not empty.
    QSet<QString> forms;
    for (const LeftoverItem &item : std::as_const(candidates)) {
        for (const QString &form : dpkgForms(roots, item.path))
            forms.insert(form);
    }
    const QHash<QString, QString> owners = database.owners(forms, ownPackage);
    const std::optional<PackageRecords> records =
        ownPackage.isEmpty() ? std::nullopt : std::optional(PackageRecords(roots, ownPackage, ownConffiles));
    for (LeftoverItem &item : candidates) {
        const QStringList itemForms = dpkgForms(roots, item.path);
        const bool owned = std::any_of(itemForms.cbegin(), itemForms.cend(),
                                       [&](const QString &form) { return owners.contains(form); });
        if (owned || produced.contains(item.path))
            continue;
        if (records && records->lists(itemForms) && !QFileInfo(item.path).isDir())
            continue;
        // Only dpkg's records of the package tie a system place to it; a name is a guess.
        if (records && records->ties(itemForms)) {
            item.certain = true;
            item.reason = QStringLiteral("“%1” paketinin kayıtlarında").arg(ownPackage);
        }
        produced.insert(item.path);
        items << item;
    }
    return items;
}

} // namespace LeftoverScan
