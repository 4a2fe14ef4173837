#include "sdk/SdkStore.h"

#include "app/CommandRunner.h"
#include "env/EnvStore.h"
#include "env/PathAnalysis.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LoginShell.h"
#include "platform/Process.h"
#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"
#include "sdk/SdkDefault.h"
#include "sdk/SdkScan.h"
#include "shared/FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

SdkStore::SdkStore(EnvStore &env, QObject *parent) : QObject(parent), m_env(env) {}

void SdkStore::setMessage(const std::optional<QString> &message)
{
    m_message = message;
    Q_EMIT changed();
}

SdkRoots SdkStore::roots() const
{
    return SdkRoots::forHome(m_env.homePath());
}

SdkStore::Capture SdkStore::capture(const QString &program, const QStringList &arguments,
                                    const std::optional<QMap<QString, QString>> &environment,
                                    const QString &directory, double timeout, const Timing &timing)
{
    Process::Launch launch;
    launch.program = program;
    launch.arguments = arguments;
    launch.environment = environment;
    launch.workingDirectory = directory;
    launch.errorIntoOutput = true;
    launch.newSession = true;
    std::unique_ptr<Process> child = Process::spawn(launch);
    if (!child)
        return Capture{{}, false, false, false};
    std::mutex lock;
    QByteArray output;
    QByteArray ignored;
    // The drain is bounded: a background job of the user's rc files may hold the pipe open. So is
    // the output: a start file that prints without end ends the shell at the cap.
    const bool timedOut =
        child->waitCollecting(timeout, child->cappedReader(output, &lock),
                              child->cappedReader(ignored, &lock), timing.killGrace, timing.drainLimit);
    std::lock_guard guard(lock);
    return Capture{output, timedOut, true, child->outputOverflowed()};
}

void SdkStore::scan()
{
    if (m_scanning)
        return;
    m_scanning = true;
    Q_EMIT changed();
    const SdkRoots scanRoots = roots();
    const Timing timing = m_timing;
    const QString searchPath = qEnvironmentVariable("PATH");
    QPointer<SdkStore> self(this);
    Dispatch::globalAsync([self, scanRoots, timing, searchPath] {
        const Capture listing = capture(ToolPaths::path(QStringLiteral("java_home")), {QStringLiteral("-V")},
                                        std::nullopt, QString(), timing.javaHomeTimeout, timing);
        const QString text = QString::fromUtf8(listing.output);
        QMap<SdkLanguage, QList<SdkInstall>> found;
        for (SdkLanguage lang : SdkLanguages::allCases)
            found.insert(lang, SdkScan::installs(lang, scanRoots, text));
        const QString source = SdkScan::packageSource(scanRoots);
        const SdkPackageManager manager = SdkScan::packageManager(scanRoots, searchPath);
        Dispatch::mainAsync([self, found, source, manager] {
            if (!self)
                return;
            self->m_installs = found;
            self->m_packageSource = source;
            self->m_packageManager = manager;
            self->m_scanning = false;
            self->m_scanned = true;
            Q_EMIT self->changed();
            self->runProbe();
        });
    });
}

void SdkStore::runProbe()
{
    if (m_probing)
        return;
    m_probing = true;
    m_probeError.reset();
    Q_EMIT changed();
    const QString home = m_env.homePath();
    const bool dryRun = m_env.dryRun();
    const Timing timing = m_timing;
    QPointer<SdkStore> self(this);
    Dispatch::globalAsync([self, home, dryRun, timing] {
        const QString shell = LoginShell::program();
        const Capture run =
            capture(shell, LoginShell::arguments(SdkProbe::script()),
                    LoginShell::environment(shell, home, dryRun), home, timing.probeTimeout, timing);
        const SdkProbe::Result result = SdkProbe::parse(QString::fromUtf8(run.output));
        Dispatch::mainAsync([self, result, run, shell] {
            if (!self)
                return;
            self->m_probing = false;
            if (!run.started) {
                // Unknown, not absent: nothing is claimed about what the shell would run.
                self->m_probe.reset();
                self->m_probeError = QStringLiteral("Kabuk başlatılamadı (") + shell +
                                     QStringLiteral("); etkin sürümler bilinmiyor.");
            } else {
                self->m_probe = result;
                if (run.tooLarge)
                    self->m_probeError = QStringLiteral(
                        "Kabuk 1 MB'tan fazla çıktı verdi ve durduruldu; etkin sürümler eksik olabilir.");
                else if (run.timedOut)
                    self->m_probeError =
                        QStringLiteral("Kabuk 8 sn içinde yanıt vermedi; etkin sürümler eksik olabilir.");
            }
            Q_EMIT self->changed();
            if (std::exchange(self->m_probeAgain, false))
                self->runProbe();
        });
    });
}

