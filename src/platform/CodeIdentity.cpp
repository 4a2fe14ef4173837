#include "platform/CodeIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// "Uid:" of /proc/<pid>/status: real, effective, saved and file-system ids.
std::optional<QList<uid_t>> codeIdentityUids(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        QList<uid_t> ids;
        for (const QByteArray &field : line.mid(4).simplified().split(' ')) {
            bool ok = false;
            const uint id = field.toUInt(&ok);
            if (!ok)
                return std::nullopt;
            ids.append(static_cast<uid_t>(id));
        }
        return ids;
    }
    return std::nullopt;
}

pid_t codeIdentityPidOfPidfd(int pidfd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(pidfd));
    if (!info.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (line.startsWith("Pid:"))
            return static_cast<pid_t>(line.mid(4).trimmed().toInt()); // -1 once the process is gone
    }
    return 0;
}

} // namespace

std::optional<CodeIdentity::Requirement> CodeIdentity::Requirement::parse(const QString &text)
{
    static const QRegularExpression grammar(QString::fromLatin1(
        R"re(^\s*identifier\s+"([^"]+)"(?:\s+and\s+certificate\s+leaf\s*=\s*H"([0-9a-fA-F]{40})")?\s*$)re"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Requirement requirement;
    requirement.identifier = match.captured(1);
    if (match.hasCaptured(2) && !match.captured(2).isEmpty())
        requirement.leafSHA1 = match.captured(2).toLower();
    return requirement;
}

std::optional<CodeIdentity> CodeIdentity::guestWithPidfd(int pidfd)
{
    if (pidfd < 0)
        return std::nullopt;
    const pid_t pid = codeIdentityPidOfPidfd(pidfd);
    if (pid <= 0)
        return std::nullopt;
    return lookUp(pid, pidfd);
}

std::optional<CodeIdentity> CodeIdentity::guestWithPid(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    return lookUp(pid, -1);
}

std::optional<CodeIdentity> CodeIdentity::self()
{
    return lookUp(::getpid(), -1);
}

std::optional<CodeIdentity> CodeIdentity::lookUp(pid_t pid, int pidfd)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty())
        return std::nullopt;
    CodeIdentity identity;
    identity.m_pid = pid;
    identity.m_pidfd = pidfd;
    const QString canonical = QFileInfo(exe).canonicalFilePath();
    identity.m_executable = canonical.isEmpty() ? exe : canonical;
    identity.m_bundle = Bundle::containing(identity.m_executable);
    // Read after the look-up: the pid still names the process the pidfd stands for.
    if (!identity.stillRunning())
        return std::nullopt;
    return identity;
}

bool CodeIdentity::stillRunning() const
{
    if (m_pidfd >= 0)
        return ::syscall(SYS_pidfd_send_signal, m_pidfd, 0, nullptr, 0) == 0;
    return ::kill(m_pid, 0) == 0;
}

bool CodeIdentity::checkValidity(const Requirement &requirement) const
{
    if (requirement.identifier.isEmpty() || identifier() != requirement.identifier)
        return false;
    if (requirement.leafSHA1 && leafCertificateSHA1() != requirement.leafSHA1)
        return false;
    const auto uids = codeIdentityUids(m_pid);
    if (!uids || uids->isEmpty())
        return false;
    for (const uid_t id : *uids)
        if (id != ::geteuid())
            return false;
    if (!m_bundle)
        return false;
    const auto sealed = sealedDigest(*m_bundle);
    // The running image, not whatever sits at its path now.
    const auto running = sha256OfFile(QStringLiteral("/proc/%1/exe").arg(m_pid));
    if (!sealed || !running || *sealed != *running)
        return false;
    return stillRunning();
}

std::optional<QString> CodeIdentity::sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QString> CodeIdentity::sealedDigest(const Bundle &bundle)
{
    QFile file(bundle.contentsPath() + QStringLiteral("/CodeDigest"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString digest = QString::fromLatin1(file.read(1024)).trimmed().toLower();
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex64.match(digest).hasMatch())
        return std::nullopt;
    return digest;
}
