#include "platform/IconTheme.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace IconTheme {

QString root()
{
    static const QString found = [] {
        const QString located = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/Adwaita"),
                                                       QStandardPaths::LocateDirectory);
        if (!located.isEmpty())
            return located;
        const QString system = QStringLiteral("/usr/share/icons/Adwaita");
        return QFileInfo(system).isDir() ? system : QString();
    }();
    return found;
}

namespace {

// A folder's last change, nullopt when it is not there.
std::optional<std::pair<qint64, qint64>> folderStamp(const QByteArray &path)
{
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return std::pair{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

// A theme's size folders, smallest first, each with its context folders in name order, and the
// folders' last changes as listed. A lookup then only asks whether its file is there, where it had
// listed the theme's folders again each time; a theme folder that changed since (an application
// installed meanwhile puts its icon in a user's hicolor folder, made then) is listed again.
struct ThemeLayout
{
    std::vector<std::pair<int, QStringList>> sizes;
    std::vector<std::pair<QByteArray, std::optional<std::pair<qint64, qint64>>>> stamps;
    // A folder changed within the clock's grain of the listing may change again with the same
    // stamp: such a layout is listed again until its folders have been still for a while.
    bool settled = false;

    bool current() const
    {
        return settled && std::all_of(stamps.cbegin(), stamps.cend(),
                                      [](const auto &s) { return folderStamp(s.first) == s.second; });
    }
};

// A size folder's pixels: "48x48" (the two the same); a name matched by hand, as a pattern would
// be compiled to machine code for the few folders of the first lookup.
std::optional<int> squareSize(const QString &name)
{
    const qsizetype x = name.indexOf(QLatin1Char('x'));
    if (x <= 0 || name.size() != 2 * x + 1 || QStringView(name).left(x) != QStringView(name).mid(x + 1))
        return std::nullopt;
    for (qsizetype i = 0; i < x; ++i)
        if (name.at(i) < u'0' || name.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const int size = QStringView(name).left(x).toInt(&ok);
    return ok ? std::optional<int>(size) : std::nullopt;
}

std::shared_ptr<const ThemeLayout> layoutOf(const QString &root)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const ThemeLayout>> layouts;
    const QMutexLocker guard(&lock);
    if (const auto it = layouts.constFind(root); it != layouts.constEnd() && (*it)->current())
        return *it;
    auto layout = std::make_shared<ThemeLayout>();
    const auto stamp = [&layout](const QString &folder) {
        const QByteArray path = QFile::encodeName(folder);
        layout->stamps.emplace_back(path, folderStamp(path));
    };
    stamp(root);
    for (const QString &entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<int> size = squareSize(entry);
        if (!size)
            continue;
        const QDir dir(root + QLatin1Char('/') + entry);
        stamp(dir.path());
        QStringList contexts;
        for (const QString &context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            contexts.append(dir.filePath(context) + QLatin1Char('/'));
        layout->sizes.emplace_back(*size, std::move(contexts));
    }
    std::sort(layout->sizes.begin(), layout->sizes.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    const qint64 stillSince = QDateTime::currentSecsSinceEpoch() - 2;
    layout->settled =
        std::all_of(layout->stamps.cbegin(), layout->stamps.cend(),
                    [stillSince](const auto &s) { return !s.second || s.second->first < stillSince; });
    layouts.insert(root, layout);
    return layout;
}

} // namespace

QString findFile(const QString &root, const QString &fileName, int pixels)
{
    if (root.isEmpty())
        return {};
    const std::shared_ptr<const ThemeLayout> layout = layoutOf(root);
    const auto look = [&fileName](const QStringList &contexts) -> QString {
        for (const QString &context : contexts) {
            const QString path = context + fileName;
            if (QFileInfo::exists(path))
                return path;
        }
        return {};
    };
    // Smallest size at or above the request, then the larger ones, then downwards.
    for (const auto &[size, contexts] : layout->sizes)
        if (size >= pixels)
            if (QString path = look(contexts); !path.isEmpty())
                return path;
    for (auto it = layout->sizes.crbegin(); it != layout->sizes.crend(); ++it)
        if (it->first < pixels)
            if (QString path = look(it->second); !path.isEmpty())
                return path;
    return {};
}

void installForProcess()
{
    // Qt names "hicolor" when the desktop names no theme: the common fallback, which holds the
    // applications' icons only. Asking it for a folder icon scanned all of it for nothing.
    const QString named = QIcon::themeName();
    if (!named.isEmpty() && named != QLatin1String("hicolor") &&
        QIcon::hasThemeIcon(QStringLiteral("folder")))
        return;
    const QString theme = root();
    if (theme.isEmpty())
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QString parent = QFileInfo(theme).absolutePath();
    if (!paths.contains(parent))
        paths.prepend(parent);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QFileInfo(theme).fileName());
}

QImage image(const QString &name, int pixels)
{
    static QMutex lock;
    static QHash<QString, QImage> cache;
    const QString key = name + QLatin1Char('@') + QString::number(pixels);
    const QMutexLocker guard(&lock);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QImage loaded;
    if (const QString file = findFile(root(), name + QStringLiteral(".png"), pixels); !file.isEmpty())
        loaded = QImage(file);
    if (!loaded.isNull() && loaded.width() != pixels)
        loaded = loaded.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache.insert(key, loaded);
    return loaded;
}

} // namespace IconTheme
