#include "platform/MainAppService.h"

#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <cerrno>
#include <unistd.h>

namespace {

QMutex g_serviceMutex;
QString g_executableOverride;

QString masConfigHome()
{
    return AppPaths::configHome();
}

// The suite's own entry is read like any other: a system file of the same name counts when the
// user has none.
Autostart::Folders masFolders()
{
    Autostart::Folders folders = Autostart::Folders::of(XdgDirs::current());
    folders.user = {masConfigHome() + QStringLiteral("/autostart")};
    return folders;
}

} // namespace

namespace MainAppService {

QString entryPath(const QString &identifier)
{
    return masConfigHome() + QStringLiteral("/autostart/") + identifier + QStringLiteral(".desktop");
}

QString executable()
{
    QMutexLocker lock(&g_serviceMutex);
    if (!g_executableOverride.isEmpty())
        return g_executableOverride;
    // Installed, the program is started through its launcher in bin/, as its menu entry does,
    // not by the executable deep in the bundle under a library folder.
    if (const auto &bundle = Bundle::main())
        if (const auto launcher = bundle->launcher())
            return *launcher;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void setExecutable(const QString &path)
{
    QMutexLocker lock(&g_serviceMutex);
    g_executableOverride = path;
}

QString execLine(const QString &program)
{
    // Quoting rule first (inside double quotes, " ` $ \ take a backslash), then the string
    // escapes of the file format (a backslash doubles), then field codes (% doubles).
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString escaped;
    for (const QChar c : quoted) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'%')
            escaped += QStringLiteral("%%");
        else
            escaped += c;
    }
    return u'"' + escaped + u'"';
}

Status status(const QString &identifier)
{
    const auto entry = Autostart::find(identifier + QStringLiteral(".desktop"), masFolders());
    if (!entry || !entry->entry || entry->switchedOff())
        return Status::notRegistered;
    return Status::enabled;
}

std::optional<QString> registerApp(const QString &identifier, const QString &displayName)
{
    const QString program = executable();
    if (program.isEmpty())
        return QStringLiteral("uygulamanın yolu bilinmiyor");
    const QString path = entryPath(identifier);
    if (auto error = FileSystem::makePath(path.section(u'/', 0, -2)))
        return error->message;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=") +
                          displayName + QStringLiteral("\nExec=") + execLine(program) +
                          QStringLiteral("\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n");
    if (auto error = FileSystem::atomicWrite(path, entry.toUtf8(), 0644))
        return error->message;
    return std::nullopt;
}

std::optional<QString> unregisterApp(const QString &identifier)
{
    const QString name = identifier + QStringLiteral(".desktop");
    const Autostart::Folders folders = masFolders();
    // Removing our file would put a system entry of the same name in force again.
    for (const QString &folder : folders.system)
        if (FileSystem::exists(folder + u'/' + name))
            return Autostart::setEnabled(name, false, folders);
    const QByteArray path = QFile::encodeName(entryPath(identifier));
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return FileSystem::errorText(errno);
    return std::nullopt;
}

} // namespace MainAppService
