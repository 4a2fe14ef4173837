#include "app/AppState.h"

#include "app/RemovedModules.h"
#include "app/ShortcutStore.h"
#include "contextmenu/ContextMenuStore.h"
#include "files/engine/FileWindowRegistry.h"
#include "mouse/MouseService.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "switcher/AltTabService.h"
#include "taskmanager/TaskModel.h"
#include "windows/RedQuitService.h"
#include "windows/SnapService.h"
#include "winkeys/WinKeysService.h"

#include <QPointer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr quint32 kTaskManagerHotKey = 20;
constexpr quint32 kFilesHotKey = 40;
constexpr quint32 kFirstSnapHotKey = 100;

} // namespace

AppState::AppState(ShortcutStore *shortcuts, QObject *parent)
    : QObject(parent), m_shortcuts(shortcuts), m_selected(QStringLiteral("overview"))
{
    m_tasks = std::make_unique<TaskModel>();
    m_snap = std::make_unique<SnapService>();
    m_redQuit = std::make_unique<RedQuitService>();
    m_mouse = std::make_unique<MouseService>();
    m_calls = defaultServiceCalls();
    if (m_shortcuts) {
        // A store of its own (tests, previews) asks this state, not the shared one.
        const QPointer<AppState> weak(this);
        m_shortcuts->setModuleQuery([weak](const QString &id) { return weak && weak->isEnabled(id); });
        m_shortcuts->setApplyHook([weak] {
            if (weak)
                weak->apply();
        });
    }

    readSwitches();

    if (const auto page = LaunchArgs::value(QStringLiteral("--select")))
        m_selected = *page;
    if (LaunchArgs::has(QStringLiteral("--snap-preview-demo"))) {
        Dispatch::mainAfter(this, 2.0, [this] {
            if (m_calls.snapShowPreviewDemo)
                m_calls.snapShowPreviewDemo();
        });
    }
    if (LaunchArgs::has(QStringLiteral("--print-shortcuts"))) {
        Dispatch::mainAfter(this, 1.0, [this] {
            for (const QString &line : shortcutListing()) {
                const QByteArray bytes = line.toUtf8() + '\n';
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            }
            std::fflush(stderr);
        });
    }
}

AppState::~AppState() = default;

AppState &AppState::shared()
{
    static AppState *state = new AppState;
    return *state;
}

const QSet<QString> &AppState::defaultOnModules()
{
    static const QSet<QString> modules = {
        QStringLiteral("taskmgr"),     QStringLiteral("snap"),   QStringLiteral("contextmenu"),
        QStringLiteral("envvars"),     QStringLiteral("files"),  QStringLiteral("programs"),
        QStringLiteral("permissions"), QStringLiteral("doctor"),
    };
    return modules;
}

void AppState::readSwitches()
{
    Defaults &defaults = Defaults::standard();
    const QVariant stored = defaults.value(enabledKey);
    QVariantMap switches;
    if (stored.metaType().id() == QMetaType::QVariantMap) {
        switches = stored.toMap();
        for (const QVariant &value : std::as_const(switches)) {
            if (value.metaType().id() != QMetaType::Bool) {
                // One value of the wrong kind voids the whole dictionary; it stays stored
                // until the next change of a switch overwrites it.
                switches.clear();
                break;
            }
        }
    }
    const auto stripped = RemovedModules::strip(switches);
    if (stripped) {
        switches = *stripped;
        defaults.setValue(enabledKey, switches);
    }
    m_enabled.clear();
    for (auto it = switches.cbegin(); it != switches.cend(); ++it)
        m_enabled.insert(it.key(), it.value().toBool());
}

void AppState::setEnabled(const QMap<QString, bool> &enabled)
{
    m_enabled = enabled;
    QVariantMap stored;
    for (auto it = m_enabled.cbegin(); it != m_enabled.cend(); ++it)
        stored.insert(it.key(), it.value());
    Defaults::standard().setValue(enabledKey, stored);
    Q_EMIT enabledChanged();
    apply();
}

void AppState::setModuleEnabled(const QString &id, bool on)
{
    QMap<QString, bool> copy = m_enabled;
    copy.insert(id, on);
    setEnabled(copy);
}

void AppState::setSelected(const QString &page)
{
    if (page == m_selected)
        return;
    m_selected = page;
    Q_EMIT selectedChanged(page);
}

bool AppState::isSwitchedOn(const QString &id) const
{
    const auto it = m_enabled.constFind(id);
    if (it != m_enabled.constEnd())
        return *it;
    return defaultOnModules().contains(id);
}

