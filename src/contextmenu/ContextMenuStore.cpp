#include "contextmenu/ContextMenuStore.h"

#include "contextmenu/FinderExtensionRegistry.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"
#include "shared/AppIdentity.h"
#include "shared/NewFileCatalog.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kDefaultTerminalName = QStringLiteral("Terminal");
const QString kEditorBundleID = QStringLiteral("com.microsoft.VSCode");

} // namespace

ContextMenuStore &ContextMenuStore::shared()
{
    static ContextMenuStore *store = new ContextMenuStore(FileSystem::homeFolder());
    return *store;
}

ContextMenuStore::ContextMenuStore(QString home, QObject *parent)
    : QObject(parent), m_home(std::move(home)), m_configFile(configPath(), QStringLiteral("contextmenu")),
      m_appHooks{[](const QString &) { return false; }, [](const QString &) {}}
{
    // Loading is not a change of the document: nothing is saved here.
    m_config = ContextMenuConfig::load(m_configFile);
    refreshDetection();
    m_templates = UserTemplates::list(templatesDirectory());
}

QString ContextMenuStore::supportDirectory() const
{
    return ContextMenuConfig::supportDirectory(m_home);
}

QString ContextMenuStore::preferencesFolder() const
{
    return Defaults::otherProgramsFolder(m_home);
}

QString ContextMenuStore::configPath() const
{
    return supportDirectory() + QLatin1Char('/') + ContextMenuConfig::fileName();
}

QString ContextMenuStore::templatesDirectory() const
{
    return UserTemplates::directory(m_home);
}

void ContextMenuStore::setConfig(const ContextMenuConfig &config)
{
    if (config == m_config)
        return;
    m_config = config;
    Q_EMIT changed();
    save();
}

void ContextMenuStore::updateConfig(const std::function<void(ContextMenuConfig &)> &change)
{
    ContextMenuConfig copy = m_config;
    change(copy);
    setConfig(copy);
}

void ContextMenuStore::save()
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
    if (auto error = FileSystem::atomicWrite(configPath(), data))
        setLastError(QStringLiteral("Ayar dosyası yazılamadı: ") + error->message);
}

std::optional<QString> ContextMenuStore::installedAppURL(const QString &bundleID, const Workspace &workspace)
{
    std::optional<QString> path = workspace.urlForApplication(bundleID);
    // An application inside a hidden folder (the Trash for one) does not count.
    if (path && path->contains(QStringLiteral("/.")))
        return std::nullopt;
    return path;
}

bool ContextMenuStore::isInstalled(const QString &bundleID, const Workspace &workspace)
{
    return installedAppURL(bundleID, workspace).has_value();
}

void ContextMenuStore::refreshDetection()
{
    const Workspace &workspace = Workspace::shared();
    QList<DetectedType> detected =
        NewFileDetection::detect(NewFileCatalog::all(), [&workspace](const QString &bundleID) {
            return isInstalled(bundleID, workspace);
        });
    QList<TerminalApp> terminals;
    for (const TerminalApp &terminal : TerminalApp::known()) {
        if (isInstalled(terminal.bundleID, workspace))
            terminals.append(terminal);
    }
    terminals += TerminalApp::installedEntries();
    setDetected(std::move(detected), std::move(terminals));

    ContextMenuConfig copy = m_config;
    copy.vscodePath = installedAppURL(kEditorBundleID, workspace);
    const bool terminalInstalled =
        std::any_of(m_terminals.cbegin(), m_terminals.cend(),
                    [&copy](const TerminalApp &t) { return t.bundleID == copy.terminalBundleID; });
    if (!terminalInstalled) {
        copy.terminalBundleID = fallbackTerminalID;
        copy.terminalName = kDefaultTerminalName;
    }
    const Defaults finder(finderID, preferencesFolder());
    const QVariant shown = finder.value(showAllFilesKey);
    if (shown.typeId() == QMetaType::Bool)
        copy.hiddenShown = shown.toBool();
    copy.newEntries = newEntries(copy);
    setConfig(copy);
}

