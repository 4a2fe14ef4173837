#include "switcher/AltTabService.h"

#include "app/Accessibility.h"
#include "app/HotKeyIDs.h"
#include "app/HotKeys.h"
#include "app/ShortcutStore.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "switcher/AltTabFilter.h"
#include "switcher/AltTabNavigator.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPrefs.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabWindowList.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace {

const QString kServiceAllID = QStringLiteral("alttab.all");
const QString kServiceAppID = QStringLiteral("alttab.app");
const Shortcut kServiceCommandTab(KeyCode::tab, Shortcut::commandMask);

} // namespace

AltTabService::AltTabService(Desktop &desktop, Environment environment, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_events(environment.events), m_shortcuts(environment.shortcuts),
      m_hotKeys(environment.hotKeys), m_panel(environment.panel), m_previews(environment.previews),
      m_defaults(environment.defaults), m_applyAppState(std::move(environment.applyAppState)),
      m_isTrusted(environment.isTrusted ? environment.isTrusted
                                        : std::function<bool()>(&Accessibility::isTrusted)),
      m_tracker(m_desktop)
{
    m_options = AltTabPrefs::options.read(m_defaults);

    QPointer<AltTabService> self(this);
    m_tracker.onFocus = [self](quint32 id) {
        if (self)
            self->m_mru.touch(id);
    };
    // The system's Command-Tab must come back however the program ends.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_commandTabDisabled)
                setCommandTabDisabled(false);
        });
    }
}

AltTabService::~AltTabService()
{
    cancelShowWork();
    if (m_tap) {
        m_tap->enable(false);
        m_tap->invalidate();
        m_tap->setScheduled(false);
    }
    if (m_commandTabDisabled)
        setCommandTabDisabled(false);
    m_tracker.setRunning(false);
}

void AltTabService::setOptions(const AltTabOptions &options)
{
    const AltTabOptions previous = m_options;
    m_options = options;
    Q_EMIT optionsChanged();
    optionsDidChange(previous);
}

void AltTabService::optionsDidChange(const AltTabOptions &previous)
{
    AltTabPrefs::options.write(m_defaults, m_options);
    if (previous.takeOverCommandTab != m_options.takeOverCommandTab && m_applyAppState)
        m_applyAppState();
    if (previous.previewSize != m_options.previewSize)
        m_previews.clearCache();
}

void AltTabService::excludeApp(const QString &bundleID)
{
    if (m_options.excluded.contains(bundleID))
        return;
    AltTabOptions changed = m_options;
    changed.excluded.append(bundleID);
    setOptions(changed);
}

void AltTabService::includeApp(const QString &bundleID)
{
    AltTabOptions changed = m_options;
    changed.excluded.removeAll(bundleID);
    setOptions(changed);
}

void AltTabService::setCommandTabDisabled(bool disabled)
{
    m_commandTabDisabled = disabled;
    m_desktop.setSymbolicHotKeyEnabled(1, !disabled);
    m_desktop.setSymbolicHotKeyEnabled(2, !disabled);
}

