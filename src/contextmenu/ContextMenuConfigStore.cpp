#include "contextmenu/ContextMenuConfigStore.h"

#include "contextmenu/ContextMenuCommandLine.h"
#include "contextmenu/ContextMenuPrefs.h"
#include "contextmenu/FileManagerHiddenFiles.h"
#include "platform/ContentTypes.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/InstalledApps.h"
#include "platform/LookupMemo.h"
#include "shared/AppIdentity.h"
#include "shared/NewFileCatalog.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <future>

namespace {

const QString kDefaultTerminalName = QStringLiteral("Terminal");

QList<FileManagerFormat> formatsOf(const QList<FileManagerInfo> &managers)
{
    QList<FileManagerFormat> formats;
    for (const FileManagerInfo &info : managers)
        formats.append(info.format);
    return formats;
}

// Where our files for each of `managers` stand, as `menu` would write them.
QList<FileManagerStatus> fileManagerStatuses(const QList<FileManagerInfo> &managers,
                                             const FileManagerActions::Menu &menu, const QString &extensionPath)
{
    const QList<ActionsState> states = FileManagerActions::states(formatsOf(managers), menu, extensionPath);
    QList<FileManagerStatus> out;
    for (qsizetype i = 0; i < managers.size(); ++i) {
        const FileManagerInfo &info = managers.at(i);
        FileManagerStatus status{info, states.at(i)};
        if (status.state != ActionsState::notRegistered) {
            status.switchedOff = FileManagerActions::switchedOff(info.format, menu);
            status.removed = FileManagerActions::removedThere(info.format, menu, extensionPath);
        }
        // A file manager that is gone matters only while our files for it are still there.
        if (info.present || status.state != ActionsState::notRegistered)
            out.append(status);
    }
    return out;
}

} // namespace

QString toString(FinderExtensionState state)
{
    switch (state) {
    case FinderExtensionState::unknown:
        return QStringLiteral("unknown");
    case FinderExtensionState::notRegistered:
        return QStringLiteral("notRegistered");
    case FinderExtensionState::stale:
        return QStringLiteral("stale");
    case FinderExtensionState::enabled:
        return QStringLiteral("enabled");
    }
    return QString();
}

ContextMenuConfigStore::ContextMenuConfigStore(QString home, const InstalledApps &apps, Defaults &defaults,
                                               QObject *parent)
    : ContextMenuConfigStore(
          std::move(home), apps, [&defaults]() -> Defaults & { return defaults; }, parent)
{
}

ContextMenuConfigStore::ContextMenuConfigStore(QString home, const InstalledApps &apps,
                                               DefaultsSource defaults, QObject *parent)
    : QObject(parent), m_home(std::move(home)), m_apps(apps), m_defaults(std::move(defaults)),
      m_configFile(configPath(), QStringLiteral("contextmenu")),
      m_actionsQueue(std::make_unique<Dispatch::SerialQueue>(QStringLiteral("contextmenu.actions"))),
      m_rewriteGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    // Loading is not a change of the document: nothing is saved here.
    m_config = ContextMenuConfig::load(m_configFile);
    // A command-line run registers with the setting as it is now and then ends the process at
    // once: it waits for the answer, and leaves no read running into its end. Otherwise the
    // installed applications (every desktop entry) are read once the first window is on the
    // screen: its first page shows none of them, and the pages that do follow changed().
    if (ContextMenuCommandLine::isRequested())
        refreshDetection(HiddenRead::wait);
    else
        Dispatch::afterFirstWindow(this, [this] { refreshDetection(HiddenRead::later); });
    m_templates = UserTemplates::list(templatesDirectory());
}

// The queue finishes what was queued before the store goes; its results find no store.
ContextMenuConfigStore::~ContextMenuConfigStore() = default;

void ContextMenuConfigStore::finishForQuit()
{
    if (m_actionsQueue)
        m_actionsQueue->sync([] {});
}

