#include "contextmenu/FileManagerFormat.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/RunCapturingOutput.h"
#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString fmMenuId(int kind, const QString &submenu)
{
    return fmPrefix + QString::number(kind) +
           (submenu == fmNewMenu ? QStringLiteral("-menu-new") : QStringLiteral("-menu-open"));
}

// What the menu puts on the top level: the actions outside a submenu and the submenus, in order.
QStringList fmTopLevelIds(const QList<FmAction> &actions)
{
    QStringList ids;
    for (const FmAction &action : actions) {
        const QString id = action.submenu.isEmpty() ? fmId(action) : fmMenuId(action.kind, action.submenu);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

const QString fmRuntimeGroup = QStringLiteral("runtime");
const QString fmLevelZeroKey = QStringLiteral("items-level-zero-order");
// caja-actions keeps the level-zero order only in its manual mode; its default sorts every menu by
// name (the applications of "Birlikte Aç" after "Diğer…").
const QString fmOrderModeKey = QStringLiteral("items-list-order-mode");
const QString fmManualOrder = QStringLiteral("ManualOrder");

struct FmCajaSettings
{
    std::optional<QByteArray> bytes; // none: there is no file
    QStringList levelZero;
    bool orderModeSet = false; // a mode of the user's, which stays
};

// nullopt when the file is there but cannot be read (it is never written over then).
std::optional<FmCajaSettings> fmReadCajaSettings(const QString &path)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::settings, SettingsFile::Links::follow);
    if (read.state == SettingsFile::State::damaged)
        return std::nullopt;
    FmCajaSettings settings;
    if (read.state == SettingsFile::State::read) {
        settings.bytes = read.bytes;
        settings.levelZero = fmKeyFileValueList(read.bytes, fmRuntimeGroup, fmLevelZeroKey);
        settings.orderModeSet = fmKeyFileHasKey(read.bytes, fmRuntimeGroup, fmOrderModeKey);
    }
    return settings;
}

QStringList fmWithoutOurs(const QStringList &ids)
{
    QStringList kept;
    for (const QString &id : ids)
        if (!id.startsWith(fmPrefix))
            kept.append(id);
    return kept;
}

// The same ids, each once, in any order.
bool fmSameIds(QStringList a, QStringList b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

QStringList fmOurs(const QStringList &ids)
{
    QStringList ours;
    for (const QString &id : ids)
        if (id.startsWith(fmPrefix))
            ours.append(id);
    return ours;
}

} // namespace

// --- Caja and caja-actions ----------------------------------------------------------------

bool fmCajaPresent()
{
    const XdgDirs dirs = XdgDirs::current();
    for (const QString &id : {QStringLiteral("caja.desktop"), QStringLiteral("caja-browser.desktop")})
        if (const auto entry = DesktopEntry::find(id, dirs); entry && !entry->hidden)
            return true;
    return !findExecutable(QStringLiteral("caja")).isEmpty();
}