bool AppState::isEnabled(const QString &id) const
{
    return isSwitchedOn(id);
}

void AppState::showMain(const std::optional<QString> &page)
{
    if (page)
        setSelected(*page);
    if (presentMain)
        presentMain();
    else if (openMain)
        openMain();
}

ShortcutStore &AppState::shortcuts() const
{
    return m_shortcuts ? *m_shortcuts : ShortcutStore::shared();
}

AppState::ServiceCalls AppState::defaultServiceCalls()
{
    ServiceCalls calls;
    calls.redQuitSetEnabled = [this](bool on) { m_redQuit->setEnabled(on); };
    calls.mouseSetWanted = [this](bool on) { m_mouse->setWanted(on); };
    calls.winKeysSetWanted = [](bool on) { WinKeysService::shared().setWanted(on); };
    calls.contextMenuSetMenuEnabled = [](bool on) { ContextMenuStore::shared().setMenuEnabled(on); };
    calls.contextMenuSetFilesAvailable = [](bool on) { ContextMenuStore::shared().setFilesAvailable(on); };
    calls.filesCloseAll = [] {
        if (FileWindowRegistry *windows = FileWindowRegistry::installed())
            windows->closeAll();
    };
    calls.filesOpenNew = [] {
        if (FileWindowRegistry *windows = FileWindowRegistry::installed())
            windows->openNew();
    };
    calls.snapPerform = [this](SnapAction action) { m_snap->perform(action); };
    calls.altTabApply = [](bool on, QSet<QString> &unavailable) {
        AltTabService::shared().apply(on, unavailable);
    };
    calls.snapSetRunning = [this](bool on) { m_snap->setRunning(on); };
    calls.snapShowPreviewDemo = [this] { m_snap->showPreviewDemo(); };
    return calls;
}

void AppState::setServiceCalls(ServiceCalls calls)
{
    m_calls = std::move(calls);
}

void AppState::apply()
{
    // The order matters to the services (and is what users of the hot keys see first).
    m_calls.redQuitSetEnabled(isEnabled(QStringLiteral("redquit")));
    m_calls.mouseSetWanted(isEnabled(QStringLiteral("mouse")));
    m_calls.winKeysSetWanted(isEnabled(QStringLiteral("keys")));
    m_calls.contextMenuSetMenuEnabled(isEnabled(QStringLiteral("contextmenu")));
    const bool files = isEnabled(QStringLiteral("files"));
    m_calls.contextMenuSetFilesAvailable(files);
    if (!files)
        m_calls.filesCloseAll();

    ShortcutStore &store = shortcuts();
    QSet<QString> failed;
    const QPointer<AppState> weak(this);
    store.registerShortcut(QStringLiteral("taskmgr.show"), kTaskManagerHotKey,
                           isEnabled(QStringLiteral("taskmgr")), failed, [weak] {
                               if (weak)
                                   weak->showMain(QStringLiteral("taskmgr"));
                           });
    store.registerShortcut(QStringLiteral("files.open"), kFilesHotKey, files, failed, [weak] {
        if (weak)
            weak->m_calls.filesOpenNew();
    });
    const bool snap = isEnabled(QStringLiteral("snap"));
    const auto &actions = SnapActions::allCases();
    for (int i = 0; i < actions.size(); ++i) {
        const SnapAction action = actions[i];
        store.registerShortcut(SnapActions::shortcutID(action), kFirstSnapHotKey + quint32(i), snap, failed,
                               [weak, action] {
                                   if (weak)
                                       weak->m_calls.snapPerform(action);
                               });
    }
    m_calls.altTabApply(isEnabled(QStringLiteral("alttab")), failed);
    if (failed != store.unavailable())
        store.setUnavailable(failed);

    m_calls.snapSetRunning(snap);
}

QStringList AppState::shortcutListing() const
{
    const ShortcutStore &store = shortcuts();
    const QMap<QString, Shortcut> active = store.activeShortcuts();
    QStringList ids = active.keys();
    // Plain character order: by Unicode scalar values.
    std::sort(ids.begin(), ids.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    QStringList lines;
    for (const QString &id : ids) {
        const QString status =
            store.unavailable().contains(id) ? QStringLiteral("BAŞARISIZ") : QStringLiteral("kayıtlı ");
        lines << status + u' ' + active.value(id).displayText().join(QString()) + u' ' + id;
    }
    return lines;
}
