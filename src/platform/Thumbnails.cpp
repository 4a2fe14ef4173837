#include "platform/Thumbnails.h"

#include "platform/AppPaths.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

#include <array>
#include <atomic>

#include <fcntl.h>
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

struct ThFlavor
{
    const char *folder;
    int pixels;
};
constexpr std::array<ThFlavor, 4> thFlavors{{{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

size_t thFlavorFor(int pixels)
{
    for (size_t i = 0; i < thFlavors.size(); ++i)
        if (pixels <= thFlavors[i].pixels)
            return i;
    return thFlavors.size() - 1;
}

QString thCacheFolder()
{
    return AppPaths::cacheHome() + QStringLiteral("/thumbnails");
}

QString thFileName(const QByteArray &nativePath)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(ThumbnailStore::fileUri(nativePath), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QImage thFit(const QImage &image, int pixels)
{
    if (image.width() <= pixels && image.height() <= pixels)
        return image;
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Reads a regular file only: a FIFO or a device under an image's name never holds the queue.
QImage thReadImage(const QByteArray &nativePath, int pixels)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (reader.canRead())
        image = reader.read();
    return image.isNull() ? image : thFit(image, pixels);
}

// The signature and the IHDR chunk, which comes first and always has 13 bytes of data.
constexpr qsizetype thPngHeaderEnd = 8 + 4 + 4 + 13 + 4;

quint32 thCrc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes)
        crc = table[(crc ^ uchar(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// An uncompressed tEXt chunk: the cache's readers (GLib's among them) look only at these, and Qt
// would write a long value compressed.
QByteArray thTextChunk(const QByteArray &key, const QByteArray &value)
{
    const QByteArray body = QByteArrayLiteral("tEXt") + key + '\0' + value;
    const auto be = [](quint32 v) {
        const char out[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(out, 4);
    };
    return be(quint32(body.size() - 4)) + body + be(thCrc32(body));
}

} // namespace

namespace ThumbnailStore {

QByteArray fileUri(const QByteArray &nativePath)
{
    // GLib's g_filename_to_uri: these stay, every other byte is written %XX in capitals.
    static const QByteArray kept = QByteArrayLiteral("!$&'()*+,-./:=@_~");
    QByteArray uri = QByteArrayLiteral("file://");
    for (const char c : nativePath) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c)) {
            uri.append(c);
        } else {
            uri.append('%');
            uri.append("0123456789ABCDEF"[u >> 4]);
            uri.append("0123456789ABCDEF"[u & 15]);
        }
    }
    return uri;
}

QString pathFor(const QByteArray &nativePath, int pixels)
{
    return thCacheFolder() + QLatin1Char('/') + QLatin1String(thFlavors[thFlavorFor(pixels)].folder) + QLatin1Char('/')
           + thFileName(nativePath);
}

std::optional<QImage> lookUp(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels)
{
    const QString uri = QString::fromLatin1(fileUri(nativePath));
    const QString name = thFileName(nativePath);
    for (size_t i = thFlavorFor(pixels); i < thFlavors.size(); ++i) {
        const QString path = thCacheFolder() + QLatin1Char('/') + QLatin1String(thFlavors[i].folder) + QLatin1Char('/') + name;
        const SettingsFile::ReadResult read = SettingsFile::readBounded(path, 16 * 1024 * 1024);
        if (read.state != SettingsFile::State::read)
            continue;
        QImage image;
        if (!image.loadFromData(read.bytes, "PNG"))
            continue;
        // A thumbnail of an older state of the file, or of another file, is not this file's.
        const QString thumbSize = image.text(QStringLiteral("Thumb::Size"));
        if (image.text(QStringLiteral("Thumb::URI")) != uri
            || image.text(QStringLiteral("Thumb::MTime")) != QString::number(modifiedSeconds)
            || (!thumbSize.isEmpty() && thumbSize != QString::number(size)))
            continue;
        return thFit(image, pixels);
    }
    return std::nullopt;
}

void store(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels, const QImage &image)
{
    const QByteArray cache = QFile::encodeName(thCacheFolder()) + '/';
    if (image.isNull() || nativePath.startsWith(cache))
        return;
    const QString path = pathFor(nativePath, pixels);
    const QString folder = path.section(QLatin1Char('/'), 0, -2);
    if (FileSystem::makePath(thCacheFolder(), 0700) || FileSystem::makePath(folder, 0700))
        return;
    QImage filed = thFit(image, thFlavors[thFlavorFor(pixels)].pixels);
    filed.setText(QString(), QString()); // none of the source's own texts
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!filed.save(&buffer, "PNG") || bytes.size() < thPngHeaderEnd)
        return;
    const QByteArray texts = thTextChunk("Thumb::URI", fileUri(nativePath))
                             + thTextChunk("Thumb::MTime", QByteArray::number(modifiedSeconds))
                             + thTextChunk("Thumb::Size", QByteArray::number(size))
                             + thTextChunk("Software", "Tessaran");
    FileSystem::atomicWriteUnsynced(path, bytes.insert(thPngHeaderEnd, texts), 0600);
}

} // namespace ThumbnailStore

std::shared_ptr<ThumbnailGenerator::Request> ThumbnailGenerator::generate(const QString &path, double edge,
                                                                          double scale, Completion completion)
{
    auto request = std::make_shared<ThGenRequest>();
    Dispatch::globalAsync([path, edge, scale, request, completion = std::move(completion)] {
        QImage image;
        const int pixels = std::max(1, int(edge * std::max(scale, 1.0)));
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (!request->cancelled && ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            const qint64 modified = qint64(st.st_mtim.tv_sec);
            if (const std::optional<QImage> cached = ThumbnailStore::lookUp(native, modified, qint64(st.st_size), pixels)) {
                image = *cached;
            } else {
                // Made at the size of the cache's folder, so that it serves the others as well.
                const int filed = std::max(pixels, thFlavors[thFlavorFor(pixels)].pixels);
                const QImage made = thReadImage(native, filed);
                if (!made.isNull() && !request->cancelled) {
                    ThumbnailStore::store(native, modified, qint64(st.st_size), pixels, made);
                    image = thFit(made, pixels);
                }
            }
        }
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