bool fmCajaActionsPresent()
{
    // Its extension where Caja loads extensions from (the library folders of every architecture).
    QStringList libraries{QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64")};
    const QDir lib(FileSystem::systemPath(QStringLiteral("/usr/lib")));
    for (const QString &arch : lib.entryList({QStringLiteral("*-linux-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        libraries.append(QStringLiteral("/usr/lib/") + arch);
    for (const QString &folder : std::as_const(libraries)) {
        const QDir extensions(FileSystem::systemPath(folder + QStringLiteral("/caja/extensions-2.0")));
        if (!extensions.entryList({QStringLiteral("libcaja-actions*.so")}, QDir::Files).isEmpty())
            return true;
    }
    // Or its package, as dpkg records it.
    const SettingsFile::ReadResult status = SettingsFile::readBounded(
        FileSystem::systemPath(QStringLiteral("/var/lib/dpkg/status")), 256 * 1024 * 1024,
        SettingsFile::Links::follow);
    if (status.state != SettingsFile::State::read)
        return false;
    const QByteArray &text = status.bytes;
    for (qsizetype at = 0; (at = text.indexOf("Package: caja-actions\n", at)) >= 0; ++at) {
        if (at > 0 && text.at(at - 1) != '\n')
            continue;
        qsizetype end = text.indexOf("\n\n", at);
        if (end < 0)
            end = text.size();
        const QByteArray stanza = text.mid(at, end - at);
        if (stanza.contains("\nStatus: install ok installed"))
            return true;
    }
    return false;
}

QString fmCajaActionsSettings()
{
    return AppPaths::configHome() + QStringLiteral("/caja-actions/caja-actions.conf");
}

// A key file as GLib reads it: "[group]" lines, "key=value" lines (blanks around "=" dropped), "#"
// comments; a group written twice is one, and of a key written twice the last line counts. The
// list's items as written, escapes kept ("\;" is no separator).
namespace {

struct FmKeyLine
{
    qsizetype valueBegin = -1; // of the key's last line
    qsizetype valueEnd = -1;
    qsizetype groupEnd = -1; // the end of the group's last line
};

FmKeyLine fmFindKey(const QByteArray &text, const QString &group, const QString &key)
{
    FmKeyLine found;
    bool inGroup = false;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.mid(at, end - at);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.lastIndexOf(']');
            inGroup = close > 0 && trimmed.mid(1, close - 1) == group.toUtf8();
            if (inGroup)
                found.groupEnd = end;
        } else if (inGroup && !trimmed.isEmpty() && !trimmed.startsWith('#')) {
            found.groupEnd = end;
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == key.toUtf8()) {
                qsizetype begin = at + equals + 1;
                while (begin < end && (text.at(begin) == ' ' || text.at(begin) == '\t'))
                    ++begin;
                qsizetype valueEnd = end;
                if (valueEnd > begin && text.at(valueEnd - 1) == '\r')
                    --valueEnd;
                found.valueBegin = begin;
                found.valueEnd = valueEnd;
            }
        }
        at = end + 1;
    }
    return found;
}

} // namespace

QStringList fmKeyFileValueList(const QByteArray &text, const QString &group, const QString &key)
{
    const FmKeyLine found = fmFindKey(text, group, key);
    if (found.valueBegin < 0)
        return {};
    const QString value = QString::fromUtf8(text.mid(found.valueBegin, found.valueEnd - found.valueBegin));
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            item += value.at(i);
            item += value.at(++i);
        } else if (value.at(i) == QLatin1Char(';')) {
            items.append(item);
            item.clear();
        } else {
            item += value.at(i);
        }
    }
    if (!item.trimmed().isEmpty())
        items.append(item);
    items.removeAll(QString());
    return items;
}

bool fmKeyFileHasKey(const QByteArray &text, const QString &group, const QString &key)
{
    return fmFindKey(text, group, key).valueBegin >= 0;
}

QByteArray fmWithKeyFileList(const QByteArray &text, const QString &group, const QString &key,
                             const QStringList &values)
{
    const QString value = values.isEmpty() ? QString() : values.join(QLatin1Char(';')) + QLatin1Char(';');
    return fmWithKeyFileValue(text, group, key, value);
}

QByteArray fmWithKeyFileValue(const QByteArray &text, const QString &group, const QString &key, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    const FmKeyLine found = fmFindKey(text, group, key);
    QByteArray out = text;
    if (found.valueBegin >= 0)
        return out.replace(found.valueBegin, found.valueEnd - found.valueBegin, bytes);
    const QByteArray line = key.toUtf8() + '=' + bytes;
    if (found.groupEnd >= 0)
        return out.insert(found.groupEnd, "\n" + line);
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += '\n';
    if (!out.isEmpty())
        out += '\n';
    return out + '[' + group.toUtf8() + "]\n" + line + '\n';
}

// --- FileManager-Actions (PCManFM-Qt, Caja) -----------------------------------------------

QString FileManagerActionsFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/file-manager/actions");
}

QStringList FileManagerActionsFormat::desktopEntries() const
{
    return {QStringLiteral("pcmanfm-qt.desktop"), QStringLiteral("caja.desktop"), QStringLiteral("caja-browser.desktop")};
}

QStringList FileManagerActionsFormat::programs() const
{
    return {QStringLiteral("pcmanfm-qt"), QStringLiteral("caja")};
}

