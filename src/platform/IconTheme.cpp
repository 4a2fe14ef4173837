#include "platform/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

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

QString findFile(const QString &root, const QString &fileName, int pixels)
{
    if (root.isEmpty())
        return {};
    static const QRegularExpression sizeFolder(QStringLiteral("^(\\d+)x\\1$"));
    QList<int> sizes;
    for (const QString &entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = sizeFolder.match(entry);
        if (match.hasMatch())
            sizes.append(match.captured(1).toInt());
    }
    std::sort(sizes.begin(), sizes.end());
    // Smallest size at or above the request, then the larger ones, then downwards.
    QList<int> order;
    for (int s : sizes)
        if (s >= pixels)
            order.append(s);
    for (auto it = sizes.crbegin(); it != sizes.crend(); ++it)
        if (*it < pixels)
            order.append(*it);
    for (int s : order) {
        const QDir dir(root + QStringLiteral("/%1x%1").arg(s));
        for (const QString &context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = dir.filePath(context + QLatin1Char('/') + fileName);
            if (QFileInfo::exists(path))
                return path;
        }
    }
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
