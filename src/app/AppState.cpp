#include "app/AppState.h"

#include "app/AppFlags.h"
#include "app/AppPrefs.h"
#include "app/ModuleIds.h"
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

template <typename Fn, typename... Args>
void asCall(const Fn &fn, Args &&...args)
{
    if (fn)
        fn(std::forward<Args>(args)...);
}

} // namespace

AppState::AppState(ShortcutStore &shortcuts, QObject *parent)
    : QObject(parent), m_shortcuts(shortcuts), m_selected(ModuleIds::overview)
{
    const QPointer<AppState> weak(this);
    m_shortcuts.setModuleQuery([weak](const QString &id) { return weak && weak->isEnabled(id); });
    m_shortcuts.setApplyHook([weak] {
        if (weak)
            weak->apply();
    });

    readSwitches();

    if (const auto page = LaunchArgs::value(AppFlags::select))
        m_selected = *page;
    if (LaunchArgs::has(AppFlags::snapPreviewDemo)) {
        Dispatch::mainAfter(this, 2.0, [this] {
            for (const ModuleDescriptor &module : std::as_const(m_modules))
                asCall(module.services.previewDemo);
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

void AppState::readSwitches()
{
    Defaults &defaults = m_shortcuts.settings();
    // A dictionary voided by a value of the wrong kind stays stored until the next change of a
    // switch overwrites it.
    QVariantMap switches = AppPrefs::enabledModules.read(defaults);
    const auto stripped = RemovedModules::strip(switches);
    if (stripped) {
        switches = *stripped;
        AppPrefs::enabledModules.write(defaults, switches);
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
    AppPrefs::enabledModules.write(m_shortcuts.settings(), stored);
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
    const ModuleDescriptor *found = module(id);
    return found && found->defaultOn;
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

void AppState::setModules(QList<ModuleDescriptor> modules)
{
    m_modules = std::move(modules);
}

const ModuleDescriptor *AppState::module(const QString &id) const
{
    for (const ModuleDescriptor &m : m_modules) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

void AppState::apply()
{
    // The modules come in the order their services need (the shell states it with its reasons);
    // the store's hot keys go in the order of their numbers.
    for (const ModuleDescriptor &m : std::as_const(m_modules))
        asCall(m.services.follow, isEnabled(m.id));

    ShortcutStore &store = shortcuts();
    QSet<QString> failed;
    QList<const ModuleDescriptor *> withHotKeys;
    for (const ModuleDescriptor &m : std::as_const(m_modules)) {
        if (m.services.firstHotKey != 0)
            withHotKeys << &m;
    }
    std::stable_sort(withHotKeys.begin(), withHotKeys.end(), [](const auto *a, const auto *b) {
        return a->services.firstHotKey < b->services.firstHotKey;
    });
    const QPointer<AppState> weak(this);
    // All of them asked for together: one at a time, each key was a wait of its own before the
    // window could map.
    QList<ShortcutStore::Registration> registrations;
    for (const ModuleDescriptor *m : std::as_const(withHotKeys)) {
        const bool on = isEnabled(m->id);
        quint32 number = m->services.firstHotKey;
        for (const auto &entry : ShortcutStore::defaults()) {
            const QString id = entry.first;
            if (ShortcutStore::moduleID(id) != m->id)
                continue;
            const QString moduleID = m->id;
            auto onPress = [weak, moduleID, id] {
                // Looked up at the press: the state may have been given other modules since.
                if (!weak)
                    return;
                if (const ModuleDescriptor *pressed = weak->module(moduleID))
                    asCall(pressed->services.hotKeyPressed, *weak, id);
            };
            registrations.append({id, number++, on, std::move(onPress)});
        }
    }
    store.registerShortcuts(std::move(registrations), failed);
    for (const ModuleDescriptor &m : std::as_const(m_modules))
        asCall(m.services.ownHotKeys, isEnabled(m.id), failed);
    if (failed != store.unavailable())
        store.setUnavailable(failed);

    for (const ModuleDescriptor &m : std::as_const(m_modules))
        asCall(m.services.afterHotKeys, isEnabled(m.id));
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
        lines << status + u' ' + active.value(id).displayString() + u' ' + id;
    }
    return lines;
}