QList<FmFile> FileManagerActionsFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    QList<FmFile> files;
    // "<kind>:<submenu>" → item ids; in key order, so every run writes and lists them alike.
    QMap<QString, QStringList> menus;
    QMap<QString, QString> menuIcons;
    for (const FmAction &action : actions) {
        QString text = QStringLiteral("[Desktop Entry]\nType=Action\nName=") + fmKeyFileText(action.title) +
                       QLatin1Char('\n');
        if (!action.icon.isEmpty())
            text += QStringLiteral("Icon=") + fmKeyFileText(action.icon) + QLatin1Char('\n');
        text += QStringLiteral("Profiles=main;\n");
        text += action.kind == 0 ? QStringLiteral("TargetContext=true\nTargetLocation=false\n")
                                 : QStringLiteral("TargetContext=false\nTargetLocation=true\n");
        text += QString::fromLatin1(fmKeyMarker) + QStringLiteral("\n\n[X-Action-Profile main]\nName=") +
                fmKeyFileText(action.title) + QStringLiteral("\nExec=") +
                fmExec(extension, action, QStringLiteral("%U")) + QLatin1Char('\n');
        if (!action.mimeTypes.isEmpty())
            text += QStringLiteral("MimeTypes=") + fmKeyFileList(action.mimeTypes) + QLatin1Char('\n');
        else if (action.filesOnly)
            text += QStringLiteral("MimeTypes=all/allfiles;\n");
        else
            text += action.kind == 0 ? QStringLiteral("MimeTypes=all/all;\n")
                                     : QStringLiteral("MimeTypes=inode/directory;\n");
        if (action.kind == 0)
            text += action.count == 1   ? QStringLiteral("SelectionCount==1\n")
                    : action.count == 2 ? QStringLiteral("SelectionCount=>1\n")
                                        : QStringLiteral("SelectionCount=>0\n");
        files.append({fmId(action) + QStringLiteral(".desktop"), text.toUtf8(), 0644, 1});
        if (!action.submenu.isEmpty()) {
            const QString menu = QString::number(action.kind) + QLatin1Char(':') + action.submenu;
            // The format's own word for a separator, never first in a menu.
            if (action.separatorBefore && !menus.value(menu).isEmpty())
                menus[menu].append(QStringLiteral("SEPARATOR"));
            menus[menu].append(fmId(action));
            menuIcons[menu] = action.submenuIcon;
        }
    }
    for (auto it = menus.cbegin(); it != menus.cend(); ++it) {
        const QString kind = it.key().section(QLatin1Char(':'), 0, 0);
        const QString title = it.key().section(QLatin1Char(':'), 1);
        const QString id = fmMenuId(kind.toInt(), title);
        QString text =
            QStringLiteral("[Desktop Entry]\nType=Menu\nName=") + fmKeyFileText(title) + QLatin1Char('\n');
        if (!menuIcons.value(it.key()).isEmpty())
            text += QStringLiteral("Icon=") + menuIcons.value(it.key()) + QLatin1Char('\n');
        text += QStringLiteral("ItemsList=") + it.value().join(QLatin1Char(';')) + QStringLiteral(";\n");
        text += kind == QLatin1String("0") ? QStringLiteral("TargetContext=true\nTargetLocation=false\n")
                                           : QStringLiteral("TargetContext=false\nTargetLocation=true\n");
        text += QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        files.append({id + QStringLiteral(".desktop"), text.toUtf8(), 0644,
                      int(it.value().size() - it.value().count(QStringLiteral("SEPARATOR")))});
    }
    return files;
}

QString FileManagerActionsFormat::missing() const
{
    if (fmCajaPresent() && !fmCajaActionsPresent())
        return QStringLiteral("Caja bu eylemleri caja-actions eklentisiyle gösterir; caja-actions kurulu değil "
                              "(paketi: caja-actions).");
    return {};
}

