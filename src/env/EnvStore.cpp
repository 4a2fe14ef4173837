#include "env/EnvStore.h"

#include "app/CommandRunner.h"
#include "env/DotEnv.h"
#include "env/EnvFlags.h"
#include "env/EnvName.h"
#include "env/EnvSnapshot.h"
#include "env/PathAnalysis.h"
#include "env/SessionEnv.h"
#include "platform/CopyItem.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/LaunchArgs.h"
#include "platform/LoginShell.h"
#include "platform/Log.h"
#include "platform/PrivilegedRunner.h"
#include "platform/Process.h"
#include "platform/RunCapturingOutput.h"
#include "platform/SettingsFile.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "shared/FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file read that tells a missing file apart from one that is there but cannot be read.
struct EnvFileRead
{
    enum class Outcome
    {
        ok,
        missing,
        failed
    } outcome = Outcome::ok;
    QByteArray bytes;
    QString reason;
    int code = 0; // errno when failed
};

// Through the one bounded reader: a FIFO, a device or a huge file never holds the page.
EnvFileRead envReadFile(const QString &path, SettingsFile::Kind kind, SettingsFile::Links links)
{
    EnvFileRead result;
    SettingsFile::ReadResult read = SettingsFile::readBounded(path, kind, links);
    switch (read.state) {
    case SettingsFile::State::missing:
        result.outcome = EnvFileRead::Outcome::missing;
        break;
    case SettingsFile::State::damaged:
        result.outcome = EnvFileRead::Outcome::failed;
        result.code = read.code;
        result.reason = read.problem == SettingsFile::Problem::error ? FileErrorText::posix(read.code)
                                                                     : SettingsFile::problemText(read);
        break;
    case SettingsFile::State::read:
        result.bytes = std::move(read.bytes);
        break;
    }
    return result;
}

// Start files are the user's own, often links kept by a dotfile manager.
EnvFileRead envReadProfile(const QString &path)
{
    return envReadFile(path, SettingsFile::Kind::profile, SettingsFile::Links::follow);
}

// Missing or unreadable files count as empty text, as the link flags and the unlinking need.
QString envReadTextLeniently(const QString &path)
{
    const EnvFileRead read = envReadProfile(path);
    return read.outcome == EnvFileRead::Outcome::ok ? QString::fromUtf8(read.bytes) : QString();
}

QString envDateStamp(const QDateTime &date)
{
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

QString envFolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Asking the user manager; a manager that hangs must not hold the page's worker for long.
constexpr double kSessionTimeout = 5.0;

QString envCommandFailure(const CommandResult &result)
{
    if (result.failedToStart)
        return QStringLiteral("başlatılamadı");
    if (result.timedOut)
        return QStringLiteral("zaman aşımı");
    QString reason = QStringLiteral("çıkış kodu %1").arg(result.status);
    const QString detail = result.err.trimmed().section(QLatin1Char('\n'), 0, 0);
    if (!detail.isEmpty())
        reason += QStringLiteral(" (") + detail + QLatin1Char(')');
    return reason;
}

struct EnvCapture
{
    QMap<QString, QString> variables;
    std::optional<QString> error;
};

// Runs the account's login shell with a clean environment and reads what it prints, within
// `limit` seconds: past it the shell's group gets TERM, then KILL, and the final read is bounded,
// so a profile that waits, ignores TERM or leaves a child holding the pipe cannot hold the capture.
EnvCapture envCaptureLoginShell(const QString &shellProgram, const QString &home, bool dryRun, double limit)
{
    Process::Launch launch;
    launch.program = shellProgram;
    launch.arguments = LoginShell::arguments(QStringLiteral("printf '\\n%s\\n' ") + EnvSnapshot::beginMarker +
                                             QStringLiteral("; env -0"));
    launch.environment = LoginShell::environment(shellProgram, home, dryRun);
    launch.workingDirectory = home;

    EnvCapture capture;
    QString why;
    std::unique_ptr<Process> shell = Process::spawn(launch, &why);
    if (!shell) {
        // The reason comes from strerror; the user gets our own sentence.
        capture.error = QStringLiteral("Kabuk başlatılamadı.");
        return capture;
    }
    std::mutex lock;
    QByteArray out;
    QByteArray err;
    const bool timedOut =
        shell->waitCollecting(limit, shell->cappedReader(out, &lock), shell->cappedReader(err, &lock),
                              CommandRunner::kKillGrace, CommandRunner::kDrainLimit);
    {
        std::lock_guard guard(lock);
        capture.variables = EnvSnapshot::parse(out);
    }
    if (shell->outputOverflowed())
        capture.error = QStringLiteral(
            "Kabuk 1 MB'tan fazla çıktı verdi ve durduruldu (giriş betiği durmadan yazıyor olabilir).");
    else if (timedOut)
        capture.error = QStringLiteral("Kabuk 6 sn içinde yanıt vermedi (giriş betiği bekliyor olabilir).");
    else if (capture.variables.isEmpty())
        capture.error = QStringLiteral("Kabuk çıktısı okunamadı.");
    return capture;
}

} // namespace

