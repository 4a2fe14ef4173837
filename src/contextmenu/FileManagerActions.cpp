#include "contextmenu/FileManagerActions.h"

#include "shared/ProductName.h"
#include "contextmenu/FinderExtensionRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/FileWriteBatch.h"
#include "platform/FinderSyncHost.h"
#include "shared/UserTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMimeDatabase>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Format = FileManagerFormat;

// One command of the menu, as every format writes it.
struct FmAction
{
    QString key;  // unique per menu kind; names files and Thunar ids
    int kind = 0; // the extension's menu kind: 0 items, 1 folder background
    QString title;
    QString icon;    // icon theme name
    QString submenu; // "", "Yeni" or "Birlikte Aç"
    QString submenuIcon;
    QString command; // the extension's --command
    bool filesOnly = false;
    // For how many selected items: 0 any; 1 one, 2 several, where the format can tell (elsewhere
    // a 1 shows for any number and a 2 is left out).
    int count = 0;
};

// A file of ours as it should be: path relative to the format's folder.
struct FmFile
{
    QString relativePath;
    QByteArray bytes;
    int mode = 0644;
    int actions = 0;
};

const QString fmPrefix = QStringLiteral("tessaran-");
const QByteArray fmKeyMarker = "X-Tessaran=true";
const QByteArray fmScriptMarker = "# tessaran-action";
const QString fmNewMenu = QStringLiteral("Yeni");
const QString fmOpenWithMenu = QStringLiteral("Birlikte Aç");

QString fmSymbolIcon(const QString &symbol)
{
    const auto image = FinderSyncHost::symbolImage(symbol);
    if (!image)
        return {};
    QString name = image->source;
    name.remove(QStringLiteral("symbol:"));
    return name;
}

QString fmKindIcon(ContextMenuItemKind kind)
{
    return fmSymbolIcon(ContextMenuItemKinds::symbol(kind));
}

QString fmExtIcon(const std::optional<QString> &ext)
{
    if (!ext || *ext == QLatin1String("folder"))
        return QStringLiteral("folder");
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + *ext, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.iconName() : QStringLiteral("text-x-generic");
}

QString fmAppIcon(const QString &app)
{
    std::optional<DesktopEntry> entry;
    if (app.startsWith(QLatin1Char('/')) && app.endsWith(QLatin1String(".desktop")))
        entry = DesktopEntry::load(app);
    else if (app.endsWith(QLatin1String(".desktop")))
        entry = DesktopEntry::find(app, XdgDirs::current());
    return entry && !entry->icon.isEmpty() ? entry->icon : QStringLiteral("application-x-executable");
}

