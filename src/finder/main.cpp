// The Finder extension; on this machine it also plays the host's side from its command line.
#include "FinderSync.h"

#include "platform/CommandChannel.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/FinderSyncHost.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "shared/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

int finderUsage()
{
    std::fprintf(stderr,
                 "Kullanım: TessaranFinder --kind N --target KLASÖR [--select YOL]... (--print | --choose \"Başlık/Alt başlık\")\n");
    return 2;
}

QString finderAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

struct FinderArgs
{
    int kind = -1;
    std::optional<QString> target;
    QStringList selection;
    bool print = false;
    std::optional<QString> choose;
};

std::optional<FinderArgs> finderParse(const QStringList &args)
{
    FinderArgs parsed;
    bool kindGiven = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--print")) {
            parsed.print = true;
        } else if (!hasValue) {
            return std::nullopt;
        } else if (arg == QLatin1String("--kind")) {
            bool ok = false;
            parsed.kind = args.at(++i).toInt(&ok);
            if (!ok)
                return std::nullopt;
            kindGiven = true;
        } else if (arg == QLatin1String("--target")) {
            parsed.target = finderAbsolute(args.at(++i));
        } else if (arg == QLatin1String("--select")) {
            parsed.selection.append(finderAbsolute(args.at(++i)));
        } else if (arg == QLatin1String("--choose")) {
            parsed.choose = args.at(++i);
        } else {
            return std::nullopt;
        }
    }
    if (!kindGiven || parsed.print == parsed.choose.has_value())
        return std::nullopt;
    return parsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = finderParse(app.arguments());
    if (!args)
        return finderUsage();

    // Finder's side: what is selected and where the menu was opened.
    FinderSyncHost::Controller &controller = FinderSyncHost::Controller::defaultController();
    controller.selectedItemURLs = args->selection;
    controller.targetedURL = args->target;

    FinderSync extension;
    // Everything the extension reaches through the home folder is the real home's.
    FileSystem::setHomeFolder(extension.home());
    Log::setSubsystem(AppIdentity::finderExtensionID);
    Log::setEchoToStderr(QStringLiteral("FinderSync"), true);
    // The application's URLs go through its command channel, as the system would deliver them.
    // The file manager that started us may have given another environment than the
    // application's: the socket is looked for in every place the application may have chosen.
    Workspace::shared().setSchemeHandler(AppIdentity::urlScheme, [](const QString &url, bool) {
        return CommandChannel::send(url, CommandChannel::findSocket());
    });

    int rc = 0;
    // Queued after the extension's warm-up, as Finder asks for a menu only after the start.
    Dispatch::mainAsync(&extension, [&] {
        const FinderSyncHost::Menu menu = extension.menuForMenuKind(args->kind);
        if (args->print) {
            std::fputs(FinderSyncHost::render(menu).toUtf8().constData(), stdout);
        } else if (const FinderSyncHost::MenuItem *item = FinderSyncHost::find(menu, *args->choose); !item) {
            std::fprintf(stderr, "TessaranFinder: menüde böyle bir öğe yok: %s\n", args->choose->toUtf8().constData());
            rc = 1;
        } else if (!extension.run(item->tag)) {
            rc = 1; // the log line, echoed to standard error, says why
        }
        QCoreApplication::exit(rc);
    });
    app.exec();
    return rc;
}
