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
    // The test's own programs: first on its PATH, before the system tools the tests run themselves
    // (TestSupport::systemTools). A program the product looks for is there only if the test put it.
    QString programs() const { return m_dir.path() + QStringLiteral("/bin"); }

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
// Desktop entries, MIME associations, icon themes and the desktop's settings are looked for only
// under `base` (its "home/.local/share", "root/usr/share", "home/.config" and "root/etc/xdg"),
// in this process and in the programs it starts: the machine's own never enter a test.
void isolateApplications(const QString &base);

// Seals the process from the machine it runs on, once, before anything reads the environment:
// PATH, XDG_DATA_DIRS and XDG_CONFIG_DIRS are the tests' own, and the desktop session's variables
// (XDG_CURRENT_DESKTOP, TERMINAL, DISPLAY, the session bus …) are gone. `base` is the process's
// temporary home.
void sealFromHost(const QString &base);
// A folder of links to the few host programs the tests run themselves (shells, core utilities,
// the X11 rig and its judges), found once on the host's PATH. Nothing the product looks for on
// PATH (file managers, terminals, settings programs, package tools) is among them.
QString systemTools();
// ToolPaths at its defaults, but for the tools that would answer what the host has installed or
// runs (apt, Flatpak, systemctl, git …): those point under `root`, absent until a test puts one there.
void sealTools(const QString &root);
// A PATH of `folders` first, then the system tools.
QByteArray sealedPath(const QStringList &folders = {});
// A variable as the host had it before the seal: for the X11 rig's own programs (the window
// managers find their themes and system configuration there), never for the product.
QByteArray hostVariable(const char *name);
// A program on the host's own PATH, for the tests that compare with this machine's real tools on
// purpose (dpkg -S over the installed packages, python3 reading a zip); empty when absent.
QString hostProgram(const QString &name);
// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME at their defaults under `home` and
// XDG_RUNTIME_DIR at `runtime` (created 0700).
void pointXdgAt(const QString &home, const QString &runtime);
} // namespace TestSupport