QString ContextMenuConfigStore::supportDirectory() const
{
    return ContextMenuConfig::supportDirectory(m_home);
}

QList<FileManagerFormat> ContextMenuConfigStore::hiddenFilesFormats() const
{
    const QList<FileManagerFormat> registered = registeredFormats();
    return registered.isEmpty() ? FileManagerActions::presentFormats() : registered;
}

QString ContextMenuConfigStore::configPath() const
{
    return supportDirectory() + QLatin1Char('/') + ContextMenuConfig::fileName();
}

QString ContextMenuConfigStore::templatesDirectory() const
{
    return UserTemplates::directory(m_home);
}

void ContextMenuConfigStore::setConfig(const ContextMenuConfig &config)
{
    if (config == m_config)
        return;
    m_config = config;
    ++m_configGeneration;
    Q_EMIT changed();
    save();
    rewriteActions();
}

void ContextMenuConfigStore::updateConfig(const std::function<void(ContextMenuConfig &)> &change)
{
    ContextMenuConfig copy = m_config;
    change(copy);
    setConfig(copy);
}

void ContextMenuConfigStore::save()
{
    const QString folder = supportDirectory();
    if (auto error = FileSystem::makePath(folder)) {
        setLastError(QStringLiteral("Ayar dosyası yazılamadı: ") + error->message);
        return;
    }
    const QByteArray data = m_config.encoded();
    // An encoder failure gives no data; the last good file is better than an empty one.
    if (data.isEmpty())
        return;
    if (auto error = m_configFile.prepareWrite()) {
        setLastError(QStringLiteral("Ayar dosyası yazılamadı: ") + error->message);
        return;
    }
    const auto error = m_unsyncedSave ? FileSystem::atomicWriteUnsynced(configPath(), data)
                                      : FileSystem::atomicWrite(configPath(), data);
    if (error)
        setLastError(QStringLiteral("Ayar dosyası yazılamadı: ") + error->message);
}

std::optional<QString> ContextMenuConfigStore::installedAppURL(const QString &id, const InstalledApps &apps)
{
    std::optional<QString> path = apps.urlForApplication(id);
    // A bundle inside a hidden folder (the Trash for one) does not count. Desktop entries are
    // only found in the application folders, the user's own under ~/.local among them.
    if (path && !path->endsWith(QLatin1String(".desktop")) && path->contains(QStringLiteral("/.")))
        return std::nullopt;
    return path;
}

std::optional<QString> ContextMenuConfigStore::installedAppURL(const AppRef &app, const InstalledApps &apps)
{
    for (const QString &id : app.ids())
        if (std::optional<QString> path = installedAppURL(id, apps))
            return path;
    return std::nullopt;
}

bool ContextMenuConfigStore::isInstalled(const QString &id, const InstalledApps &apps)
{
    return installedAppURL(id, apps).has_value();
}

void ContextMenuConfigStore::refreshDetection()
{
    refreshDetection(HiddenRead::wait);
}

