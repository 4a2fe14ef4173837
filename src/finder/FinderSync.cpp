#include "FinderSync.h"

#include "platform/CommandChannel.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "shared/AppDisplayName.h"
#include "shared/CommandAuth.h"
#include "shared/UserTemplates.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <climits>
#include <sys/stat.h>

namespace {

const QString fsLogCategory = QStringLiteral("FinderSync");

QString fsEnvHome()
{
    const QByteArray env = qgetenv("HOME");
    return env.isEmpty() ? QString() : QFile::decodeName(env);
}

} // namespace

FinderSync::FinderSync(Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_home(realHome())
{
    // Menus are offered everywhere.
    FinderSyncHost::Controller::defaultController().directoryURLs = {QStringLiteral("/")};
    Dispatch::mainAsync(this, [this] { warmUp(); });
}

QString FinderSync::realHome()
{
    // A sandboxed extension's own home is its container; the password database names the user's.
    // On this machine a test points HOME at a fixture home instead, and that wins.
    if (const QString env = fsEnvHome(); !env.isEmpty())
        return env;
    const QString pw = FileSystem::passwordHomeFolder();
    return pw.isEmpty() || pw == QLatin1String("/") ? FileSystem::homeFolder() : pw;
}

ContextMenuConfig FinderSync::currentConfig()
{
    const QString file = ContextMenuConfig::supportDirectory(m_home) + QLatin1Char('/') + ContextMenuConfig::fileName();
    Stamp stamp{LLONG_MIN, 0}; // the distant past
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        stamp = {static_cast<qint64>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
    if (m_cached && m_cached->stamp == stamp)
        return m_cached->config;
    ++m_configLoads;
    m_cached = Cached{stamp, ContextMenuConfig::load(file)};
    return m_cached->config;
}

void FinderSync::warmUp()
{
    const ContextMenuConfig config = currentConfig();
    for (const MenuNewEntry &entry : config.newEntries)
        fileTypeIcon(entry.ext);
    for (const UserTemplate &t : UserTemplates::list(UserTemplates::directory(m_home)))
        fileTypeIcon(t.ext());
    for (const ContextMenuEntry &entry : config.items)
        symbolImage(ContextMenuItemKinds::symbol(entry.kind));
    for (const char *name : {"scissors", "arrow.right.doc.on.clipboard", "eye", "eye.slash"})
        symbolImage(QString::fromLatin1(name));
    appIcon(config.vscodePath);
}

std::optional<FinderSync::Image> FinderSync::symbolImage(const QString &name)
{
    const QString key = QStringLiteral("sym:") + name;
    if (const auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;
    const auto image = FinderSyncHost::symbolImage(name);
    if (!image) {
        m_icons.remove(key);
        return std::nullopt;
    }
    m_icons.insert(key, *image);
    return image;
}

std::optional<FinderSync::Image> FinderSync::fileTypeIcon(const std::optional<QString> &ext)
{
    const QString key = QStringLiteral("ext:") + ext.value_or(QStringLiteral("folder"));
    if (const auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;
    Image image;
    if (ext && *ext != QLatin1String("folder")) {
        const auto type = Workspace::typeForExtension(*ext);
        if (!type)
            return std::nullopt;
        image = m_workspace.iconForContentType(*type);
    } else {
        image = m_workspace.iconForFolder();
    }
    image.size = QSize(16, 16);
    m_icons.insert(key, image);
    return image;
}

std::optional<FinderSync::Image> FinderSync::appIcon(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    const QString key = QStringLiteral("app:") + *path;
    if (const auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;
    Image image = m_workspace.iconForFile(*path);
    image.size = QSize(16, 16);
    m_icons.insert(key, image);
    return image;
}

FinderSync::MenuItem FinderSync::makeItem(const QString &title, const std::optional<Image> &image, const ContextCommand &command)
{
    MenuItem item;
    item.title = title;
    item.hasAction = true;
    item.tag = static_cast<int>(m_pending.size());
    m_pending.append(command);
    item.image = image;
    return item;
}

QStringList FinderSync::openable(const QStringList &selection) const
{
    // Folders are not opened with something.
    QStringList files;
    for (const QString &path : selection)
        if (!FileSystem::isDirectory(path))
            files.append(path);
    return files;
}

std::shared_ptr<FinderSync::Menu> FinderSync::newMenu(const ContextMenuConfig &config, const QString &folder)
{
    auto menu = std::make_shared<Menu>();
    menu->title = QStringLiteral("Yeni");
    for (const MenuNewEntry &entry : config.newEntries) {
        if (entry.separatorBefore)
            menu->items.append(MenuItem::separatorItem());
        menu->items.append(makeItem(entry.title, fileTypeIcon(entry.ext), ContextCommand::makeNew(entry.id, folder)));
    }
    const QList<UserTemplate> templates = UserTemplates::list(UserTemplates::directory(m_home));
    if (!templates.isEmpty())
        menu->items.append(MenuItem::separatorItem());
    for (const UserTemplate &t : templates)
        menu->items.append(makeItem(t.title(), fileTypeIcon(t.ext()),
                                    ContextCommand::makeNew(QStringLiteral("template:") + t.fileName, folder)));
    return menu;
}

std::shared_ptr<FinderSync::Menu> FinderSync::openWithMenu(const QStringList &files, const ContextMenuConfig &config)
{
    auto menu = std::make_shared<Menu>();
    menu->title = QStringLiteral("Birlikte Aç");
    const Workspace &workspace = m_workspace;
    // Only the first file decides which applications are offered; every command sends all files.
    const QString url = files.first();
    const std::optional<QString> defaultApp = workspace.defaultApplication(url);
    QStringList apps;
    if (defaultApp)
        apps.append(*defaultApp);
    const QString ext = QFileInfo(url).suffix();
    apps += Workspace::typeForExtension(ext) ? workspace.applicationsForExtension(ext) : workspace.applicationsToOpen(url);
    const qsizetype distinct = QSet<QString>(apps.begin(), apps.end()).size();

    QSet<QString> seen;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString &app = apps.at(i);
        const bool fresh = !seen.contains(app);
        seen.insert(app);
        if (!fresh || seen.size() > ContextMenuConfig::maxOpenWithApps)
            continue;
        const bool isDefault = defaultApp && i == 0;
        QString title = app.endsWith(QLatin1String(".desktop")) ? workspace.applicationName(app)
                                                                : AppDisplayName::fromBundleName(workspace.displayName(app));
        if (isDefault)
            title += QStringLiteral(" (varsayılan)");
        menu->items.append(makeItem(title, appIcon(app), ContextCommand::openWith(app, files)));
        if (isDefault && distinct > 1)
            menu->items.append(MenuItem::separatorItem());
    }

    QList<PinnedApp> pinned;
    for (const PinnedApp &app : config.pinnedApps)
        if (!seen.contains(app.path))
            pinned.append(app);
    if (!pinned.isEmpty())
        menu->items.append(MenuItem::separatorItem());
    for (const PinnedApp &app : pinned)
        menu->items.append(makeItem(app.name, appIcon(app.path), ContextCommand::openWith(app.path, files)));

    menu->items.append(MenuItem::separatorItem());
    menu->items.append(makeItem(QStringLiteral("Diğer…"), std::nullopt, ContextCommand::openWith(std::nullopt, files)));
    return menu;
}

FinderSync::Menu FinderSync::buildMenu(int kindNumber)
{
    using K = ContextMenuItemKind;
    const ContextMenuConfig config = currentConfig();
    m_pending.clear();
    Menu menu;
    if (!config.enabled)
        return menu;

    const FinderSyncHost::Controller &controller = FinderSyncHost::Controller::defaultController();
    const QStringList selection = controller.selectedItemURLs;
    const std::optional<QString> target = controller.targetedURL;
    if (kindNumber < 0 || kindNumber == static_cast<int>(FinderSyncHost::MenuKind::contextualMenuForSidebar) || kindNumber > 3)
        return menu;
    const bool itemsMenu = kindNumber == static_cast<int>(FinderSyncHost::MenuKind::contextualMenuForItems);

    std::optional<QString> folder = target;
    if (itemsMenu && selection.size() == 1 && FileSystem::isDirectory(selection.first()))
        folder = selection.first();
    QStringList paths;
    if (itemsMenu && !selection.isEmpty())
        paths = selection;
    else if (target)
        paths = {*target};

    const auto kindImage = [this](K kind) { return symbolImage(ContextMenuItemKinds::symbol(kind)); };
    for (const ContextMenuEntry &entry : config.items) {
        if (!entry.enabled)
            continue;
        switch (entry.kind) {
        case K::newItem:
            if (!itemsMenu && folder) {
                const auto submenu = newMenu(config, *folder);
                if (!submenu->items.isEmpty()) {
                    MenuItem holder;
                    holder.title = submenu->title;
                    holder.image = kindImage(entry.kind);
                    holder.submenu = submenu;
                    menu.items.append(holder);
                }
            }
            break;
        case K::openWith:
            if (itemsMenu) {
                const QStringList files = openable(selection);
                if (!files.isEmpty()) {
                    MenuItem holder;
                    holder.title = QStringLiteral("Birlikte Aç");
                    holder.image = kindImage(entry.kind);
                    holder.submenu = openWithMenu(files, config);
                    menu.items.append(holder);
                }
            }
            break;
        case K::terminal:
            if (folder)
                menu.items.append(makeItem(ContextMenuItemKinds::terminalTitle(config.terminalName), kindImage(entry.kind),
                                           ContextCommand::terminal(*folder)));
            break;
        case K::filesOpen:
            if (config.filesAvailable && !paths.isEmpty())
                menu.items.append(makeItem(ContextMenuItemKinds::title(entry.kind), kindImage(entry.kind),
                                           ContextCommand::openInFiles(paths)));
            break;
        case K::vscode:
            if (config.vscodePath && !paths.isEmpty())
                menu.items.append(makeItem(QStringLiteral("VS Code ile Aç"), appIcon(config.vscodePath), ContextCommand::vscode(paths)));
            break;
        case K::copyPath:
            if (!paths.isEmpty())
                menu.items.append(makeItem(paths.size() == 1 ? QStringLiteral("Yolu Kopyala") : QStringLiteral("Yolları Kopyala"),
                                           kindImage(entry.kind), ContextCommand::copyPath(paths)));
            break;
        case K::cutPaste:
            if (itemsMenu && !selection.isEmpty())
                menu.items.append(makeItem(QStringLiteral("Kes"), symbolImage(QStringLiteral("scissors")), ContextCommand::cut(selection)));
            if (!config.cutPaths.isEmpty() && folder) {
                const QString title = config.cutPaths.size() == 1
                                          ? QStringLiteral("Buraya Taşı")
                                          : QStringLiteral("Buraya Taşı (") + QString::number(config.cutPaths.size()) + QStringLiteral(" öğe)");
                menu.items.append(makeItem(title, symbolImage(QStringLiteral("arrow.right.doc.on.clipboard")),
                                           ContextCommand::paste(*folder)));
            }
            break;
        case K::hiddenFiles:
            menu.items.append(makeItem(config.hiddenShown ? QStringLiteral("Gizli Dosyaları Gizle") : QStringLiteral("Gizli Dosyaları Göster"),
                                       symbolImage(config.hiddenShown ? QStringLiteral("eye.slash") : QStringLiteral("eye")),
                                       ContextCommand::setHidden(!config.hiddenShown)));
            break;
        }
    }
    return menu;
}

std::optional<QString> FinderSync::readToken() const
{
    // Beside the socket the command will go to: the application wrote both there.
    const QString file = QFileInfo(CommandChannel::findSocket()).path() + QLatin1Char('/') + CommandAuth::tokenFileName;
    const auto bytes = FileSystem::readAll(file);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}

QString FinderSync::failureLine(const FileSystem::Error &error, const std::optional<QString> &token)
{
    // The description may quote the URL; the token never reaches the log.
    QString description = error.message;
    if (token && !token->isEmpty())
        description.replace(*token, QStringLiteral("…"));
    if (error.code == CommandChannel::refusedCode)
        return QStringLiteral("TessaranFinder: komut reddedildi: ") + description;
    return QStringLiteral("TessaranFinder: komut açılamadı: ") + description;
}

void FinderSync::openCompletion(const std::optional<FileSystem::Error> &error, const std::optional<QString> &token)
{
    if (error)
        Log::error(fsLogCategory, failureLine(*error, token));
}

bool FinderSync::run(int tag)
{
    if (tag < 0 || tag >= m_pending.size())
        return false;
    const ContextCommand command = m_pending.at(tag);
    using CK = ContextCommand::Kind;
    const bool activates = (command.kind() == CK::OpenWith && !command.app()) || command.kind() == CK::OpenInFiles
                           || command.kind() == CK::Settings;
    std::optional<QString> token = readToken();
    std::optional<FileSystem::Error> error = handOff(command.urlText(token), activates);
    // As the system starts an application to hand it a URL; the copy it starts writes a token of
    // its own, which the command then carries.
    if (error && CommandChannel::noListener(*error) && m_startApplication) {
        if (const std::optional<QString> notStarted = m_startApplication()) {
            error = FileSystem::Error{error->code, *notStarted};
        } else {
            token = readToken();
            error = handOff(command.urlText(token), activates);
        }
    }
    openCompletion(error, token);
    return !error;
}

std::optional<FileSystem::Error> FinderSync::handOff(const QString &url, bool activates)
{
    std::optional<FileSystem::Error> failure;
    m_workspace.openURL(url, activates, [&failure](const std::optional<FileSystem::Error> &error) { failure = error; });
    return failure;
}