std::unique_ptr<EnvStore> EnvStore::forLaunch()
{
    const std::optional<QString> home = envHomeOverride();
    return std::make_unique<EnvStore>(home.value_or(FileSystem::homeFolder()), home.has_value());
}

std::optional<QString> EnvStore::envHomeOverride()
{
    return LaunchArgs::value(EnvFlags::home);
}

bool EnvStore::formerAgentsAtLaunch()
{
    const EnvPaths paths(envHomeOverride().value_or(FileSystem::homeFolder()));
    return FileSystem::exists(paths.legacyAgentPlist()) || FileSystem::exists(paths.agentPlist());
}

EnvStore::EnvStore(const QString &home, bool dryRun, QObject *parent)
    : QObject(parent), m_paths(home), m_dryRun(dryRun), m_clock([] { return QDateTime::currentDateTime(); })
{
    const EnvFileRead read =
        envReadFile(m_paths.configFile(), SettingsFile::Kind::settings, SettingsFile::Links::refuse);
    if (read.outcome == EnvFileRead::Outcome::failed) {
        m_configUnreadable = true;
        m_message = QStringLiteral("env.json okunamadı: ") + read.reason;
    } else if (read.outcome == EnvFileRead::Outcome::ok) {
        QString why;
        if (auto config = EnvConfig::fromJson(read.bytes, &why)) {
            m_config = *config;
        } else {
            m_configUnreadable = true;
            m_message = QStringLiteral("env.json okunamadı: ") + why;
        }
    }
    if (m_configUnreadable)
        m_configProblem = *m_message + (m_message->endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
    // Migrating would write the session file from the default document in place of the user's.
    if (!m_configUnreadable)
        migrateAgents();
    refresh();
    if (m_dryRun && LaunchArgs::has(EnvFlags::link))
        linkToShell();
}

EnvStore::~EnvStore() = default;

QSet<QString> EnvStore::ownNames() const
{
    const QStringList names = m_config.names();
    return QSet<QString>(names.cbegin(), names.cend());
}

QStringList EnvStore::systemPathEntries() const
{
    QStringList entries;
    for (const SystemPath::Entry &entry : m_loginPath)
        entries.append(entry.folder);
    entries += m_systemPaths;
    for (const PathsFile &file : m_pathsD)
        entries += file.entries;
    return entries;
}

QStringList EnvStore::systemPathOthers() const
{
    QStringList entries;
    for (const SystemPath::Entry &entry : m_loginPath) {
        if (entry.source != SystemPath::ownFile)
            entries.append(entry.folder);
    }
    entries += m_systemPaths;
    for (const PathsFile &file : m_pathsD)
        entries += file.entries;
    return entries;
}

void EnvStore::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    Q_EMIT changed();
}

