#include "winkeys/WinKeysService.h"

#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/InputSourceSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/Workspace.h"
#include "shared/AppIdentity.h"
#include "shared/FileErrorText.h"
#include "winkeys/WinKeysFlags.h"
#include "winkeys/WinKeysPrefs.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/WinLayoutGenerator.h"
#include "winkeys/WinLayoutIcon.h"
#include "winkeys/WinLayoutXkb.h"
#include "winkeys/WinScanMap.h"

#include <QFile>
#include <QPointer>
#include <sys/stat.h>

namespace {

bool isGeneratedSourceID(const QString &id)
{
    return id.startsWith(WinLayouts::xkbLayout + QLatin1Char('(')) || id.startsWith(AppIdentity::keyboardLayoutBundleID) ||
           id.startsWith(AppIdentity::legacyKeyboardLayoutBundleID);
}

QString xkbFailureText(const QString &prefix, const WinLayoutXkb::Failure &failure)
{
    if (failure.reason.isEmpty())
        return prefix + FileErrorText::posix(failure.code, failure.path);
    return prefix + QStringLiteral("“") + FileSystem::abbreviateHome(failure.path, FileSystem::homeFolder()) +
           QStringLiteral("” ") + failure.reason;
}

std::optional<QString> frontmostBundleID(const Desktop &desktop)
{
    const auto pid = desktop.frontmostApplicationPid();
    if (!pid)
        return std::nullopt;
    for (const RunningApplication &app : desktop.runningApplications())
        if (app.pid == *pid)
            return app.bundleID;
    return std::nullopt;
}

} // namespace

