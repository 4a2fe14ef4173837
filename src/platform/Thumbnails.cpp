#include "platform/Thumbnails.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/FolderNames.h"
#include "platform/IniText.h"
#include "platform/Process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ThGenRequest final : public ThumbnailGenerator::Request
{
public:
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};
};

std::atomic<ThumbnailGenerator *> g_thumbnailOverride{nullptr};

// The freedesktop thumbnail cache's folders, smallest first; every file manager of the desktop
// reads and fills them.
struct ThBucket
{
    const char *name;
    int pixels;
};
constexpr ThBucket thBuckets[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// A thumbnailer that runs past this is ended; the file gets no thumbnail.
constexpr double thThumbnailerTimeout = 10.0;

QString thCacheRoot()
{
    return AppPaths::cacheHome() + QStringLiteral("/thumbnails");
}

// The image in a cache or thumbnailer file, when it is a picture of a thumbnail's size.
QImage thReadSmall(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 1024 || size.height() > 1024)
        return {};
    return reader.read();
}

// A cached thumbnail that still describes the file: large enough, made for this URI and for this
// modification second.
QImage thCached(const QString &name, const QString &uri, qint64 mtime, int pixels)
{
    for (const ThBucket &bucket : thBuckets) {
        if (bucket.pixels < std::min(pixels, 1024))
            continue;
        const QString file = thCacheRoot() + QLatin1Char('/') + QLatin1String(bucket.name) + QLatin1Char('/') + name;
        if (!QFileInfo(file).isFile())
            continue;
        // The reader's own text lookup cuts keys at their first colon: the picture's keys are whole.
        QImageReader reader(file, "png");
        const QImage image = thReadSmall(reader);
        if (!image.isNull() && image.text(QStringLiteral("Thumb::URI")) == uri &&
            image.text(QStringLiteral("Thumb::MTime")) == QString::number(mtime))
            return image;
    }
    return {};
}

// The installed thumbnailer's command for the type or one of its parents: the first
// ".thumbnailer" file, in the data folders' order, whose MimeType lists it and whose TryExec is
// there.
std::optional<QStringList> thThumbnailer(const QMimeType &type)
{
    const XdgDirs dirs = XdgDirs::current();
    QStringList names{type.name()};
    names += type.allAncestors();
    for (const QString &base : QStringList{dirs.dataHome} + dirs.dataDirs) {
        const QString folder = base + QStringLiteral("/thumbnailers");
        if (!QFileInfo(folder).isDir())
            continue;
        const QString group = QStringLiteral("Thumbnailer Entry");
        for (const QString &file : FolderNames::endingWith(QDir(folder), QLatin1StringView(".thumbnailer"),
                                                           QDir::Files | QDir::Readable, QDir::Name)) {
            const std::optional<QByteArray> text = FileSystem::readAll(folder + QLatin1Char('/') + file);
            if (!text)
                continue;
            const QStringList types = IniText::lastValue(*text, group, QStringLiteral("MimeType"))
                                          .value_or(QString())
                                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (std::none_of(names.begin(), names.end(), [&](const QString &n) { return types.contains(n); }))
                continue;
            const QString tryExec = IniText::lastValue(*text, group, QStringLiteral("TryExec")).value_or(QString());
            if (!tryExec.isEmpty() && findExecutable(tryExec).isEmpty())
                continue;
            const std::optional<QStringList> argv =
                DesktopEntry::splitExec(IniText::lastValue(*text, group, QStringLiteral("Exec")).value_or(QString()));
            if (argv && !argv->isEmpty() && !findExecutable(argv->first()).isEmpty())
                return argv;
        }
    }
    return std::nullopt;
}

QString thExpand(const QString &argument, const QHash<QChar, QString> &codes)
{
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] == QLatin1Char('%') && i + 1 < argument.size()) {
            const QChar code = argument[++i];
            out += code == QLatin1Char('%') ? QStringLiteral("%") : codes.value(code);
        } else {
            out += argument[i];
        }
    }
    return out;
}