// The menus of the extension from the configuration: the items menu's commands, then the folder
// background's. Titles are the ones the extension shows; what a command acts on is decided
// by the extension when it runs.
QList<FmAction> fmActions(const ContextMenuConfig &config)
{
    using K = ContextMenuItemKind;
    QList<FmAction> items;
    QList<FmAction> background;
    if (!config.enabled)
        return items;
    const auto both = [&](FmAction action) {
        action.kind = 0;
        items.append(action);
        action.kind = 1;
        background.append(action);
    };
    for (const ContextMenuEntry &entry : config.items) {
        if (!entry.enabled)
            continue;
        switch (entry.kind) {
        case K::newItem: {
            const QString menuIcon = fmKindIcon(entry.kind);
            int n = 0;
            for (const MenuNewEntry &e : config.newEntries)
                background.append({QStringLiteral("new-%1").arg(++n), 1, e.title, fmExtIcon(e.ext), fmNewMenu,
                                   menuIcon, QStringLiteral("new:") + e.id});
            const QString home = FileSystem::homeFolder();
            for (const UserTemplate &t : UserTemplates::list(UserTemplates::directory(home)))
                background.append({QStringLiteral("new-%1").arg(++n), 1, t.title(),
                                   fmExtIcon(t.ext().value_or(QStringLiteral("folder"))), fmNewMenu, menuIcon,
                                   QStringLiteral("new:template:") + t.fileName});
            break;
        }
        case K::openWith: {
            const QString menuIcon = fmKindIcon(entry.kind);
            int n = 0;
            for (const PinnedApp &app : config.pinnedApps)
                items.append({QStringLiteral("open-%1").arg(++n), 0, app.name, fmAppIcon(app.path),
                              fmOpenWithMenu, menuIcon, QStringLiteral("openwith:") + app.path, true});
            items.append({QStringLiteral("open-other"), 0, QStringLiteral("Diğer…"), QString(),
                          fmOpenWithMenu, menuIcon, QStringLiteral("openwith"), true});
            break;
        }
        case K::terminal:
            both({QStringLiteral("terminal"),
                  0,
                  ProductName::locative(config.terminalName) + QStringLiteral(" Aç"),
                  fmKindIcon(entry.kind),
                  {},
                  {},
                  QStringLiteral("terminal")});
            break;
        case K::filesOpen:
            if (config.filesAvailable)
                both({QStringLiteral("files"),
                      0,
                      ContextMenuItemKinds::title(entry.kind),
                      fmKindIcon(entry.kind),
                      {},
                      {},
                      QStringLiteral("files")});
            break;
        case K::vscode:
            if (config.vscodePath)
                both({QStringLiteral("vscode"),
                      0,
                      QStringLiteral("VS Code ile Aç"),
                      fmAppIcon(*config.vscodePath),
                      {},
                      {},
                      QStringLiteral("vscode")});
            break;
        case K::copyPath: {
            // The extension's title follows the number of paths; the command is the same.
            FmAction one{QStringLiteral("copypath"), 0,  QStringLiteral("Yolu Kopyala"),
                         fmKindIcon(entry.kind),     {}, {},
                         QStringLiteral("copypath")};
            one.count = 1;
            FmAction several = one;
            several.key = QStringLiteral("copypaths");
            several.title = QStringLiteral("Yolları Kopyala");
            several.count = 2;
            items << one << several;
            one.kind = 1;
            one.count = 0;
            background.append(one);
            break;
        }
        case K::cutPaste:
            items.append({QStringLiteral("cut"),
                          0,
                          QStringLiteral("Kes"),
                          fmSymbolIcon(QStringLiteral("scissors")),
                          {},
                          {},
                          QStringLiteral("cut")});
            if (!config.cutPaths.isEmpty()) {
                const QString title = config.cutPaths.size() == 1
                                          ? QStringLiteral("Buraya Taşı")
                                          : QStringLiteral("Buraya Taşı (") +
                                                QString::number(config.cutPaths.size()) +
                                                QStringLiteral(" öğe)");
                both({QStringLiteral("paste"),
                      0,
                      title,
                      fmSymbolIcon(QStringLiteral("arrow.right.doc.on.clipboard")),
                      {},
                      {},
                      QStringLiteral("paste")});
            }
            break;
        case K::hiddenFiles:
            both({QStringLiteral("hidden"),
                  0,
                  config.hiddenShown ? QStringLiteral("Gizli Dosyaları Gizle")
                                     : QStringLiteral("Gizli Dosyaları Göster"),
                  fmSymbolIcon(config.hiddenShown ? QStringLiteral("eye.slash") : QStringLiteral("eye")),
                  {},
                  {},
                  QStringLiteral("hidden")});
            break;
        }
    }
    return items + background;
}

QString fmId(const FmAction &action)
{
    return fmPrefix + QString::number(action.kind) + QLatin1Char('-') + action.key;
}

// --- Quoting ------------------------------------------------------------------------------