namespace {

// caja-actions' settings with `top` as our part of its top level (none: ours taken out of it),
// through the shared writer; the line that says why not, or nothing.
std::optional<QString> fmRewriteCajaSettings(const QStringList &top, bool *written = nullptr)
{
    const QString path = fmCajaActionsSettings();
    ForeignFile::Hooks hooks;
    // Read back as caja-actions reads it: exactly ours of the list are the ones meant.
    hooks.readBack = [&top](const std::optional<QByteArray> &after) -> std::optional<QString> {
        if (fmSameIds(fmOurs(fmKeyFileValueList(after.value_or(QByteArray()), fmRuntimeGroup, fmLevelZeroKey)), top))
            return std::nullopt;
        return QStringLiteral("yazılan listede eylemlerimiz beklendiği gibi değil");
    };
    const ForeignFile::Result result = ForeignFile::rewrite(
        path, SettingsFile::Kind::settings,
        [&top](const std::optional<QByteArray> &before) {
            ForeignFile::Edit edit;
            const QByteArray text = before.value_or(QByteArray());
            const QStringList levelZero = fmKeyFileValueList(text, fmRuntimeGroup, fmLevelZeroKey);
            const bool orderModeSet = fmKeyFileHasKey(text, fmRuntimeGroup, fmOrderModeKey);
            // Ours already listed, in whatever order the user gave them there, stay as they are.
            if (fmSameIds(fmOurs(levelZero), top) && (top.isEmpty() || (before && orderModeSet)))
                return edit;
            // The user's own items keep their places; ours follow them.
            edit.kind = ForeignFile::Edit::Kind::write;
            edit.bytes = fmWithKeyFileList(text, fmRuntimeGroup, fmLevelZeroKey, fmWithoutOurs(levelZero) + top);
            if (!top.isEmpty() && !orderModeSet)
                edit.bytes = fmWithKeyFileValue(edit.bytes, fmRuntimeGroup, fmOrderModeKey, fmManualOrder);
            return edit;
        },
        hooks);
    if (written)
        *written = result.kind == ForeignFile::Result::Kind::written;
    if (result.ok())
        return std::nullopt;
    return QStringLiteral("caja-actions ayarları yazılamadı (") + result.target + QStringLiteral("): ") + result.why;
}

} // namespace

void FileManagerActionsFormat::write(const QList<FmAction> &actions, const QString &extension, FmWrite &out) const
{
    FolderActionFormat::write(actions, extension, out);
    if (!fmCajaPresent())
        return;
    // Once our entries are in place: the list names them.
    out.afterCommit.append([top = fmTopLevelIds(actions), &out] {
        if (const auto failed = fmRewriteCajaSettings(top))
            out.result.errors.append(*failed);
    });
}

QStringList FileManagerActionsFormat::remove(QStringList &failures) const
{
    QStringList removed = FolderActionFormat::remove(failures);
    bool written = false;
    if (const auto failed = fmRewriteCajaSettings({}, &written))
        failures.append(QStringLiteral("Kaldırılamadı: ") + *failed);
    else if (written)
        removed.append(fmCajaActionsSettings());
    return removed;
}

ActionsState FileManagerActionsFormat::state(const QList<FmAction> &actions, const QString &extension) const
{
    const ActionsState files = FolderActionFormat::state(actions, extension);
    if (files != ActionsState::registered || !fmCajaPresent())
        return files;
    const std::optional<FmCajaSettings> settings = fmReadCajaSettings(fmCajaActionsSettings());
    const QStringList top = fmTopLevelIds(actions);
    return settings && fmSameIds(fmOurs(settings->levelZero), top) && (settings->orderModeSet || top.isEmpty())
               ? files
               : ActionsState::stale;
}

namespace {

const QString fmEntryGroup = QStringLiteral("Desktop Entry");

// A key file's boolean as GLib reads it.
bool fmIsFalse(const QByteArray &text, const QString &group, const QString &key)
{
    const QString value = fmKeyFileValueList(text, group, key).join(QLatin1Char(';')).trimmed();
    return value == QLatin1String("false") || value == QLatin1String("0");
}

} // namespace

QByteArray FileManagerActionsFormat::withUserSwitches(const QByteArray &rendered, const QByteArray &present) const
{
    if (!fmIsFalse(present, fmEntryGroup, QStringLiteral("Enabled")))
        return rendered;
    return fmWithKeyFileValue(rendered, fmEntryGroup, QStringLiteral("Enabled"), QStringLiteral("false"));
}

namespace {

// Every group's keys with their values as GLib reads a key file: blanks around "=" do not count,
// and of a key written twice the last line does.
QHash<QString, QHash<QString, QString>> fmKeyFileEntries(const QByteArray &text)
{
    QHash<QString, QHash<QString, QString>> entries;
    QString group;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            group = QString::fromUtf8(line.mid(1, line.lastIndexOf(']') - 1));
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            entries[group][QString::fromUtf8(line.left(equals).trimmed())] = QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return entries;
}

} // namespace

