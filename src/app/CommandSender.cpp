#include "app/CommandSender.h"

#include "platform/Bundle.h"
#include "shared/AppIdentity.h"

#include <QDir>
#include <QFileInfo>

QString CommandSender::ownBundlePath()
{
    if (const auto &bundle = Bundle::main())
        return bundle->path();
    // Outside a bundle the program's folder stands in for it, as it would on the Mac.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

CommandSender::CommandSender(const QString &applicationBundlePath)
    : m_expectedIdentifier(AppIdentity::finderExtensionID)
{
    const QString path =
        QDir::cleanPath(applicationBundlePath + QStringLiteral("/Contents/PlugIns/TessaranFinder.appex"));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    m_expectedExtensionPath = canonical.isEmpty() ? path : canonical;
    if (const auto own = CodeIdentity::self())
        m_ownLeafSHA1 = leafCertificateSHA1(*own);
}

CommandSender::Verdict CommandSender::verify(const CommandChannel::Peer &peer) const
{
    QString method;
    std::optional<CodeIdentity> code;
    if (peer.pidfd >= 0) {
        code = CodeIdentity::guestWithPidfd(peer.pidfd);
        method = QStringLiteral("audit");
    }
    const pid_t pid = peer.pid > 0 ? peer.pid : 0;
    // With a pidfd that no longer resolves, the process is gone and its number may already be
    // someone else's: asking by number would identify the wrong process.
    if (!code && pid > 0 && method.isEmpty()) {
        code = CodeIdentity::guestWithPid(pid);
        method = QStringLiteral("pid");
    }
    if (!code) {
        if (method.isEmpty() && pid <= 0)
            return {CommandAuth::Sender::unknown(), QStringLiteral("gönderen özniteliği yok")};
        return {CommandAuth::Sender::other(QStringLiteral("çözülemeyen süreç (pid %1)").arg(pid)),
                QStringLiteral("pid %1, çözülemedi").arg(pid)};
    }

    const QString path = code->path().isEmpty() ? QStringLiteral("?") : code->path();
    const QString identifier = code->identifier().isEmpty() ? QStringLiteral("?") : code->identifier();
    const QString description = identifier + QLatin1Char(' ') + path + QStringLiteral(" [") + method +
                                QStringLiteral(" pid ") + QString::number(pid) + QLatin1Char(']');
    if (identifier != m_expectedIdentifier || path != m_expectedExtensionPath)
        return {CommandAuth::Sender::other(description), description};
    // The process that connected must be the one that finished the line: a process that connects
    // and then execs the extension is not the extension.
    const auto imageNow = CodeIdentity::imageOf(code->pid(), peer.pidfd);
    if (!peer.imageAtConnect || !imageNow || *peer.imageAtConnect != *imageNow)
        return {CommandAuth::Sender::other(QStringLiteral("bağlandıktan sonra değişti: ") + description),
                description};
    if (const auto foreign = code->foreignCode())
        return {CommandAuth::Sender::other(*foreign + QStringLiteral(": ") + description), description};

    QString requirementText = QStringLiteral("identifier \"%1\"").arg(m_expectedIdentifier);
    if (m_ownLeafSHA1)
        requirementText += QStringLiteral(" and certificate leaf = H\"%1\"").arg(*m_ownLeafSHA1);
    const auto requirement = CodeIdentity::Requirement::parse(requirementText);
    if (requirement && code->checkValidity(*requirement))
        return {CommandAuth::Sender::ownExtension(), description};
    return {CommandAuth::Sender::other(QStringLiteral("imza tutmuyor: ") + description), description};
}