void ContextMenuStore::reloadTemplates()
{
    m_templates = UserTemplates::list(templatesDirectory());
    Q_EMIT changed();
}

void ContextMenuStore::setMenuEnabled(bool enabled)
{
    if (m_config.enabled == enabled)
        return;
    updateConfig([enabled](ContextMenuConfig &c) { c.enabled = enabled; });
}

void ContextMenuStore::setFilesAvailable(bool available)
{
    if (m_config.filesAvailable == available)
        return;
    updateConfig([available](ContextMenuConfig &c) { c.filesAvailable = available; });
}

void ContextMenuStore::setItem(ContextMenuItemKind kind, bool enabled)
{
    const auto it = std::find_if(m_config.items.cbegin(), m_config.items.cend(),
                                 [kind](const ContextMenuEntry &e) { return e.kind == kind; });
    if (it == m_config.items.cend())
        return;
    const qsizetype index = it - m_config.items.cbegin();
    updateConfig([index, enabled](ContextMenuConfig &c) { c.items[index].enabled = enabled; });
}

void ContextMenuStore::setTerminal(const QString &bundleID, const QString &name)
{
    updateConfig([&bundleID](ContextMenuConfig &c) { c.terminalBundleID = bundleID; });
    updateConfig([&name](ContextMenuConfig &c) { c.terminalName = name; });
}

bool ContextMenuStore::isNewTypeEnabled(const DetectedType &type) const
{
    if (type.available)
        return !m_config.disabledNewTypes.contains(type.type.id);
    return m_config.forcedNewTypes.contains(type.type.id);
}

void ContextMenuStore::setNewType(const DetectedType &type, bool enabled)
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

QList<MenuNewEntry> ContextMenuStore::newEntries(const ContextMenuConfig &config) const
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

void ContextMenuStore::setDetected(QList<DetectedType> detected, QList<TerminalApp> terminals)
{
    m_detected = std::move(detected);
    m_terminals = std::move(terminals);
    Q_EMIT changed();
}

void ContextMenuStore::setLastError(const QString &message)
{
    m_lastError = message;
    Q_EMIT changed();
}

void ContextMenuStore::setExtensionState(FinderExtensionState state)
{
    // Published even when unchanged: the page redraws on every answer.
    m_extensionState = state;
    Q_EMIT changed();
}

// --- Finder extension registration ---

const QString &ContextMenuStore::extensionID()
{
    static const QString id = AppIdentity::finderExtensionID;
    return id;
}

std::optional<QString> ContextMenuStore::extensionBundleURL() const
{
    return FinderExtensionRegistry::bundlePath();
}

void ContextMenuStore::refreshExtensionState()
{
    Dispatch::globalAsync([guard = QPointer<ContextMenuStore>(this)] {
        const FinderExtensionState state = queryExtensionState();
        Dispatch::mainAsync([guard, state] {
            if (guard)
                guard->setExtensionState(state);
        });
    });
}

FinderExtensionState ContextMenuStore::queryExtensionState()
{
    return FinderExtensionRegistry::query(extensionID());
}

void ContextMenuStore::registerExtension()
{
    const std::optional<QString> bundle = extensionBundleURL();
    if (!bundle) {
        setLastError(QStringLiteral("Uzantı paketi bulunamadı (uygulama Tessaran.app içinden çalışmalı)."));
        return;
    }
    runRegistration(*bundle);
}

void ContextMenuStore::runRegistration(const QString &bundlePath)
{
    Dispatch::globalAsync([bundlePath, guard = QPointer<ContextMenuStore>(this)] {
        FinderExtensionRegistry::registerBundle(bundlePath);
        Dispatch::mainAsync([guard] {
            if (guard)
                guard->refreshExtensionState();
        });
    });
}

void ContextMenuStore::openExtensionSettings()
{
    FinderExtensionRegistry::showManagementInterface();
}