bool FileManagerActionsFormat::says(const QByteArray &rendered, const QByteArray &present) const
{
    const auto there = fmKeyFileEntries(present);
    const auto ours = fmKeyFileEntries(rendered);
    for (auto group = ours.cbegin(); group != ours.cend(); ++group) {
        const QHash<QString, QString> keys = there.value(group.key());
        for (auto key = group.value().cbegin(); key != group.value().cend(); ++key) {
            if (key.key() == QLatin1String("Enabled"))
                continue; // the user's switch
            const auto found = keys.constFind(key.key());
            if (found != keys.cend() ? *found != key.value() : true) {
                // Written only per language ("Name[C]"), as the editor does for the names.
                bool localized = false;
                for (auto each = keys.cbegin(); each != keys.cend() && found == keys.cend(); ++each)
                    localized = localized || (each.key().startsWith(key.key() + QLatin1Char('[')) && *each == key.value());
                if (!localized)
                    return false;
            }
        }
    }
    return true;
}

QStringList FileManagerActionsFormat::switchedOff(const QList<FmAction> &) const
{
    QStringList titles;
    for (const OurFile &file : ourFiles()) {
        if (fmIsFalse(file.bytes, fmEntryGroup, QStringLiteral("Enabled")))
            titles.append(fmKeyFileValueList(file.bytes, fmEntryGroup, QStringLiteral("Name")).join(QLatin1Char(';')));
    }
    return titles;
}

// --- Dolphin ------------------------------------------------------------------------------

QString DolphinFormat::showSettings()
{
    return AppPaths::configHome() + QStringLiteral("/kservicemenurc");
}

QStringList DolphinFormat::switchedOff(const QList<FmAction> &actions) const
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(showSettings(), 1024 * 1024, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return {};
    QStringList titles;
    for (const FmAction &action : actions) {
        if (fmIsFalse(read.bytes, QStringLiteral("Show"), QString::number(action.kind) + QLatin1Char('-') + action.key))
            titles.append(action.title);
    }
    return titles;
}

QString DolphinFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/kio/servicemenus");
}

QStringList DolphinFormat::desktopEntries() const
{
    return {QStringLiteral("org.kde.dolphin.desktop")};
}

QStringList DolphinFormat::programs() const
{
    return {QStringLiteral("dolphin")};
}

// Dolphin tells a selected folder from the view's background by nothing: the items menu's
// commands go to every selection (for a folder they act on it), "Yeni" to folders.
QList<FmFile> DolphinFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    struct Group
    {
        QString file;
        QString submenu;
        QString mime;
        QList<FmAction> actions;
    };
    QList<Group> groups = {
        {fmPrefix + QStringLiteral("menu.desktop"), {}, QStringLiteral("all/all;"), {}},
        {fmPrefix + QStringLiteral("open-with.desktop"), fmOpenWithMenu, QStringLiteral("all/allfiles;"), {}},
        {fmPrefix + QStringLiteral("new.desktop"), fmNewMenu, QStringLiteral("inode/directory;"), {}}};
    for (const FmAction &action : actions) {
        if (action.count == 2)
            continue;
        // A service menu's types are the whole file's: an application for some types has one of
        // its own, and Dolphin puts it into the submenu of the same name.
        if (!action.mimeTypes.isEmpty())
            groups.append({fmPrefix + QStringLiteral("open-with-") + action.key + QStringLiteral(".desktop"),
                           action.submenu, fmKeyFileList(action.mimeTypes), {action}});
        else if (action.submenu == fmNewMenu)
            groups[2].actions.append(action);
        else if (action.submenu == fmOpenWithMenu)
            groups[1].actions.append(action);
        else if (action.kind == 0)
            groups[0].actions.append(action);
    }
    QList<FmFile> files;
    for (const Group &group : groups) {
        if (group.actions.isEmpty())
            continue;
        QStringList ids;
        for (const FmAction &action : group.actions)
            ids.append(QString::number(action.kind) + QLatin1Char('-') + action.key);
        QString text =
            QStringLiteral(
                "[Desktop "
                "Entry]\nType=Service\nName=Tessaran\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=") +
            group.mime + QStringLiteral("\nActions=") + ids.join(QLatin1Char(';')) +
            QStringLiteral(";\nX-KDE-Priority=TopLevel\n");
        if (!group.submenu.isEmpty())
            text += QStringLiteral("X-KDE-Submenu=") + fmKeyFileText(group.submenu) + QLatin1Char('\n');
        text += QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        for (qsizetype i = 0; i < group.actions.size(); ++i) {
            const FmAction &action = group.actions.at(i);
            text += QStringLiteral("\n[Desktop Action ") + ids.at(i) + QStringLiteral("]\nName=") +
                    fmKeyFileText(action.title) + QLatin1Char('\n');
            if (!action.icon.isEmpty())
                text += QStringLiteral("Icon=") + fmKeyFileText(action.icon) + QLatin1Char('\n');
            text +=
                QStringLiteral("Exec=") + fmExec(extension, action, QStringLiteral("%U")) + QLatin1Char('\n');
        }
        // Service menus in the user's folder are read only when executable.
        files.append({group.file, text.toUtf8(), 0755, int(group.actions.size())});
    }
    return files;
}

