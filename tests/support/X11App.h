#pragma once

#include "XSession.h"

#include "platform/Defaults.h"
#include "shared/AppIdentity.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

// The built application on the test session, with a home, configuration, data, cache and runtime
// folder of its own (so a second copy starts beside the first), its standard error kept.
class X11App
{
public:
    static QString program() { return QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran"); }
    static bool exists() { return QFile::exists(program()); }

    // The modules switched on at the start, by their ids.
    explicit X11App(const QStringList &modules)
    {
        Defaults prefs(AppIdentity::bundleID(), m_home.filePath(QStringLiteral(".config/tessaran")));
        QVariantMap enabled;
        for (const QString &id : modules)
            enabled.insert(id, true);
        prefs.setValue(QStringLiteral("enabledModules"), enabled);
    }
    // A setting of the application's own, stored before it starts.
    void setPreference(const QString &key, const QVariant &value)
    {
        Defaults(AppIdentity::bundleID(), m_home.filePath(QStringLiteral(".config/tessaran"))).setValue(key, value);
    }
    ~X11App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

    bool start(const QStringList &arguments = {})
    {
        if (!m_home.isValid())
            return false;
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.start(program(), arguments);
        return m_process.waitForStarted(30000);
    }

    // Waits for its main window ("Tessaran", as wmctrl lists it); 0 when none came.
    quint32 waitMainWindow(int timeoutMs = 60000)
    {
        quint32 found = 0;
        XSession::waitUntil(
            [&] {
                found = windowTitled(QStringLiteral("Tessaran"));
                return found != 0;
            },
            timeoutMs);
        return found;
    }

    quint32 windowTitled(const QString &title)
    {
        for (const XSession::WmctrlWindow &w : XSession::wmctrlWindows())
            if (w.pid == m_process.processId() && w.title == title)
                return w.id;
        return 0;
    }

    // Waits until its standard error holds `text` (its shortcut listing, say).
    bool waitForLog(const QByteArray &text, int timeoutMs = 60000)
    {
        return XSession::waitUntil([&] { return log().contains(text); }, timeoutMs);
    }

    // Standard error so far (kept across calls).
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QByteArray m_log;
};
