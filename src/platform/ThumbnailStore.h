#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The desktop's thumbnail store ($XDG_CACHE_HOME/thumbnails), shared with its other programs as the
// freedesktop.org thumbnail rules lay it out: one PNG per file URI in a folder per size, naming
// the file's URI and modification time.
namespace ThumbnailStore {

// The URI a file's thumbnail is filed under, escaped as GLib escapes it (the store's names are
// the MD5 of these bytes, so another escaping would never meet the others' thumbnails).
QByteArray fileUri(const QByteArray &nativePath);
// "$XDG_CACHE_HOME/thumbnails/<size>/<md5 of the URI>.png" for the size that holds `pixels`
// (normal 128, large 256, x-large 512, xx-large 1024).
QString pathFor(const QByteArray &nativePath, int pixels);
// The edge of the size folder that holds `pixels` (1024 for anything larger).
int folderPixels(int pixels);
// The image scaled down to fit a square of `pixels`; a smaller one as it is.
QImage fit(const QImage &image, int pixels);
// The stored thumbnail of the file, at `pixels` or larger, when it names the file's URI and its
// modification time (seconds); none otherwise.
std::optional<QImage> lookUp(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels);
// Files a thumbnail made here; nothing for a file inside the store itself.
void store(const QByteArray &nativePath, qint64 modifiedSeconds, qint64 size, int pixels, const QImage &image);

} // namespace ThumbnailStore