// One argument of a desktop entry's Exec line: quoted when it holds a reserved character, "%"
// doubled so no field code is read into it (Nemo too reads "%%" as one "%").
QString fmExecArg(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = arg;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool quote =
        text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); });
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// The string escapes of a key file, applied after the quoting.
QString fmKeyFileEscape(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// A value of a key file (a title) on one line.
QString fmKeyFileText(const QString &value)
{
    QString out = fmKeyFileEscape(value);
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QStringList fmArgs(const QString &extension, const FmAction &action)
{
    return {
        extension,      QStringLiteral("--kind"), QString::number(action.kind), QStringLiteral("--command"),
        action.command, QStringLiteral("--")};
}

// An Exec value: our arguments quoted, then the file manager's field code.
QString fmExec(const QString &extension, const FmAction &action, const QString &fieldCode)
{
    QStringList parts;
    for (const QString &arg : fmArgs(extension, action))
        parts.append(fmExecArg(arg));
    parts.append(fieldCode);
    return fmKeyFileEscape(parts.join(QLatin1Char(' ')));
}

// POSIX shell and GLib's argument parser read a single-quoted word the same way.
QString fmShellQuote(const QString &arg)
{
    QString out = QStringLiteral("'");
    for (const QChar c : arg) {
        if (c == QLatin1Char('\''))
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

QString fmXml(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    out.replace(QLatin1Char('\r'), QStringLiteral("&#13;")); // a parser would read a raw one as "\n"
    return out;
}

// The text with each UTF-16 unit XML 1.0 cannot carry replaced by U+FFFD, one for one, so
// offsets into the one are offsets into the other. XML carries tab, line feed, carriage return
// and everything from U+0020 up but lone surrogates, U+FFFE and U+FFFF; no escape writes the
// others (not even "&#1;").
QString fmXmlReadable(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || QChar::isSurrogate(u) || u == 0xFFFE ||
            u == 0xFFFF)
            text[i] = QChar(0xFFFD);
    }
    return text;
}

bool fmXmlCarries(const QString &text)
{
    return fmXmlReadable(text) == text;
}

// --- File per action formats --------------------------------------------------------------

QList<FmFile> fmFileManagerActions(const QList<FmAction> &actions, const QString &extension)
{
    QList<FmFile> files;
    QHash<QString, QStringList> menus; // "<kind>:<submenu>" → item ids
    QHash<QString, QString> menuIcons;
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
        if (action.filesOnly)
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
            menus[menu].append(fmId(action));
            menuIcons[menu] = action.submenuIcon;
        }
    }
    for (auto it = menus.cbegin(); it != menus.cend(); ++it) {
        const QString kind = it.key().section(QLatin1Char(':'), 0, 0);
        const QString title = it.key().section(QLatin1Char(':'), 1);
        const QString id = fmPrefix + kind +
                           (title == fmNewMenu ? QStringLiteral("-menu-new") : QStringLiteral("-menu-open"));
        QString text =
            QStringLiteral("[Desktop Entry]\nType=Menu\nName=") + fmKeyFileText(title) + QLatin1Char('\n');
        if (!menuIcons.value(it.key()).isEmpty())
            text += QStringLiteral("Icon=") + menuIcons.value(it.key()) + QLatin1Char('\n');
        text += QStringLiteral("ItemsList=") + it.value().join(QLatin1Char(';')) + QStringLiteral(";\n");
        text += kind == QLatin1String("0") ? QStringLiteral("TargetContext=true\nTargetLocation=false\n")
                                           : QStringLiteral("TargetContext=false\nTargetLocation=true\n");
        text += QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        files.append({id + QStringLiteral(".desktop"), text.toUtf8(), 0644, int(it.value().size())});
    }
    return files;
}

// Dolphin tells a selected folder from the view's background by nothing: the items menu's
// commands go to every selection (for a folder they act on it), "Yeni" to folders.
QList<FmFile> fmDolphin(const QList<FmAction> &actions, const QString &extension)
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
        if (action.submenu == fmNewMenu)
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

// Nemo has no submenus in an action file: the menu's name leads the title. Its paths are put
// into the line as text between the quotes; URLs, which hold no quote, newline or other
// byte, come through exactly. The background's folder can only come as a path (%P).
QList<FmFile> fmNemo(const QList<FmAction> &actions, const QString &extension)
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
        text +=
            action.filesOnly ? QStringLiteral("Extensions=nodirs;\n") : QStringLiteral("Extensions=any;\n");
        text += QStringLiteral("Quote=double\n") + QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        files.append({fmId(action) + QStringLiteral(".nemo_action"), text.toUtf8(), 0644, 1});
    }
    return files;
}

// A script's name is its title; "/" cannot be part of a name.
QString fmScriptName(const QString &title)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QChar(0x2215));
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QChar(0x2024));
    return name;
}

