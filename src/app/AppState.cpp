#include "app/AppState.h"

#include "app/AppFlags.h"
#include "app/RemovedModules.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/DesktopChoice.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"

#include <QPointer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr quint32 kTaskManagerHotKey = 20;
constexpr quint32 kFilesHotKey = 40;
constexpr quint32 kFirstSnapHotKey = 100;

template <typename Fn, typename... Args>
void asCall(const Fn &fn, Args &&...args)
{
    if (fn)
        fn(std::forward<Args>(args)...);
}

} // namespace

AppState::AppState(ShortcutStore *shortcuts, QObject *parent)
    : QObject(parent), m_shortcuts(shortcuts), m_selected(QStringLiteral("overview"))
{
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

    if (const auto page = LaunchArgs::value(AppFlags::select))
        m_selected = *page;
    if (LaunchArgs::has(AppFlags::snapPreviewDemo)) {
        Dispatch::mainAfter(this, 2.0, [this] {
            if (m_calls.snapShowPreviewDemo)
                m_calls.snapShowPreviewDemo();
        });
    }
    if (LaunchArgs::has(AppFlags::printShortcuts)) {
        const auto print = [this] {
            for (const QString &line : shortcutListing()) {
                const QByteArray bytes = line.toUtf8() + '\n';
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            }
            std::fflush(stderr);
        };
        Dispatch::mainAfter(this, 1.0, [this, print] {
            print();
            // A refused key taken later (its holder let go) is listed again, as the pages show it.
            connect(&this->shortcuts(), &ShortcutStore::unavailableChanged, this, print);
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

void AppState::setServiceCalls(ServiceCalls calls)
{
    m_calls = std::move(calls);
}

void AppState::apply()
{
    // The order matters to the services (and is what users of the hot keys see first).
    asCall(m_calls.redQuitSetEnabled, isEnabled(QStringLiteral("redquit")));
    asCall(m_calls.mouseSetWanted, isEnabled(QStringLiteral("mouse")));
    asCall(m_calls.winKeysSetWanted, isEnabled(QStringLiteral("keys")));
    asCall(m_calls.contextMenuSetMenuEnabled, isEnabled(QStringLiteral("contextmenu")));
    const bool files = isEnabled(QStringLiteral("files"));
    asCall(m_calls.contextMenuSetFilesAvailable, files);
    if (!files)
        asCall(m_calls.filesCloseAll);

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
            asCall(weak->m_calls.filesOpenNew);
    });
    const bool snap = isEnabled(QStringLiteral("snap"));
    quint32 snapHotKey = kFirstSnapHotKey;
    for (const auto &entry : ShortcutStore::defaults()) {
        const QString id = entry.first;
        if (ShortcutStore::moduleID(id) != QLatin1String("snap"))
            continue;
        store.registerShortcut(id, snapHotKey++, snap, failed, [weak, id] {
            if (weak)
                asCall(weak->m_calls.snapPerform, id);
        });
    }
    asCall(m_calls.altTabApply, isEnabled(QStringLiteral("alttab")), failed);
    if (failed != store.unavailable())
        store.setUnavailable(failed);

    asCall(m_calls.snapSetRunning, snap);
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
    // Without a window manager the keys are the simulation's: no key of the keyboard reaches them.
    const bool simulated = DesktopChoice::current().kind == DesktopChoice::Kind::simulated;
    if (simulated && !ids.isEmpty())
        lines << QStringLiteral("Kısayollar yalnız simüle masaüstünde çalışır: pencere yöneticisi yok, klavyeden basılamaz.");
    for (const QString &id : ids) {
        const QString status = store.unavailable().contains(id) ? QStringLiteral("BAŞARISIZ")
                               : simulated                      ? QStringLiteral("simüle   ")
                                                                : QStringLiteral("kayıtlı ");
        lines << status + u' ' + active.value(id).displayText().join(QString()) + u' ' + id;
    }
    return lines;
}
