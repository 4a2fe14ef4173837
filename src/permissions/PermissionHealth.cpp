#include "permissions/PermissionHealth.h"

#include "permissions/PermissionsFlags.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCReader.h"
#include "platform/AccessibilityTrust.h"
#include "platform/DesktopFacts.h"
#include "platform/Dispatch.h"
#include "platform/EventTaps.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/SystemSettings.h"
#include "shared/AppIdentity.h"

#include <cstdio>
#include <cstdlib>

namespace {

const QString kHealthTCCRelative = QStringLiteral("Library/Application Support/com.apple.TCC/TCC.db");
const QString kHealthAccessibility = QStringLiteral("kTCCServiceAccessibility");
const QString kHealthScreenCapture = QStringLiteral("kTCCServiceScreenCapture");

void permissionHealthExit(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

// An active flags-changed tap at the end of the session stream: the system hands one out only to
// a process whose Accessibility grant it really honours. Never scheduled, so it sees no event.
bool permissionHealthProbeTap(SessionEventStream &events)
{
    using Stream = SessionEventStream;
    const std::shared_ptr<EventTap> tap = events.createTap(
        Stream::sessionEventTap, Stream::tailAppendEventTap, Stream::tapOptionDefault,
        Stream::maskBit(SessionEvent::flagsChanged),
        [](quint32, const SessionEvent &event) -> std::optional<SessionEvent> { return event; });
    if (!tap)
        return false;
    tap->enable(false);
    tap->invalidate();
    return true;
}

} // namespace

PermissionHealth::PermissionHealth(DesktopFacts &desktop, SessionEventStream &events, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_events(events),
      m_accessibility(AccessibilityTrust::isTrusted() ? PermHealth::ok : PermHealth::missing),
      m_screenCapture(desktop.preflightScreenCaptureAccess() ? PermHealth::ok : PermHealth::missing),
      m_utility(&Dispatch::globalAsync), m_exit(&permissionHealthExit)
{
}

void PermissionHealth::refresh(bool force)
{
    Dispatch::mainAsync(this, [this, force] { performRefresh(force); });
}

void PermissionHealth::performRefresh(bool force)
{
    if (m_refreshing)
        return;
    if (!force && Dispatch::now() - m_lastRefresh <= 1.0)
        return;
    m_refreshing = true;

    const bool trusted = AccessibilityTrust::isTrusted();
    const bool screenGranted = m_desktop.preflightScreenCaptureAccess();
    std::optional<bool> probe;
    if (trusted)
        probe = permissionHealthProbeTap(m_events);
    const QString client = AppIdentity::bundleID();

    // The read may outlive this object (a page closed meanwhile): it touches nothing of it, and
    // its guard is made here, on the main thread.
    m_utility([guard = QPointer<QObject>(this), this, client, trusted, probe, screenGranted] {
        const PermHealthLogic::Diagnosis d = diagnose(client, trusted, probe, screenGranted);
        const QString line = PermHealthLogic::diagnosticLine(d);
        Dispatch::mainAsync(guard, [this, d, line] { apply(d.accessibility, d.screenCapture, d.readable, line); });
    });
}

PermHealthLogic::Diagnosis PermissionHealth::diagnose(const QString &client, bool trusted, std::optional<bool> probe,
                                                      bool screenGranted)
{
    const OwnRecords records = ownRecords(client);
    PermHealthLogic::Diagnosis d;
    d.trusted = trusted;
    d.screenGranted = screenGranted;
    d.probe = probe;
    d.readable = records.readable;
    d.recordAccessibility = PermHealthLogic::record(records.entries, client, kHealthAccessibility);
    d.recordScreen = PermHealthLogic::record(records.entries, client, kHealthScreenCapture);
    d.accessibility = PermHealthLogic::health(d.recordAccessibility, trusted, probe);
    d.screenCapture = PermHealthLogic::health(d.recordScreen, screenGranted, std::nullopt);
    return d;
}

void PermissionHealth::apply(PermHealth accessibility, PermHealth screenCapture, bool recordsReadable,
                             const QString &line)
{
    if (m_accessibility != accessibility) {
        m_accessibility = accessibility;
        Q_EMIT accessibilityChanged();
    }
    if (m_screenCapture != screenCapture) {
        m_screenCapture = screenCapture;
        Q_EMIT screenCaptureChanged();
    }
    if (m_recordsReadable != recordsReadable) {
        m_recordsReadable = recordsReadable;
        Q_EMIT recordsReadableChanged();
    }
    m_detail = line;
    m_refreshing = false;
    m_lastRefresh = Dispatch::now();
    Q_EMIT refreshed();
    writeLineAndExit(line);
}

PermissionHealth::OwnRecords PermissionHealth::ownRecords(const QString &client)
{
    OwnRecords out;
    const std::pair<QString, TCCSource> databases[] = {
        {FileSystem::systemPath(QLatin1Char('/') + kHealthTCCRelative), TCCSource::system},
        {FileSystem::homePath(kHealthTCCRelative), TCCSource::user},
    };
    for (const auto &[path, source] : databases) {
        const TCCReadResult read = TCCReader::read(path, source);
        if (!read.ok())
            continue;
        out.readable = true;
        for (const TCCEntry &e : read.entries) {
            if (e.client == client)
                out.entries.append(e);
        }
    }
    return out;
}

void PermissionHealth::writeLineAndExit(const QString &line)
{
    const auto path = printPath();
    if (!path)
        return;
    // Asked for a file and not given one is a failure the caller must be able to see.
    if (const auto error = FileSystem::atomicWrite(*path, (line + QLatin1Char('\n')).toUtf8())) {
        const QByteArray text = (QStringLiteral("Tessaran: izin tanı satırı yazılamadı (") + *path +
                                 QStringLiteral("): ") + error->message + QLatin1Char('\n'))
                                    .toUtf8();
        std::fputs(text.constData(), stderr);
        std::fflush(stderr);
        m_exit(1);
        return;
    }
    m_exit(0);
}

void PermissionHealth::openScreenCaptureSettings()
{
    SystemSettings::open(TCCCatalog::info(kHealthScreenCapture).settingsURL());
}

std::optional<QString> PermissionHealth::printPath()
{
    return LaunchArgs::value(PermissionsFlags::healthPrint);
}

void PermissionHealth::runPrintIfRequested()
{
    if (!printPath())
        return;
    refresh(true);
}