// Nautilus passes the selection as arguments (no shell between) and shows scripts for the
// selection and the background alike: no arguments means the background of the folder named by
// NAUTILUS_SCRIPT_CURRENT_URI.
QList<FmFile> fmNautilus(const QList<FmAction> &actions, const QString &extension)
{
    QMap<QString, QPair<bool, bool>> kinds; // key → (items, background)
    QList<FmAction> unique;
    for (const FmAction &action : actions) {
        if (action.count == 2)
            continue;
        const QString key = action.submenu + QLatin1Char('/') + action.key;
        auto &k = kinds[key];
        if (!k.first && !k.second)
            unique.append(action);
        (action.kind == 0 ? k.first : k.second) = true;
    }
    QList<FmFile> files;
    QSet<QString> taken;
    for (const FmAction &action : unique) {
        const auto [items, background] = kinds.value(action.submenu + QLatin1Char('/') + action.key);
        FmAction item = action;
        item.kind = 0;
        FmAction folder = action;
        folder.kind = 1;
        const auto line = [&](const FmAction &a, const QString &paths) -> QString {
            QStringList words;
            for (const QString &arg : fmArgs(extension, a))
                words.append(fmShellQuote(arg));
            return QStringLiteral("exec ") + words.join(QLatin1Char(' ')) + QLatin1Char(' ') + paths +
                   QLatin1Char('\n');
        };
        QString text =
            QStringLiteral("#!/bin/sh\n") + QString::fromLatin1(fmScriptMarker) +
            QStringLiteral(": written by Tessaran from its context menu; rewritten and removed with it.\n");
        const QString here = QStringLiteral("\"${NAUTILUS_SCRIPT_CURRENT_URI:-.}\"");
        if (items && background) {
            text +=
                QStringLiteral("if [ $# -eq 0 ]; then\n    ") + line(folder, here) + QStringLiteral("fi\n");
            text += line(item, QStringLiteral("\"$@\""));
        } else if (items) {
            text += line(item, QStringLiteral("\"$@\""));
        } else {
            // "Yeni" on one selected folder creates in it, as on that folder's background.
            text += QStringLiteral("if [ $# -eq 1 ] && [ -d \"$1\" ]; then\n    ") +
                    line(folder, QStringLiteral("\"$1\"")) + QStringLiteral("fi\n") + line(folder, here);
        }
        QString name = fmScriptName(action.title);
        const QString folderName = action.submenu.isEmpty() ? QString() : action.submenu + QLatin1Char('/');
        for (int n = 2; taken.contains(folderName + name); ++n)
            name = fmScriptName(action.title) + QStringLiteral(" (%1)").arg(n);
        taken.insert(folderName + name);
        files.append({folderName + name, text.toUtf8(), 0755, 1});
    }
    return files;
}

// --- Thunar -------------------------------------------------------------------------------

QString fmThunarAction(const FmAction &action, const QString &extension)
{
    QStringList words;
    for (const QString &arg : fmArgs(extension, action)) {
        QString word = fmShellQuote(arg);
        word.replace(QLatin1Char('%'), QStringLiteral("%%"));
        words.append(word);
    }
    // Thunar quotes each path it puts in for %F and %f.
    const QString command =
        words.join(QLatin1Char(' ')) + (action.kind == 0 ? QStringLiteral(" %F") : QStringLiteral(" %f"));
    QString xml = QStringLiteral("<action>\n\t<icon>") + fmXml(action.icon) +
                  QStringLiteral("</icon>\n\t<name>") + fmXml(action.title) + QStringLiteral("</name>\n");
    if (!action.submenu.isEmpty())
        xml += QStringLiteral("\t<submenu>") + fmXml(action.submenu) + QStringLiteral("</submenu>\n");
    xml += QStringLiteral("\t<unique-id>") + fmId(action) + QStringLiteral("</unique-id>\n\t<command>") +
           fmXml(command) +
           QStringLiteral("</command>\n\t<description>Tessaran</description>\n\t<patterns>*</patterns>\n");
    if (action.kind == 1) {
        xml += QStringLiteral("\t<directories/>\n");
    } else {
        if (!action.filesOnly)
            xml += QStringLiteral("\t<directories/>\n");
        xml += QStringLiteral(
            "\t<audio-files/>\n\t<image-files/>\n\t<other-files/>\n\t<text-files/>\n\t<video-files/>\n");
    }
    return xml + QStringLiteral("</action>");
}

// Thunar shows the items menu's commands on the folder background too (for the folder itself):
// of the background only "Yeni" is written, for folders. An action whose text XML cannot carry
// (a template named with a control character) is left out, one line on `refused` for each:
// written raw, Thunar would take it but no XML reader after it, ours included.
QStringList fmThunarActions(const QList<FmAction> &actions, const QString &extension,
                            QStringList *refused = nullptr)
{
    QStringList out;
    for (const FmAction &action : actions) {
        if (!((action.kind == 0 && action.count != 2) || action.submenu == fmNewMenu))
            continue;
        const bool carried = fmXmlCarries(action.title) && fmXmlCarries(action.icon) &&
                             fmXmlCarries(action.submenu) && fmXmlCarries(action.command) &&
                             fmXmlCarries(extension);
        if (!carried) {
            if (refused) {
                QString shown = fmXmlReadable(action.title);
                for (QChar &c : shown)
                    if (c.unicode() < 0x20)
                        c = QChar(0xFFFD);
                refused->append(QStringLiteral("Thunar'a eklenmedi: “") + shown +
                                QStringLiteral("” adında XML'in taşıyamadığı bir karakter var."));
            }
            continue;
        }
        out.append(fmThunarAction(action, extension));
    }
    return out;
}

