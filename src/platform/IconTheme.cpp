#include "platform/IconTheme.h"

#include "platform/SettingsFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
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

// Whether the reader takes a path: a regular file, following links as an open would, within the
// size limit. A FIFO, a device or a larger file is no icon, so the next name is looked for.
bool itIsRegular(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size <= pictureFileLimit;
}

// A regular file's last change, nullopt when it is none.
std::optional<std::pair<qint64, qint64>> itFileStamp(const QByteArray &path)
{
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return std::pair{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

// The file kinds a theme holds, in the order a folder's are preferred; SVG only where Qt draws it.
const QStringList &itExtensions()
{
    static const QStringList extensions = [] {
        QStringList found{QStringLiteral(".png")};
        if (QImageReader::supportedImageFormats().contains("svg"))
            found.append(QStringLiteral(".svg"));
        found.append(QStringLiteral(".xpm"));
        return found;
    }();
    return extensions;
}

// One folder of a theme as its index describes it.
struct ItDir
{
    enum class Type
    {
        fixed,
        scalable,
        threshold,
    };
    QString name; // "48x48/apps"
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    Type type = Type::threshold;

    bool matches(int pixels) const
    {
        if (scale != 1)
            return false;
        switch (type) {
        case Type::fixed:
            return size == pixels;
        case Type::scalable:
            return minSize <= pixels && pixels <= maxSize;
        case Type::threshold:
            return size - threshold <= pixels && pixels <= size + threshold;
        }
        return false;
    }
    int distance(int pixels) const
    {
        const auto outside = [pixels, this](int low, int high) {
            return pixels < low * scale ? low * scale - pixels : pixels > high * scale ? pixels - high * scale : 0;
        };
        switch (type) {
        case Type::fixed:
            return std::abs(size * scale - pixels);
        case Type::scalable:
            return outside(minSize, maxSize);
        case Type::threshold:
            return outside(size - threshold, size + threshold);
        }
        return 0;
    }
};

struct ItIndex
{
    QStringList inherits;
    std::vector<ItDir> dirs;
};

constexpr qint64 itIndexLimit = 1024 * 1024;
constexpr qsizetype itDirLimit = 5000;

// A theme's index.theme: the themes it inherits and its folders with their sizes.
ItIndex itParseIndex(const QByteArray &text)
{
    QHash<QString, QHash<QString, QString>> groups;
    QString group;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            groups[group].insert(QString::fromUtf8(line.left(equals).trimmed()), QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
    const auto list = [](const QString &value) {
        QStringList out;
        for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const QString trimmed = item.trimmed(); !trimmed.isEmpty() && !out.contains(trimmed))
                out.append(trimmed);
        return out;
    };
    const QHash<QString, QString> theme = groups.value(QStringLiteral("Icon Theme"));
    ItIndex index;
    index.inherits = list(theme.value(QStringLiteral("Inherits")));
    QStringList names = list(theme.value(QStringLiteral("Directories")));
    for (const QString &name : list(theme.value(QStringLiteral("ScaledDirectories"))))
        if (!names.contains(name))
            names.append(name);
    for (const QString &name : std::as_const(names)) {
        const QHash<QString, QString> values = groups.value(name);
        ItDir dir;
        dir.name = name;
        dir.size = values.value(QStringLiteral("Size")).toInt();
        if (dir.size <= 0 || name.contains(QLatin1String("..")) || qsizetype(index.dirs.size()) >= itDirLimit)
            continue;
        dir.scale = std::max(1, values.value(QStringLiteral("Scale"), QStringLiteral("1")).toInt());
        dir.minSize = values.value(QStringLiteral("MinSize"), QString::number(dir.size)).toInt();
        dir.maxSize = values.value(QStringLiteral("MaxSize"), QString::number(dir.size)).toInt();
        dir.threshold = values.value(QStringLiteral("Threshold"), QStringLiteral("2")).toInt();
        const QString type = values.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        dir.type = type == QLatin1String("Fixed")      ? ItDir::Type::fixed
                   : type == QLatin1String("Scalable") ? ItDir::Type::scalable
                                                       : ItDir::Type::threshold;
        index.dirs.push_back(dir);
    }
    return index;
}

// A theme folder without an index: its size folders ("48x48/apps") and "scalable/apps".
ItIndex itListedIndex(const QString &folder)
{
    ItIndex index;
    for (const QString &entry : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const std::optional<int> size = squareSize(entry);
        const bool scalable = entry == QLatin1String("scalable");
        if (!size && !scalable)
            continue;
        for (const QString &context : QDir(folder + QLatin1Char('/') + entry).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            ItDir dir;
            dir.name = entry + QLatin1Char('/') + context;
            dir.size = size.value_or(48);
            dir.type = scalable ? ItDir::Type::scalable : ItDir::Type::fixed;
            dir.minSize = scalable ? 1 : dir.size;
            dir.maxSize = scalable ? 4096 : dir.size;
            if (qsizetype(index.dirs.size()) < itDirLimit)
                index.dirs.push_back(dir);
        }
    }
    return index;
}

// The index of a theme: from the first of its folders that has one (its folders in the other data
// folders follow it, as the user's hicolor, which has none, follows the system's); else listed.
std::shared_ptr<const ItIndex> itIndexOf(const QStringList &folders)
{
    static QMutex lock;
    static QHash<QString, std::pair<std::optional<std::pair<qint64, qint64>>, std::shared_ptr<const ItIndex>>> kept;
    for (const QString &folder : folders) {
        const QString file = folder + QStringLiteral("/index.theme");
        const QByteArray name = QFile::encodeName(file);
        const std::optional<std::pair<qint64, qint64>> stamp = itFileStamp(name);
        if (!stamp)
            continue;
        const QMutexLocker guard(&lock);
        if (const auto it = kept.constFind(file); it != kept.constEnd() && it->first == stamp)
            return it->second;
        const SettingsFile::ReadResult read = SettingsFile::readBounded(file, itIndexLimit, SettingsFile::Links::follow);
        if (read.state != SettingsFile::State::read)
            continue;
        auto index = std::make_shared<const ItIndex>(itParseIndex(read.bytes));
        kept.insert(file, {stamp, index});
        return index;
    }
    if (folders.isEmpty())
        return std::make_shared<const ItIndex>();
    // Listed, and listed again when a size folder comes or goes.
    const QString folder = folders.first();
    const std::optional<std::pair<qint64, qint64>> stamp = folderStamp(QFile::encodeName(folder));
    const QString key = folder + QLatin1Char('/');
    const QMutexLocker guard(&lock);
    if (const auto it = kept.constFind(key); it != kept.constEnd() && it->first == stamp)
        return it->second;
    auto index = std::make_shared<const ItIndex>(itListedIndex(folder));
    kept.insert(key, {stamp, index});
    return index;
}

// Which of a theme folder's index folders hold which file names: each folder listed once, and
// listed again when one of them changed (checked at most every two seconds).
struct ItFiles
{
    std::shared_ptr<const ItIndex> index;
    QHash<QString, std::vector<int>> files; // file name → index folders that hold it
    std::vector<std::pair<QByteArray, std::optional<std::pair<qint64, qint64>>>> stamps;
    qint64 checked = 0; // ms since the epoch
    bool settled = false;
};

std::shared_ptr<const ItFiles> itFilesOf(const QString &folder, const std::shared_ptr<const ItIndex> &index)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<ItFiles>> kept;
    const QMutexLocker guard(&lock);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (const auto it = kept.constFind(folder); it != kept.constEnd() && (*it)->index == index && (*it)->settled) {
        ItFiles &files = **it;
        if (now - files.checked < 2000)
            return *it;
        if (std::all_of(files.stamps.cbegin(), files.stamps.cend(),
                        [](const auto &s) { return folderStamp(s.first) == s.second; })) {
            files.checked = now;
            return *it;
        }
    }
    auto files = std::make_shared<ItFiles>();
    files->index = index;
    files->checked = now;
    const qint64 stillSince = QDateTime::currentSecsSinceEpoch() - 2;
    files->settled = true;
    for (int i = 0; i < int(index->dirs.size()); ++i) {
        const QString path = folder + QLatin1Char('/') + index->dirs[size_t(i)].name;
        const QByteArray encoded = QFile::encodeName(path);
        const std::optional<std::pair<qint64, qint64>> stamp = folderStamp(encoded);
        files->stamps.emplace_back(encoded, stamp);
        if (!stamp)
            continue;
        files->settled = files->settled && stamp->first < stillSince;
        for (const QString &name : QDir(path).entryList(QDir::Files | QDir::System | QDir::Hidden))
            files->files[name].push_back(i);
    }
    kept.insert(folder, files);
    return files;
}

QStringList itBases()
{
    QStringList bases;
    const auto add = [&bases](const QString &path) {
        if (!path.isEmpty() && !bases.contains(path))
            bases.append(path);
    };
    add(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(data + QStringLiteral("/icons"));
    return bases;
}

// A theme's folders in the icon folders, the user's first; root()'s theme always has root().
QStringList itThemeFolders(const QString &theme, const QStringList &bases)
{
    QStringList folders;
    for (const QString &base : bases)
        if (const QString folder = base + QLatin1Char('/') + theme; QFileInfo(folder).isDir())
            folders.append(folder);
    if (const QString installed = root(); !installed.isEmpty() && QFileInfo(installed).fileName() == theme &&
                                          !folders.contains(installed))
        folders.append(installed);
    return folders;
}

// The themes looked in, in order: `starts` and what they inherit, hicolor last when asked for.
QStringList itThemeChain(const QStringList &bases, const QStringList &starts, bool hicolor)
{
    QStringList chain;
    std::function<void(const QString &, int)> add = [&](const QString &theme, int depth) {
        if (theme.isEmpty() || theme.contains(QLatin1Char('/')) || theme == QLatin1String("hicolor") ||
            chain.contains(theme) || depth > 8)
            return;
        chain.append(theme);
        for (const QString &parent : itIndexOf(itThemeFolders(theme, bases))->inherits)
            add(parent, depth + 1);
    };
    for (const QString &start : starts)
        add(start, 0);
    if (hicolor)
        chain.append(QStringLiteral("hicolor"));
    return chain;
}

// `name` with each extension a theme may hold.
QStringList itFileNames(const QString &name)
{
    QStringList files;
    for (const QString &extension : itExtensions())
        files.append(name + extension);
    return files;
}

// The nearest of `files` in one theme (an exact size at once), the user's folders first; with
// `anyKind`, whatever lies under the name counts (a FIFO, a device, a file too large).
QString itLookupInTheme(const QString &theme, const QStringList &bases, const QStringList &files, int pixels,
                        bool anyKind = false)
{
    const QStringList folders = itThemeFolders(theme, bases);
    if (folders.isEmpty())
        return {};
    const std::shared_ptr<const ItIndex> index = itIndexOf(folders);
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString &folder : folders) {
        const std::shared_ptr<const ItFiles> listed = itFilesOf(folder, index);
        for (const QString &file : files) {
            const auto holders = listed->files.constFind(file);
            if (holders == listed->files.constEnd())
                continue;
            for (const int i : *holders) {
                const ItDir &dir = index->dirs[size_t(i)];
                const int distance = dir.matches(pixels) ? 0 : 1 + dir.distance(pixels);
                if (distance >= bestDistance)
                    continue;
                const QString path = folder + QLatin1Char('/') + dir.name + QLatin1Char('/') + file;
                if (!anyKind && !itIsRegular(path))
                    continue;
                if (distance == 0)
                    return path;
                best = path;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// A theme's icon drawn at each size asked for, through the one reader.
class ItIconEngine final : public QIconEngine
{
public:
    explicit ItIconEngine(QString name) : m_name(std::move(name)) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::max(size.width(), size.height());
        QImage picture = side > 0 ? image(m_name, side) : QImage();
        if (picture.isNull())
            return {};
        if (mode == QIcon::Disabled) {
            picture = picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < picture.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x) {
                    const int gray = qGray(line[x]);
                    line[x] = qRgba(gray, gray, gray, qAlpha(line[x]) / 2);
                }
            }
        }
        return QPixmap::fromImage(picture);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        if (picture.isNull())
            return;
        const QSizeF shown = QSizeF(picture.size()) / ratio;
        const QRectF target(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2,
                            shown.width(), shown.height());
        painter->drawPixmap(target, picture, QRectF(picture.rect()));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new ItIconEngine(m_name); }
    QString key() const override { return QStringLiteral("TessaranTheme"); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
};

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
    // The desktop's theme has a folder icon when it or a theme it inherits has one, as the
    // lookup finds it (Qt's own opens the themes' files as they are, a FIFO among them). Qt
    // names "hicolor" when the desktop names none: it holds the applications' icons only.
    const QString named = QIcon::themeName();
    const QStringList bases = itBases();
    for (const QString &theme : itThemeChain(bases, {named}, false))
        if (!itLookupInTheme(theme, bases, itFileNames(QStringLiteral("folder")), 32).isEmpty())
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

bool qtLoaderMeetsAFile(const QStringList &names)
{
    QStringList bases = itBases();
    for (const QString &path : QIcon::themeSearchPaths())
        if (!path.startsWith(QLatin1Char(':')) && !bases.contains(path))
            bases.append(path);
    const auto present = [](const QString &path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    };
    QStringList files;
    for (const QString &name : names)
        files.append(itFileNames(name));
    for (const QString &theme : itThemeChain(bases, {QIcon::themeName(), QIcon::fallbackThemeName()}, true)) {
        // Qt reads each index of the themes it looks in whole.
        for (const QString &folder : itThemeFolders(theme, bases)) {
            const QString index = folder + QStringLiteral("/index.theme");
            if (present(index) && !itFileStamp(QFile::encodeName(index)))
                return true;
            if (QFileInfo(index).size() > itIndexLimit)
                return true;
        }
        if (!itLookupInTheme(theme, bases, files, 48, true).isEmpty())
            return true;
    }
    QStringList loose = bases;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        loose.append(data + QStringLiteral("/pixmaps"));
    loose.append(QStringLiteral("/usr/share/pixmaps"));
    for (const QString &folder : std::as_const(loose))
        for (const QString &file : std::as_const(files))
            if (present(folder + QLatin1Char('/') + file))
                return true;
    return false;
}

QImage readPicture(const QString &file, int pixels)
{
    if (pixels <= 0)
        return {};
    const SettingsFile::ReadResult read = SettingsFile::readBounded(file, pictureFileLimit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return {};
    // Qt's SVG renderer opens the files a drawing's pictures name as they are, a FIFO among them,
    // as soon as it is asked the drawing's size; an icon holds its pictures itself. A packed
    // drawing cannot be looked into, so it is not drawn.
    static const QRegularExpression outside(
        QStringLiteral("<(?:[\\w.-]+:)?image\\b[^>]*\\bhref\\s*=\\s*[\"']\\s*(?!data:)"),
        QRegularExpression::CaseInsensitiveOption);
    if (read.bytes.startsWith("\x1f\x8b") || QString::fromLatin1(read.bytes).contains(outside))
        return {};
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(file).suffix().toLower().toLatin1());
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // A drawing is drawn at the size asked for; a picture may claim any size, and is scaled down
    // while it is read.
    const bool drawn = reader.format().startsWith("svg");
    if (!drawn && (size.width() > pictureSideLimit || size.height() > pictureSideLimit))
        return {};
    if (drawn || size.width() > pixels || size.height() > pixels)
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    return reader.read();
}

QString lookup(const QString &name, int pixels)
{
    if (name.isEmpty())
        return {};
    if (name.startsWith(QLatin1Char('/')))
        return itIsRegular(name) ? name : QString();
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // An entry may name its icon with the extension ("urxvt_48x48.xpm"): as it is in pixmaps.
    QString base = name;
    for (const QString &extension : itExtensions())
        if (base.endsWith(extension))
            base.chop(extension.size());
    const QStringList files = itFileNames(base);
    const QStringList bases = itBases();
    // The desktop's theme, then the installed one; each with what it inherits.
    for (const QString &theme : itThemeChain(bases, {QIcon::themeName(), QFileInfo(root()).fileName()}, true))
        if (QString found = itLookupInTheme(theme, bases, files, pixels); !found.isEmpty())
            return found;
    QStringList loose = files;
    if (base != name)
        loose.prepend(name);
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        for (const QString &file : std::as_const(loose))
            if (const QString path = data + QStringLiteral("/pixmaps/") + file; itIsRegular(path))
                return path;
    return {};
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
    if (const QString file = lookup(name, pixels); !file.isEmpty())
        loaded = readPicture(file, pixels);
    if (!loaded.isNull() && loaded.width() != pixels && loaded.height() != pixels)
        loaded = loaded.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache.insert(key, loaded);
    return loaded;
}

QIcon icon(const QString &name)
{
    if (lookup(name, 48).isEmpty())
        return {};
    return QIcon(new ItIconEngine(name));
}

QIcon firstIcon(const QStringList &names)
{
    for (const QString &name : names)
        if (QIcon found = icon(name); !found.isNull())
            return found;
    return {};
}

} // namespace IconTheme
