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
#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <time.h>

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

namespace {

// The FilesSeen a reading on this thread fills, while it runs.
thread_local KnownWindowManager::FilesSeen *kwmSeen = nullptr;

std::optional<FileSystem::Stamp> kwmStamp(const QString &path, struct ::stat *st)
{
    if (::stat(QFile::encodeName(path).constData(), st) != 0)
        return std::nullopt;
    return FileSystem::Stamp::of(*st);
}

// Longer than the change-time tick of the file systems a configuration lives on.
constexpr qint64 kwmRecentNs = 100'000'000;

// Stats `path` once, noted (before it is read) where a reading is being followed.
std::optional<FileSystem::Stamp> kwmLook(const QString &path, struct ::stat *st)
{
    const std::optional<FileSystem::Stamp> stamp = kwmStamp(path, st);
    if (kwmSeen && std::none_of(kwmSeen->files.cbegin(), kwmSeen->files.cend(),
                                [&path](const auto &seen) { return seen.path == path; })) {
        struct timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 nowNs = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        kwmSeen->files.append({path, stamp, stamp && nowNs - stamp->changed < kwmRecentNs});
    }
    return stamp;
}

} // namespace

bool KnownWindowManager::Places::samePlaces(const Places &other) const
{
    return name == other.name && desktops == other.desktops && openboxConfig == other.openboxConfig &&
           configHome == other.configHome && configDirs == other.configDirs && home == other.home &&
           icewmOwnFolder == other.icewmOwnFolder;
}

bool KnownWindowManager::FilesSeen::unchanged() const
{
    struct ::stat st;
    return std::all_of(files.cbegin(), files.cend(), [&st](const Seen &seen) {
        return !seen.recent && kwmStamp(seen.path, &st) == seen.stamp;
    });
}

std::optional<KnownWindowManager::Holding> KnownWindowManager::runningKeys()
{
    const std::optional<Places> places = running();
    return places ? keysOf(*places, nullptr) : std::nullopt;
}

std::optional<KnownWindowManager::Holding> KnownWindowManager::keysOf(const Places &places, FilesSeen *seen)
{
    const KnownWindowManager *known = named(places.name);
    if (!known)
        return std::nullopt;
    FilesSeen *const outer = std::exchange(kwmSeen, seen);
    Holding holding{known->title(), known->keys(places)};
    kwmSeen = outer;
    return holding;
}

bool KnownWindowManager::fileThere(const QString &path)
{
    struct ::stat st;
    return !path.isEmpty() && kwmLook(path, &st) && S_ISREG(st.st_mode);
}

bool KnownWindowManager::folderThere(const QString &path)
{
    struct ::stat st;
    return !path.isEmpty() && kwmLook(path, &st) && S_ISDIR(st.st_mode);
}

std::optional<QByteArray> KnownWindowManager::readConfig(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct ::stat st;
    kwmLook(path, &st);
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