struct ThunarDocument
{
    std::optional<QByteArray> bytes; // as read; none when there was no file
    QString text;
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    QList<Span> ours;        // our <action> elements, in order
    qsizetype closeTag = -1; // where "</actions>" starts; -1 for "<actions/>"
    Span emptyRoot;          // the "<actions/>" tag when the root is empty
};

// The file to read and replace: a link's target, so a link the user made (dotfiles kept
// elsewhere) stays a link.
QString fmThunarPath()
{
    const QString path = AppPaths::configHome() + QStringLiteral("/Thunar/uca.xml");
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        return info.canonicalFilePath();
    return path;
}

// nullopt with `error` set when the file is there but not a custom-actions document.
std::optional<ThunarDocument> fmThunarParse(const QByteArray &bytes, const QString &path, QString *error);

std::optional<ThunarDocument> fmThunarRead(const QString &path, QString *error)
{
    ThunarDocument doc;
    if (!FileSystem::exists(path)) {
        doc.text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n");
        doc.closeTag = doc.text.indexOf(QStringLiteral("</actions>"));
        return doc;
    }
    const auto bytes = FileSystem::readAll(path);
    if (!bytes) {
        *error = QStringLiteral("Thunar'ın özel eylemleri okunamadı: ") + path;
        return std::nullopt;
    }
    return fmThunarParse(*bytes, path, error);
}

// The document these bytes of `path` hold, as Thunar reads it.
std::optional<ThunarDocument> fmThunarParse(const QByteArray &bytes, const QString &path, QString *error)
{
    ThunarDocument doc;
    doc.bytes = bytes;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    doc.text = decoder.decode(bytes);
    const QString malformed = QStringLiteral("Thunar'ın özel eylemleri bozuk, dokunulmadı: ") + path;
    if (decoder.hasError()) {
        *error = malformed;
        return std::nullopt;
    }
    // Thunar itself reads characters XML forbids (a control character in a name): so do we, as
    // stand-ins of the same length, or a file with one, however it came, could never be cleaned.
    QXmlStreamReader reader(fmXmlReadable(doc.text));
    int depth = 0;
    qsizetype actionBegin = -1;
    bool inId = false;
    QString id;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        const qsizetype offset = reader.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && reader.name() != QLatin1String("actions")) {
                *error = malformed;
                return std::nullopt;
            }
            if (depth == 2 && reader.name() == QLatin1String("action")) {
                actionBegin = doc.text.lastIndexOf(QStringLiteral("<action"), offset - 1);
                id.clear();
            }
            inId = depth == 3 && reader.name() == QLatin1String("unique-id");
        } else if (token == QXmlStreamReader::Characters) {
            if (inId)
                id += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            inId = false;
            if (depth == 2 && reader.name() == QLatin1String("action") && actionBegin >= 0) {
                if (id.trimmed().startsWith(fmPrefix))
                    doc.ours.append({actionBegin, offset});
                actionBegin = -1;
            }
            if (depth == 1) {
                const qsizetype close = doc.text.lastIndexOf(QStringLiteral("</actions"), offset - 1);
                const qsizetype open = doc.text.lastIndexOf(QLatin1Char('<'), offset - 1);
                if (close >= 0 && close == open) {
                    doc.closeTag = close;
                } else {
                    doc.emptyRoot = {open, offset};
                }
            }
            --depth;
        }
    }
    if (reader.hasError() || (doc.closeTag < 0 && doc.emptyRoot.end == 0)) {
        *error = malformed;
        return std::nullopt;
    }
    return doc;
}

QStringList fmThunarOurs(const ThunarDocument &doc)
{
    QStringList ours;
    for (const auto &span : doc.ours)
        ours.append(doc.text.mid(span.begin, span.end - span.begin));
    return ours;
}