void ContextMenuConfigStore::refreshDetection(HiddenRead hiddenRead)
{
    // Every new-document type asks for the applications of its files: the same folders each time.
    const LookupMemo::Scope lookups;
    // The file managers' own setting may take a child process (gsettings): asked meanwhile.
    std::future<std::optional<bool>> hiddenShown;
    if (hiddenRead == HiddenRead::wait)
        hiddenShown = std::async(std::launch::async, [formats = hiddenFilesFormats()] {
            return FileManagerHiddenFiles::read(formats);
        });
    const InstalledApps::ListingOnce listing(m_apps);
    QList<DetectedType> detected =
        NewFileDetection::detect(
            NewFileCatalog::all(), [this](const QString &id) { return isInstalled(id, m_apps); },
            [this](const QString &ext, NewFileGroup group) -> std::optional<QString> {
                // A document's parent type (a zip archive for an office file) brings applications
                // that cannot edit it; a script's (plain text) brings the desktop's editor.
                std::optional<DesktopEntry> found;
                if (group == NewFileGroup::code) {
                    found = m_apps.defaultOpening(ext);
                    // An extension the MIME database does not know: the new file holds text, which
                    // the file managers read as plain text by its contents.
                    if (!found && !ContentTypes::contentTypeForName(QStringLiteral("x.") + ext, false))
                        found = m_apps.defaultOpeningType(QStringLiteral("text/plain"));
                } else {
                    const QList<DesktopEntry> exact = m_apps.applicationsOpening(ext);
                    if (!exact.isEmpty())
                        found = exact.first();
                }
                if (!found)
                    return std::nullopt;
                return found->name.isEmpty() ? found->id : found->name;
            });
    QList<TerminalApp> terminals;
    for (const TerminalApp &terminal : TerminalApp::known()) {
        if (isInstalled(terminal.bundleID, m_apps))
            terminals.append(terminal);
    }
    terminals += TerminalApp::installedEntries(m_apps);
    setDetected(std::move(detected), std::move(terminals));

    ContextMenuConfig copy = m_config;
    copy.vscodePath = installedAppURL(NewFileCatalog::codeEditors().first(), m_apps);
    const bool terminalInstalled =
        std::any_of(m_terminals.cbegin(), m_terminals.cend(),
                    [&copy](const TerminalApp &t) { return t.bundleID == copy.terminalBundleID; });
    if (!terminalInstalled) {
        // The first terminal that is there, so the picker names the one that opens; the system's
        // default name only when none is found.
        if (!m_terminals.isEmpty()) {
            copy.terminalBundleID = m_terminals.first().bundleID;
            copy.terminalName = m_terminals.first().name;
        } else {
            copy.terminalBundleID = fallbackTerminalID;
            copy.terminalName = kDefaultTerminalName;
        }
    }
    // The file managers' own setting; none kept: the last one recorded stays.
    if (hiddenShown.valid())
        if (const std::optional<bool> shown = hiddenShown.get())
            copy.hiddenShown = *shown;
    copy.newEntries = newEntries(copy);
    // With no file yet (a first run) the detection's result is all it would hold, and every
    // start detects again: written without waiting for the disk, which kept the first window
    // waiting. A file that is there holds the user's choices and is replaced durably.
    m_unsyncedSave = !QFileInfo::exists(configPath());
    setConfig(copy);
    m_unsyncedSave = false;
    if (hiddenRead == HiddenRead::later)
        readHiddenLater();
}

void ContextMenuConfigStore::readHiddenLater()
{
    // At start the child process (gsettings, with a bus to start perhaps) took longer than all the
    // rest of the detection, before the first window: its answer now comes when it comes. A
    // change of the document meanwhile (the user's own switch) is newer and wins.
    const quint64 generation = m_configGeneration;
    const QPointer<QObject> guard(this);
    Dispatch::globalAsync([this, guard, generation, formats = hiddenFilesFormats()] {
        const std::optional<bool> shown = FileManagerHiddenFiles::read(formats);
        if (!shown)
            return;
        Dispatch::mainAsync(guard, [this, generation, shown] {
            if (m_configGeneration == generation && m_config.hiddenShown != *shown)
                updateConfig([shown](ContextMenuConfig &c) { c.hiddenShown = *shown; });
        });
    });
}

void ContextMenuConfigStore::reloadTemplates()
{
    m_templates = UserTemplates::list(templatesDirectory());
    m_desktopTemplates.clear();
    m_desktopTemplatesDirectory = UserTemplates::desktopDirectory(m_home).value_or(QString());
    if (!m_desktopTemplatesDirectory.isEmpty())
        for (const UserTemplate &t : UserTemplates::list(m_desktopTemplatesDirectory))
            if (!m_templates.contains(t))
                m_desktopTemplates.append(t);
    Q_EMIT changed();
}

