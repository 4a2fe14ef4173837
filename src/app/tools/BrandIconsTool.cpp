// Build-time tool: writes the application icon into an icon-theme tree,
//   <folder>/hicolor/scalable/apps/<name>.svg and <folder>/hicolor/<n>x<n>/apps/<name>.png,
// from the geometry the windows draw with, so the installed icons cannot drift from it.
//   tessaran_brand_icons <folder> <name> <size>...
#include "app/BrandArtwork.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

bool writeIconFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(path.section(u'/', 0, -2)))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "kullanım: %s <klasör> <ad> <boyut>...\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]) + QStringLiteral("/hicolor/");
    const QString name = QFile::decodeName(argv[2]);
    if (!writeIconFile(root + QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg"),
                       BrandArtwork::svg())) {
        std::fprintf(stderr, "SVG yazılamadı: %s\n", qPrintable(root));
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QByteArray(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "geçersiz boyut: %s\n", argv[i]);
            return 2;
        }
        const QString path = root + QStringLiteral("%1x%1/apps/").arg(size) + name + QStringLiteral(".png");
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!BrandArtwork::image(size).save(&buffer, "PNG")) {
                std::fprintf(stderr, "PNG çizilemedi: %d\n", size);
                return 1;
            }
        }
        if (!writeIconFile(path, png)) {
            std::fprintf(stderr, "PNG yazılamadı: %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