bool EnvStore::update(const std::function<void(EnvConfig &)> &change)
{
    EnvConfig next = m_config;
    change(next);
    if (next == m_config)
        return true;
    const QList<EnvScript::Command> unsets = EnvScript::unsetCommands(m_config.names(), next.names());
    m_config = next;
    Q_EMIT changed();
    const bool saved = save();
    m_pendingUnset += unsets;
    return saved;
}

bool EnvStore::moveUnreadableConfigAside()
{
    const QString asideName = QStringLiteral("env.json.bozuk-") + envDateStamp(m_clock());
    const QString aside = m_paths.configDir() + QLatin1Char('/') + asideName;
    if (auto err = FileSystem::renameNoReplace(m_paths.configFile(), aside)) {
        // Already gone (moved or deleted by hand): nothing left to protect.
        if (err->code != ENOENT) {
            setMessage(QStringLiteral("Kaydedilemedi: ") + FileErrorText::posix(err->code));
            return false;
        }
    }
    m_configUnreadable = false;
    m_message = QStringLiteral("Okunamayan env.json ") + asideName + QStringLiteral(" olarak saklandı.");
    return true;
}

bool EnvStore::save()
{
    auto fail = [this](const QString &why) {
        setMessage(QStringLiteral("Kaydedilemedi: ") + why);
        return false;
    };
    if (auto err = FileSystem::makePath(m_paths.configDir(), 0700))
        return fail(FileErrorText::posix(err->code, m_paths.configDir()));
    std::optional<QString> asideNote;
    if (m_configUnreadable) {
        if (!moveUnreadableConfigAside())
            return false;
        asideNote = m_message;
    }
    if (auto err = FileSystem::atomicWrite(m_paths.configFile(), m_config.toJson(), 0600))
        return fail(FileErrorText::posix(err->code));
    if (auto err = FileSystem::atomicWrite(m_paths.scriptFile(), EnvScript::envSh(m_config).toUtf8(), 0600))
        return fail(FileErrorText::posix(err->code));
    if (m_config.launchAgent && m_sessionFileInstalled) {
        if (auto err = writeSessionFile()) {
            fail(*err);
            return true; // both files are written; only the session file is behind
        }
    }
    setMessage(asideNote ? asideNote : leftOutNote());
    return true;
}

void EnvStore::refresh()
{
    const auto linked = [](const QStringList &files) {
        for (const QString &file : files)
            if (!EnvScript::hasBlock(envReadTextLeniently(file)))
                return false;
        return !files.isEmpty();
    };
    m_shellLink = ShellLink::forShell(SystemInfo::accountShell(), m_paths);
    m_shellLinked = linked(m_shellLink.ownFiles);
    m_zshLinked = linked({m_paths.zprofile()});
    m_bashLinked = linked({m_paths.bashLoginFile(), m_paths.bashrc()});
    m_sessionFileInstalled = FileSystem::exists(m_paths.sessionFile());
    Q_EMIT changed();
}

void EnvStore::linkToShell()
{
    save();
    // Each profile's outcome is kept: a refusal for one must not be hidden by the next one's
    // success.
    QStringList notes;
    if (m_message)
        notes.append(*m_message);
    for (const QString &file : {m_paths.bashProfile(), m_paths.bashLogin()}) {
        m_message.reset();
        dropBlockOnlyBashFile(file);
        if (m_message)
            notes.append(*m_message);
    }
    // Which file bash reads depends on what exists, so the targets are read after that.
    const ShellLink link = ShellLink::forShell(SystemInfo::accountShell(), m_paths);
    QStringList targets = link.ownFiles;
    if (m_config.bash)
        targets += link.otherFiles;
    for (const QString &target : targets) {
        m_message.reset();
        rewriteProfile(target, EnvScript::withBlock);
        if (m_message)
            notes.append(*m_message);
    }
    if (m_config.launchAgent) {
        if (auto err = writeSessionFile())
            notes.append(sessionFileFailure(*err));
        else if (auto note = leftOutNote())
            notes.append(*note);
    }
    m_message = notes.isEmpty() ? std::nullopt : std::optional(notes.join(QLatin1Char(' ')));
    refresh();
}

