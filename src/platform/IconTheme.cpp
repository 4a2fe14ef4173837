#include "platform/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

// A theme's size folders, smallest first, each with its context folders in name order. Listed
// once per theme and process: a lookup then only asks whether its file is there, where it had
// listed the theme's folders again each time.
using ThemeLayout = std::vector<std::pair<int, QStringList>>;

std::shared_ptr<const ThemeLayout> layoutOf(const QString &root)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const ThemeLayout>> layouts;
    const QMutexLocker guard(&lock);
    if (const auto it = layouts.constFind(root); it != layouts.constEnd())
        return *it;
    static const QRegularExpression sizeFolder(QStringLiteral("^(\\d+)x\\1$"));
    auto layout = std::make_shared<ThemeLayout>();
    for (const QString &entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = sizeFolder.match(entry);
        if (!match.hasMatch())
            continue;
        const QDir dir(root + QLatin1Char('/') + entry);
        QStringList contexts;
        for (const QString &context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            contexts.append(dir.filePath(context) + QLatin1Char('/'));
        layout->emplace_back(match.captured(1).toInt(), std::move(contexts));
    }
    std::sort(layout->begin(), layout->end(), [](const auto &a, const auto &b) { return a.first < b.first; });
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
    for (const auto &[size, contexts] : *layout)
        if (size >= pixels)
            if (QString path = look(contexts); !path.isEmpty())
                return path;
    for (auto it = layout->crbegin(); it != layout->crend(); ++it)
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
