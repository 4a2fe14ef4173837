#include "contextmenu/views/FileIcon.h"

#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHash>
#include <QMimeDatabase>

namespace {

QHash<QString, QIcon> &fileIconCache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}
int g_fileIconLookups = 0;

} // namespace

namespace FileIcon {

std::optional<QIcon> icon(const std::optional<QString> &ext)
{
    const QString key = ext.value_or(QStringLiteral("folder"));
    const auto it = fileIconCache().constFind(key);
    if (it != fileIconCache().cend())
        return *it;
    ++g_fileIconLookups;
    const QMimeDatabase db;
    QMimeType type;
    if (key == QLatin1String("folder")) {
        type = db.mimeTypeForName(QStringLiteral("inode/directory"));
    } else {
        type = db.mimeTypeForFile(QStringLiteral("x.") + key, QMimeDatabase::MatchExtension);
    }
    // An ending the MIME database does not know (".swift" on many systems) still gets the plain
    // document, so its row lines up with the others.
    QIcon found;
    if (type.isValid() && !type.isDefault())
        found = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    // Themes without coloured file icons: the symbolic folder or document.
    if (found.isNull() || found.availableSizes().isEmpty())
        found = QIcon(
            Symbols::pixmap(key == QLatin1String("folder") ? QStringLiteral("folder") : QStringLiteral("doc"),
                            SystemColor::secondaryLabel(), 22, 2.0));
    fileIconCache().insert(key, found);
    return found;
}

int lookups()
{
    return g_fileIconLookups;
}

} // namespace FileIcon