// The document without our actions (and the line each stood on), with `actions` before the
// closing tag.
QString fmThunarRewrite(const ThunarDocument &doc, const QStringList &actions)
{
    QString out;
    qsizetype at = 0;
    const auto copyUpTo = [&](qsizetype end) {
        out += doc.text.mid(at, end - at);
        at = end;
    };
    for (const auto &span : doc.ours) {
        qsizetype begin = span.begin;
        while (begin > at &&
               (doc.text.at(begin - 1) == QLatin1Char(' ') || doc.text.at(begin - 1) == QLatin1Char('\t')))
            --begin;
        qsizetype end = span.end;
        if (end < doc.text.size() && doc.text.at(end) == QLatin1Char('\n'))
            ++end;
        copyUpTo(begin);
        at = end;
    }
    QString added;
    for (const QString &action : actions)
        added += action + QLatin1Char('\n');
    if (doc.closeTag >= 0) {
        copyUpTo(doc.closeTag);
        if (!added.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += QLatin1Char('\n');
        out += added;
    } else {
        copyUpTo(doc.emptyRoot.begin);
        out += QStringLiteral("<actions>\n") + added + QStringLiteral("</actions>");
        at = doc.emptyRoot.end;
    }
    copyUpTo(doc.text.size());
    return out;
}

// Whether these bytes, read back with our own reader, hold exactly these actions of ours. Asked
// of what is about to be written: a file our reader cannot take back would stop every later
// registration and removal, so it never takes the place of the one there.
bool fmThunarHolds(const QByteArray &bytes, const QString &path, const QStringList &actions)
{
    QString error;
    const auto back = fmThunarParse(bytes, path, &error);
    return back && fmThunarOurs(*back) == actions;
}

// --- Files on disk ------------------------------------------------------------------------

QString fmFolder(Format format)
{
    switch (format) {
    case Format::fileManagerActions:
        return AppPaths::dataHome() + QStringLiteral("/file-manager/actions");
    case Format::dolphin:
        return AppPaths::dataHome() + QStringLiteral("/kio/servicemenus");
    case Format::nemo:
        return AppPaths::dataHome() + QStringLiteral("/nemo/actions");
    case Format::thunar:
        return AppPaths::configHome() + QStringLiteral("/Thunar");
    case Format::nautilus:
        return AppPaths::dataHome() + QStringLiteral("/nautilus/scripts");
    }
    return {};
}

QList<FmFile> fmRender(Format format, const ContextMenuConfig &config, const QString &extension)
{
    const QList<FmAction> actions = fmActions(config);
    switch (format) {
    case Format::fileManagerActions:
        return fmFileManagerActions(actions, extension);
    case Format::dolphin:
        return fmDolphin(actions, extension);
    case Format::nemo:
        return fmNemo(actions, extension);
    case Format::nautilus:
        return fmNautilus(actions, extension);
    case Format::thunar:
        break;
    }
    return {};
}

bool fmIsOurs(Format format, const QString &path)
{
    const auto bytes = FileSystem::readAll(path);
    if (!bytes)
        return false;
    if (format == Format::nautilus)
        return bytes->startsWith(QByteArray("#!/bin/sh\n" + fmScriptMarker + ':'));
    return QFileInfo(path).fileName().startsWith(fmPrefix) && bytes->split('\n').contains(fmKeyMarker);
}

// Our files in the format's folder (and, for Nautilus, its submenu folders), relative paths.
QStringList fmOurFiles(Format format)
{
    const QString folder = fmFolder(format);
    QStringList found;
    QStringList folders{QString()};
    if (format == Format::nautilus)
        folders << fmNewMenu + QLatin1Char('/') << fmOpenWithMenu + QLatin1Char('/');
    for (const QString &sub : folders) {
        const QDir dir(folder + QLatin1Char('/') + sub);
        for (const QFileInfo &info :
             dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            if (info.isSymLink())
                continue;
            if (fmIsOurs(format, info.filePath()))
                found.append(sub + info.fileName());
        }
    }
    return found;
}

int fmMode(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

QString toString(ActionsState state)
{
    switch (state) {
    case ActionsState::registered:
        return QStringLiteral("registered");
    case ActionsState::notRegistered:
        return QStringLiteral("notRegistered");
    case ActionsState::stale:
        return QStringLiteral("stale");
    }
    return QString();
}

namespace FileManagerActions {

QString formatId(FileManagerFormat format)
{
    switch (format) {
    case FileManagerFormat::fileManagerActions:
        return QStringLiteral("file-manager");
    case FileManagerFormat::dolphin:
        return QStringLiteral("dolphin");
    case FileManagerFormat::nemo:
        return QStringLiteral("nemo");
    case FileManagerFormat::thunar:
        return QStringLiteral("thunar");
    case FileManagerFormat::nautilus:
        return QStringLiteral("nautilus");
    }
    return QString();
}

QString title(FileManagerFormat format)
{
    switch (format) {
    case FileManagerFormat::fileManagerActions:
        return QStringLiteral("PCManFM-Qt ve Caja");
    case FileManagerFormat::dolphin:
        return QStringLiteral("Dolphin");
    case FileManagerFormat::nemo:
        return QStringLiteral("Nemo");
    case FileManagerFormat::thunar:
        return QStringLiteral("Thunar");
    case FileManagerFormat::nautilus:
        return QStringLiteral("Nautilus");
    }
    return QString();
}

QString folder(FileManagerFormat format)
{
    return fmFolder(format);
}

QList<FileManagerInfo> fileManagers()
{
    // Desktop entry IDs and program names of the file managers that read each format.
    const auto entries = [](Format format) -> QStringList {
        switch (format) {
        case Format::fileManagerActions:
            return {QStringLiteral("pcmanfm-qt.desktop"), QStringLiteral("caja.desktop"),
                    QStringLiteral("caja-browser.desktop")};
        case Format::dolphin:
            return {QStringLiteral("org.kde.dolphin.desktop")};
        case Format::nemo:
            return {QStringLiteral("nemo.desktop")};
        case Format::thunar:
            return {QStringLiteral("thunar.desktop"), QStringLiteral("Thunar.desktop")};
        case Format::nautilus:
            return {QStringLiteral("org.gnome.Nautilus.desktop")};
        }
        return {};
    };
    const auto programs = [](Format format) -> QStringList {
        switch (format) {
        case Format::fileManagerActions:
            return {QStringLiteral("pcmanfm-qt"), QStringLiteral("caja")};
        case Format::dolphin:
            return {QStringLiteral("dolphin")};
        case Format::nemo:
            return {QStringLiteral("nemo")};
        case Format::thunar:
            return {QStringLiteral("thunar")};
        case Format::nautilus:
            return {QStringLiteral("nautilus")};
        }
        return {};
    };
    const XdgDirs dirs = XdgDirs::current();
    QList<FileManagerInfo> list;
    for (Format format : allFormats) {
        bool present = false;
        for (const QString &id : entries(format))
            if (const auto entry = DesktopEntry::find(id, dirs); entry && !entry->hidden)
                present = true;
        for (const QString &program : programs(format))
            if (!findExecutable(program).isEmpty())
                present = true;
        list.append({format, title(format), present});
    }
    return list;
}

QList<FileManagerFormat> presentFormats()
{
    QList<FileManagerFormat> formats;
    for (const FileManagerInfo &info : fileManagers())
        if (info.present)
            formats.append(info.format);
    return formats;
}

std::optional<QString> extensionExecutable()
{
    QString bundle;
    if (const auto &main = Bundle::main())
        bundle = main->path();
    else
        bundle = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    const QString path = bundle + QLatin1Char('/') + FinderExtensionRegistry::bundleRelativePath +
                         QStringLiteral("/Contents/MacOS/TessaranFinder");
    if (!FileSystem::isExecutableFile(path))
        return std::nullopt;
    return path;
}

WriteResult write(const ContextMenuConfig &config, const QString &extensionPath,
                  const QList<FileManagerFormat> &formats)
{
    WriteResult result;
    // Every file is flushed with one sync of its volume after all are written, not one each.
    FileSystem::WriteBatch batch;
    QList<std::pair<Format, QSet<QString>>> kept;
    for (Format format : formats) {
        const QString folder = fmFolder(format);
        if (format == Format::thunar) {
            const QString path = fmThunarPath();
            QString error;
            const auto doc = fmThunarRead(path, &error);
            if (!doc) {
                result.errors.append(error);
                continue;
            }
            QStringList refused;
            const QStringList actions = fmThunarActions(fmActions(config), extensionPath, &refused);
            result.errors += refused;
            if (actions == fmThunarOurs(*doc) && FileSystem::exists(path)) {
                if (!actions.isEmpty())
                    result.written.append({format, path, int(actions.size())});
                continue;
            }
            if (actions.isEmpty() && doc->ours.isEmpty())
                continue;
            if (const auto made = FileSystem::makePath(folder, 0700)) {
                result.errors.append(made->message);
                continue;
            }
            const int mode = fmMode(path);
            const QByteArray text = fmThunarRewrite(*doc, actions).toUtf8();
            if (!fmThunarHolds(text, path, actions)) {
                result.errors.append(
                    QStringLiteral("Thunar'ın özel eylemleri yazıldığı gibi okunamazdı; önceki hâli "
                                   "yerinde bırakıldı: ") +
                    path);
                continue;
            }
            if (const auto failed = batch.add(path, text, mode < 0 ? 0644 : mode)) {
                result.errors.append(failed->message);
                continue;
            }
            if (!actions.isEmpty())
                result.written.append({format, path, int(actions.size())});
            continue;
        }

        const QList<FmFile> files = fmRender(format, config, extensionPath);
        QSet<QString> keep;
        for (const FmFile &file : files) {
            const QString path = folder + QLatin1Char('/') + file.relativePath;
            if (FileSystem::exists(path) && !fmIsOurs(format, path)) {
                result.errors.append(QStringLiteral("Başka bir dosya var, üzerine yazılmadı: ") + path);
                continue;
            }
            if (const auto made = FileSystem::makePath(QFileInfo(path).absolutePath(), 0755)) {
                result.errors.append(made->message);
                continue;
            }
            if (const auto failed = batch.add(path, file.bytes, file.mode)) {
                result.errors.append(failed->message);
                continue;
            }
            keep.insert(file.relativePath);
            result.written.append({format, path, file.actions});
        }
        kept.append({format, keep});
    }
    for (const auto &[path, error] : batch.commit()) {
        result.errors.append(error.message);
        result.written.removeIf([&path = path](const WrittenActions &w) { return w.path == path; });
    }
    // What is ours and no longer wanted goes once the new files are in place (the batch's
    // temporaries would look like ours before).
    for (const auto &[format, keep] : std::as_const(kept)) {
        const QString folder = fmFolder(format);
        for (const QString &old : fmOurFiles(format))
            if (!keep.contains(old))
                QFile::remove(folder + QLatin1Char('/') + old);
        if (format == Format::nautilus)
            for (const QString &sub : {fmNewMenu, fmOpenWithMenu})
                QDir(folder).rmdir(sub); // only when empty
    }
    return result;
}

QStringList remove(const QList<FileManagerFormat> &formats, QStringList *errors)
{
    QStringList removed;
    QStringList failures;
    for (Format format : formats) {
        const QString folder = fmFolder(format);
        if (format == Format::thunar) {
            const QString path = fmThunarPath();
            if (!FileSystem::exists(path))
                continue;
            QString error;
            const auto doc = fmThunarRead(path, &error);
            if (!doc) {
                // Nothing of ours in it is nothing left behind; anything else is.
                const auto bytes = FileSystem::readAll(path);
                if (!bytes || bytes->contains(QByteArray("<unique-id>" + fmPrefix.toUtf8())))
                    failures.append(error);
                continue;
            }
            if (doc->ours.isEmpty())
                continue;
            const int mode = fmMode(path);
            const QByteArray text = fmThunarRewrite(*doc, {}).toUtf8();
            if (!fmThunarHolds(text, path, {}))
                failures.append(QStringLiteral("Thunar'daki eylemler kaldırılamadı: ") + path);
            else if (const auto failed = FileSystem::atomicWrite(path, text, mode < 0 ? 0644 : mode))
                failures.append(QStringLiteral("Thunar'daki eylemler kaldırılamadı: ") + failed->message);
            else
                removed.append(path);
            continue;
        }
        for (const QString &old : fmOurFiles(format)) {
            const QString path = folder + QLatin1Char('/') + old;
            if (QFile::remove(path))
                removed.append(path);
            else
                failures.append(QStringLiteral("Kaldırılamadı: ") + path);
        }
        if (format == Format::nautilus)
            for (const QString &sub : {fmNewMenu, fmOpenWithMenu})
                QDir(folder).rmdir(sub);
    }
    if (errors)
        *errors += failures;
    return removed;
}

ActionsState state(FileManagerFormat format, const ContextMenuConfig &config, const QString &extensionPath)
{
    if (format == Format::thunar) {
        QString error;
        const auto doc = fmThunarRead(fmThunarPath(), &error);
        if (!doc || doc->ours.isEmpty())
            return ActionsState::notRegistered;
        return fmThunarOurs(*doc) == fmThunarActions(fmActions(config), extensionPath)
                   ? ActionsState::registered
                   : ActionsState::stale;
    }
    const QStringList ours = fmOurFiles(format);
    if (ours.isEmpty())
        return ActionsState::notRegistered;
    const QList<FmFile> files = fmRender(format, config, extensionPath);
    if (files.size() != ours.size())
        return ActionsState::stale;
    const QString folder = fmFolder(format);
    for (const FmFile &file : files) {
        const QString path = folder + QLatin1Char('/') + file.relativePath;
        if (!ours.contains(file.relativePath) || FileSystem::readAll(path) != file.bytes ||
            (fmMode(path) & 0111) != (file.mode & 0111))
            return ActionsState::stale;
    }
    return ActionsState::registered;
}

} // namespace FileManagerActions
