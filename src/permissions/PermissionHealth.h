#pragma once

#include "permissions/PermHealthLogic.h"

#include <QObject>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

class DesktopFacts;
class SessionEventStream;

// Whether the program's own Accessibility and Screen Recording permissions work, are missing, or
// belong to an older build (stale). Combines the trust answers, a probe event tap and the
// program's own rows in the privacy databases. Published state lives on the main thread.
class PermissionHealth : public QObject
{
    Q_OBJECT

public:
    using Executor = std::function<void(std::function<void()>)>;
    using ExitHandler = std::function<void(int status)>;

    // The desktop says whether the screen may be read; the session's event stream makes the probe tap.
    PermissionHealth(DesktopFacts &desktop, SessionEventStream &events, QObject *parent = nullptr);

    PermHealth accessibility() const { return m_accessibility; }
    PermHealth screenCapture() const { return m_screenCapture; }
    bool recordsReadable() const { return m_recordsReadable; }
    QString detail() const { return m_detail; }
    bool refreshing() const { return m_refreshing; }
    double lastRefresh() const { return m_lastRefresh; }
    bool hasStale() const
    {
        return m_accessibility == PermHealth::stale || m_screenCapture == PermHealth::stale;
    }

    // From any thread: queues a refresh on the main thread. Unforced ones run at most once a
    // second; one under way absorbs every further request.
    void refresh(bool force);

    static void openScreenCaptureSettings();

    // The launch hook of "--perm-health-print <path>": a forced refresh, after which the
    // diagnostic line is written to the path and the process ends.
    void runPrintIfRequested();
    static std::optional<QString> printPath();

    // The program's own rows in the system database, then the user one; readable when at least
    // one of them could be read.
    struct OwnRecords
    {
        QList<TCCEntry> entries;
        bool readable = false;
    };
    static OwnRecords ownRecords(const QString &client);

    // Seams for tests: where the database reading runs (a utility-priority pool by default) and
    // how the print hook ends the process (exit by default).
    void setUtilityQueue(Executor executor) { m_utility = std::move(executor); }
    void setExitHandler(ExitHandler handler) { m_exit = std::move(handler); }

Q_SIGNALS:
    void accessibilityChanged();
    void screenCaptureChanged();
    void recordsReadableChanged();
    // After every applied refresh (whether or not a value changed).
    void refreshed();

private:
    void performRefresh(bool force);
    // Off the main thread: reads the databases.
    static PermHealthLogic::Diagnosis diagnose(const QString &client, bool trusted, std::optional<bool> probe,
                                               bool screenGranted);
    void apply(PermHealth accessibility, PermHealth screenCapture, bool recordsReadable, const QString &line);
    void writeLineAndExit(const QString &line);

    DesktopFacts &m_desktop;
    SessionEventStream &m_events;
    PermHealth m_accessibility;
    PermHealth m_screenCapture;
    bool m_recordsReadable = false;
    QString m_detail;
    bool m_refreshing = false;
    double m_lastRefresh = -std::numeric_limits<double>::infinity();
    Executor m_utility;
    ExitHandler m_exit;
};
