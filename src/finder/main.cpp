// The Finder extension; on this machine it also plays the host's side from its command line.
#include "ApplicationStart.h"
#include "FinderSync.h"

#include "platform/Bundle.h"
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
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int finderUsage()
{
    std::fprintf(stderr,
                 "Kullanım: TessaranFinder --kind N [--target KLASÖR] [--select YOL]... "
                 "(--print | --choose \"Başlık/Alt başlık\" | --command KOMUT) [-- YOL...]\n");
    return 2;
}

// A path as a file manager hands it over: absolute, relative to the working folder, or a
// "file:" URL. Kept as bytes: a name that is not UTF-8 must reach the command as it is.
std::optional<QByteArray> finderPath(const QByteArray &arg)
{
    QByteArray bytes;
    if (arg.startsWith("file:")) {
        const QUrl url = QUrl::fromEncoded(arg, QUrl::TolerantMode);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        bytes = FileSystem::nativePath(url);
    } else if (arg.startsWith('/')) {
        bytes = arg;
    } else if (!arg.isEmpty()) {
        char *cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return std::nullopt;
        bytes = QByteArray(cwd) + '/' + arg;
        std::free(cwd);
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return FileSystem::cleanNativePath(bytes);
}

QString finderText(const QByteArray &path)
{
    return ContextCommand::textForNativePath(path);
}

struct FinderArgs
{
    int kind = -1;
    std::optional<QString> target;
    QStringList selection;
    bool print = false;
    std::optional<QString> choose;
    std::optional<QString> command;
};

// Raw argv: Qt's own decoding of the arguments loses the bytes of names that are not UTF-8.
std::optional<FinderArgs> finderParse(int argc, char **argv)
{
    FinderArgs parsed;
    bool kindGiven = false;
    QList<QByteArray> rest;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--") {
            for (++i; i < argc; ++i)
                rest.append(QByteArray(argv[i]));
            break;
        }
        if (arg == "--print") {
            parsed.print = true;
        } else if (!hasValue) {
            return std::nullopt;
        } else if (arg == "--kind") {
            bool ok = false;
            parsed.kind = QByteArray(argv[++i]).toInt(&ok);
            if (!ok)
                return std::nullopt;
            kindGiven = true;
        } else if (arg == "--target" || arg == "--select") {
            const auto path = finderPath(QByteArray(argv[++i]));
            if (!path)
                return std::nullopt;
            if (arg == "--target")
                parsed.target = finderText(*path);
            else
                parsed.selection.append(finderText(*path));
        } else if (arg == "--choose") {
            parsed.choose = QString::fromUtf8(argv[++i]);
        } else if (arg == "--command") {
            parsed.command = QString::fromUtf8(argv[++i]);
        } else {
            return std::nullopt;
        }
    }
    // The paths after "--" are what the file manager gave: the selection of the items menu, the
    // folder of any other.
    const bool itemsMenu = parsed.kind == static_cast<int>(FinderSyncHost::MenuKind::contextualMenuForItems);
    for (const QByteArray &arg : rest) {
        const auto path = finderPath(arg);
        if (!path)
            return std::nullopt;
        if (itemsMenu)
            parsed.selection.append(finderText(*path));
        else if (!parsed.target)
            parsed.target = finderText(*path);
        else
            return std::nullopt;
    }
    // A file manager names no folder beside the selection: the first item's is the one shown.
    if (itemsMenu && !parsed.target && !parsed.selection.isEmpty()) {
        const QString &first = parsed.selection.first();
        const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
        parsed.target = slash <= 0 ? QStringLiteral("/") : first.left(slash);
    }
    const int actions = int(parsed.print) + int(parsed.choose.has_value()) + int(parsed.command.has_value());
    if (!kindGiven || actions != 1)
        return std::nullopt;
    return parsed;
}

