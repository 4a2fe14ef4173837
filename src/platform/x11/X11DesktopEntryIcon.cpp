// The entries' icons: pictures, so apart from the entries themselves, which read on Qt Core alone.
#include "platform/x11/X11DesktopEntries.h"

#include "platform/IconTheme.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>

QImage X11DesktopEntries::icon(const QString &icon, int pixels)
{
    if (icon.isEmpty())
        return {};
    QString file;
    if (QFileInfo(icon).isAbsolute()) {
        file = icon;
    } else {
        QImage themed = IconTheme::image(icon, pixels);
        if (!themed.isNull())
            return themed;
        const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        for (const QString &folder : data) {
            file = IconTheme::findFile(folder + QStringLiteral("/icons/hicolor"), icon + QStringLiteral(".png"), pixels);
            if (!file.isEmpty())
                break;
            const QString pixmap = folder + QStringLiteral("/pixmaps/") + icon + QStringLiteral(".png");
            if (QFileInfo(pixmap).isFile()) {
                file = pixmap;
                break;
            }
        }
    }
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || info.size() > 4 * 1024 * 1024)
        return {};
    // A picture file may claim any size: it is scaled while it is read.
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096)
        return {};
    if (size.width() > pixels || size.height() > pixels)
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    return reader.read();
}