void ContextMenuConfigStore::setMenuEnabled(bool enabled)
{
    if (m_config.enabled == enabled)
        return;
    updateConfig([enabled](ContextMenuConfig &c) { c.enabled = enabled; });
}

void ContextMenuConfigStore::setFilesAvailable(bool available)
{
    if (m_config.filesAvailable == available)
        return;
    updateConfig([available](ContextMenuConfig &c) { c.filesAvailable = available; });
}

void ContextMenuConfigStore::setItem(ContextMenuItemKind kind, bool enabled)
{
    const auto it = std::find_if(m_config.items.cbegin(), m_config.items.cend(),
                                 [kind](const ContextMenuEntry &e) { return e.kind == kind; });
    if (it == m_config.items.cend())
        return;
    const qsizetype index = it - m_config.items.cbegin();
    updateConfig([index, enabled](ContextMenuConfig &c) { c.items[index].enabled = enabled; });
}

void ContextMenuConfigStore::setTerminal(const QString &bundleID, const QString &name)
{
    updateConfig([&bundleID](ContextMenuConfig &c) { c.terminalBundleID = bundleID; });
    updateConfig([&name](ContextMenuConfig &c) { c.terminalName = name; });
}

bool ContextMenuConfigStore::isNewTypeEnabled(const DetectedType &type) const
{
    if (type.available)
        return !m_config.disabledNewTypes.contains(type.type.id);
    return m_config.forcedNewTypes.contains(type.type.id);
}

void ContextMenuConfigStore::setNewType(const DetectedType &type, bool enabled)
{
    ContextMenuConfig copy = m_config;
    const QString &id = type.type.id;
    if (type.available) {
        copy.disabledNewTypes.removeAll(id);
        if (!enabled)
            copy.disabledNewTypes.append(id);
    } else {
        copy.forcedNewTypes.removeAll(id);
        if (enabled)
            copy.forcedNewTypes.append(id);
    }
    copy.newEntries = newEntries(copy);
    setConfig(copy);
}

QList<MenuNewEntry> ContextMenuConfigStore::newEntries(const ContextMenuConfig &config) const
{
    QList<MenuNewEntry> entries;
    std::optional<NewFileGroup> lastGroup;
    for (const DetectedType &d : m_detected) {
        const NewFileType &type = d.type;
        if (!d.available && !config.forcedNewTypes.contains(type.id))
            continue;
        if (config.disabledNewTypes.contains(type.id))
            continue;
        MenuNewEntry entry;
        entry.id = type.id;
        entry.title = type.title;
        entry.symbol = type.symbol;
        entry.ext = type.ext.value_or(QStringLiteral("folder"));
        entry.separatorBefore = lastGroup.has_value() && *lastGroup != type.group;
        entries.append(entry);
        lastGroup = type.group;
    }
    return entries;
}

void ContextMenuConfigStore::setDetected(QList<DetectedType> detected, QList<TerminalApp> terminals)
{
    m_detected = std::move(detected);
    m_terminals = std::move(terminals);
    Q_EMIT changed();
}

void ContextMenuConfigStore::setLastError(const QString &message)
{
    m_lastError = message;
    Q_EMIT changed();
}

void ContextMenuConfigStore::setExtensionState(FinderExtensionState state)
{
    // Published even when unchanged: the page redraws on every answer.
    m_extensionState = state;
    Q_EMIT changed();
}

// --- Finder extension registration ---

const QString &ContextMenuConfigStore::extensionID()
{
    static const QString id = AppIdentity::finderExtensionID;
    return id;
}

std::optional<QString> ContextMenuConfigStore::extensionBundleURL() const
{
    return FileManagerActions::extensionExecutable();
}

QList<FileManagerFormat> ContextMenuConfigStore::registeredFormats() const
{
    const QStringList ids = ContextMenuPrefs::registeredFileManagers.read(m_defaults());
    QList<FileManagerFormat> formats;
    for (FileManagerFormat format : FileManagerActions::allFormats)
        if (ids.contains(FileManagerActions::formatId(format)))
            formats.append(format);
    return formats;
}