void EnvStore::unlinkFromShell()
{
    QStringList notes;
    for (const QString &target : m_paths.shellFiles()) {
        // A broken block is not "linked", but unlinking must still say why it left the file alone.
        if (EnvScript::blockState(envReadTextLeniently(target)) == EnvScript::BlockState::none)
            continue;
        m_message.reset();
        if (target == m_paths.bashProfile() || target == m_paths.bashLogin())
            dropBlockOnlyBashFile(target);
        if (FileSystem::exists(target))
            rewriteProfile(target, EnvScript::withoutBlock);
        if (m_message)
            notes.append(*m_message);
    }
    if (!notes.isEmpty())
        m_message = notes.join(QLatin1Char(' '));
    refresh();
}

void EnvStore::dropBlockOnlyBashFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return;
    const EnvFileRead read = envReadProfile(path);
    if (read.outcome != EnvFileRead::Outcome::ok)
        return;
    const QString text = QString::fromUtf8(read.bytes);
    if (!EnvScript::hasBlock(text) || !EnvScript::withoutBlock(text).trimmed().isEmpty())
        return;
    // Set aside under the backup name rather than deleted: nothing of the user's is lost.
    const QString name = info.fileName();
    const QString backup = envFolderOf(path) + QLatin1Char('/') + EnvScript::backupName(name, m_clock());
    if (auto err = FileSystem::renameNoReplace(path, backup)) {
        setMessage(name + QStringLiteral(" yazılamadı: ") + FileErrorText::posix(err->code));
        return;
    }
    Log::notice(QStringLiteral("env"), QStringLiteral("%1 held only the block; set aside as %2").arg(path, backup));
    setMessage(QStringLiteral("Yalnız Tessaran bloğunu tutan ") + name +
               QStringLiteral(" kaldırıldı (yedek alındı); bash yeniden ") +
               ShellLink::shown({m_paths.bashLoginFile()}, homePath()) + QStringLiteral(" dosyasını okur."));
}

bool EnvStore::rewriteProfile(const QString &path, const std::function<QString(const QString &)> &transform)
{
    const QString name = QFileInfo(path).fileName();
    // One backup a rewrite: it holds the text before our change; what another editor wrote
    // meanwhile ends up in the new text itself.
    bool backedUp = false;
    ForeignFile::Hooks hooks;
    hooks.beforeWrite = [&](const QString &target) -> std::optional<QString> {
        if (backedUp)
            return std::nullopt;
        const QString backup = envFolderOf(path) + QLatin1Char('/') + EnvScript::backupName(name, m_clock());
        if (auto err = FileSystem::copyItem(target, backup))
            return FileErrorText::posix(err->code);
        backedUp = true;
        return std::nullopt;
    };
    hooks.beforeReplace = [this](const QString &target) {
        if (m_profileReplaceHook)
            m_profileReplaceHook(target);
    };
    const ForeignFile::Result result = ForeignFile::rewrite(
        path, SettingsFile::Kind::profile,
        [&](const std::optional<QByteArray> &before) {
            ForeignFile::Edit edit;
            QString text;
            if (before) {
                QStringDecoder decoder(QStringDecoder::Utf8);
                text = decoder.decode(*before);
                if (decoder.hasError()) {
                    edit.failure = QStringLiteral("dosya UTF-8 değil");
                    return edit;
                }
            }
            if (EnvScript::blockState(text) == EnvScript::BlockState::broken) {
                edit.refusal = QStringLiteral("içindeki işaretler bozuk; dosya değiştirilmedi.");
                return edit;
            }
            const QString next = transform(text);
            if (next != text) {
                edit.kind = ForeignFile::Edit::Kind::write;
                edit.bytes = next.toUtf8();
            }
            return edit;
        },
        hooks);
    switch (result.kind) {
    case ForeignFile::Result::Kind::unchanged:
        return true;
    case ForeignFile::Result::Kind::refused: {
        const QString text = QStringLiteral("“") + name + QStringLiteral("” ") + result.why;
        Log::notice(QStringLiteral("env"), text + QStringLiteral(" (") + path + QLatin1Char(')'));
        setMessage(text);
        return false;
    }
    case ForeignFile::Result::Kind::failed:
        setMessage(name + QStringLiteral(" yazılamadı: ") +
                   (result.code ? FileErrorText::posix(result.code) : result.why));
        return false;
    case ForeignFile::Result::Kind::written:
    case ForeignFile::Result::Kind::removed:
        break;
    }
    // A profile that was not there had nothing to back up.
    setMessage(backedUp ? name + QStringLiteral(" güncellendi (yedek alındı).") : name + QStringLiteral(" oluşturuldu."));
    return true;
}