WinKeysService::WinKeysService(Desktop &desktop, Workspace &workspace, SessionEventStream &events,
                               Defaults &defaults, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_workspace(workspace), m_events(events), m_defaults(defaults)
{
    const QStringList args = LaunchArgs::all();
    const qsizetype flag = args.indexOf(WinKeysFlags::folder.text(), 1);
    if (flag >= 0 && flag + 1 < args.size()) {
        m_folder = args.at(flag + 1);
        m_debugFolder = true;
    } else {
        m_folder = WinLayoutXkb::defaultRoot();
    }
    m_detectedKeyboard = InputSources::keyboardIsISO() ? MacKeyboardKind::iso : MacKeyboardKind::ansi;

    // On a PC keyboard the left Alt stays Alt (Alt+Tab, Alt+F4, menus) unless the user asks.
    m_build = WinLayoutBuildOptions{m_detectedKeyboard, AltGrMode::rightOptionOnly};
    if (const auto build = WinKeysPrefs::build.read(m_defaults))
        m_build = *build;
    // Judging the installed files builds the dead keys' Compose block, a few milliseconds that
    // held back the first window, which never shows them.
    m_filesHeld = true;
    refresh();
    Dispatch::afterFirstWindow(this, [this] {
        if (readFilesIfHeld())
            Q_EMIT changed();
    });
}

bool WinKeysService::readFilesIfHeld()
{
    if (!m_filesHeld)
        return false;
    m_filesHeld = false;
    refreshFiles();
    return true;
}

WinKeysService::~WinKeysService()
{
    tearDownTap();
}

void WinKeysService::setActiveShortcuts(std::function<QSet<WinShortcutLogic::Combo>()> provider)
{
    m_activeShortcuts = std::move(provider);
}

const WinShortcutOptions &WinKeysService::options() const
{
    // Read at first need: the defaults list the installed terminals, which takes reading every
    // desktop entry, and a service that is off never needs them.
    if (!m_options) {
        const auto stored = WinKeysPrefs::shortcuts.read(m_defaults);
        m_options = stored ? *stored : WinShortcutOptions{};
    }
    return *m_options;
}

void WinKeysService::setOptions(const WinShortcutOptions &options)
{
    m_options = options;
    Q_EMIT changed();
    saveOptions();
}

void WinKeysService::setBuild(const WinLayoutBuildOptions &build)
{
    m_build = build;
    saveBuild();
    refresh(); // whether the installed file is still what would be written
}

void WinKeysService::saveOptions()
{
    WinKeysPrefs::shortcuts.write(m_defaults, options());
    if (m_wanted)
        setWanted(*m_wanted);
}

void WinKeysService::saveBuild()
{
    WinKeysPrefs::build.write(m_defaults, m_build);
    refresh();
}

void WinKeysService::setWanted(bool wanted)
{
    m_wanted = wanted;
    const bool run = wanted && AccessibilityTrust::isTrusted() && options().anyEnabled();
    const bool flags = run && options().needsFlags();
    if (m_tap) {
        if (run && flags == m_tapHasFlags)
            return;
        tearDownTap();
    }
    if (run && !m_tap)
        createTap(flags);
}

void WinKeysService::createTap(bool flags)
{
    QPointer<WinKeysService> self(this);
    auto tap =
        m_events.createTap(SessionEventStream::sessionEventTap, SessionEventStream::headInsertEventTap,
                           SessionEventStream::tapOptionDefault, flags ? wideMask : narrowMask,
                           [self](quint32 type, const SessionEvent &event) -> std::optional<SessionEvent> {
                               if (!self)
                                   return event;
                               return self->handle(type, event);
                           });
    if (!tap) {
        m_tapActive = false;
        Q_EMIT changed();
        return;
    }
    m_tap = tap;
    m_tap->setScheduled(true);
    m_tap->enable(true);
    m_frontApp = frontmostBundleID(m_desktop);
    m_activationObserver = connect(&m_desktop, &Desktop::applicationActivated, this,
                                   [this](const RunningApplication &app) { m_frontApp = app.bundleID; });
    m_tapHasFlags = flags;
    m_tapActive = true;
    Q_EMIT changed();
}

void WinKeysService::tearDownTap()
{
    if (!m_tap)
        return;
    m_tap->enable(false);
    m_tap->invalidate();
    m_tap->setScheduled(false);
    disconnect(m_activationObserver);
    m_tap.reset();
    m_tapActive = false;
    m_winKey.reset();
    m_rewrittenKeys.clear();
    Q_EMIT changed();
}

void WinKeysService::refresh()
{
    // The session's layouts change by other programs too (setxkbmap, the desktop's settings).
    if (InputSourceSystem *system = InputSources::system(); system != m_watchedSystem) {
        if (m_watchedSystem)
            disconnect(m_watchedSystem, nullptr, this, nullptr);
        m_watchedSystem = system;
        if (system)
            connect(system, &InputSourceSystem::changed, this, &WinKeysService::refresh);
    }
    if (!m_filesHeld)
        refreshFiles();
    if (!m_debugFolder) {
        QSet<WinLayoutID> registered;
        QSet<WinLayoutID> enabled;
        for (WinLayoutID id : WinLayouts::allCases)
            if (const auto source = inputSource(WinLayouts::inputSourceID(id), true)) {
                registered.insert(id);
                if (source->enabled)
                    enabled.insert(id);
            }
        if (registered != m_registered)
            m_registered = registered;
        if (enabled != m_enabled)
            m_enabled = enabled;
    }
    if (const auto current = InputSources::currentKeyboardLayout()) {
        m_currentSourceID = current->id;
        m_currentSourceName = current->localizedName;
        // The way back is the layout in use before ours, however ours was chosen (the desktop's
        // indicator or a key switch the group here without asking us).
        if (!currentIsOurs()) {
            m_lastSeenOther = m_currentSourceID;
        } else if (!m_lastSeenOther.isEmpty()) {
            if (WinKeysPrefs::lastMacLayout.read(m_defaults).value_or(QString()) != m_lastSeenOther)
                WinKeysPrefs::lastMacLayout.write(m_defaults, m_lastSeenOther);
            m_lastSeenOther.clear();
        }
    }
    Q_EMIT changed();
}

QStringList WinKeysService::composeFiles() const
{
    // A trial folder keeps the user's own Compose files out of it.
    if (m_debugFolder)
        return {m_folder + QStringLiteral("/XCompose")};
    return WinLayoutCompose::targets();
}

QStringList WinKeysService::composeLeftOut() const
{
    QStringList shared;
    for (const InputSource &source : InputSources::list(std::nullopt, InputSources::typeKeyboardLayout, false)) {
        if (isGeneratedSourceID(source.id))
            continue;
        if (const auto outputs = InputSources::keyOutputs(source.id))
            for (const QString &keysym : WinLayoutCompose::sharedDeadKeys(*outputs))
                if (!shared.contains(keysym))
                    shared.append(keysym);
    }
    shared.sort();
    return shared;
}

WinKeysService::FilesStamp WinKeysService::filesStamp() const
{
    FilesStamp stamp;
    stamp.build = m_build;
    stamp.composeLeftOut = composeLeftOut();
    QStringList paths{WinLayoutXkb::symbolsPath(m_folder), WinLayoutXkb::rulesPath(m_folder)};
    paths += composeFiles();
    for (const QString &path : paths) {
        struct stat st;
        stamp.files.append({path, ::stat(QFile::encodeName(path).constData(), &st) == 0 ? FileSystem::Stamp::of(st)
                                                                                          : FileSystem::Stamp{}});
    }
    return stamp;
}

void WinKeysService::refreshFiles()
{
    const QString folder = m_folder;
    const WinLayoutBuildOptions build = m_build;
    const QStringList compose = composeFiles();
    const QStringList leftOut = composeLeftOut();
    if (!WinLayoutXkb::rulesLarge(folder)) {
        ++m_filesGeneration;
        m_filesReading.reset();
        m_filesRead.reset();
        applyFiles(WinLayoutXkb::state(folder, build, compose, leftOut));
        return;
    }
    // A large evdev.xml is read once per change of the files: a refresh that finds them as they
    // were read (or are being read) keeps that answer.
    const FilesStamp stamp = filesStamp();
    if (m_filesReading ? *m_filesReading == stamp : m_filesRead == stamp)
        return;
    const quint64 generation = ++m_filesGeneration;
    m_filesReading = stamp;
    // The page keeps what it showed until the worker is done.
    if (!m_files)
        m_files = std::make_unique<Dispatch::SerialQueue>(QStringLiteral("winkeys.files"));
    QPointer<WinKeysService> self(this);
    m_files->async([self, folder, build, compose, leftOut, generation] {
        const WinLayoutXkb::State state = WinLayoutXkb::state(folder, build, compose, leftOut);
        Dispatch::mainAsync([self, state, generation] {
            if (!self || generation != self->m_filesGeneration)
                return;
            self->m_filesRead = self->m_filesReading;
            self->m_filesReading.reset();
            self->applyFiles(state);
            Q_EMIT self->changed();
        });
    });
}

void WinKeysService::applyFiles(const WinLayoutXkb::State &state)
{
    m_installed = state.installed;
    // A symbols file that is not what we would write now, or rules that lost our entry, offer an
    // update.
    m_installedCurrent = state.current;
    m_rulesProblem.reset();
    if (state.rulesProblem)
        m_rulesProblem = xkbFailureText(QStringLiteral("Kurulamaz: "), *state.rulesProblem);
}

void WinKeysService::onFiles(std::function<std::optional<WinLayoutXkb::Failure>()> work,
                             std::function<void(const std::optional<WinLayoutXkb::Failure> &)> done)
{
    if (!WinLayoutXkb::rulesLarge(m_folder)) {
        done(work());
        return;
    }
    if (!m_files)
        m_files = std::make_unique<Dispatch::SerialQueue>(QStringLiteral("winkeys.files"));
    QPointer<WinKeysService> self(this);
    m_files->async([self, work = std::move(work), done = std::move(done)] {
        const std::optional<WinLayoutXkb::Failure> failure = work();
        Dispatch::mainAsync([self, failure, done] {
            if (self)
                done(failure);
        });
    });
}

void WinKeysService::install()
{
    m_lastError.reset();
    const QString folder = m_folder;
    const WinLayoutBuildOptions build = m_build;
    QPointer<WinKeysService> self(this);
    const QStringList compose = composeFiles();
    const QStringList leftOut = composeLeftOut();
    onFiles([folder, build, compose, leftOut] { return WinLayoutXkb::install(folder, build, compose, leftOut); },
            [self](const std::optional<WinLayoutXkb::Failure> &failure) {
                if (self)
                    self->finishInstall(failure);
            });
}

void WinKeysService::finishInstall(const std::optional<WinLayoutXkb::Failure> &failure)
{
    if (failure) {
        m_lastError = xkbFailureText(QStringLiteral("Kurulamadı: "), *failure);
    } else if (!m_debugFolder) {
        // The simulated input sources read Mac key-layout data.
        for (WinLayoutID id : WinLayouts::allCases)
            InputSources::registerLayout({WinLayouts::inputSourceID(id), WinLayouts::displayName(id),
                                          InputSources::typeKeyboardLayout, false,
                                          WinLayoutGenerator::keylayoutXML(id, m_build).toUtf8(),
                                          WinLayoutIcon::groupShortName(id)});
        // A session's own layouts are the user's to choose: each goes in by its row's button, so
        // installing never crowds the keymap's four groups with layouts nobody asked for.
        if (sessionLayouts()) {
            // A layout of ours in use keeps the keymap it was built with until the keymap is
            // built again from the new file.
            if (!m_enabled.isEmpty())
                InputSources::rebuild();
            refresh();
            return;
        }
        QList<WinLayoutID> refused;
        int added = 0;
        for (WinLayoutID id : WinLayouts::allCases) {
            const auto source = inputSource(WinLayouts::inputSourceID(id), true);
            if (!source)
                continue;
            if (!InputSources::enable(WinLayouts::inputSourceID(id)))
                refused << id;
            else if (!source->enabled)
                ++added;
        }
        noteRefused(refused, added);
    }
    refresh();
}

void WinKeysService::noteRefused(const QList<WinLayoutID> &refused, int added)
{
    if (refused.isEmpty())
        return;
    QStringList names;
    for (WinLayoutID id : refused)
        names << WinLayouts::shortName(id);
    const bool full = sessionLayouts() && enabledLayouts().size() + added >= sessionLayoutLimit;
    m_lastError = QStringLiteral("Oturuma eklenmedi: ") + names.join(QStringLiteral(", ")) +
                  (full ? QStringLiteral(". Bir X11 oturumu en çok %1 klavye düzeni tutar; oturumun "
                                         "düzenlerinden birini masaüstünün klavye ayarlarında "
                                         "çıkarınca eklenebilir.")
                              .arg(sessionLayoutLimit)
                        : QStringLiteral(". Oturumun klavye düzenleri okunamadı."));
}

void WinKeysService::uninstall()
{
    m_lastError.reset();
    if (currentIsOurs())
        restoreMacLayout();
    if (!m_debugFolder)
        for (WinLayoutID id : WinLayouts::allCases)
            if (inputSource(WinLayouts::inputSourceID(id), true))
                InputSources::disable(WinLayouts::inputSourceID(id));
    const QString folder = m_folder;
    // Every file a reader may take, so a block written under another XCOMPOSEFILE goes too.
    const QStringList compose = m_debugFolder ? composeFiles() : WinLayoutCompose::candidates();
    QPointer<WinKeysService> self(this);
    onFiles([folder, compose] { return WinLayoutXkb::uninstall(folder, compose); },
            [self](const std::optional<WinLayoutXkb::Failure> &failure) {
                if (!self)
                    return;
                if (failure)
                    self->m_lastError = xkbFailureText(QStringLiteral("Kaldırılamadı: "), *failure);
                self->refresh();
            });
}

void WinKeysService::revealInFinder()
{
    const QString symbols = WinLayoutXkb::symbolsPath(m_folder);
    m_workspace.activateFileViewerSelecting({FileSystem::exists(symbols) ? symbols : m_folder});
}

std::optional<InputSource> WinKeysService::inputSource(const QString &id, bool includeAllInstalled) const
{
    const QList<InputSource> found = InputSources::list(id, std::nullopt, includeAllInstalled);
    return found.isEmpty() ? std::nullopt : std::optional<InputSource>(found.first());
}

std::optional<InputSource> WinKeysService::fallbackMacLayout() const
{
    for (const InputSource &source :
         InputSources::list(std::nullopt, InputSources::typeKeyboardLayout, false))
        if (!isGeneratedSourceID(source.id))
            return source;
    return std::nullopt;
}

bool WinKeysService::currentIsOurs() const
{
    for (WinLayoutID id : WinLayouts::allCases)
        if (m_currentSourceID == WinLayouts::inputSourceID(id))
            return true;
    return false;
}

void WinKeysService::select(WinLayoutID layout)
{
    refresh();
    if (!currentIsOurs() && !m_currentSourceID.isEmpty())
        WinKeysPrefs::lastMacLayout.write(m_defaults, m_currentSourceID);
    if (const auto source = inputSource(WinLayouts::inputSourceID(layout), false))
        InputSources::select(source->id);
    refresh();
}

bool WinKeysService::sessionLayouts() const
{
    return InputSources::system() != nullptr;
}

QList<InputSource> WinKeysService::enabledLayouts() const
{
    return InputSources::list(std::nullopt, InputSources::typeKeyboardLayout, false);
}

void WinKeysService::selectSource(const QString &id)
{
    if (const auto layout = ourLayout(id)) {
        select(*layout);
        return;
    }
    InputSources::select(id);
    refresh();
}

bool WinKeysService::enable(WinLayoutID layout)
{
    m_lastError.reset();
    const bool started = InputSources::enable(WinLayouts::inputSourceID(layout));
    if (!started)
        noteRefused({layout}, 0);
    refresh();
    return started;
}

std::optional<WinLayoutID> WinKeysService::ourLayout(const QString &sourceID)
{
    for (WinLayoutID id : WinLayouts::allCases)
        if (sourceID == WinLayouts::inputSourceID(id))
            return id;
    return std::nullopt;
}

void WinKeysService::restoreMacLayout()
{
    const QString id = WinKeysPrefs::lastMacLayout.read(m_defaults).value_or(fallbackMacLayoutID);
    auto source = inputSource(id, false);
    if (!source)
        source = fallbackMacLayout();
    if (source)
        InputSources::select(source->id);
    refresh();
}

QString WinKeysService::lastMacLayoutName() const
{
    // While none of ours is in use, the layout really in use is the way back (the desktop's
    // indicator may have moved to another one since ours was left); else the one used before ours.
    QString id = currentIsOurs() ? QString() : m_currentSourceID;
    if (id.isEmpty())
        id = WinKeysPrefs::lastMacLayout.read(m_defaults).value_or(QString());
    if (!id.isEmpty())
        if (const auto source = inputSource(id, true))
            return source->localizedName;
    return unknownLayoutName();
}

std::optional<std::pair<QString, KeyTable>> WinKeysService::macLayoutTable()
{
    refresh();
    const bool ours = currentIsOurs();
    const QString id = ours ? WinKeysPrefs::lastMacLayout.read(m_defaults).value_or(QString()) : m_currentSourceID;
    auto source = id.isEmpty() ? std::nullopt : inputSource(id, true);
    if (!source) {
        if (ours)
            return std::nullopt;
        source = InputSources::currentKeyboardLayout();
        if (!source)
            return std::nullopt;
    }
    QList<int> codes = WinScanMap::table().values();
    codes << 10 << 50;
    KeyTable table;
    if (const auto outputs = InputSources::keyOutputs(source->id)) {
        // A layout of the X11 session: what the server's keymap types.
        for (int code : codes) {
            if (code == 49 || code == 65 || !outputs->contains(code))
                continue;
            const std::array<QString, 4> &out = outputs->value(code);
            table.keys[code] = {{KeyTable::Combo::base, out[0]},
                                {KeyTable::Combo::shift, out[1]},
                                {KeyTable::Combo::alt, out[2]},
                                {KeyTable::Combo::shiftAlt, out[3]}};
        }
        return std::pair{source->localizedName, table};
    }
    if (source->layoutData.isEmpty())
        return std::nullopt;
    const int keyboardType = InputSources::keyboardType();
    for (int code : codes) {
        if (code == 49 || code == 65)
            continue;
        table.keys[code] = {
            {KeyTable::Combo::base, translate(code, 0, source->layoutData, keyboardType)},
            {KeyTable::Combo::shift, translate(code, 2, source->layoutData, keyboardType)},
            {KeyTable::Combo::alt, translate(code, 8, source->layoutData, keyboardType)},
            {KeyTable::Combo::shiftAlt, translate(code, 10, source->layoutData, keyboardType)}};
    }
    return std::pair{source->localizedName, table};
}

QString WinKeysService::translate(int keyCode, int modifierState, const QByteArray &layout, int keyboardType)
{
    QString deadState;
    const QString text = InputSources::translate(layout, keyCode, modifierState, keyboardType, &deadState);
    if (deadState.isEmpty())
        return text;
    // A dead key: Space after it gives the accent on its own.
    return ParsedKeylayout::deadMarker + InputSources::translate(layout, 49, 0, keyboardType, &deadState);
}

std::optional<QStringList> WinKeysService::keyboardSettingsCommand()
{
    struct Known
    {
        QStringList desktops; // XDG_CURRENT_DESKTOP names
        QStringList command;
    };
    static const QList<Known> known{
        {{QStringLiteral("GNOME"), QStringLiteral("Unity")},
         {QStringLiteral("gnome-control-center"), QStringLiteral("keyboard")}},
        {{QStringLiteral("KDE")}, {QStringLiteral("systemsettings"), QStringLiteral("kcm_keyboard")}},
        {{QStringLiteral("KDE")}, {QStringLiteral("systemsettings5"), QStringLiteral("kcm_keyboard")}},
        {{QStringLiteral("XFCE")}, {QStringLiteral("xfce4-keyboard-settings")}},
        {{QStringLiteral("LXQt")}, {QStringLiteral("lxqt-config-input")}},
        {{QStringLiteral("X-Cinnamon"), QStringLiteral("Cinnamon")},
         {QStringLiteral("cinnamon-settings"), QStringLiteral("keyboard")}},
        {{QStringLiteral("MATE")}, {QStringLiteral("mate-keyboard-properties")}},
    };
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto onPath = [](const Known &entry) { return !findExecutable(entry.command.first()).isEmpty(); };
    for (const QString &desktop : desktops)
        for (const Known &entry : known)
            if (entry.desktops.contains(desktop, Qt::CaseInsensitive) && onPath(entry))
                return entry.command;
    for (const Known &entry : known)
        if (onPath(entry))
            return entry.command;
    return std::nullopt;
}

bool WinKeysService::openKeyboardSettings()
{
    const auto command = keyboardSettingsCommand();
    if (!command)
        return false;
    if (const auto error = m_workspace.launch(*command)) {
        m_lastError = *error;
        Q_EMIT changed();
        return false;
    }
    return true;
}

SessionEvent WinKeysService::handle(quint32 type, SessionEvent event)
{
    if (type == SessionEvent::tapDisabledByTimeout || type == SessionEvent::tapDisabledByUserInput) {
        if (m_tap)
            m_tap->enable(true);
        return event;
    }
    if (event.integerValue(SessionEvent::eventSourceUserData) == marker)
        return event;
    if (type == SessionEvent::leftMouseDown || type == SessionEvent::rightMouseDown ||
        type == SessionEvent::otherMouseDown) {
        m_winKey.reset();
        return event;
    }
    if (type == SessionEvent::flagsChanged) {
        if (m_winKey.update(WinMods::fromEventFlags(event.flags), Dispatch::now())) {
            QPointer<WinKeysService> self(this);
            Dispatch::mainAsync([self] {
                if (self)
                    self->performWinKeyAction();
            });
        }
        return event;
    }
    if (type != SessionEvent::keyDown && type != SessionEvent::keyUp)
        return event;
    if (type == SessionEvent::keyDown)
        m_winKey.reset();

    const qint64 code = event.integerValue(SessionEvent::keyboardEventKeycode);
    const QSet<WinShortcutLogic::Combo> active =
        m_activeShortcuts ? m_activeShortcuts() : QSet<WinShortcutLogic::Combo>();
    const auto result =
        WinShortcutLogic::remap(code, WinMods::fromEventFlags(event.flags), m_frontApp, options(), active);
    qint64 sentCode = result ? result->code : code;
    if (type == SessionEvent::keyDown)
        m_rewrittenKeys.insert(code, sentCode);
    else if (const auto it = m_rewrittenKeys.constFind(code); it != m_rewrittenKeys.constEnd())
        sentCode = m_rewrittenKeys.take(code); // the key goes up on the code it went down on
    if (sentCode != code)
        event.setIntegerValue(SessionEvent::keyboardEventKeycode, sentCode);
    if (result)
        event.flags = mergedFlags(event.flags, result->mods, sentCode >= 123 && sentCode <= 126);
    return event;
}

quint64 WinKeysService::mergedFlags(quint64 flags, WinMods mods, bool arrow)
{
    const quint64 cleared = SessionEvent::maskShift | SessionEvent::maskControl |
                            SessionEvent::maskAlternate | SessionEvent::maskCommand |
                            SessionEvent::maskNumericPad | SessionEvent::maskSecondaryFn | 0x7F |
                            SessionEvent::deviceRightControl;
    quint64 out = flags & ~cleared;
    if (mods.contains(WinMods::shift)) {
        out |= SessionEvent::maskShift;
        const quint64 shiftDevices = flags & (SessionEvent::deviceLeftShift | SessionEvent::deviceRightShift);
        out |= shiftDevices ? shiftDevices : SessionEvent::deviceLeftShift;
    }
    if (mods.contains(WinMods::control))
        out |= SessionEvent::maskControl | SessionEvent::deviceLeftControl;
    if (mods.contains(WinMods::option))
        out |= SessionEvent::maskAlternate | SessionEvent::deviceLeftAlternate;
    if (mods.contains(WinMods::command))
        out |= SessionEvent::maskCommand | SessionEvent::deviceLeftCommand;
    if (mods.contains(WinMods::function) || arrow)
        out |= SessionEvent::maskSecondaryFn;
    if (arrow || (flags & SessionEvent::maskNumericPad))
        out |= SessionEvent::maskNumericPad;
    return out;
}

void WinKeysService::performWinKeyAction()
{
    switch (options().winKey) {
    case WinKeyAction::off:
        return;
    case WinKeyAction::spotlight:
        for (quint32 type : {SessionEvent::keyDown, SessionEvent::keyUp}) {
            SessionEvent event = SessionEvent::key(type, 49, SessionEvent::maskCommand);
            event.setIntegerValue(SessionEvent::eventSourceUserData, marker);
            m_events.post(event, SessionEventStream::sessionEventTap);
        }
        return;
    case WinKeyAction::launchpad:
        // This desktop has no launcher of its own to call up: the applications folder stands in.
        if (m_openApplications)
            m_openApplications();
        return;
    }
}
