#include "app/ShortcutStore.h"

#include "app/AppPrefs.h"
#include "app/RemovedModules.h"
#include "app/ShortcutConflicts.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

QList<ModuleShortcut> &scModuleShortcuts()
{
    static QList<ModuleShortcut> shortcuts;
    return shortcuts;
}

QList<QPair<QString, Shortcut>> scTable()
{
    QList<QPair<QString, Shortcut>> list;
    for (const ModuleShortcut &entry : std::as_const(scModuleShortcuts()))
        list.append({entry.id, entry.shortcut});
    list.append({QStringLiteral("taskmgr.show"),
                 Shortcut(KeyCode::escape, ModifierMask::control | ModifierMask::shift)});
    list.append({QStringLiteral("files.open"), Shortcut(KeyCode::e, ModifierMask::option | ModifierMask::command)});
    list.append({QStringLiteral("alttab.all"), Shortcut(KeyCode::tab, ModifierMask::option)});
    list.append({QStringLiteral("alttab.app"), Shortcut(KeyCode::grave, ModifierMask::option)});
    return list;
}

QList<QPair<QString, Shortcut>> &scDefaults()
{
    static QList<QPair<QString, Shortcut>> table = scTable();
    return table;
}

} // namespace

ShortcutStore::ShortcutStore(Defaults &defaults, HotKeys &hotKeys, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_hotKeys(hotKeys)
{
    load();
}

void ShortcutStore::setModuleQuery(std::function<bool(const QString &)> isEnabled)
{
    m_moduleQuery = std::move(isEnabled);
}

void ShortcutStore::setApplyHook(std::function<void()> apply)
{
    m_applyHook = std::move(apply);
}

bool ShortcutStore::isModuleEnabled(const QString &module) const
{
    return m_moduleQuery ? m_moduleQuery(module) : true;
}

void ShortcutStore::reapply()
{
    if (m_applyHook)
        m_applyHook();
}

void ShortcutStore::load()
{
    const CustomMap read = AppPrefs::customShortcuts.read(m_defaults);
    if (const auto stripped = RemovedModules::stripShortcuts(read)) {
        m_custom = *stripped;
        save();
    } else {
        m_custom = read;
    }
}

void ShortcutStore::save()
{
    AppPrefs::customShortcuts.write(m_defaults, m_custom);
}

const QList<QPair<QString, Shortcut>> &ShortcutStore::defaults()
{
    return scDefaults();
}

void ShortcutStore::setModuleShortcuts(const QList<ModuleShortcut> &shortcuts)
{
    scModuleShortcuts() = shortcuts;
    scDefaults() = scTable();
}

std::optional<Shortcut> ShortcutStore::defaultShortcut(const QString &id)
{
    for (const auto &[defaultID, shortcut] : defaults()) {
        if (defaultID == id)
            return shortcut;
    }
    return std::nullopt;
}

QString ShortcutStore::label(const QString &id)
{
    for (const ModuleShortcut &entry : std::as_const(scModuleShortcuts())) {
        if (entry.id == id)
            return entry.label;
    }
    static const QMap<QString, QString> labels = {
        {QStringLiteral("taskmgr.show"), QStringLiteral("Görev Yöneticisi")},
        {QStringLiteral("files.open"), QStringLiteral("Dosya Yöneticisi")},
        {QStringLiteral("alttab.all"), QStringLiteral("Alt-Tab")},
        {QStringLiteral("alttab.app"), QStringLiteral("Alt-Tab (bu uygulama)")},
    };
    return labels.value(id, id);
}

QString ShortcutStore::moduleID(const QString &id)
{
    return id.section(u'.', 0, 0);
}

void ShortcutStore::setUnavailable(const QSet<QString> &ids)
{
    if (ids == m_unavailable) {
        // Still refused, maybe by another window manager now (one restarted or replaced): the
        // holder is told afresh.
        if (!ids.isEmpty() && !m_quietRetry) {
            Dispatch::afterFirstWindow(this, [this, ids] {
                if (ids == m_unavailable && findHolders())
                    Q_EMIT unavailableChanged();
            });
        }
        return;
    }
    // A key refused anew is asked for soon again; the back-off is for keys that stay held.
    if (ids.isEmpty() || !m_unavailable.contains(ids)) {
        m_retryDelay = retryIntervalMs / 1000.0;
        m_retry.stop();
    }
    m_unavailable = ids;
    m_holders.clear();
    if (!ids.isEmpty()) {
        // Who holds a refused key takes asking the window manager and reading its configuration:
        // at start that waits until the first window is on the screen (no page naming a holder is
        // shown before), and the holders then found are told as a change.
        const auto deferred = std::make_shared<bool>(false);
        Dispatch::afterFirstWindow(this, [this, ids, deferred] {
            if (ids != m_unavailable)
                return; // refused anew since: that call reads its own
            if (findHolders() && *deferred)
                Q_EMIT unavailableChanged();
        });
        *deferred = true;
    }
    followRefusals();
    Q_EMIT unavailableChanged();
}

bool ShortcutStore::findHolders()
{
    QHash<QString, QString> holders;
    if (!m_unavailable.isEmpty()) {
        if (const auto &wm = windowManagerKeys(true)) {
            for (const QString &id : std::as_const(m_unavailable)) {
                const std::optional<Shortcut> key = shortcut(id);
                if (key && wm->keys.contains(KnownWindowManager::Key{key->keyCode, key->modifiers}))
                    holders.insert(id, wm->title);
            }
        }
    }
    if (holders == m_holders)
        return false;
    m_holders = holders;
    return true;
}

void ShortcutStore::followRefusals()
{
    const bool wanted = !m_unavailable.isEmpty() && m_hotKeys.refusalsMayEnd();
    if (wanted) {
        if (!m_retry.isActive())
            scheduleRetry();
        const QPointer<ShortcutStore> self(this);
        m_hotKeys.setHoldersChangedHandler([self] {
            if (self)
                self->retryNow();
        });
    } else {
        // Idle again: no timer wakes the program while nothing is refused, nothing is listened for.
        m_retry.stop();
        m_hotKeys.setHoldersChangedHandler({});
    }
}

void ShortcutStore::scheduleRetry()
{
    // A holder may let go at any moment without telling anyone (a window manager whose binding
    // was taken out), but one that keeps a key for a minute mostly keeps it for the session: each
    // retry that finds the key still held doubles the wait, up to a few minutes, so an idle
    // program is not woken for it. The retry rides along with the next wake the program has
    // anyway (the task page's sample, say) and wakes it by itself only when nothing else did.
    // What frees a key is mostly announced (a new window manager, a reconfigure), or it is looked
    // for on the page that shows it: those ask at once (retryNow()).
    const double seconds = m_retryDelay;
    m_retry.start(
        seconds,
        [this] {
            m_retryDelay = std::min(2 * m_retryDelay, retryLongestMs / 1000.0);
            m_quietRetry = true;
            retryRefused();
            if (!m_unavailable.isEmpty() && !m_retry.isActive() && m_hotKeys.refusalsMayEnd())
                scheduleRetry();
        },
        seconds);
}

void ShortcutStore::retryNow()
{
    // On a later turn, once for everything that asked in this one (a page of several refused
    // keys), and never inside the system's event dispatch: a retry registers hot keys.
    if (m_retryPosted || m_unavailable.isEmpty())
        return;
    m_retryPosted = true;
    const QPointer<ShortcutStore> self(this);
    Dispatch::mainAsync([self] {
        if (!self)
            return;
        self->m_retryPosted = false;
        self->m_retryDelay = retryIntervalMs / 1000.0;
        self->m_retry.stop();
        self->retryRefused();
        if (!self->m_unavailable.isEmpty() && !self->m_retry.isActive() && self->m_hotKeys.refusalsMayEnd())
            self->scheduleRetry();
    });
}

void ShortcutStore::retryRefused()
{
    const bool quiet = std::exchange(m_quietRetry, false);
    if (m_recording || m_unavailable.isEmpty() || m_retryOut)
        return;
    m_retryOut = true;
    const QPointer<ShortcutStore> self(this);
    m_hotKeys.retryRefusedThen([self, quiet](const QList<quint32> &) {
        if (!self)
            return;
        self->m_retryOut = false;
        QSet<QString> still;
        for (const QString &id : std::as_const(self->m_unavailable)) {
            const auto number = self->m_hotKeyNumbers.constFind(id);
            if (number != self->m_hotKeyNumbers.constEnd() && self->m_hotKeys.isRegistered(*number))
                Log::info(QStringLiteral("shortcuts"), QStringLiteral("Kısayol artık kayıtlı: %1").arg(id));
            else
                still.insert(id);
        }
        self->m_quietRetry = quiet;
        self->setUnavailable(still);
        self->m_quietRetry = false;
    });
}

void ShortcutStore::setRecording(bool recording)
{
    m_recording = recording;
    if (recording)
        m_hotKeys.pauseAll();
    else
        m_hotKeys.resumeAll();
    Q_EMIT recordingChanged(recording);
}

std::optional<Shortcut> ShortcutStore::shortcut(const QString &id) const
{
    const auto it = m_custom.constFind(id);
    if (it != m_custom.constEnd()) {
        if (it->size() == 2)
            return Shortcut(it->at(0), it->at(1));
        return std::nullopt;
    }
    return defaultShortcut(id);
}

void ShortcutStore::set(const std::optional<Shortcut> &shortcut, const QString &id)
{
    if (shortcut)
        m_custom.insert(id, {shortcut->keyCode, shortcut->modifiers});
    else
        m_custom.insert(id, {});
    if (const auto fallback = defaultShortcut(id)) {
        if (shortcut && *shortcut == *fallback)
            m_custom.remove(id);
    } else if (!shortcut) {
        m_custom.remove(id);
    }
    save();
    Q_EMIT customChanged();
    reapply();
}

void ShortcutStore::reset(const QString &prefix)
{
    for (auto it = m_custom.begin(); it != m_custom.end();) {
        if (it.key().startsWith(prefix))
            it = m_custom.erase(it);
        else
            ++it;
    }
    save();
    Q_EMIT customChanged();
    reapply();
}

bool ShortcutStore::hasCustom(const QString &prefix) const
{
    for (auto it = m_custom.cbegin(); it != m_custom.cend(); ++it) {
        if (it.key().startsWith(prefix))
            return true;
    }
    return false;
}

void ShortcutStore::registerShortcut(const QString &id, quint32 hotKeyID, bool enabled, QSet<QString> &failed,
                                     HotKeys::Handler handler)
{
    registerShortcuts({{id, hotKeyID, enabled, std::move(handler)}}, failed);
}

void ShortcutStore::registerShortcuts(QList<Registration> registrations, QSet<QString> &failed)
{
    QList<HotKeys::Request> requests;
    QHash<quint32, QString> idOf;
    for (Registration &r : registrations) {
        m_hotKeyNumbers.insert(r.id, r.hotKeyID);
        const std::optional<Shortcut> wanted = r.enabled ? shortcut(r.id) : std::nullopt;
        if (!wanted) {
            m_hotKeys.unregister(r.hotKeyID);
            continue;
        }
        requests.append({r.hotKeyID, wanted->keyCode, wanted->modifiers, std::move(r.handler)});
        idOf.insert(r.hotKeyID, r.id);
    }
    for (const quint32 refused : m_hotKeys.registerHotKeys(std::move(requests)))
        failed.insert(idOf.value(refused));
}

QMap<QString, Shortcut> ShortcutStore::activeShortcuts() const
{
    QMap<QString, Shortcut> active;
    for (const auto &[id, fallback] : defaults()) {
        Q_UNUSED(fallback)
        if (!isModuleEnabled(moduleID(id)))
            continue;
        if (const auto current = shortcut(id))
            active.insert(id, *current);
    }
    return active;
}

QStringList ShortcutStore::conflicts(const QString &id) const
{
    const auto own = shortcut(id);
    if (!own)
        return {};
    QMap<QString, Shortcut> active = activeShortcuts();
    active.insert(id, *own);
    QMap<QString, QString> labels;
    for (auto it = active.cbegin(); it != active.cend(); ++it)
        labels.insert(it.key(), label(it.key()));
    const std::optional<QString> desktopHolder = windowManagerHolding(*own);
    QStringList texts = ShortcutConflicts::conflicts(id, *own, active, labels, desktopHolder);
    // A refused key the window manager binds is its: named once.
    if (m_unavailable.contains(id) && !desktopHolder)
        texts << m_holders.value(id, otherApplicationText);
    return texts;
}

std::optional<QString> ShortcutStore::windowManagerHolding(const Shortcut &shortcut) const
{
    const std::optional<KnownWindowManager::Holding> &wm = windowManagerKeys(false);
    if (wm && wm->keys.contains(KnownWindowManager::Key{shortcut.keyCode, shortcut.modifiers}))
        return wm->title;
    return std::nullopt;
}

const std::optional<KnownWindowManager::Holding> &ShortcutStore::windowManagerKeys(bool afresh) const
{
    // Kept for a moment, not by a timer: an idle program is woken for nothing.
    if (!afresh && m_windowManagerKeys && m_windowManagerAsked.elapsed() <= windowManagerKeysMs)
        return *m_windowManagerKeys;
    m_windowManagerAsked.start();
    std::optional<KnownWindowManager::Places> places = KnownWindowManager::running();
    const bool samePlaces = places ? m_windowManagerPlaces && m_windowManagerPlaces->samePlaces(*places)
                                   : !m_windowManagerPlaces;
    if (m_windowManagerKeys && samePlaces && m_windowManagerFiles.unchanged())
        return *m_windowManagerKeys;
    KnownWindowManager::FilesSeen seen;
    m_windowManagerKeys = places ? KnownWindowManager::keysOf(*places, &seen) : std::nullopt;
    m_windowManagerPlaces = std::move(places);
    m_windowManagerFiles = std::move(seen);
    return *m_windowManagerKeys;
}