void AltTabService::apply(bool enabled, QSet<QString> &unavailable)
{
    const bool trusted = enabled && m_isTrusted();
    if (m_running != trusted) {
        m_running = trusted;
        Q_EMIT runningChanged(trusted);
    }

    // A shortcut changed to the Shift variant registered for its old keys would otherwise be
    // refused as taken (by ourselves) until the next apply.
    for (const auto &[id, reverse] : {std::pair{kServiceAllID, HotKeyID::altTabAllReverse},
                                      {kServiceAppID, HotKeyID::altTabAppReverse}}) {
        const auto wanted = m_shortcuts.shortcut(id);
        const auto held = m_hotKeys.combination(reverse);
        if (wanted && held && held->first == wanted->keyCode && held->second == wanted->modifiers)
            m_hotKeys.unregister(reverse);
    }

    const bool wasRefused = commandTabRefused();
    bool refused = false;
    QPointer<AltTabService> self(this);
    m_shortcuts.registerShortcut(kServiceAllID, HotKeyID::altTabAll, trusted, unavailable, [self] {
        if (!self)
            return;
        if (const auto shortcut = self->m_shortcuts.shortcut(kServiceAllID))
            self->open(AltTabMode::allWindows, *shortcut, false);
    });
    m_shortcuts.registerShortcut(kServiceAppID, HotKeyID::altTabApp, trusted, unavailable, [self] {
        if (!self)
            return;
        if (const auto shortcut = self->m_shortcuts.shortcut(kServiceAppID))
            self->open(AltTabMode::sameApp, *shortcut, false);
    });

    if (trusted) {
        const auto registerReverse = [this, self](const QString &id, quint32 hotKey, AltTabMode mode) {
            const auto shortcut = m_shortcuts.shortcut(id);
            if (shortcut && !(shortcut->modifiers & Shortcut::shiftMask)) {
                const Shortcut held = *shortcut;
                m_hotKeys.registerHotKey(hotKey, held.keyCode, held.modifiers | Shortcut::shiftMask, [self, mode, held] {
                    if (self)
                        self->open(mode, held, true);
                });
            } else {
                m_hotKeys.unregister(hotKey);
            }
        };
        registerReverse(kServiceAllID, HotKeyID::altTabAllReverse, AltTabMode::allWindows);
        registerReverse(kServiceAppID, HotKeyID::altTabAppReverse, AltTabMode::sameApp);

        const bool takeover = m_options.takeOverCommandTab;
        if (takeover != m_commandTabDisabled)
            setCommandTabDisabled(takeover);
        if (takeover) {
            // A key another program holds is not ours: the page says who holds it.
            refused = !m_hotKeys.registerHotKey(HotKeyID::commandTab, KeyCode::tab, Shortcut::commandMask, [self] {
                if (self)
                    self->open(AltTabMode::allWindows, kServiceCommandTab, false);
            });
            const quint32 shiftCommand = Shortcut::commandMask | Shortcut::shiftMask;
            m_hotKeys.registerHotKey(HotKeyID::shiftCommandTab, KeyCode::tab, shiftCommand, [self] {
                if (self)
                    self->open(AltTabMode::allWindows, kServiceCommandTab, true);
            });
        } else {
            m_hotKeys.unregister(HotKeyID::commandTab);
            m_hotKeys.unregister(HotKeyID::shiftCommandTab);
        }
    } else {
        m_hotKeys.unregister(HotKeyID::altTabAllReverse);
        m_hotKeys.unregister(HotKeyID::altTabAppReverse);
        if (m_commandTabDisabled)
            setCommandTabDisabled(false);
        m_hotKeys.unregister(HotKeyID::commandTab);
        m_hotKeys.unregister(HotKeyID::shiftCommandTab);
    }

    m_commandTabRefused = refused;
    if (commandTabRefused() != wasRefused)
        Q_EMIT commandTabRefusedChanged();

    m_tracker.setRunning(trusted);
    if (!trusted) {
        stop(false);
        m_mru = AltTabMRU();
    }
}

void AltTabService::open(AltTabMode mode, const Shortcut &shortcut, bool reverse)
{
    if (m_session || !m_running)
        return;
    const QList<AltTabEntry> entries = AltTabWindowList::entries(true, m_options.allSpaces, m_desktop);
    QSet<quint32> listed;
    QList<AltTabWindow> windows;
    QHash<quint32, AltTabEntry> byID;
    for (const AltTabEntry &entry : entries) {
        listed.insert(entry.window.id);
        windows.append(entry.window);
        if (!byID.contains(entry.window.id))
            byID.insert(entry.window.id, entry);
    }
    m_mru.prune(listed);
    m_tracker.refreshFrontmost();

    const std::optional<qint32> frontPID = m_desktop.frontmostApplicationPid();
    const QList<AltTabWindow> filtered = AltTabFilter::apply(
        windows, m_options, mode, frontPID, AltTabWindowList::mouseScreenIndex(m_desktop), m_desktop.ownPid());
    QList<AltTabEntry> picked;
    for (const AltTabWindow &window : m_mru.order(filtered)) {
        const auto found = byID.constFind(window.id);
        if (found != byID.constEnd())
            picked.append(found.value());
    }
    if (picked.isEmpty())
        return;

    m_machine = AltTabKeyMachine(shortcut.keyCode, shortcut.modifiers);
    int selected = int(AltTabNavigator::initialIndex(picked.size(), reverse));
    // The second card is the window used before the one in front. The program's own window is
    // never a card: in front of it, the first card is already the one used before.
    if (!reverse && frontPID && *frontPID == m_desktop.ownPid())
        selected = 0;
    auto session = std::make_shared<AltTabSession>(picked, m_options, selected, m_desktop, m_previews);
    QPointer<AltTabService> self(this);
    AltTabSession *raw = session.get();
    session->onClick = [self, raw](int index) {
        if (!self || self->m_session.get() != raw)
            return;
        raw->setSelected(index);
        self->commit();
    };
    m_session = session;

    if (m_machine->holdReleased(carbonModifiers(m_events.flagsState(0)))) {
        // Let go before anything could appear: switch straight to the selection.
        m_machine->close();
        commit();
        return;
    }
    m_tap = m_events.createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                               SessionEventStream::tapOptionGrabKeyboard, 0x1C00,
                               [this](quint32 type, const SessionEvent &event) { return handleTapEvent(type, event); });
    if (!m_tap) {
        commit();
        return;
    }
    m_tap->setScheduled(true);
    m_tap->enable(true);
    auto cancelled = std::make_shared<bool>(false);
    m_showWork = cancelled;
    Dispatch::mainAfter(0.07, [self, cancelled] {
        if (*cancelled || !self)
            return;
        self->m_showWork.reset();
        if (self->m_session)
            self->m_panel.show(self->m_session);
    });
}

