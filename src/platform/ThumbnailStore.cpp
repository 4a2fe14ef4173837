#include "platform/ThumbnailStore.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>

#include <array>

namespace {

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

QString thStoreFolder()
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

// An uncompressed tEXt chunk: the store's readers (GLib's among them) look only at these, and Qt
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
    return FileSystem::glibFileUri(nativePath);
}

QString pathFor(const QByteArray &nativePath, int pixels)
{
    return thStoreFolder() + QLatin1Char('/') + QLatin1String(thFlavors[thFlavorFor(pixels)].folder) + QLatin1Char('/')
           + thFileName(nativePath);
}

int folderPixels(int pixels)
{
    return thFlavors[thFlavorFor(pixels)].pixels;
}

QImage fit(const QImage &image, int pixels)
{
    return thFit(image, pixels);
}

std::optional<QImage> lookUp(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels)
{
    const QString uri = QString::fromLatin1(fileUri(nativePath));
    const QString name = thFileName(nativePath);
    for (size_t i = thFlavorFor(pixels); i < thFlavors.size(); ++i) {
        const QString path = thStoreFolder() + QLatin1Char('/') + QLatin1String(thFlavors[i].folder) + QLatin1Char('/') + name;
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
    const QByteArray own = QFile::encodeName(thStoreFolder()) + '/';
    if (image.isNull() || nativePath.startsWith(own))
        return;
    const QString path = pathFor(nativePath, pixels);
    const QString folder = path.section(QLatin1Char('/'), 0, -2);
    if (FileSystem::makePath(thStoreFolder(), 0700) || FileSystem::makePath(folder, 0700))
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
