#include "contextmenu/views/FileIcon.h"

#include "platform/ContentTypes.h"
#include "platform/IconTheme.h"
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

// The theme's icon of a type, looked up once per type.
QIcon fileIconOfType(const QString &name)
{
    const auto it = fileIconCache().constFind(name);
    if (it != fileIconCache().cend())
        return *it;
    ++g_fileIconLookups;
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    const bool folder = name == QLatin1String("inode/directory");
    // A type the MIME database does not know (".swift" on many systems) still gets the plain
    // document, so its row lines up with the others. The theme's files are read through its one
    // reader: a FIFO or a device under an icon's name is passed over, never opened.
    QIcon found;
    if (type.isValid() && !type.isDefault())
        found = IconTheme::firstIcon({type.iconName(), type.genericIconName()});
    // Themes without coloured file icons: the symbolic folder or document.
    if (found.isNull())
        found = QIcon(Symbols::pixmap(folder ? QStringLiteral("folder") : QStringLiteral("doc"),
                                      SystemColor::secondaryLabel(), 22, 2.0));
    fileIconCache().insert(name, found);
    return found;
}

} // namespace

namespace FileIcon {

std::optional<QIcon> icon(const std::optional<QString> &ext)
{
    if (!ext)
        return fileIconOfType(QStringLiteral("inode/directory"));
    // The database's glob matching is dearer than the lookup: each ending is typed once.
    static QHash<QString, QString> types;
    auto it = types.constFind(*ext);
    if (it == types.cend())
        it = types.insert(*ext, QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + *ext, QMimeDatabase::MatchExtension).name());
    return fileIconOfType(*it);
}

QIcon forFile(const QString &path)
{
    return fileIconOfType(ContentTypes::contentTypeOfFile(path));
}

int lookups()
{
    return g_fileIconLookups;
}

} // namespace FileIcon
