#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/ToolPaths.h"
#include "programs/BrewParse.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsStore.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <mutex>

// Homebrew: where it is, the four queries, and the cask tokens they give the applications.

QList<ProgramInfo> ProgramsStore::withCaskTokens(const QList<ProgramInfo> &apps) const
{
    if (m_casks.isEmpty() && m_caskTokens.isEmpty())
        return apps;
    QList<ProgramInfo> result = apps;
    for (ProgramInfo &app : result) {
        if (!app.isProtected && !app.appStore && !app.path.endsWith(QLatin1String(".desktop")))
            app.caskToken = BrewParse::caskToken(ProgramScan::fileName(app.path), m_casks, m_caskTokens);
    }
    return result;
}

std::optional<QString> ProgramsStore::brewPath() const
{
    if (isTestMode())
        return std::nullopt;
    // Homebrew's Apple Silicon and Intel prefixes, then its Linux prefix.
    for (const char *tool : {"brew", "brew-local", "brew-linux"}) {
        const QString path = ToolPaths::path(QString::fromLatin1(tool));
        if (!path.isEmpty() && FileSystem::isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> ProgramsStore::cellarURL() const
{
    const auto brew = brewPath();
    if (!brew)
        return std::nullopt;
    return QFileInfo(QFileInfo(*brew).path()).path() + QStringLiteral("/Cellar");
}

void ProgramsStore::refreshBrew()
{
    const auto path = brewPath();
    if (!path) {
        m_brew = BrewState{isTestMode() ? BrewState::unknown : BrewState::missing, {}};
        publish();
        return;
    }
    if (m_brew.kind == BrewState::loading)
        return;
    m_brew = BrewState{BrewState::loading, {}};
    publish();
    QPointer<ProgramsStore> self(this);
    const QString brew = *path;
    const double scale = m_brewTimeoutScale;
    Dispatch::globalAsync([self, brew, scale] {
        auto decode = [](const QByteArray &bytes) { return QString::fromUtf8(bytes); };
        const BrewRun caskList =
            runBrew(brew, {QStringLiteral("list"), QStringLiteral("--cask"), QStringLiteral("--versions")},
                    15 * scale);
        const BrewRun caskJSON = runBrew(brew,
                                         {QStringLiteral("info"), QStringLiteral("--json=v2"),
                                          QStringLiteral("--installed"), QStringLiteral("--cask")},
                                         20 * scale);
        const BrewRun formulaList =
            runBrew(brew, {QStringLiteral("list"), QStringLiteral("--formula"), QStringLiteral("--versions")},
                    15 * scale);
        const BrewRun leavesRun = runBrew(brew, {QStringLiteral("leaves")}, 15 * scale);

        static const QRegularExpression lineBreaks(
            QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
        const QStringList leafLines = decode(leavesRun.output).split(lineBreaks, Qt::SkipEmptyParts);
        const QSet<QString> leaves(leafLines.begin(), leafLines.end());
        QStringList tokens;
        for (const BrewParse::Versions &pair : BrewParse::versions(decode(caskList.output)))
            tokens << pair.name;
        const QList<CaskInfo> casks = BrewParse::casks(caskJSON.output);
        QList<BrewFormula> formulae;
        for (const BrewParse::Versions &pair : BrewParse::versions(decode(formulaList.output)))
            formulae << BrewFormula{pair.name, pair.versions, leaves.contains(pair.name)};

        BrewState state{BrewState::ready, {}};
        if (caskList.timedOut || formulaList.timedOut) {
            state = BrewState{BrewState::failed, QStringLiteral("Homebrew zaman aşımına uğradı.")};
        } else if (!caskList.started) {
            state = BrewState{BrewState::failed, QStringLiteral("Homebrew başlatılamadı.")};
        } else {
            for (const BrewRun *run : {&caskList, &formulaList}) {
                if (run->status != 0) {
                    state =
                        BrewState{BrewState::failed,
                                  QStringLiteral("Homebrew hata verdi (çıkış kodu %1).").arg(run->status)};
                    break;
                }
            }
        }
        Dispatch::mainAsync([self, state, tokens, casks, formulae] {
            if (self)
                self->applyHomebrew(state, tokens, casks, formulae);
        });
    });
}

ProgramsStore::BrewRun ProgramsStore::runBrew(const QString &brew, const QStringList &arguments,
                                              double timeout)
{
    Process::Launch launch;
    launch.program = brew;
    launch.arguments = arguments;
    launch.environment = QMap<QString, QString>{
        {QStringLiteral("HOME"), FileSystem::homeFolder()},
        {QStringLiteral("PATH"),
         QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/home/linuxbrew/.linuxbrew/bin:"
                        "/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ENV_HINTS"), QStringLiteral("1")},
        {QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
    };
    BrewRun result;
    auto process = Process::spawn(launch);
    if (!process) {
        result.started = false;
        return result;
    }
    std::mutex lock;
    // The casks' JSON grows with every installed cask: a generous cap, but a cap.
    result.timedOut =
        process->waitCollecting(timeout, process->cappedReader(result.output, &lock, 16 * Process::outputCap),
                                Process::discardingReader(), 1.0, 0.5);
    result.status = process->terminationStatus();
    return result;
}

void ProgramsStore::applyHomebrew(const BrewState &state, const QStringList &caskTokens,
                                  const QList<CaskInfo> &casks, const QList<BrewFormula> &formulae)
{
    m_brew = state;
    publish();
    m_caskTokens = caskTokens;
    m_casks = casks;
    m_formulae = formulae;
    publish();
    m_apps = withCaskTokens(m_apps);
    publish();
    startSizing();
}