void ContextMenuConfigStore::setRegisteredFormats(const QList<FileManagerFormat> &formats)
{
    if (formats == registeredFormats())
        return;
    QStringList ids;
    for (FileManagerFormat format : formats)
        ids.append(FileManagerActions::formatId(format));
    if (ids.isEmpty())
        ContextMenuPrefs::registeredFileManagers.clear(m_defaults());
    else
        ContextMenuPrefs::registeredFileManagers.write(m_defaults(), ids);
}

QList<FileManagerStatus> ContextMenuConfigStore::queryFileManagers(const ContextMenuConfig &config,
                                                             const std::optional<QString> &extensionPath)
{
    const LookupMemo::Scope lookups;
    return queryFileManagers(config, extensionPath, FileManagerActions::fileManagers());
}

QList<FileManagerStatus>
ContextMenuConfigStore::queryFileManagers(const ContextMenuConfig &config,
                                          const std::optional<QString> &extensionPath,
                                          const QList<FileManagerInfo> &managers)
{
    return fileManagerStatuses(managers, FileManagerActions::Menu(config), extensionPath.value_or(QString()));
}

FinderExtensionState ContextMenuConfigStore::overallState(const QList<FileManagerStatus> &fileManagers)
{
    qsizetype registered = 0;
    qsizetype ours = 0;
    for (const FileManagerStatus &status : fileManagers) {
        registered += status.state == ActionsState::registered;
        ours += status.state != ActionsState::notRegistered;
    }
    if (ours == 0)
        return FinderExtensionState::notRegistered;
    return registered == fileManagers.size() ? FinderExtensionState::enabled : FinderExtensionState::stale;
}

void ContextMenuConfigStore::setFileManagers(QList<FileManagerStatus> fileManagers)
{
    m_fileManagers = std::move(fileManagers);
    // Published even when unchanged: the page redraws on every answer.
    setExtensionState(overallState(m_fileManagers));
}

void ContextMenuConfigStore::refreshExtensionState()
{
    // On the actions' queue: an answer never overtakes a write queued before it.
    m_actionsQueue->async(
        [config = m_config, path = extensionBundleURL(), guard = QPointer<ContextMenuConfigStore>(this)] {
            QList<FileManagerStatus> states = queryFileManagers(config, path);
            Dispatch::mainAsync([guard, states = std::move(states)]() mutable {
                if (guard)
                    guard->setFileManagers(std::move(states));
            });
        });
}

namespace {

ContextMenuConfigStore::Registration
registerFormats(const ContextMenuConfig &config, const QString &extensionPath,
                ContextMenuConfigStore::StatesAfter states = ContextMenuConfigStore::StatesAfter::read)
{
    ContextMenuConfigStore::Registration done;
    // One registration asks for the same programs and folders many times over.
    const LookupMemo::Scope lookups;
    const QList<FileManagerInfo> managers = FileManagerActions::fileManagers();
    for (const FileManagerInfo &info : managers)
        if (info.present) {
            done.formats.append(info.format);
            if (!info.missing.isEmpty())
                done.missing.append(info.missing);
        }
    const FileManagerActions::Menu menu(config);
    done.result = FileManagerActions::write(menu, extensionPath, done.formats);
    if (states == ContextMenuConfigStore::StatesAfter::read)
        done.fileManagers = fileManagerStatuses(managers, menu, extensionPath);
    return done;
}

} // namespace

