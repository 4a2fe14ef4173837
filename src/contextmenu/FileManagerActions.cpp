#include "contextmenu/FileManagerActions.h"

#include "contextmenu/FileManagerFormat.h"
#include "contextmenu/FinderExtensionRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/FinderSyncHost.h"
#include "platform/MimeApps.h"
#include "shared/ProductName.h"
#include "shared/UserTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <algorithm>
#include <utility>

namespace {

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

struct FmOpenWithApp
{
    QString path; // its desktop entry, as the extension names it
    QString name;
    QString icon;
    QStringList defaultTypes; // the types it is the default application of
    QStringList otherTypes;
};

// One half of a MIME type's name: a letter or digit, then those and "!#$&^_.+-".
bool fmIsTypePart(QStringView part)
{
    const auto alphanumeric = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    return !part.isEmpty() && alphanumeric(part.front()) &&
           std::all_of(part.begin(), part.end(),
                       [&](QChar c) { return alphanumeric(c) || QStringView(u"!#$&^_.+-").contains(c); });
}

// A MIME type of a file as a desktop entry may list it. Types of no file (URL schemes, folders)
// and anything else a file lists there are left out: they reach the files we write. (A pattern
// ending in "$" let a type with a line's end through: an entry's "\n" is one.)
bool fmIsFileType(const QString &type)
{
    const qsizetype slash = type.indexOf(u'/');
    return slash > 0 && fmIsTypePart(QStringView(type).first(slash)) &&
           fmIsTypePart(QStringView(type).sliced(slash + 1)) &&
           !type.startsWith(QLatin1String("x-scheme-handler/")) && !type.startsWith(QLatin1String("inode/"));
}

// The applications "Birlikte Aç" may offer: every usable desktop entry that lists the types of
// files it opens, by name.
QList<FmOpenWithApp> fmOpenWithApps()
{
    const XdgDirs dirs = XdgDirs::current();
    QHash<QString, QString> defaults; // type → its default application's entry
    MimeApps::Resolver resolver(dirs);
    QList<FmOpenWithApp> apps;
    for (const DesktopEntry &entry : DesktopEntry::all(dirs)) {
        if (entry.mimeTypes.isEmpty() || !entry.isUsable())
            continue;
        FmOpenWithApp app{entry.path, entry.name.isEmpty() ? entry.id : entry.name,
                          entry.icon.isEmpty() ? QStringLiteral("application-x-executable") : entry.icon,
                          {}, {}};
        for (const QString &type : entry.mimeTypes) {
            if (!fmIsFileType(type) || app.defaultTypes.contains(type) || app.otherTypes.contains(type))
                continue;
            auto known = defaults.find(type);
            if (known == defaults.end()) {
                const auto chosen = resolver.defaultApplication(type);
                known = defaults.insert(type, chosen ? chosen->path : QString());
            }
            (known.value() == entry.path ? app.defaultTypes : app.otherTypes).append(type);
        }
        if (!app.defaultTypes.isEmpty() || !app.otherTypes.isEmpty())
            apps.append(app);
    }
    std::stable_sort(apps.begin(), apps.end(), [](const FmOpenWithApp &a, const FmOpenWithApp &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return apps;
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
            // The separators of the extension's own submenu: where an entry asks for one, and
            // before the templates.
            int n = 0;
            for (const MenuNewEntry &e : config.newEntries) {
                FmAction action{QStringLiteral("new-%1").arg(++n), 1, e.title, fmExtIcon(e.ext), fmNewMenu,
                                menuIcon, QStringLiteral("new:") + e.id};
                action.separatorBefore = e.separatorBefore;
                background.append(action);
            }
            const QString home = FileSystem::homeFolder();
            bool firstTemplate = true;
            // Ours, then those of the desktop's own templates folder that ours do not name.
            QStringList names;
            const auto addTemplates = [&](const QList<UserTemplate> &templates, const QString &prefix) {
                for (const UserTemplate &t : templates) {
                    if (names.contains(t.fileName))
                        continue;
                    names.append(t.fileName);
                    FmAction action{QStringLiteral("new-%1").arg(++n), 1, t.title(),
                                    fmExtIcon(t.ext().value_or(QStringLiteral("folder"))), fmNewMenu, menuIcon,
                                    QStringLiteral("new:") + prefix + t.fileName};
                    action.separatorBefore = std::exchange(firstTemplate, false);
                    background.append(action);
                }
            };
            addTemplates(UserTemplates::list(UserTemplates::directory(home)), UserTemplates::commandPrefix);
            if (const std::optional<QString> desktop = UserTemplates::desktopDirectory(home))
                addTemplates(UserTemplates::list(*desktop), UserTemplates::desktopCommandPrefix);
            break;
        }
        case K::openWith: {
            const QString menuIcon = fmKindIcon(entry.kind);
            // The applications that open the file, each for its types: the file manager shows
            // those of the selection's type, defaults first.
            // Separated as in the extension's submenu: the defaults from the others, the pinned
            // ones and "Diğer…" each from what is above them.
            const QList<FmOpenWithApp> apps = fmOpenWithApps();
            int a = 0;
            bool anyDefault = false;
            // At most twelve applications for any one type: its default, then the others by name.
            QHash<QString, int> offeredFor;
            for (const bool defaults : {true, false}) {
                bool firstOfBlock = true;
                for (const FmOpenWithApp &app : apps) {
                    QStringList types;
                    for (const QString &type : defaults ? app.defaultTypes : app.otherTypes) {
                        int &offered = offeredFor[type];
                        if (offered < ContextMenuConfig::maxOpenWithApps) {
                            ++offered;
                            types.append(type);
                        }
                    }
                    if (types.isEmpty())
                        continue;
                    FmAction action{QStringLiteral("app-%1").arg(++a, 3, 10, QLatin1Char('0')),
                                    0,
                                    defaults ? app.name + QStringLiteral(" (varsayılan)") : app.name,
                                    app.icon,
                                    fmOpenWithMenu,
                                    menuIcon,
                                    QStringLiteral("openwith:") + app.path,
                                    true};
                    action.mimeTypes = types;
                    action.separatorBefore = !defaults && anyDefault && std::exchange(firstOfBlock, false);
                    anyDefault = anyDefault || defaults;
                    items.append(action);
                }
            }
            const qsizetype before = items.size();
            int n = 0;
            for (const PinnedApp &app : config.pinnedApps)
                items.append({QStringLiteral("open-%1").arg(++n), 0, app.name, fmAppIcon(app.path),
                              fmOpenWithMenu, menuIcon, QStringLiteral("openwith:") + app.path, true});
            if (items.size() > before && a > 0)
                items[before].separatorBefore = true;
            FmAction other{QStringLiteral("open-other"), 0, QStringLiteral("Diğer…"), QString(),
                           fmOpenWithMenu, menuIcon, QStringLiteral("openwith"), true};
            other.separatorBefore = items.size() > before || a > 0;
            items.append(other);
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

const FileManagerActionsFormat fileManagerActionsFormat;
const DolphinFormat dolphinFormat;
const NemoFormat nemoFormat;
const ThunarFormat thunarFormat;
const NautilusFormat nautilusFormat;

} // namespace

const QList<const ActionFormat *> &ActionFormat::all()
{
    static const QList<const ActionFormat *> formats = {&fileManagerActionsFormat, &dolphinFormat, &nemoFormat,
                                                        &thunarFormat, &nautilusFormat};
    return formats;
}

const ActionFormat &ActionFormat::of(FileManagerFormat format)
{
    for (const ActionFormat *each : all())
        if (each->format() == format)
            return *each;
    Q_UNREACHABLE();
}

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

const QList<FileManagerFormat> allFormats = [] {
    QList<FileManagerFormat> list;
    for (const ActionFormat *format : ActionFormat::all())
        list.append(format->format());
    return list;
}();

QString formatId(FileManagerFormat format)
{
    return ActionFormat::of(format).id();
}

QString title(FileManagerFormat format)
{
    return ActionFormat::of(format).title();
}

QString folder(FileManagerFormat format)
{
    return ActionFormat::of(format).folder();
}

QList<FileManagerInfo> fileManagers()
{
    const XdgDirs dirs = XdgDirs::current();
    QList<FileManagerInfo> list;
    for (const ActionFormat *format : ActionFormat::all()) {
        bool present = false;
        for (const QString &id : format->desktopEntries())
            if (const auto entry = DesktopEntry::find(id, dirs); entry && !entry->hidden)
                present = true;
        for (const QString &program : format->programs())
            if (!findExecutable(program).isEmpty())
                present = true;
        list.append({format->format(), format->title(), present, present ? format->missing() : QString()});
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

Menu::Menu(const ContextMenuConfig &config)
    : m_actions(std::make_shared<const QList<FmAction>>(fmActions(config)))
{
}

WriteResult write(const ContextMenuConfig &config, const QString &extensionPath,
                  const QList<FileManagerFormat> &formats)
{
    return write(Menu(config), extensionPath, formats);
}

WriteResult write(const Menu &menu, const QString &extensionPath, const QList<FileManagerFormat> &formats)
{
    // Every file is flushed with one sync of its volume after all are written, not one each.
    FmWrite out;
    for (FileManagerFormat format : formats)
        ActionFormat::of(format).write(menu.actions(), extensionPath, out);
    for (const auto &[path, error] : out.batch.commit()) {
        out.result.errors.append(error.message);
        out.result.written.removeIf([&path = path](const WrittenActions &w) { return w.path == path; });
    }
    for (const auto &finish : std::as_const(out.afterCommit))
        finish();
    return out.result;
}

QStringList remove(const QList<FileManagerFormat> &formats, QStringList *errors)
{
    QStringList removed;
    QStringList failures;
    for (FileManagerFormat format : formats)
        removed += ActionFormat::of(format).remove(failures);
    if (errors)
        *errors += failures;
    return removed;
}

ActionsState state(FileManagerFormat format, const ContextMenuConfig &config, const QString &extensionPath)
{
    return ActionFormat::of(format).state(fmActions(config), extensionPath);
}

QList<ActionsState> states(const QList<FileManagerFormat> &formats, const ContextMenuConfig &config,
                           const QString &extensionPath)
{
    return states(formats, Menu(config), extensionPath);
}

QList<ActionsState> states(const QList<FileManagerFormat> &formats, const Menu &menu,
                           const QString &extensionPath)
{
    QList<ActionsState> out;
    for (FileManagerFormat format : formats)
        out.append(ActionFormat::of(format).state(menu.actions(), extensionPath));
    return out;
}

QStringList switchedOff(FileManagerFormat format, const Menu &menu)
{
    return ActionFormat::of(format).switchedOff(menu.actions());
}

QStringList removedThere(FileManagerFormat format, const Menu &menu, const QString &extensionPath)
{
    return ActionFormat::of(format).removedThere(menu.actions(), extensionPath);
}

} // namespace FileManagerActions
