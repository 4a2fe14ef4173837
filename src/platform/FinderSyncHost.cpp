#include "platform/FinderSyncHost.h"

#include <QHash>

namespace {

void fshRender(const FinderSyncHost::Menu &menu, int depth, QString &out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    for (const FinderSyncHost::MenuItem &item : menu.items) {
        if (item.separator) {
            out += indent + QLatin1String("---\n");
        } else if (item.submenu) {
            out += indent + item.title + QLatin1Char('\n');
            fshRender(*item.submenu, depth + 1, out);
        } else {
            out += indent + item.title + QLatin1String(" [") + QString::number(item.tag) + QLatin1String("]\n");
        }
    }
}

} // namespace

namespace FinderSyncHost {

Controller &Controller::defaultController()
{
    static Controller controller;
    return controller;
}

std::optional<Image> symbolImage(const QString &name)
{
    static const QHash<QString, QString> themeNames{
        {QStringLiteral("plus.square.on.square"), QStringLiteral("document-new")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("document-open")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("text-x-script")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("scissors"), QStringLiteral("edit-cut")},
        {QStringLiteral("arrow.right.doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("eye"), QStringLiteral("view-visible")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-hidden")},
    };
    const auto it = themeNames.constFind(name);
    if (it == themeNames.constEnd())
        return std::nullopt;
    return Image{QStringLiteral("symbol:") + *it, QSize(16, 16)};
}

QString render(const Menu &menu)
{
    QString out;
    fshRender(menu, 0, out);
    return out;
}

const MenuItem *find(const Menu &menu, const QString &titlePath)
{
    for (const MenuItem &item : menu.items) {
        if (item.separator)
            continue;
        if (item.title == titlePath && !item.submenu)
            return &item;
        if (item.submenu && titlePath.startsWith(item.title + QLatin1Char('/')))
            if (const MenuItem *found = find(*item.submenu, titlePath.mid(item.title.size() + 1)))
                return found;
    }
    return nullptr;
}

} // namespace FinderSyncHost