QList<SdkInstall> SdkStore::installs(SdkLanguage lang) const
{
    QList<SdkInstall> list = m_installs.value(lang);
    if (!m_probe || SdkProbe::activeInstall(lang, *m_probe, list, &SdkStore::resolvedPath))
        return list;
    if (const auto found = SdkProbe::installFromActive(lang, *m_probe, &SdkStore::resolvedPath)) {
        list.append(*found);
        std::stable_sort(list.begin(), list.end(),
                         [](const SdkInstall &a, const SdkInstall &b) { return a.precedes(b); });
    }
    return list;
}

QString SdkStore::sourceTitle(const SdkInstall &install) const
{
    return install.tool == SdkTool::package ? m_packageSource : SdkTools::rawValue(install.tool);
}

QStringList SdkStore::installHints(SdkLanguage lang) const
{
    return SdkLanguages::installHints(lang, m_packageManager);
}

std::optional<SdkInstall> SdkStore::defaultInstall(SdkLanguage lang) const
{
    return SdkDefault::current(lang, installs(lang), m_env.config(), m_env.homePath());
}

std::optional<SdkInstall> SdkStore::activeInstall(SdkLanguage lang) const
{
    if (!m_probe)
        return std::nullopt;
    return SdkProbe::activeInstall(lang, *m_probe, installs(lang), &SdkStore::resolvedPath);
}

QString SdkStore::resolvedPath(const QString &path)
{
    return SdkFileManager::standard().resolve(path);
}

void SdkStore::setDefault(const std::optional<SdkInstall> &install, SdkLanguage lang)
{
    const QList<SdkInstall> list = installs(lang);
    const QString home = m_env.homePath();
    const bool saved = m_env.update(
        [&](EnvConfig &config) { config = SdkDefault::applying(install, lang, list, config, home); });
    const QString title = SdkLanguages::title(lang);
    if (!saved) {
        QString reason = m_env.message().value_or(QString());
        reason.remove(QRegularExpression(QStringLiteral("^Kaydedilemedi: ")));
        setMessage(title + QStringLiteral(" varsayılanı kaydedilemedi: ") + reason);
        return;
    }
    if (install)
        setMessage(title + QStringLiteral(" varsayılanı ") + install->version + QStringLiteral(" (") +
                   install->vendor + QStringLiteral(").") +
                   (m_env.shellLinked() ? QStringLiteral(" Yeni uçbirim pencereleri bunu kullanır.")
                                      : QStringLiteral(" Uçbirimin görmesi için “Kabuğa Bağla”.")));
    else
        setMessage(
            title +
            QStringLiteral(" için Tessaran varsayılanı kaldırıldı; sistem ya da sürüm yöneticisi seçer."));
    if (m_env.shellLinked())
        runFreshProbe();
}

void SdkStore::runFreshProbe()
{
    // A probe still running may have read the old env.sh: one more after it.
    if (m_probing)
        m_probeAgain = true;
    else
        runProbe();
}

void SdkStore::writeVersionFile(const SdkInstall &install, const QString &folder)
{
    const auto [name, text] = SdkDefault::versionFile(install);
    const QString path = QDir(folder).filePath(name);
    QByteArray bytes = text.toUtf8();
    int mode = 0644;
    // A global.json holds more than the version (roll-forward rules, other tools' settings):
    // only "sdk"."version" changes, and a file that is not JSON is left alone.
    if (install.lang == SdkLanguage::dotnet) {
        const SettingsFile::ReadResult read =
            SettingsFile::readBounded(path, SettingsFile::settingsLimit, SettingsFile::Links::follow);
        const QString quoted = QStringLiteral("“") + name + QStringLiteral("” ");
        if (read.state == SettingsFile::State::damaged)
            return setMessage(quoted + QStringLiteral("okunamadı; dosya değiştirilmedi."));
        if (read.state == SettingsFile::State::read) {
            const std::optional<QByteArray> edited = SdkDefault::withSdkVersion(read.bytes, install.version);
            if (!edited)
                return setMessage(quoted + QStringLiteral("geçerli bir JSON belgesi değil; dosya değiştirilmedi."));
            bytes = *edited;
            struct stat st;
            if (::stat(QFile::encodeName(path).constData(), &st) == 0)
                mode = int(st.st_mode & 07777);
        }
    }
    if (const auto failure = FileSystem::atomicWrite(path, bytes, mode))
        setMessage(name + QStringLiteral(" yazılamadı: ") + FileErrorText::posix(failure->code, folder));
    else
        setMessage(FileSystem::abbreviateHome(path, m_env.homePath()) + QStringLiteral(" yazıldı (") +
                   install.version + QStringLiteral(")."));
}