// "--command": the item whose command is of that kind ("copypath", "new:<type>",
// "openwith:<application>", "openwith" for "Diğer…"), whatever its title says for this
// selection; titles change with the number of items and the state of the menu.
const FinderSyncHost::MenuItem *finderFindCommand(const FinderSyncHost::Menu &menu, const QList<ContextCommand> &pending,
                                                  const QString &kind)
{
    const qsizetype colon = kind.indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? kind : kind.left(colon);
    const std::optional<QString> value = colon < 0 ? std::nullopt : std::optional<QString>(kind.mid(colon + 1));
    for (const FinderSyncHost::MenuItem &item : menu.items) {
        if (item.submenu) {
            if (const auto *found = finderFindCommand(*item.submenu, pending, kind))
                return found;
            continue;
        }
        if (!item.hasAction || item.tag < 0 || item.tag >= pending.size())
            continue;
        const ContextCommand &command = pending.at(item.tag);
        if (command.host() != host)
            continue;
        if (command.kind() == ContextCommand::Kind::New && command.type() != value.value_or(QString()))
            continue;
        if (command.kind() == ContextCommand::Kind::OpenWith && command.app() != value)
            continue;
        return &item;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = finderParse(argc, argv);
    if (!args)
        return finderUsage();

    // Finder's side: what is selected and where the menu was opened.
    FinderSyncHost::Controller &controller = FinderSyncHost::Controller::defaultController();
    controller.selectedItemURLs = args->selection;
    controller.targetedURL = args->target;

    Workspace workspace;
    FinderSync extension(workspace);
    // Everything the extension reaches through the home folder is the real home's.
    FileSystem::setHomeFolder(extension.home());
    Log::setSubsystem(AppIdentity::finderExtensionID);
    Log::setEchoToStderr(QStringLiteral("FinderSync"), true);
    // The application's URLs go through its command channel, as the system would deliver them.
    // The file manager that started us may have given another environment than the
    // application's: the socket is looked for in every place the application may have chosen.
    // A copy just started may still be building its first window when the command comes: it is
    // given as long to answer as it had to start.
    bool started = false;
    workspace.setSchemeHandler(AppIdentity::urlScheme, [&started](const QString &url, bool activates) {
        const int timeoutMs = started ? int(ApplicationStart::readyTimeout * 1000) : 3000;
        return CommandChannel::send(url, CommandChannel::findSocket(), timeoutMs, activates);
    });
    // A command chosen while the application is not running starts it, as the system would.
    extension.setApplicationStarter([&started] {
        const std::optional<Bundle> &own = Bundle::main();
        const std::optional<QString> program = own ? ApplicationStart::program(own->path()) : std::nullopt;
        if (!program)
            return std::optional<QString>(AppIdentity::productName +
                                          QStringLiteral(" çalışmıyor ve bu uzantı onun paketinde değil"));
        const std::optional<QString> failure = ApplicationStart::startAndWait(*program, FileSystem::homeFolder());
        started = !failure;
        return failure;
    });

    int rc = 0;
    // Queued after the extension's warm-up, as Finder asks for a menu only after the start.
    Dispatch::mainAsync(&extension, [&] {
        const FinderSyncHost::Menu menu = extension.menuForMenuKind(args->kind);
        if (args->print) {
            std::fputs(FinderSyncHost::render(menu).toUtf8().constData(), stdout);
            QCoreApplication::exit(rc);
            return;
        }
        const FinderSyncHost::MenuItem *item = args->choose ? FinderSyncHost::find(menu, *args->choose)
                                                            : finderFindCommand(menu, extension.pending(), *args->command);
        if (!item) {
            const QString asked = args->choose ? *args->choose : *args->command;
            std::fprintf(stderr, "TessaranFinder: menüde böyle bir öğe yok: %s\n", asked.toUtf8().constData());
            rc = 1;
        } else if (!extension.run(item->tag)) {
            rc = 1; // the log line, echoed to standard error, says why
        }
        QCoreApplication::exit(rc);
    });
    app.exec();
    return rc;
}
