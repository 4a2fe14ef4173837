#include "contextmenu/ExtensionCommandGate.h"

#include "app/CommandLog.h"
#include "app/CommandSender.h"
#include "app/ModuleIds.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "shared/CommandAuth.h"

#include <QUrl>
#include <cerrno>

namespace {

const QString kVerdictSeparator = QStringLiteral(" \u2014 ");

} // namespace

ExtensionCommandGate::ExtensionCommandGate(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

ExtensionCommandGate::~ExtensionCommandGate() = default;

void ExtensionCommandGate::applicationWillFinishLaunching(const QString &socketPath)
{
    CommandLog::applyLaunchArgs();
    // The token file is rewritten before any command can be handled.
    m_services.startSession();
    m_socketPath = socketPath;
    installHandler();
    Dispatch::mainAsync(this, [this] { applicationDidFinishLaunching(); });
}

void ExtensionCommandGate::applicationDidFinishLaunching()
{
    installHandler();
}

void ExtensionCommandGate::installHandler()
{
    if (m_channel && m_channel->isListening())
        return; // the handler in place is the same one
    m_channel = std::make_unique<CommandChannel>(m_socketPath);
    if (auto error = m_channel->start(
            [this](CommandChannel::Request &request) {
                request.refusal = handleURL(request.url, request.peer, request.activates);
            })) {
        Log::error(QStringLiteral("commands"), QStringLiteral("komut kanalı açılamadı: ") + error->message);
        if (m_services.channelProblem)
            m_services.channelProblem(error->code == EADDRINUSE
                                          ? QStringLiteral("Başka bir Tessaran kopyası komut kanalını tutuyor; "
                                                           "dosya yöneticisinin komutları ona gider.")
                                          : QStringLiteral("Komut kanalı açılamadı: ") + error->message);
    } else if (m_services.channelProblem) {
        m_services.channelProblem({});
    }
}

QString ExtensionCommandGate::hostAsWritten(const QString &urlText)
{
    const qsizetype scheme = urlText.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return QStringLiteral("?");
    const qsizetype start = scheme + 3;
    qsizetype end = start;
    while (end < urlText.size()) {
        const QChar c = urlText.at(end);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            break;
        ++end;
    }
    QString host = urlText.mid(start, end - start);
    // Credentials and a port are not part of the host.
    if (const qsizetype at = host.lastIndexOf(QLatin1Char('@')); at >= 0)
        host = host.mid(at + 1);
    if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0)
        host = host.left(colon);
    if (host.isEmpty())
        return QStringLiteral("?");
    // Refused texts reach the log too: no control character and no page-long word in a line.
    if (host.size() > maxLoggedHost)
        host = host.left(maxLoggedHost) + QStringLiteral("…");
    for (QChar &c : host)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = QChar(0xFFFD);
    return host;
}

void ExtensionCommandGate::reportWithheld(const ContextCommand &withheld, const QString &path,
                                         const CommandSender::Verdict &verdict, const QString &urlText)
{
    // Only what would otherwise have run is worth an alert: others get the log line alone.
    const bool tokenValid = m_services.tokenAccepts(CommandAuth::token(urlText));
    if (!CommandAuth::decide(withheld, verdict.sender, tokenValid).accepted() ||
        !m_services.isEnabled(ModuleIds::contextMenu) || !m_services.report)
        return;
    const QString message = QStringLiteral("\u201C") + ContextCommand::displayText(path) +
                            QStringLiteral("\u201D adı UTF-8 değil; komut çalıştırılmadı.");
    Dispatch::mainAsync(this, [this, message] {
        Dialogs::whenNoModal(this, [this, message] { m_services.report(message); });
    });
}

std::optional<QString> ExtensionCommandGate::handleURL(const QString &urlText, const CommandChannel::Peer &peer,
                                                      bool activates)
{
    ParsedCommand parsed = ContextCommand::parseExplained(urlText);
    if (parsed.command && !QUrl(urlText).isValid())
        parsed = {std::nullopt, QStringLiteral("geçersiz adres"), std::nullopt, {}};
    const CommandSender::Verdict verdict = m_services.verifySender(peer);
    const QString host = hostAsWritten(urlText);
    // A command that is none is refused aloud as well: the sender (the extension, which learns
    // nothing of the outcome) would otherwise leave no trace of what the user chose.
    if (!parsed.command) {
        m_services.log(QStringLiteral("quorrendel:// REDDEDİLDİ ") + host + kVerdictSeparator + parsed.refusal +
                       kVerdictSeparator + verdict.note);
        if (parsed.withheld)
            reportWithheld(*parsed.withheld, parsed.uncarriedPath, verdict, urlText);
        return parsed.refusal;
    }
    const std::optional<ContextCommand> &command = parsed.command;

    const bool tokenValid = m_services.tokenAccepts(CommandAuth::token(urlText));
    const CommandAuth::Decision decision = CommandAuth::decide(*command, verdict.sender, tokenValid);

    if (!decision.accepted()) {
        // A refusal of another program names it in its reason already: the sender appears once.
        const QString sender =
            decision.reason.endsWith(verdict.note) ? QString() : kVerdictSeparator + verdict.note;
        m_services.log(QStringLiteral("quorrendel:// REDDEDİLDİ ") + host + kVerdictSeparator +
                       decision.reason + sender);
        return decision.reason;
    }
    // Nothing in the log, as the switch asks; the sender still hears that nothing was done.
    if (command->kind() != ContextCommand::Kind::Settings &&
        !m_services.isEnabled(ModuleIds::contextMenu))
        return QStringLiteral("Sağ Tık Menüsü kapalı");
    m_services.log(QStringLiteral("quorrendel:// kabul ") + host + kVerdictSeparator + verdict.note);
    // Carried out on the next turn, so the sender hears at once that the command arrived even
    // when carrying it out asks the user something; and while an alert is up (its loop still
    // reads the channel) only after it closes, so a burst of failing commands never nests alerts.
    Dispatch::mainAsync(this, [this, accepted = *command, activates] {
        Dialogs::whenNoModal(this, [this, accepted, activates] {
            // Forward first, as the system brings an application forward before it hands it the
            // URL: what the command opens (a file window, the application chooser) is then in front.
            if (activates && m_services.activate)
                m_services.activate();
            m_services.execute(accepted);
        });
    });
    return std::nullopt;
}