std::optional<QString> EnvStore::writeSessionFile()
{
    const QString file = m_paths.sessionFile();
    if (auto err = FileSystem::makePath(envFolderOf(file), 0700))
        return FileErrorText::posix(err->code, envFolderOf(file));
    const EnvScript::EnvironmentConf conf = EnvScript::environmentConf(m_config, homePath());
    if (auto err = FileSystem::atomicWrite(file, conf.text.toUtf8(), 0600))
        return FileErrorText::posix(err->code);
    // Now, not at the next refresh: the note on what the file left out asks for it.
    m_sessionFileInstalled = true;
    m_sessionLeftOut = conf.leftOut;
    return std::nullopt;
}

std::optional<QString> EnvStore::leftOutNote() const
{
    if (!m_config.launchAgent || !m_sessionFileInstalled || m_sessionLeftOut.isEmpty())
        return std::nullopt;
    return QStringLiteral("Oturum dosyasına yazılamayanlar (yalnız kabuklar görür): ") +
           m_sessionLeftOut.join(QStringLiteral(", "));
}

QString EnvStore::sessionFileFailure(const QString &why)
{
    return QStringLiteral("Oturum dosyası yazılamadı: ") + why;
}

void EnvStore::setSessionFile(bool on)
{
    update([on](EnvConfig &config) { config.launchAgent = on; });
    std::optional<QString> error;
    if (on) {
        error = writeSessionFile();
    } else if (FileSystem::exists(m_paths.sessionFile())) {
        if (::unlink(QFile::encodeName(m_paths.sessionFile()).constData()) != 0)
            error = FileErrorText::posix(errno);
        m_sessionLeftOut.clear();
    }
    refresh();
    if (error)
        setMessage(sessionFileFailure(*error));
    else if (on)
        setMessage(leftOutNote());
}

void EnvStore::migrateAgents()
{
    const QStringList agents{m_paths.legacyAgentPlist(), m_paths.agentPlist()};
    bool found = false;
    for (const QString &agent : agents)
        found = found || FileSystem::exists(agent);
    if (!found)
        return;
    auto fail = [this](const QString &why) {
        setMessage(QStringLiteral("Eski LaunchAgent taşınamadı: ") + why);
    };
    // The agent's place is taken by the session file before the agent goes, so nothing is lost.
    if (m_config.launchAgent && !FileSystem::exists(m_paths.sessionFile())) {
        if (auto err = writeSessionFile())
            return fail(*err);
    }
    for (const QString &agent : agents) {
        if (FileSystem::exists(agent) && ::unlink(QFile::encodeName(agent).constData()) != 0)
            return fail(FileErrorText::posix(errno));
    }
}