// --- Nemo ---------------------------------------------------------------------------------

QString NemoFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/nemo/actions");
}

QStringList NemoFormat::desktopEntries() const
{
    return {QStringLiteral("nemo.desktop")};
}

QStringList NemoFormat::programs() const
{
    return {QStringLiteral("nemo")};
}

QStringList NemoFormat::switchedOff(const QList<FmAction> &actions) const
{
    const QString tool = ToolPaths::path(QStringLiteral("gsettings"));
    if (!FileSystem::isExecutableFile(tool))
        return {};
    // "['a.nemo_action', 'b.nemo_action']", or "@as []" for none.
    const QString answer = runCapturingOutput(
        tool, {QStringLiteral("get"), QStringLiteral("org.nemo.plugins"), QStringLiteral("disabled-actions")}, 2.0);
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QSet<QString> names;
    for (auto it = quoted.globalMatch(answer); it.hasNext();)
        names.insert(it.next().captured(1));
    QStringList titles;
    for (const FmAction &action : actions) {
        if (names.contains(fmId(action) + QStringLiteral(".nemo_action")))
            titles.append(action.title);
    }
    return titles;
}

// Nemo has no submenus in an action file: the menu's name leads the title. Its paths are put
// into the line as text between the quotes; URLs, which hold no quote, newline or other
// byte, come through exactly. The background's folder can only come as a path (%P).
QList<FmFile> NemoFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    QList<FmFile> files;
    for (const FmAction &action : actions) {
        const QString title =
            action.submenu.isEmpty() ? action.title : action.submenu + QStringLiteral(": ") + action.title;
        // Nemo fills its field codes into the name too ("%N" is the selected file's).
        QString text = QStringLiteral("[Nemo Action]\nActive=true\nName=") +
                       fmKeyFileText(QString(title).replace(QLatin1Char('%'), QStringLiteral("%%"))) +
                       QLatin1Char('\n');
        text += QStringLiteral("Comment=Tessaran\n");
        if (!action.icon.isEmpty())
            text += QStringLiteral("Icon-Name=") + fmKeyFileText(action.icon) + QLatin1Char('\n');
        text += QStringLiteral("Exec=") +
                fmExec(extension, action, action.kind == 0 ? QStringLiteral("%U") : QStringLiteral("%P")) +
                QLatin1Char('\n');
        text += action.kind == 1    ? QStringLiteral("Selection=none\n")
                : action.count == 1 ? QStringLiteral("Selection=s\n")
                : action.count == 2 ? QStringLiteral("Selection=m\n")
                                    : QStringLiteral("Selection=notnone\n");
        // Nemo shows an action whose extensions or types match: the types alone, where given.
        if (!action.mimeTypes.isEmpty())
            text += QStringLiteral("Mimetypes=") + fmKeyFileList(action.mimeTypes) + QLatin1Char('\n');
        else
            text += action.filesOnly ? QStringLiteral("Extensions=nodirs;\n") : QStringLiteral("Extensions=any;\n");
        text += QStringLiteral("Quote=double\n") + QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        files.append({fmId(action) + QStringLiteral(".nemo_action"), text.toUtf8(), 0644, 1});
    }
    return files;
}