void ContextMenuConfigStore::registerExtension()
{
    const std::optional<QString> path = extensionBundleURL();
    if (!path) {
        setLastError(QStringLiteral("Uzantı paketi bulunamadı (uygulama Tessaran.app içinden çalışmalı)."));
        return;
    }
    m_actionsQueue->async([config = m_config, path = *path, guard = QPointer<ContextMenuConfigStore>(this)] {
        Registration done = registerFormats(config, path);
        Dispatch::mainAsync([guard, done = std::move(done)]() mutable {
            if (!guard)
                return;
            guard->setRegisteredFormats(done.formats);
            if (!done.result.errors.isEmpty())
                guard->setLastError(done.result.errors.join(QLatin1Char('\n')));
            guard->setFileManagers(std::move(done.fileManagers));
        });
    });
}

std::optional<ContextMenuConfigStore::Registration> ContextMenuConfigStore::registerNow(StatesAfter states)
{
    const std::optional<QString> path = extensionBundleURL();
    if (!path) {
        setLastError(QStringLiteral("Uzantı paketi bulunamadı (uygulama Tessaran.app içinden çalışmalı)."));
        return std::nullopt;
    }
    Registration done;
    m_actionsQueue->sync([&] { done = registerFormats(m_config, *path, states); });
    setRegisteredFormats(done.formats);
    if (!done.result.errors.isEmpty())
        setLastError(done.result.errors.join(QLatin1Char('\n')));
    if (states == StatesAfter::read)
        setFileManagers(done.fileManagers);
    return done;
}

QStringList ContextMenuConfigStore::unregisterNow(QStringList *errors)
{
    QStringList removed;
    QStringList failures;
    m_actionsQueue->sync([&removed, &failures] {
        removed = FileManagerActions::remove(FileManagerActions::allFormats, &failures);
    });
    if (!failures.isEmpty())
        setLastError(failures.join(QLatin1Char('\n')));
    if (errors)
        *errors += failures;
    setRegisteredFormats({});
    setFileManagers(queryFileManagers(m_config, extensionBundleURL()));
    return removed;
}

void ContextMenuConfigStore::rewriteActions()
{
    const std::optional<QString> path = extensionBundleURL();
    if (!path)
        return;
    const quint64 generation = ++*m_rewriteGeneration;
    m_actionsQueue->async([config = m_config, path = *path, registered = registeredFormats(),
                           latest = m_rewriteGeneration, generation,
                           guard = QPointer<ContextMenuConfigStore>(this)] {
        if (latest->load() != generation)
            return;
        const LookupMemo::Scope lookups;
        // The formats registered, and any that holds our actions all the same (registered by
        // another copy, or before the preference was kept): stale actions are worse than none.
        QList<FileManagerFormat> formats;
        const FileManagerActions::Menu menu(config);
        const QList<ActionsState> before =
            FileManagerActions::states(FileManagerActions::allFormats, menu, path);
        for (qsizetype i = 0; i < before.size(); ++i)
            if (const FileManagerFormat format = FileManagerActions::allFormats.at(i);
                registered.contains(format) || before.at(i) != ActionsState::notRegistered)
                formats.append(format);
        if (formats.isEmpty())
            return;
        const WriteResult result = FileManagerActions::write(menu, path, formats);
        const QList<FileManagerInfo> managers = FileManagerActions::fileManagers();
        QList<FileManagerStatus> states = fileManagerStatuses(managers, menu, path);
        Dispatch::mainAsync([guard, errors = result.errors, states = std::move(states)]() mutable {
            if (!guard)
                return;
            if (!errors.isEmpty())
                guard->setLastError(errors.join(QLatin1Char('\n')));
            guard->setFileManagers(std::move(states));
        });
    });
}

void ContextMenuConfigStore::switchHiddenFiles(bool show, std::function<void(const QStringList &)> done)
{
    m_actionsQueue->async([show, formats = hiddenFilesFormats(), guard = QPointer<QObject>(this),
                           done = std::move(done)] {
        QStringList failures = FileManagerHiddenFiles::write(formats, show);
        Dispatch::mainAsync(guard, [done, failures = std::move(failures)] { done(failures); });
    });
}

void ContextMenuConfigStore::waitForActions()
{
    m_actionsQueue->sync([] {});
}