void AltTabService::cancelShowWork()
{
    if (m_showWork) {
        *m_showWork = true;
        m_showWork.reset();
    }
}

void AltTabService::showPanelNow()
{
    cancelShowWork();
    m_panel.show(m_session);
}

void AltTabService::commit()
{
    if (!m_session)
        return;
    std::optional<AltTabEntry> entry;
    if (m_session->hasValidSelection())
        entry = m_session->entries().at(m_session->selected());
    stop(entry.has_value());
    if (entry) {
        m_mru.touch(entry->window.id);
        AltTabActions::raise(*entry, m_desktop);
    }
}

void AltTabService::stop(bool commit)
{
    cancelShowWork();
    if (m_tap) {
        m_tap->enable(false);
        m_tap->invalidate();
        m_tap->setScheduled(false);
    }
    m_tap.reset();
    m_panel.hide(commit);
    m_previews.reset();
    m_session.reset();
    m_machine.reset();
}

bool AltTabService::commandTabRefused() const
{
    // A later retry of the refused keys may have taken it since.
    return m_running && m_options.takeOverCommandTab && m_commandTabRefused
           && !m_hotKeys.isRegistered(HotKeyID::commandTab);
}

quint32 AltTabService::carbonModifiers(quint64 flags)
{
    quint32 mask = 0;
    if (flags & SessionEvent::maskCommand)
        mask |= Shortcut::commandMask;
    if (flags & SessionEvent::maskShift)
        mask |= Shortcut::shiftMask;
    if (flags & SessionEvent::maskAlternate)
        mask |= Shortcut::optionMask;
    if (flags & SessionEvent::maskControl)
        mask |= Shortcut::controlMask;
    return mask;
}

std::optional<SessionEvent> AltTabService::handleTapEvent(quint32 type, const SessionEvent &event)
{
    if (type == SessionEvent::tapDisabledByTimeout || type == SessionEvent::tapDisabledByUserInput) {
        if (m_tap)
            m_tap->enable(true);
        return event;
    }
    if (!m_machine)
        return event;
    const quint32 modifiers = carbonModifiers(event.flags);
    AltTabKeyEvent keyEvent;
    if (type == SessionEvent::keyDown)
        keyEvent = AltTabKeyEvent::keyDown(quint32(event.integerValue(SessionEvent::keyboardEventKeycode)), modifiers);
    else if (type == SessionEvent::keyUp)
        keyEvent = AltTabKeyEvent::keyUp(quint32(event.integerValue(SessionEvent::keyboardEventKeycode)));
    else if (type == SessionEvent::flagsChanged)
        keyEvent = AltTabKeyEvent::flagsChanged(modifiers);
    else
        return event;
    const auto [command, swallow] = m_machine->handle(keyEvent);
    const auto result = [&event, swallow = swallow]() -> std::optional<SessionEvent> {
        if (swallow)
            return std::nullopt;
        return event;
    };
    if (!m_session)
        return result();

    using Kind = AltTabCommand::Kind;
    AltTabNavigator nav{m_session->entries().size(), m_session->columns, m_session->selected()};
    switch (command.kind) {
    case Kind::none:
        return result();
    case Kind::next:
        nav.next();
        break;
    case Kind::previous:
        nav.previous();
        break;
    case Kind::move:
        nav.move(command.direction);
        break;
    case Kind::commit:
        commit();
        return result();
    case Kind::cancel:
        stop(false);
        return result();
    case Kind::quitApp: {
        if (!m_session->hasValidSelection())
            return result();
        const qint32 pid = m_session->entries().at(m_session->selected()).window.pid;
        AltTabActions::quit(pid, m_desktop);
        QList<AltTabEntry> remaining = m_session->entries();
        remaining.removeIf([pid](const AltTabEntry &e) { return e.window.pid == pid; });
        m_session->setEntries(remaining);
        nav.setCount(remaining.size());
        break;
    }
    case Kind::closeWindow: {
        if (!m_session->hasValidSelection())
            return result();
        const AltTabEntry chosen = m_session->entries().at(m_session->selected());
        if (!AltTabActions::close(chosen, m_desktop)) {
            m_desktop.beep();
            return result();
        }
        const quint32 id = chosen.window.id;
        m_mru.remove(id);
        m_previews.forget(id);
        QList<AltTabEntry> remaining = m_session->entries();
        remaining.removeIf([id](const AltTabEntry &e) { return e.window.id == id; });
        m_session->setEntries(remaining);
        nav.setCount(remaining.size());
        break;
    }
    }

    // The command changed the selection or the cards.
    if (!m_session)
        return result();
    if (m_session->entries().isEmpty()) {
        stop(false);
        return result();
    }
    if (m_showWork)
        showPanelNow();
    m_session->setSelected(int(nav.index));
    return result();
}
