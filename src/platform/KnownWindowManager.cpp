#include "platform/KnownWindowManager.h"

#include "platform/FileSystem.h"
#include "platform/FluxboxWindowManager.h"
#include "platform/GSettingsBool.h"
#include "platform/IceWMWindowManager.h"
#include "platform/KWinWindowManager.h"
#include "platform/MutterWindowManager.h"
#include "platform/OpenboxWindowManager.h"
#include "platform/SettingsFile.h"
#include "platform/XfwmWindowManager.h"
#include "platform/x11/X11WindowManager.h"

#include <QDir>
#include <QStandardPaths>

QList<KnownWindowManager::Key> KnownWindowManager::keys(const Places &) const
{
    return {};
}

std::optional<KnownWindowManager::EdgeTiling> KnownWindowManager::edgeTiling(const Places &) const
{
    return std::nullopt;
}

const QList<const KnownWindowManager *> &KnownWindowManager::all()
{
    static const OpenboxWindowManager openbox;
    static const IceWMWindowManager icewm;
    static const FluxboxWindowManager fluxbox;
    static const XfwmWindowManager xfwm;
    static const KWinWindowManager kwin;
    static const MutterWindowManager mutter;
    static const QList<const KnownWindowManager *> list{&openbox, &icewm, &fluxbox, &xfwm, &kwin, &mutter};
    return list;
}

const KnownWindowManager *KnownWindowManager::named(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty())
        return nullptr;
    for (const KnownWindowManager *each : all()) {
        for (const QString &start : each->names())
            if (lower.startsWith(start))
                return each;
    }
    return nullptr;
}

namespace {

QString kwmConfigHome()
{
    const QString own = qEnvironmentVariable("XDG_CONFIG_HOME");
    return own.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : own;
}

QStringList kwmConfigDirs()
{
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    return dirs.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : dirs;
}

std::optional<bool> kwmMutterEdgeTiling()
{
    return GSettingsBool::read(QStringLiteral("org.gnome.mutter"), QStringLiteral("edge-tiling"), 2.0);
}

} // namespace

KnownWindowManager::Places KnownWindowManager::placesOf(const QString &name, int desktops,
                                                        const QString &openboxConfig)
{
    Places places;
    places.name = name;
    places.desktops = desktops;
    places.openboxConfig = openboxConfig;
    places.configHome = kwmConfigHome();
    places.configDirs = kwmConfigDirs();
    places.home = FileSystem::homeFolder();
    places.icewmOwnFolder = qEnvironmentVariable("ICEWM_PRIVCFG");
    places.mutterEdgeTiling = kwmMutterEdgeTiling;
    return places;
}

std::optional<KnownWindowManager::Places> KnownWindowManager::running()
{
    const std::optional<X11WindowManager> wm = X11WindowManager::running();
    if (!wm)
        return std::nullopt;
    return placesOf(wm->name, wm->desktops, wm->openboxConfig);
}

std::optional<KnownWindowManager::Holding> KnownWindowManager::runningKeys()
{
    const std::optional<Places> places = running();
    const KnownWindowManager *known = places ? named(places->name) : nullptr;
    if (!known)
        return std::nullopt;
    return Holding{known->title(), known->keys(*places)};
}

std::optional<QByteArray> KnownWindowManager::readConfig(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::profile, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return read.bytes;
}

QStringList KnownWindowManager::installedProgram(const QStringList &argv)
{
    if (QStandardPaths::findExecutable(argv.first()).isEmpty())
        return {};
    return argv;
}

std::optional<bool> KnownWindowManager::settingBool(QString text)
{
    text = text.trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}