// Runs the type's thumbnailer and keeps what it made in the cache, as every thumbnailing file
// manager does; a null image when there is none or it failed.
QImage thMake(const QString &path, const QString &name, const QString &uri, qint64 mtime, int pixels,
              const ThGenRequest &request)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    const std::optional<QStringList> command = thThumbnailer(type);
    if (!command)
        return {};
    const ThBucket *bucket = &thBuckets[std::size(thBuckets) - 1];
    for (const ThBucket &b : thBuckets)
        if (b.pixels >= pixels) {
            bucket = &b;
            break;
        }
    const QString folder = thCacheRoot() + QLatin1Char('/') + QLatin1String(bucket->name);
    if (FileSystem::makePath(folder, 0700))
        return {};
    const QString stamp = QString::number(QRandomGenerator::global()->generate64(), 16);
    const QString made = folder + QStringLiteral("/.tessaran-") + stamp + QStringLiteral(".png");
    const QHash<QChar, QString> codes{{QLatin1Char('s'), QString::number(bucket->pixels)},
                                      {QLatin1Char('i'), path},
                                      {QLatin1Char('u'), uri},
                                      {QLatin1Char('o'), made}};
    Process::Launch launch;
    launch.program = findExecutable(command->first());
    for (const QString &argument : command->mid(1))
        launch.arguments.append(thExpand(argument, codes));
    launch.captureOutput = false;
    launch.discardOutput = true;
    launch.newSession = true;
    std::unique_ptr<Process> child = Process::spawn(launch);
    if (!child)
        return {};
    const bool timedOut = child->waitCollecting(thThumbnailerTimeout, Process::discardingReader(),
                                                Process::discardingReader(), 1.0, 1.0);
    QImage image;
    if (!timedOut && !request.cancelled && child->terminationStatus() == 0 && !child->endedBySignal()) {
        QImageReader reader(made);
        image = thReadSmall(reader);
    }
    QFile::remove(made);
    if (image.isNull())
        return {};
    if (image.width() > bucket->pixels || image.height() > bucket->pixels)
        image = image.scaled(bucket->pixels, bucket->pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setText(QStringLiteral("Thumb::URI"), uri);
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    image.setText(QStringLiteral("Software"), QStringLiteral("Tessaran"));
    // Written beside its place and renamed in, so a reader never meets half a file.
    const QString part = folder + QStringLiteral("/.tessaran-") + stamp + QStringLiteral(".part");
    if (QImageWriter(part, "png").write(image)) {
        ::chmod(QFile::encodeName(part).constData(), 0600);
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(folder + QLatin1Char('/') + name).constData()) != 0)
            QFile::remove(part);
    } else {
        QFile::remove(part);
    }
    return image;
}

} // namespace

std::shared_ptr<ThumbnailGenerator::Request> ThumbnailGenerator::generate(const QString &path, double edge,
                                                                          double scale, Completion completion)
{
    auto request = std::make_shared<ThGenRequest>();
    Dispatch::globalAsync([path, edge, scale, request, completion = std::move(completion)] {
        QImage image;
        const int pixels = std::max(1, int(edge * std::max(scale, 1.0)));
        const QFileInfo info(path);
        // The cache's own pictures are never thumbnailed into it.
        const bool inCache = info.absoluteFilePath().startsWith(thCacheRoot() + QLatin1Char('/'));
        const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
        const QString name =
            QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
            QStringLiteral(".png");
        const qint64 mtime = info.lastModified().toSecsSinceEpoch();
        if (!request->cancelled && info.isFile() && !inCache)
            image = thCached(name, uri, mtime, pixels);
        // Only a regular file is read, opened without waiting: a named pipe would hold the thread.
        std::unique_ptr<QFile> file;
        if (const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
            struct stat st {};
            file = std::make_unique<QFile>();
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                file.reset();
            }
        }
        if (image.isNull() && !request->cancelled && file) {
            QImageReader reader(file.get(), info.suffix().toLower().toLatin1());
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            if (full.isValid())
                reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
            if (reader.canRead())
                image = reader.read();
        }
        // What Qt cannot draw, the desktop's thumbnailers may (documents, videos, fonts).
        if (image.isNull() && !request->cancelled && file && !inCache)
            image = thMake(info.absoluteFilePath(), name, uri, mtime, pixels, *request);
        if (!image.isNull() && (image.width() > pixels || image.height() > pixels))
            image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        completion(request->cancelled ? QImage() : image);
    });
    return request;
}

ThumbnailGenerator &ThumbnailGenerator::shared()
{
    static ThumbnailGenerator fallback;
    ThumbnailGenerator *over = g_thumbnailOverride.load();
    return over ? *over : fallback;
}

void ThumbnailGenerator::setShared(ThumbnailGenerator *generator)
{
    g_thumbnailOverride = generator;
}
