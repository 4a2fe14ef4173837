#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Gives each test its own home folder and system root, and resets every replaceable piece of
// process state (defaults, launch arguments, tool paths, scheduler, accessibility trust).
class TempHomeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home; }
    QString root() const { return m_root; } // the system root ("/Library/..." lands here)
    QString scratch() const { return m_dir.path(); }
    // $XDG_RUNTIME_DIR of the test (mode 0700); the XDG folders of the home are its defaults.
    QString runtime() const { return m_runtime; }

    // Writes a file (creating folders); returns its path.
    QString writeFile(const QString &path, const QByteArray &bytes, int mode = 0644);
    // Writes an executable shell script; returns its path.
    QString writeScript(const QString &path, const QByteArray &body);

    struct ProgramRun
    {
        int status = -1;
        QStringList lines; // standard output, empty lines dropped
        QString errors;
    };
    // Runs the built application with these arguments on the offscreen platform, its home and
    // XDG folders in this test's home, and waits for it to end. `extra` adds to (or replaces in)
    // its environment.
    ProgramRun runApplication(const QStringList &arguments, int timeoutMs = 60000,
                              const QProcessEnvironment &extra = QProcessEnvironment());
    // Later runs start this executable (a copy of the bundle's, say) in place of the built one.
    void useApplication(const QString &executable) { m_application = executable; }
    // The same start for a program that keeps running; the caller ends it with endApplication.
    // `environment` adds to or replaces the variables set here (QT_QPA_PLATFORM=xcb, say).
    std::unique_ptr<QProcess> startApplication(const QStringList &arguments,
                                               const QProcessEnvironment &environment = {});
    // Asks it to quit as a logout does (SIGTERM) and waits; killed, and false, when it does not end.
    static bool endApplication(QProcess &process, int timeoutMs = 30000);
    // Polls the condition until it holds or the time is up; no fixed sleep stands in for a check.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs);

private:
    QTemporaryDir m_dir;
    QString m_home;
    QString m_root;
    QString m_runtime;
    QString m_application;
};

namespace TestSupport {
// A folder for the whole test process; the test main points HOME at it.
QString processHome();
// Desktop entries and MIME associations are looked for only under `base` (its ".local/share",
// "usr/share", ".config" and "etc/xdg"): the machine's own applications never enter a test.
void isolateApplications(const QString &base);
// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME at their defaults under `home` and
// XDG_RUNTIME_DIR at `runtime` (created 0700).
void pointXdgAt(const QString &home, const QString &runtime);
} // namespace TestSupport