void EnvStore::applyToSession()
{
    const QList<EnvScript::Command> commands =
        m_pendingUnset + EnvScript::sessionCommands(m_config, homePath(), sessionPath());
    m_lastCommand = EnvScript::commandScript(commands);
    if (m_dryRun) {
        setMessage(QStringLiteral("Deneme kipi: systemctl çalıştırılmadı."));
        return;
    }
    Q_EMIT changed();
    const QString systemctl = ToolPaths::path(QStringLiteral("systemctl"));
    const QString home = homePath();
    QPointer<EnvStore> self(this);
    Dispatch::globalAsync([self, commands, systemctl, home] {
        QList<EnvScript::Command> doneUnsets;
        std::optional<QString> failure;
        // Without a user manager nothing runs now: the file takes effect at the next login.
        const bool answered = SessionEnv::read(home, systemctl, kSessionTimeout).managerAnswered;
        for (const EnvScript::Command &command : answered ? commands : QList<EnvScript::Command>{}) {
            const CommandResult result =
                CommandRunner::run(systemctl, command.mid(1), std::nullopt, std::nullopt, kSessionTimeout);
            if (result.ok()) {
                if (EnvScript::commandVerb(command) == QLatin1String("unset-environment"))
                    doneUnsets.append(command);
            } else if (!failure) {
                // The verb and the name only: a value may be a secret.
                failure = QStringLiteral("systemctl başarısız: ") + EnvScript::commandVerb(command) +
                          QLatin1Char(' ') + EnvScript::commandName(command) + QStringLiteral(": ") +
                          envCommandFailure(result);
            }
        }
        Dispatch::mainAsync([self, doneUnsets, failure, answered] {
            if (!self)
                return;
            // Failed unsets stay queued for the next apply.
            for (const EnvScript::Command &done : doneUnsets)
                self->m_pendingUnset.removeOne(done);
            if (!answered)
                self->setMessage(QStringLiteral("Oturum yöneticisi yanıt vermedi; değişkenler bir sonraki "
                                                "oturum açılışında uygulanır."));
            else
                self->setMessage(failure ? *failure
                                         : QStringLiteral("Uygulandı. Yeni açılan uygulamalar görür."));
            self->refreshPaths();
        });
    });
}

void EnvStore::loadSession()
{
    const QString systemctl = ToolPaths::path(QStringLiteral("systemctl"));
    const QString home = homePath();
    QPointer<EnvStore> self(this);
    Dispatch::globalAsync([self, systemctl, home] {
        const SessionEnv::Reading reading = SessionEnv::read(home, systemctl, kSessionTimeout);
        Dispatch::mainAsync([self, reading] {
            if (!self)
                return;
            self->m_session = reading.variables;
            self->m_sessionManagerAnswered = reading.managerAnswered;
            Q_EMIT self->changed();
        });
    });
}

SystemPath::Reading EnvStore::systemReading(const QString &home)
{
    SystemPath::Reading reading;
    reading.root = ::getuid() == 0;
    reading.home = home;
    reading.read = [](const QString &path) -> std::optional<QString> {
        const EnvFileRead read = envReadProfile(FileSystem::systemPath(path));
        if (read.outcome != EnvFileRead::Outcome::ok)
            return std::nullopt;
        return QString::fromUtf8(read.bytes);
    };
    reading.list = [](const QString &folder) {
        QStringList names = QDir(FileSystem::systemPath(folder)).entryList(QDir::Files | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end());
        return names;
    };
    return reading;
}

void EnvStore::refreshPaths()
{
    auto readPaths = [](const QString &path) {
        return PathAnalysis::parsePathsFile(envReadTextLeniently(path));
    };
    // Read where they exist; nothing on this system builds PATH from them.
    m_systemPaths = readPaths(FileSystem::systemPath(QStringLiteral("/etc/paths")));
    const QString folder = FileSystem::systemPath(QStringLiteral("/etc/paths.d"));
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return n.startsWith(QLatin1Char('.')); }),
                names.end());
    std::sort(names.begin(), names.end());
    m_pathsD.clear();
    for (const QString &name : names)
        m_pathsD.append(PathsFile{name, readPaths(folder + QLatin1Char('/') + name)});

    const SystemPath::Reading reading = systemReading(homePath());
    m_loginPath = SystemPath::login(SystemPath::shellFor(LoginShell::program()), reading);
    m_tessaranSystemPaths =
        SystemPath::ownFolders(reading.read(SystemPath::ownFile).value_or(QString()), homePath());
    Q_EMIT changed();
    loadSession();
}

