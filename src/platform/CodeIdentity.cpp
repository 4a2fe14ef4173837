#include "platform/CodeIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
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

QByteArray codeIdentityProcFile(pid_t pid, const char *name, qint64 limit)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(limit);
}

// Executable digests by what identifies the file's content on this machine.
struct CodeDigestKey
{
    dev_t device;
    ino_t inode;
    off_t size;
    qint64 mtimeNs;
    qint64 ctimeNs;

    bool operator==(const CodeDigestKey &) const = default;
};

size_t qHash(const CodeDigestKey &key, size_t seed = 0)
{
    return qHashMulti(seed, quint64(key.device), quint64(key.inode), qint64(key.size), key.mtimeNs,
                      key.ctimeNs);
}

QMutex g_codeDigestMutex;
QHash<CodeDigestKey, QString> g_codeDigests;

qint64 codeIdentityNs(const timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

std::optional<CodeIdentity::Image> CodeIdentity::imageOf(pid_t pid, int pidfd)
{
    if (pid <= 0)
        return std::nullopt;
    struct stat st
    {
    };
    if (::stat(QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit().constData(), &st) != 0)
        return std::nullopt;
    // Field 22 of stat; the command name before it (in parentheses) may hold spaces and ')'.
    const QByteArray stat = codeIdentityProcFile(pid, "stat", 4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 start = fields.at(19).toULongLong(&ok); // field 22, counted from field 3
    if (!ok)
        return std::nullopt;
    if (pidfd >= 0 && ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) != 0)
        return std::nullopt;
    return Image{st.st_dev, st.st_ino, start};
}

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
    const auto running = executableDigest();
    if (!sealed || !running || *sealed != *running)
        return false;
    return stillRunning();
}

std::optional<QString> CodeIdentity::foreignCode() const
{
    const QByteArray status = codeIdentityProcFile(m_pid, "status", 65536);
    bool traced = true;
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("TracerPid:"))
            traced = line.mid(10).trimmed() != "0";
    }
    if (status.isEmpty() || traced)
        return QStringLiteral("izlenen süreç");
    // The environment the process started with, which is what the dynamic loader obeyed.
    QFile environ(QStringLiteral("/proc/%1/environ").arg(m_pid));
    if (!environ.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("ortamı okunamadı");
    const QByteArray variables = '\0' + environ.read(4 << 20);
    for (const char *name : {"LD_PRELOAD=", "LD_AUDIT="}) {
        if (variables.contains(QByteArray('\0' + QByteArray(name))))
            return QString::fromLatin1(name).chopped(1) + QStringLiteral(" ile başlatılmış");
    }
    if (!stillRunning())
        return QStringLiteral("süreç bitti");
    return std::nullopt;
}

std::optional<QString> CodeIdentity::executableDigest() const
{
    QFile file(QStringLiteral("/proc/%1/exe").arg(m_pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const CodeDigestKey key{st.st_dev, st.st_ino, st.st_size, codeIdentityNs(st.st_mtim),
                            codeIdentityNs(st.st_ctim)};
    {
        QMutexLocker lock(&g_codeDigestMutex);
        if (const auto it = g_codeDigests.constFind(key); it != g_codeDigests.constEnd())
            return *it;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    const QString digest = QString::fromLatin1(hash.result().toHex());
    QMutexLocker lock(&g_codeDigestMutex);
    if (g_codeDigests.size() >= 64)
        g_codeDigests.clear();
    g_codeDigests.insert(key, digest);
    return digest;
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
