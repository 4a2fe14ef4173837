#include "platform/InstalledApps.h"

#include "platform/ApplicationFolders.h"
#include "platform/ContentTypes.h"
#include "platform/MimeApps.h"

#include <algorithm>

QStringList InstalledApps::applicationFolders() const
{
    return ApplicationFolders::standard();
}

namespace {

// The listing a ListingOnce keeps on its thread.
struct OnceListing
{
    const InstalledApps *apps = nullptr;
    std::optional<QStringList> bundles;
    std::optional<MimeApps::Resolver> associations;
};
thread_local OnceListing t_once;

} // namespace

InstalledApps::ListingOnce::ListingOnce(const InstalledApps &apps) : m_outermost(t_once.apps == nullptr)
{
    if (m_outermost)
        t_once.apps = &apps;
}

InstalledApps::ListingOnce::~ListingOnce()
{
    if (m_outermost)
        t_once = {};
}

QStringList InstalledApps::installedApplications() const
{
    if (t_once.apps != this)
        return ApplicationFolders::bundles(applicationFolders());
    if (!t_once.bundles)
        t_once.bundles = ApplicationFolders::bundles(applicationFolders());
    return *t_once.bundles;
}

std::optional<QString> InstalledApps::urlForApplication(const QString &id) const
{
    if (id.endsWith(QLatin1String(".desktop"))) {
        const std::optional<DesktopEntry> entry = DesktopEntry::find(id, xdgDirs());
        if (entry && entry->isUsable())
            return entry->path;
        return std::nullopt;
    }
    return ApplicationFolders::find(installedApplications(), id);
}

QList<DesktopEntry> InstalledApps::applicationsOpening(const QString &ext) const
{
    const std::optional<QString> type = ContentTypes::contentTypeForName(QStringLiteral("x.") + ext, false);
    if (!type)
        return {};
    QList<DesktopEntry> found;
    if (t_once.apps == this) {
        if (!t_once.associations)
            t_once.associations.emplace(xdgDirs());
        found = t_once.associations->applications(*type);
    } else {
        found = MimeApps::applications(*type, xdgDirs());
    }
    // A document's parent type (a zip archive for an office file) brings applications that
    // cannot edit it.
    found.removeIf([&type](const DesktopEntry &e) { return !e.mimeTypes.contains(*type); });
    return found;
}

std::optional<DesktopEntry> InstalledApps::defaultOpening(const QString &ext) const
{
    const std::optional<QString> type = ContentTypes::contentTypeForName(QStringLiteral("x.") + ext, false);
    if (!type)
        return std::nullopt;
    return defaultOpeningType(*type);
}

std::optional<DesktopEntry> InstalledApps::defaultOpeningType(const QString &mimeType) const
{
    if (t_once.apps == this) {
        if (!t_once.associations)
            t_once.associations.emplace(xdgDirs());
        return t_once.associations->defaultApplication(mimeType);
    }
    return MimeApps::defaultApplication(mimeType, xdgDirs());
}

QStringList InstalledApps::terminalCommand()
{
    // $TERMINAL may carry its own arguments ("kitty --single-instance").
    if (const std::optional<QStringList> user = DesktopEntry::splitExec(qEnvironmentVariable("TERMINAL"))) {
        if (!findExecutable(user->first()).isEmpty())
            return *user;
    }
    // Tried after $TERMINAL and x-terminal-emulator, in this order.
    static const QStringList known{
        QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),  QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),  QStringLiteral("lxterminal"), QStringLiteral("qterminal"),
        QStringLiteral("tilix"),          QStringLiteral("terminator"), QStringLiteral("alacritty"),
        QStringLiteral("kitty"),          QStringLiteral("foot"),      QStringLiteral("wezterm"),
        QStringLiteral("urxvt"),          QStringLiteral("xterm"),
    };
    for (const QString &name : QStringList{QStringLiteral("x-terminal-emulator")} + known)
        if (!findExecutable(name).isEmpty())
            return {name};
    return {};
}

QList<DesktopEntry> InstalledApps::installedTerminals() const
{
    QList<DesktopEntry> terminals;
    for (const DesktopEntry &e : DesktopEntry::all(xdgDirs())) {
        if (!e.categories.contains(QStringLiteral("TerminalEmulator")) || e.noDisplay || !e.isUsable())
            continue;
        // A terminal's server (foot's "Foot Server": "foot --server") opens no window of its own.
        const std::optional<QStringList> argv = DesktopEntry::splitExec(e.exec);
        if (argv && (argv->contains(QStringLiteral("--server")) || argv->contains(QStringLiteral("--daemon"))))
            continue;
        terminals.append(e);
    }
    std::sort(terminals.begin(), terminals.end(), [](const DesktopEntry &a, const DesktopEntry &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return terminals;
}