void EnvStore::applySystemPath(const QStringList &folders)
{
    const std::optional<QString> source = EnvScript::systemPathCommand(folders);
    if (!source)
        return setMessage(QStringLiteral("Girişlerde satır sonu olamaz."));
    // What runs here: the script's shell command as root through pkexec.
    m_lastCommand = QStringLiteral("pkexec /bin/sh -c ") +
                    ShellQuote::quote(PrivilegedRunner::shellCommand(*source).value_or(QString()));
    if (m_dryRun)
        return setMessage(QStringLiteral("Deneme kipi: yönetici komutu çalıştırılmadı."));
    Q_EMIT changed();
    QPointer<EnvStore> self(this);
    Dispatch::globalAsync([self, script = *source] {
        const PrivilegedRunner::Result result = PrivilegedRunner::run(script);
        Dispatch::mainAsync([self, ok = result.ok()] {
            if (!self)
                return;
            self->setMessage(ok ? SystemPath::ownFile + QStringLiteral(" güncellendi.")
                                : QStringLiteral("Yönetici işlemi yapılmadı."));
            self->refreshPaths();
        });
    });
}

void EnvStore::loadCurrent()
{
    if (m_loadingCurrent)
        return;
    m_loadingCurrent = true;
    m_currentError.reset();
    m_currentShell = LoginShell::program();
    Q_EMIT changed();
    QPointer<EnvStore> self(this);
    Dispatch::globalAsync([self, shell = m_currentShell, home = homePath(), dryRun = m_dryRun,
                           limit = m_captureLimit] {
        EnvCapture capture = envCaptureLoginShell(shell, home, dryRun, limit);
        Dispatch::mainAsync([self, capture = std::move(capture)] {
            if (!self)
                return;
            self->m_current = capture.variables;
            self->m_currentError = capture.error;
            self->m_loadingCurrent = false;
            Q_EMIT self->changed();
        });
    });
}

void EnvStore::exportDotEnv(Dialogs &dialogs)
{
    Dialogs::SavePanel panel;
    panel.title = QStringLiteral("Ortam değişkenlerini dışa aktar");
    panel.proposedName = QStringLiteral("tessaran.env");
    const std::optional<QString> path = dialogs.runSavePanel(panel);
    if (!path || path->isEmpty())
        return;
    // The same values as env.json, so the same care: atomic and private.
    if (auto err = FileSystem::atomicWrite(*path, DotEnv::emit(m_config).toUtf8(), 0600))
        return setMessage(QStringLiteral("Yazılamadı: ") + FileErrorText::posix(err->code, *path));
    setMessage(QFileInfo(*path).fileName() + QStringLiteral(" yazıldı."));
}

void EnvStore::importDotEnv(Dialogs &dialogs)
{
    Dialogs::OpenPanel panel;
    panel.title = QStringLiteral(".env dosyası içe aktar");
    panel.showsHiddenFiles = true;
    const std::optional<QStringList> chosen = dialogs.runOpenPanel(panel);
    if (!chosen || chosen->isEmpty())
        return;
    const EnvFileRead read = envReadProfile(chosen->first());
    if (read.outcome != EnvFileRead::Outcome::ok)
        return;
    const QList<EnvVar> imported = DotEnv::parse(QString::fromUtf8(read.bytes));
    // env.json would not load again past its cap.
    if (DotEnv::merge(imported, m_config).vars.size() > EnvConfig::maxVariables)
        return setMessage(QStringLiteral("İçe aktarılmadı: en çok %1 değişken tutulabilir.")
                              .arg(QLocale(QLocale::Turkish).toString(EnvConfig::maxVariables)));
    // A failed save keeps its own message: the variables are not stored.
    if (!update([&imported](EnvConfig &config) { config = DotEnv::merge(imported, config); }))
        return;
    setMessage(QString::number(imported.size()) + QStringLiteral(" değişken içe aktarıldı."));
}
